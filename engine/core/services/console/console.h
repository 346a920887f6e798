// The console: owner of the main script state on which all script text runs,
// and the in-game developer overlay that shows the log and takes commands.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/services/input/key_codes.h"

class Image;

namespace luakit {
class State;
}

namespace console {

class Console : public input::KeyboardListener, public ConsoleService {
 public:
  struct Binding {
    int32_t key = 0;
    std::string command;
  };

  static constexpr size_t kMaxLines = 50;
  static constexpr int kKeyToggle = input::key::F11;

  // The engine's console, built on first use and alive until program exit.
  static Console& Instance();
  // The console constructed last and still alive (the engine's, or a test's); null when none.
  static Console* Active();

  // A free-standing console (tests); the engine uses Instance(). It listens to the
  // keyboard and takes the log's hook for as long as it lives.
  Console();
  ~Console() override;

  // Creates the script state and reads the settings; must run before any script text.
  void LoadSettings(const std::string& settingsFile);
  // Deletes the background and closes the script state; later script text does nothing.
  void Shutdown();

  // Runs text as one chunk on the state; errors go to the log, never to the caller.
  void Do(const std::string& text);
  void Run(const std::string& scriptText) override { Do(scriptText); }

  void AddLine(std::string_view text);
  void BindKey(int32_t keyCode, const std::string& command);
  void SetHidden(bool flag) { hidden_ = flag; }
  void Render();

  // The UI above this layer answers whether a text field has the keyboard;
  // while it does, key bindings stay silent so that typing Enter or Escape
  // into a field runs no bound command. Without an answer nobody is typing.
  static void SetTextEntryQuery(std::function<bool()> query);
  // A typing surface outside the UI (the in-window file chooser) holds the keyboard from
  // HoldKeyboard(true) to its HoldKeyboard(false): the bindings stay silent as for a field, and
  // the game's own key handlers ask KeyboardHeld() to wait as well. Holds are counted.
  static void HoldKeyboard(bool hold);
  static bool KeyboardHeld();

  void OnKeyDown(const input::KeyInfo& key) override;
  void OnChar(uint32_t code) override;

  bool IsOpen() const { return open_; }
  bool IsHidden() const { return hidden_; }
  luakit::State* GetState() const { return state_.get(); }
  Image* GetBackground() const { return background_.get(); }
  const std::deque<std::string>& Lines() const { return lines_; }
  const std::string& Input() const { return input_; }
  const std::vector<std::string>& History() const { return history_; }
  const std::vector<Binding>& Bindings() const { return bindings_; }

  bool echo = true;
  float promptPos = 0.4f;  // read from the settings; the drawing has no use for it
  float backgroundHeight = 0.45f;
  float textHeight = 0.35f;

 private:
  static void LogHook(const char* text);
  void RunChunk(const std::string& text);

  bool open_ = false;
  bool hidden_ = false;
  std::unique_ptr<Image> background_;
  std::deque<std::string> lines_;
  std::string input_;
  std::unique_ptr<luakit::State> state_;
  int32_t historyIndex_ = 0;
  std::vector<std::string> history_;
  std::vector<Binding> bindings_;

  Console* previousActive_ = nullptr;
  void (*previousHook_)(const char*) = nullptr;
};

}  // namespace console

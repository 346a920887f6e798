// The file dialogs of scripts: a chooser drawn in the game's own window, listing the files
// of one folder, where a name is picked with the arrow keys or typed. It starts no other
// program, and the path it gives always lies in the folder it was asked to show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"

class WindowHandler;

struct FileDialogRequest {
  bool save = false;
  std::string extension = "Title";  // added to a typed name without one
  std::string title;
  std::string folder = ".";
};

class FileChooser : public input::KeyboardListener {
 public:
  static constexpr size_t kMaxNameLength = 255;

  explicit FileChooser(const FileDialogRequest& request);
  ~FileChooser() override;

  // Shows the chooser in the handler's window until it is answered, cancelled or the
  // window quits; "" unless a file was chosen. Without a window nothing can be chosen.
  static std::string Run(const FileDialogRequest& request, WindowHandler* handler);

  bool IsOpen() const { return open_; }
  // The chosen path: the folder, '/', the name (with the extension added when it has none);
  // "" while open or after a cancel.
  std::string Result() const;
  const std::vector<std::string>& Names() const { return names_; }
  int32_t Selection() const { return selection_; }
  const std::string& TypedName() const { return typed_; }
  // Queues the chooser's lines on the font manager's print queue.
  void Draw() const;

  void OnKeyDown(const input::KeyInfo& key) override;
  void OnChar(uint32_t code) override;

 private:
  void Select(int32_t index);
  void Accept();
  void Close();

  FileDialogRequest request_;
  std::vector<std::string> names_;
  int32_t selection_ = -1;
  std::string typed_;
  std::string result_;
  bool open_ = true;
};

// A name the chooser accepts: one path component, no folder, not "." or "..".
bool IsPlainChosenName(const std::string& name);

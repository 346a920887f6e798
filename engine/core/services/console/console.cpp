// The console: main script state, log lines, typed commands, history and key bindings.
#include "engine/core/services/console/console.h"

#include <algorithm>

#include "engine/core/services/console/console_lua.h"
#include "engine/core/base/log/log.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "platform/lua/script_kit.h"

namespace console {
namespace {

// Turns key events, typed characters and log text into script runs and a drawn overlay. OnKeyDown
// first runs the command bound to a key, then edits the input line; Return hands that line to Do,
// and RunChunk gives it to the script state. LogHook feeds log text into lines_, which Render
// draws upwards from the newest entry. LoadSettings has to come first, since without a state no
// command runs. The globals are shared by all consoles.
Console* g_active = nullptr;
// Set while a console's hook is installed; a hook call after its console is gone finds null.
Console* g_hooked = nullptr;

std::function<bool()>& TextEntryQuery() {
  static std::function<bool()> query;
  return query;
}

int32_t& KeyboardHolds() {
  static int32_t holds = 0;
  return holds;
}

bool SomeoneTyping() {
  if (KeyboardHolds() > 0) return true;
  const std::function<bool()>& query = TextEntryQuery();
  return query && query();
}

bool ShiftHeld() { return input::KeyboardManager::Instance().IsDown(input::key::Shift) || input::IsShiftDown(); }

}  // namespace

Console& Console::Instance() {
  static Console console;
  return console;
}

Console* Console::Active() { return g_active; }

void Console::SetTextEntryQuery(std::function<bool()> query) { TextEntryQuery() = std::move(query); }

// Holds nest: after two holds one release leaves 1, so the keyboard stays held. The floor keeps a
// surplus release at 0; at -1 the next hold would only reach 0 and not count.
void Console::HoldKeyboard(bool hold) {
  int32_t& holds = KeyboardHolds();
  holds = hold ? holds + 1 : std::max(0, holds - 1);
}

bool Console::KeyboardHeld() { return KeyboardHolds() > 0; }

Console::Console() {
  previousActive_ = g_active;
  g_active = this;
  util::Log& log = util::Log::Instance();
  previousHook_ = log.hook;
  log.hook = &Console::LogHook;
  g_hooked = this;
}

Console::~Console() {
  // Text logged after the console is gone must not reach it.
  util::Log& log = util::Log::Instance();
  // Undone only while this console is the hooked one, and a hook that someone else has installed
  // since then stays in place.
  if (g_hooked == this) {
    if (log.hook == &Console::LogHook) log.hook = previousHook_;
    g_hooked = nullptr;
  }
  if (g_active == this) g_active = previousActive_;
  // GetConsole on this state keeps a bare pointer to the console, so the state is closed while the
  // members still exist.
  script::CloseState(std::move(state_));
}

void Console::LogHook(const char* text) {
  if (g_hooked && text) g_hooked->AddLine(text);
}

void Console::LoadSettings(const std::string& settingsFile) {
  state_ = script::CreateState();
  if (!state_) {
    LOG_ERROR("Unable to create the console's script state");
    return;
  }
  if (!script::LoadScriptFile(state_.get(), settingsFile)) LOG_WARNING("Unable to open Console file " << settingsFile);
  if (g_graphics) background_ = g_graphics->LoadImage("ui_img/blue.png");
  textHeight = script::GetFloatFrom("Console", state_.get(), "TextHeight", textHeight);
  promptPos = script::GetFloatFrom("Console", state_.get(), "PromptPos", promptPos);
  backgroundHeight = script::GetFloatFrom("Console", state_.get(), "BackgroundHeight", backgroundHeight);
  // Comes after the settings file has run, so code at its top level cannot call GetConsole yet.
  RegisterConsoleLua(*this, state_.get());
}

void Console::Shutdown() {
  background_.reset();
  script::CloseState(std::move(state_));
}

void Console::RunChunk(const std::string& text) {
  if (!state_ || text.empty()) return;
  // The script system has already logged what went wrong at the script level.
  std::string error;
  state_->RunString(text, &error);
}

// The echo follows the run, so lines that the command logs stand above it.
void Console::Do(const std::string& text) {
  if (!state_ || text.empty()) return;
  RunChunk(text);
  if (echo) AddLine(text);
}

// Takes off one line ending, the '\n' before the '\r' since it stands last: "ok\r\n" becomes "ok",
// and a lone "\n" adds nothing. Line breaks inside the text stay in the one entry.
void Console::AddLine(std::string_view text) {
  if (text.empty()) return;
  if (text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.empty()) return;
  // Every log line comes here: once the console is full, the oldest line's storage takes the new
  // one instead of a fresh allocation for it and a free for the old.
  if (lines_.size() >= kMaxLines) {
    std::string reused = std::move(lines_.front());
    lines_.pop_front();
    reused.assign(text);
    lines_.push_back(std::move(reused));
  } else {
    lines_.emplace_back(text);
  }
}

// Keeps at most one binding per key: a second call replaces the command in place. An empty command
// silences the key, because OnKeyDown skips it.
void Console::BindKey(int32_t keyCode, const std::string& command) {
  for (Binding& b : bindings_) {
    if (b.key == keyCode) {
      b.command = command;
      return;
    }
  }
  bindings_.push_back({keyCode, command});
}

void Console::OnKeyDown(const input::KeyInfo& key) {
  // A bound command may bind keys itself: walk a copy.
  const std::vector<Binding> bindings = SomeoneTyping() ? std::vector<Binding>() : bindings_;
  for (const Binding& b : bindings) {
    if (b.key != key.code || !state_ || b.command.empty()) continue;
    RunChunk(b.command);
    if (echo) AddLine(b.command);
  }
  // Tested after the bindings, which therefore work while the console is hidden or closed as well.
  if (hidden_) return;
  if (!open_) {
    if (key.code == kKeyToggle) open_ = true;
    return;
  }
  switch (key.code) {
    case input::key::Back:
      // A pasted line may hold UTF-8: the last character goes whole, never a byte of it.
      while (!input_.empty() && (static_cast<unsigned char>(input_.back()) & 0xC0u) == 0x80u) input_.pop_back();
      // The loop above has dropped the continuation bytes, this drops the lead byte: for C3 A9
      // first A9, then C3. Plain ASCII skips the loop.
      if (!input_.empty()) input_.pop_back();
      break;
    case input::key::Return: {
      const std::string command = input_;
      AddLine(command);
      Do(command);
      history_.push_back(command);
      // One past the newest entry, so the next Up shows that one: with 3 entries the index is 3
      // and Up goes to 2.
      historyIndex_ = static_cast<int32_t>(history_.size());
      input_.clear();
      break;
    }
    case input::key::Up:
      if (historyIndex_ > 0) {
        --historyIndex_;
        input_ = history_[static_cast<size_t>(historyIndex_)];
      }
      break;
    case input::key::Down:
      if (historyIndex_ >= 0 && static_cast<size_t>(historyIndex_) + 1 < history_.size()) {
        ++historyIndex_;
        input_ = history_[static_cast<size_t>(historyIndex_)];
      }
      break;
    case input::key::Insert:
      if (ShiftHeld()) {
        std::string pasted;
        // Goes in as it is, past the range check of OnChar, which is how multi-byte characters get
        // into the line.
        if (input::GetClipboardText(pasted)) input_ += pasted;
      }
      break;
    case kKeyToggle: open_ = false; break;
    default: break;
  }
}

void Console::OnChar(uint32_t code) {
  if (!open_ || hidden_) return;
  if (code >= 32 && code <= 127) input_ += static_cast<char>(code);
}

void Console::Render() {
  if (!open_ || hidden_) return;
  Font* font = FontManager::Instance().GetDefaultFont();
  if (!font || !g_graphics) return;
  const float screenH = static_cast<float>(g_graphics->ScreenHeight());
  if (screenH <= 0.0f) return;

  ScreenVertex* out = GetVertexScratch();
  const int32_t count = BuildQuad(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, backgroundHeight), math::Vec2(0.0f, 0.0f),
                                  math::Vec2(1.0f, 1.0f), 0xFFFFFFFFu, out);
  if (background_) {
    g_graphics->SetTexture(0, background_.get());
    g_graphics->DrawArray(out, count, kPrimTriangleList);
    g_graphics->SetTexture(0, nullptr);
  }

  // Drawing may log (a cut text), and the log adds lines: draw from a copy.
  const std::deque<std::string> lines = lines_;
  const math::Vec2 box(1.0f, 1.0f);
  float y = textHeight;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!(y > 0.0f)) break;
    math::Vec2 offset, size;
    font->Measure(*it, box, offset, size, 0);
    // Newest line first, each one higher by its height less 5 pixels: at screenH 1000 and size.y
    // 0.04, y goes from 0.35 to 0.315, then 0.28.
    y -= size.y - 5.0f / screenH;
    font->Draw(*it, math::Vec2(0.02f, y), box, 0, 0xFFFFFFFFu);
  }
  const std::string typed = input_;
  font->Draw(typed, math::Vec2(0.01f, backgroundHeight - font->GetLineHeight()), box, 0, 0xFFFFFFFFu);
}

}  // namespace console

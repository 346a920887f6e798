// The in-window file chooser: the folder's listing, keyboard choice and its own small loop.
#include "engine/core/app/file_dialog.h"

#include <algorithm>

#include "engine/core/app/basic_frame.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "engine/script/file_list.h"

namespace {
// Twenty rows from y 0.19 in steps of 0.035 put the last at 0.19 + 19 * 0.035 = 0.855, clear of
// the help line at 0.92.
constexpr int32_t kVisibleRows = 20;
constexpr float kRowHeight = 0.035f;
}  // namespace

bool IsPlainChosenName(const std::string& name) {
  if (name.empty() || name.size() > FileChooser::kMaxNameLength || name == "." || name == "..") return false;
  // A std::string can hold a zero byte in its middle, and a C-string file call would cut the path
  // there, so such a name is refused.
  return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

FileChooser::FileChooser(const FileDialogRequest& request) : request_(request) {
  if (request_.folder.empty()) request_.folder = ".";
  // Accept() and the listing add their own '/', so "saves//" is cut to "saves". The size check
  // keeps a lone "/" from becoming empty.
  while (request_.folder.size() > 1 && (request_.folder.back() == '/' || request_.folder.back() == '\\'))
    request_.folder.pop_back();
  script::FileList list;
  list.Build(request_.folder + "/*");
  for (int32_t i = 0; i < list.GetFileC(); ++i) {
    if (list.IsDirectory(i) || list.IsHidden(i)) continue;
    const std::string path = list.GetFileName(i);
    const size_t slash = LastPathSeparator(path);
    names_.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
  }
  // Opening starts on the first file. Saving starts with no selection (-1) and an empty name, so
  // Enter alone cannot pick an existing file.
  if (!names_.empty() && !request_.save) Select(0);
  // The chooser hears every key beside the game, as a typed field does: Escape and Enter typed
  // here must not also run the console's bound commands (quitting, say) or the screen's own keys
  // (the island's pause menu) while it is open.
  console::Console::HoldKeyboard(true);
}

FileChooser::~FileChooser() { Close(); }

void FileChooser::Close() {
  // Accept() or Escape closes first and the destructor closes again; this check lets the keyboard
  // hold be released just once.
  if (!open_) return;
  open_ = false;
  console::Console::HoldKeyboard(false);
}

void FileChooser::Select(int32_t index) {
  if (names_.empty()) return;
  // The list does not wrap: Up on row 0 asks for -1 and stays at 0, Down on the last row stays
  // there.
  selection_ = std::clamp(index, 0, static_cast<int32_t>(names_.size()) - 1);
  typed_ = names_[static_cast<size_t>(selection_)];
}

void FileChooser::Accept() {
  // A refused name leaves the chooser open with the text intact, so the player can correct it.
  if (!IsPlainChosenName(typed_)) return;
  std::string name = typed_;
  // Any dot counts as an extension: with "txt" set, "notes" becomes "notes.txt" but "notes.v2"
  // stays as typed.
  if (name.find('.') == std::string::npos && !request_.extension.empty()) name += "." + request_.extension;
  result_ = request_.folder + "/" + name;
  Close();
}

std::string FileChooser::Result() const { return open_ ? std::string() : result_; }

void FileChooser::OnKeyDown(const input::KeyInfo& key) {
  if (!open_) return;
  switch (key.code) {
    case input::key::Up: Select(selection_ < 0 ? 0 : selection_ - 1); break;
    case input::key::Down: Select(selection_ + 1); break;
    case input::key::Back:
      if (!typed_.empty()) typed_.pop_back();
      break;
    case input::key::Return: Accept(); break;
    case input::key::Escape:
      result_.clear();
      Close();
      break;
    default: break;
  }
}

void FileChooser::OnChar(uint32_t code) {
  // Names are typed in plain ASCII; separators would leave the folder.
  if (!open_ || code < 32 || code > 126 || code == '/' || code == '\\') return;
  if (typed_.size() < kMaxNameLength) typed_.push_back(static_cast<char>(code));
}

void FileChooser::Draw() const {
  FontManager& fonts = FontManager::Instance();
  fonts.Print(math::Vec2(0.05f, 0.04f), "%s", request_.title.c_str());
  fonts.Print(math::Vec2(0.05f, 0.08f), "%s/", request_.folder.c_str());
  fonts.Print(math::Vec2(0.05f, 0.13f), "File: %s_", typed_.c_str());
  const int32_t count = static_cast<int32_t>(names_.size());
  // Keeps the selection near the middle and the window inside the list. With 50 names, selection
  // 30 shows rows 20 to 39, while 45 gives 35, cut to 30, and shows 30 to 49. Below 20 names,
  // max() keeps the upper bound at 0, since clamp needs its bounds in order.
  const int32_t first = std::clamp(selection_ - kVisibleRows / 2, 0, std::max(0, count - kVisibleRows));
  for (int32_t i = first; i < count && i < first + kVisibleRows; ++i) {
    fonts.Print(math::Vec2(0.05f, 0.19f + kRowHeight * static_cast<float>(i - first)), "%s %s",
                i == selection_ ? ">" : " ", names_[static_cast<size_t>(i)].c_str());
  }
  fonts.Print(math::Vec2(0.05f, 0.92f), "Up/Down: choose   Enter: %s   Esc: cancel", request_.save ? "save" : "open");
}

std::string FileChooser::Run(const FileDialogRequest& request, WindowHandler* handler) {
  if (!handler || handler->quitRequested) {
    LOG_WARNING("No window to show the file dialog \"" << request.title << "\" in");
    return std::string();
  }
  FileChooser chooser(request);
  util::FrameTimer& timer = util::FrameTimer::Instance();
  while (chooser.IsOpen()) {
    handler->PumpMessages(timer.frameTime);
    // Leaving here skips Result(); the chooser's destructor still gives the keyboard back.
    if (handler->quitRequested) return std::string();
    timer.Update();
    chooser.Draw();
    RenderBasicFrame(0xFF203040u);
    handler->IdleSleep();
  }
  return chooser.Result();
}

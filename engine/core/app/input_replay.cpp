// Input files: parsed into events by frame, pushed as platform events so they run the player's path.
#include "engine/core/app/input_replay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "platform/sdl/event_push.h"

namespace {

// A key code the keyboard manager takes.
constexpr int kMaxKey = 511;

bool ReadButton(const std::string& word, int& button) {
  static const char* const kNames[] = {"left", "right", "middle"};
  for (int i = 0; i < 3; ++i)
    if (word == kNames[i]) {
      button = i;
      return true;
    }
  return false;
}

// A whole decimal number and nothing else.
bool ReadNumber(const std::string& word, long low, long high, long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(word.c_str(), &end, 10);
  if (*end != '\0' || n < low || n > high) return false;
  value = n;
  return true;
}

// A screenshot's name stays a plain file name in the working folder.
bool ReadShotName(const std::string& word) {
  if (word.empty() || word.size() > 64) return false;
  for (const char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

// Typed characters: what a keyboard or an input method types without a blank, so that a line
// holds one word. Bytes from 0x80 up pass as they are, whether they make valid UTF-8 or not: the
// window decodes them as it does a text event from the system. One event holds 31 bytes.
bool ReadTyped(const std::string& word) {
  if (word.empty() || word.size() > 31) return false;
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool InputReplay::Load(const std::string& path, int gameWidth, int gameHeight) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LOG_ERROR("Unable to read the input file " << path << "; nothing is replayed");
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Parse(text, path, gameWidth, gameHeight);
  return true;
}

int InputReplay::Parse(std::string_view text, const std::string& name, int gameWidth, int gameHeight) {
  std::vector<Event> read;
  int skipped = 0;
  int lineNumber = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (w.empty() || w[0][0] == '#') continue;

    long frame = 0, x = 0, y = 0, code = 0;
    const std::string kind = w.size() > 1 ? w[1] : std::string();
    const bool mouse = kind == "move" || kind == "click" || kind == "down" || kind == "up";
    const bool key = kind == "key" || kind == "keydown" || kind == "keyup";
    const bool shot = kind == "screenshot";
    const bool typed = kind == "text";
    const size_t expected = kind == "down" || kind == "up" ? 5 : kind == "move" || kind == "click" ? 4 : 3;
    bool ok = (mouse || key || shot || typed) && w.size() == expected && ReadNumber(w[0], 0, 1L << 30, frame);
    if (ok && mouse) {
      int button = 0;
      if (kind == "down" || kind == "up") ok = ReadButton(w[2], button);
      code = button;
      ok = ok && ReadNumber(w[expected - 2], 0, gameWidth - 1, x) && ReadNumber(w[expected - 1], 0, gameHeight - 1, y);
    }
    if (ok && key) ok = ReadNumber(w[2], 1, kMaxKey, code);
    if (ok && shot) ok = ReadShotName(w[2]);
    if (ok && typed) ok = ReadTyped(w[2]);
    if (!ok) {
      LOG_WARNING("Input file " << name << " line " << lineNumber << " skipped: \"" << line << "\"");
      ++skipped;
      continue;
    }
    Event e;
    e.frame = frame;
    e.code = static_cast<int>(code);
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    if (typed) {
      e.kind = Kind::Text;
      e.name = w[2];
      read.push_back(e);
    } else if (shot) {
      e.kind = Kind::Screenshot;
      e.name = w[2];
      read.push_back(e);
    } else if (kind == "move") {
      e.kind = Kind::Move;
      read.push_back(e);
    } else if (kind == "down" || kind == "up") {
      e.kind = kind == "down" ? Kind::ButtonDown : Kind::ButtonUp;
      read.push_back(e);
    } else if (kind == "click") {
      e.kind = Kind::ButtonDown;
      read.push_back(e);
      e.kind = Kind::ButtonUp;
      ++e.frame;
      read.push_back(e);
    } else {
      e.kind = kind == "keyup" ? Kind::KeyUp : Kind::KeyDown;
      read.push_back(e);
      if (kind == "key") {
        e.kind = Kind::KeyUp;
        ++e.frame;
        read.push_back(e);
      }
    }
  }
  std::stable_sort(read.begin(), read.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  events_ = std::move(read);
  next_ = 0;
  LOG_COMMENT("Input file " << name << ": " << events_.size() << " events, " << skipped << " lines skipped");
  return skipped;
}

int InputReplay::PushFrame(long frame, const WindowHandler::Rect& gameRect, int gameWidth, int gameHeight) {
  // Game pixels to window points, the inverse of the window's own mapping of the pointer.
  auto toWindow = [&](int value, float origin, float extent, int size) {
    // The pixel's centre, so that an unscaled window gets the pixel itself.
    return static_cast<int>(std::floor(origin + (static_cast<float>(value) + 0.5f) * extent / static_cast<float>(size)));
  };
  int pushed = 0;
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    if (e.frame < frame) continue;  // a frame the game never ran
    const int x = toWindow(e.x, gameRect.x, gameRect.width, gameWidth);
    const int y = toWindow(e.y, gameRect.y, gameRect.height, gameHeight);
    bool ok = true;
    switch (e.kind) {
      case Kind::Move: ok = platform::PushMouseMove(x, y); break;
      case Kind::ButtonDown:
      case Kind::ButtonUp:
        ok = platform::PushMouseMove(x, y) && platform::PushMouseButton(e.code, e.kind == Kind::ButtonDown, x, y);
        break;
      case Kind::KeyDown:
      case Kind::KeyUp: ok = platform::PushKey(e.code, e.kind == Kind::KeyDown); break;
      case Kind::Text: ok = platform::PushText(e.name); break;
      case Kind::Screenshot:
        if (Graphics* g = GetGraphics()) g->RequestScreenshot(e.name, false);
        ok = GetGraphics() != nullptr;
        break;
    }
    if (ok)
      ++pushed;
    else
      LOG_WARNING("Input event of frame " << e.frame << " could not be queued");
  }
  return pushed;
}

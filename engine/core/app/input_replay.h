// Recorded mouse and key events, replayed by frame number through the window's own event queue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/app/window/window_handler.h"

// An input file holds one event per line; blank lines and lines starting with '#' are skipped:
//
//   <frame> move <x> <y>            the pointer moves to (x, y)
//   <frame> down <button> <x> <y>   the pointer moves there and the button goes down
//   <frame> up <button> <x> <y>     the pointer moves there and the button comes up
//   <frame> click <x> <y>           left button down at the frame, up at the next one
//   <frame> keydown <key>           <key> is a virtual-key code (13 Enter, 27 Escape, 65 'A')
//   <frame> keyup <key>
//   <frame> key <key>               down at the frame, up at the next one
//   <frame> text <characters>       the characters typed, as the keyboard's text input gives
//                                   them (one word of at most 31 bytes, no blank or control
//                                   character; UTF-8 bytes go on as written)
//   <frame> screenshot <name>       the frame is saved as <name>.bmp in the working folder
//                                   (letters, digits, '_' and '-' only)
//
// Frames count from 0, the first frame after loading. Coordinates are pixels of the game area
// (0..1023, 0..767 for the 1024 by 768 game), whatever the window's size; buttons are "left",
// "right" and "middle". A line that does not read is logged and skipped.
class InputReplay {
 public:
  enum class Kind { Move, ButtonDown, ButtonUp, KeyDown, KeyUp, Screenshot, Text };
  struct Event {
    long frame = 0;
    Kind kind = Kind::Move;
    int code = 0;  // the button (0 left, 1 right, 2 middle) or the key
    int x = 0, y = 0;
    std::string name;  // of a screenshot, or the typed characters
  };

  // Reads the file from disk; false (logged) when it cannot be read.
  bool Load(const std::string& path, int gameWidth, int gameHeight);
  // Reads the text of an input file; `name` only names it in the log. The number of lines skipped.
  int Parse(std::string_view text, const std::string& name, int gameWidth, int gameHeight);

  // Pushes the events of that frame into the window's queue, game pixels mapped into the window
  // through its game rectangle. The number pushed.
  int PushFrame(long frame, const WindowHandler::Rect& gameRect, int gameWidth, int gameHeight);

  // Ordered by frame, in file order within a frame.
  const std::vector<Event>& Events() const { return events_; }

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
};

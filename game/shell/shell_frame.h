// What the game's frame adds to the engine's once the game has loaded: play time, the cursor and
// the sound.
#pragma once

#include <cstdint>
#include <functional>

#include "game/shell/play_time.h"

class GameRMS;
namespace util {
class FrameTimer;
}

class ShellFrame {
 public:
  ShellFrame(std::function<void()> cursorUpdate, std::function<void()> audioUpdate)
      : cursorUpdate_(std::move(cursorUpdate)), audioUpdate_(std::move(audioUpdate)) {}

  // The stored total of the store's current profile becomes the start of the count.
  void Start(const GameRMS* store) { playTime_.Start(store); }
  // From the end of loading on; nothing is stepped before.
  void StartCounting() { counting_ = true; }
  bool Counting() const { return counting_; }

  // After the engine's frame. framesBefore is the timer's frame count before it: a frame the timer
  // did not see (the quit frame) counts no time. The cursor follows the frame's requests only while
  // the pointer is over the game or the game has the whole screen.
  void AfterFrame(GameRMS* store, const util::FrameTimer& timer, int32_t framesBefore, bool pointerInside,
                  bool fullscreen);

  const PlayTimeCounter& PlayTime() const { return playTime_; }

 private:
  std::function<void()> cursorUpdate_;
  std::function<void()> audioUpdate_;
  PlayTimeCounter playTime_;
  bool counting_ = false;
};

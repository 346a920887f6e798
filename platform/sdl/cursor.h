// Mouse cursors made from parsed cursor files; animated ones step through their frames by time.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/cursor_file.h"

namespace platform {

// When each step of an animation is shown: steps cycle by their durations.
class CursorTimeline {
 public:
  // False when the sequence and durations disagree in length or name a frame
  // outside 0..frameCount-1.
  bool Set(const std::vector<int>& sequence, const std::vector<int>& jiffies, int frameCount);
  // The step shown at a time (ms) after the animation started.
  int StepAt(unsigned int elapsedMs) const;
  int FrameAt(unsigned int elapsedMs) const { return sequence_.empty() ? 0 : sequence_[StepAt(elapsedMs)]; }
  bool Animated() const { return sequence_.size() > 1 && !stepEndMs_.empty() && stepEndMs_.back() > 0; }
  void Clear();

 private:
  std::vector<int> sequence_;
  std::vector<unsigned int> stepEndMs_;  // cumulative end of each step within one cycle
};

// Shows the system's own arrow, for when no cursor of ours can be shown.
void ShowSystemCursor();

class Cursor {
 public:
  Cursor() = default;
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  // Builds one system cursor per frame; false (with error) when SDL refuses one. Without a
  // display (offscreen, dummy) there is no pointer to show: the frames and their timing are
  // kept and showing does nothing.
  bool Create(const CursorAnimation& animation, std::string* error);
  // Parses and builds from the bytes of a ".cur"/".ani" file.
  bool CreateFromFile(const uint8_t* data, size_t size, std::string* error);

  // Makes this the shown cursor, starting its animation at the given time (ms).
  void Apply(unsigned int nowMs);
  // Shows the frame due at the given time (ms); cheap when nothing changes.
  void Animate(unsigned int nowMs);

  int FrameCount() const { return frameCount_; }
  bool Animated() const { return timeline_.Animated(); }

 private:
  void Free();

  std::vector<void*> cursors_;  // SDL_Cursor*, one per frame; none without a display
  int frameCount_ = 0;
  CursorTimeline timeline_;
  unsigned int startMs_ = 0;
  int shownFrame_ = -1;
};

}  // namespace platform

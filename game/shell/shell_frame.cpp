// The game's own frame steps.
#include "game/shell/shell_frame.h"

#include "engine/core/base/timer/frame_timer.h"

// Runs the game's per-frame steps in a fixed order, play time, then cursor, then sound, and skips
// a callback that was left empty.
void ShellFrame::AfterFrame(GameRMS* store, const util::FrameTimer& timer, int32_t framesBefore, bool pointerInside,
                            bool fullscreen) {
  if (!counting_ || timer.frameCount == framesBefore) return;
  playTime_.Count(store, timer.frameTime, timer.framesSinceFps == 0);
  if ((pointerInside || fullscreen) && cursorUpdate_) cursorUpdate_();
  if (audioUpdate_) audioUpdate_();
}

// The game's frame steps: nothing before the game has loaded or in a frame the timer did not see, the
// cursor only over the game or in full screen, sound and play time in every counted frame.
#include "game/shell/shell_frame.h"

#include <gtest/gtest.h>

#include "engine/core/base/timer/frame_timer.h"

namespace {

struct Counts {
  int cursor = 0;
  int audio = 0;
};

TEST(ShellFrame, StepsRunOnlyOnceLoadedAndTheCursorOnlyOverTheGame) {
  struct Case {
    const char* what;
    bool counting;
    bool timerRan;
    bool inside;
    bool fullscreen;
    int cursor, audio;
    double seconds;
  };
  const Case cases[] = {
      {"still loading", false, true, true, false, 0, 0, 0.0},
      {"the quit frame", true, false, true, false, 0, 0, 0.0},
      {"pointer over the game", true, true, true, false, 1, 1, 0.5},
      {"pointer outside a window", true, true, false, false, 0, 1, 0.5},
      {"pointer outside, full screen", true, true, false, true, 1, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counts counts;
    ShellFrame frame([&counts] { ++counts.cursor; }, [&counts] { ++counts.audio; });
    frame.Start(nullptr);
    if (c.counting) frame.StartCounting();
    util::FrameTimer timer;
    timer.frameTime = 0.5f;
    timer.framesSinceFps = 3;
    timer.frameCount = 10;
    frame.AfterFrame(nullptr, timer, c.timerRan ? 9 : 10, c.inside, c.fullscreen);
    EXPECT_EQ(counts.cursor, c.cursor);
    EXPECT_EQ(counts.audio, c.audio);
    EXPECT_DOUBLE_EQ(frame.PlayTime().Seconds(), c.seconds);
  }
}

}  // namespace

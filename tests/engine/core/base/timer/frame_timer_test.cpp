// Tests of the frame timer's clamping and smoothing over an injected clock.
#include "engine/core/base/timer/frame_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Drives the timer's clock by hand for the length of a test.
class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = 100.0;
    util::FrameTimer::SetClock([this] { return now_; });
  }
  void TearDown() override { util::FrameTimer::SetClock(nullptr); }

  double now_;
};

TEST_F(FrameTimerTest, StepsAreClampedThenSmoothed) {
  struct Case {
    const char* what;
    std::vector<double> steps;
    float frameTime;
  } cases[] = {
      {"first update long after construction", {5.0}, 0.01f},
      {"a step backwards counts as zero", {-3.0}, 0.0f},
      {"two seconds count as 0.1", {2.0, 2.0}, 0.9f * 0.01f + 0.1f * 0.1f},
      {"exact smoothing", {0.05, 0.02}, 0.9f * (0.1f * 0.05f) + 0.1f * 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    util::FrameTimer timer;
    for (double step : c.steps) {
      now_ += step;
      timer.Update();
    }
    EXPECT_NEAR(timer.frameTime, c.frameTime, 1e-6f);
    EXPECT_EQ(timer.frameCount, static_cast<int32_t>(c.steps.size()));
    EXPECT_EQ(timer.lastTime, now_);
  }
}

TEST_F(FrameTimerTest, SteadySixtyHertzConvergesAndCountsFps) {
  util::FrameTimer timer;
  const double step = 1.0 / 60.0;
  double total = 0.0;
  int firstFpsFrame = -1;
  for (int i = 0; i < 600; ++i) {
    now_ += step;
    timer.Update();
    total += timer.frameTime;
    if (firstFpsFrame < 0 && timer.fps > 0.0f) firstFpsFrame = i;
  }
  EXPECT_NEAR(timer.frameTime, 1.0f / 60.0f, 1e-5f);
  EXPECT_EQ(timer.totalTime, total);
  // Each window counts whole frames against a slightly overfull second.
  EXPECT_NEAR(timer.fps, 60.0f, 1.5f);
  // Smoothed time starts slow, so the first second of it takes a few frames more.
  EXPECT_GT(firstFpsFrame, 59);
  EXPECT_LT(firstFpsFrame, 80);
  EXPECT_LT(timer.fpsAccumulator, 1.0f);
}

TEST_F(FrameTimerTest, StallsSlowTheGameInsteadOfJumping) {
  util::FrameTimer timer;
  for (int i = 0; i < 100; ++i) {
    now_ += 2.0;  // every frame takes two seconds
    timer.Update();
    ASSERT_LE(timer.frameTime, 0.1f);
    ASSERT_GE(timer.frameTime, 0.0f);
  }
  EXPECT_LE(timer.totalTime, 100 * 0.1f + 1e-3f);
  EXPECT_NEAR(timer.fps, 10.0f, 0.5f);
}

// After days of play a float of seconds steps in 15 ms or more: neither the
// frame steps nor the total time may lose their milliseconds.
TEST_F(FrameTimerTest, LongSessionsKeepTheirMilliseconds) {
  for (double start : {1.5 * 86400.0, 40.0 * 86400.0}) {
    SCOPED_TRACE(start);
    now_ = start;
    util::FrameTimer timer;
    now_ += 0.05;
    timer.Update();
    EXPECT_NEAR(timer.frameTime, 0.005f, 1e-7f);
    timer.totalTime = start;
    double sum = timer.totalTime;
    for (int i = 0; i < 300; ++i) {
      now_ += 1.0 / 60.0;
      timer.Update();
      sum += timer.frameTime;
    }
    EXPECT_NEAR(timer.frameTime, 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(timer.totalTime, sum, 1e-6);
    EXPECT_GT(timer.totalTime - start, 4.0);
  }
}

TEST_F(FrameTimerTest, NowReadsTheInjectedClock) {
  now_ = 1e6 + 0.001;
  EXPECT_EQ(util::FrameTimer::Now(), 1e6 + 0.001);
  util::FrameTimer::SetClock(nullptr);
  const double a = util::FrameTimer::Now();
  const double b = util::FrameTimer::Now();
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);  // monotonic, counted from process start
  EXPECT_LT(a, 3600.0);
}

TEST_F(FrameTimerTest, NanClockStepIsZero) {
  util::FrameTimer timer;
  now_ = NAN;
  timer.Update();
  EXPECT_EQ(timer.frameTime, 0.0f);
  now_ = 200.0;
  timer.Update();  // from NaN to a number: no step either
  EXPECT_FALSE(std::isnan(timer.frameTime));
}

}  // namespace

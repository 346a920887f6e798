// The frame-rate ceiling on a fake clock: how long it holds each frame back.
#include "engine/core/app/window/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int64_t g_now = 0;
std::vector<unsigned int> g_slept;

// Sleeping moves the fake clock on, as a real sleep would.
void FakeSleep(unsigned int ms) {
  g_slept.push_back(ms);
  g_now += static_cast<int64_t>(ms) * 1000;
}

class FramePacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000000;
    g_slept.clear();
    pacer.clock = [] { return g_now; };
    pacer.sleep = FakeSleep;
  }
  // One frame: its work, then the pacer, then the caller's own millisecond of idle sleep.
  void Frame(int64_t workUs) {
    g_now += workUs;
    pacer.Wait();
    g_now += 1000;
  }
  FramePacer pacer;
};

// The ceiling sits a little above the display's rate: a frame the display paces (one refresh
// long) is never held back, a quick one is held to the period, a slow one is not held at all.
TEST_F(FramePacerTest, QuickFramesAreHeldToTheDisplaysPaceAndOthersPassAtOnce) {
  struct Case {
    int refreshRate;
    int64_t workUs;
    std::vector<unsigned int> slept;  // from the third frame on: the first has no period to keep
  };
  const Case cases[] = {
      {60, 500, {14, 14, 14}},  // a loop whose swap never waits: about 63 frames a second
      {0, 500, {14, 14, 14}},   // a display that does not tell its rate counts as 60
      {120, 500, {6, 6, 6}},    // a faster display, a shorter period
      {60, 15667, {}},          // one refresh of 60 Hz, less the idle millisecond: no wait
      {60, 40000, {}},          // a slow frame
  };
  for (const Case& c : cases) {
    SetUp();
    pacer.SetRefreshRate(c.refreshRate);
    for (int i = 0; i < 2; ++i) Frame(c.workUs);
    g_slept.clear();
    const int64_t start = g_now;
    for (int i = 0; i < 3; ++i) Frame(c.workUs);
    EXPECT_EQ(g_slept, c.slept) << "refresh " << c.refreshRate << ", work " << c.workUs;
    // However it slept, no frame comes sooner than the period less half a millisecond of
    // rounding, and none that the display paces comes later than its refresh.
    EXPECT_GE(g_now - start, 3 * (pacer.PeriodMicroseconds() - 500)) << "refresh " << c.refreshRate;
    if (!c.slept.empty()) {
      EXPECT_LE(g_now - start, 3 * (1000000 / (c.refreshRate ? c.refreshRate : 60)));
    }
  }
}

// Turned off (a run with a fixed frame step), it never sleeps, however quick the frames.
TEST_F(FramePacerTest, TurnedOffItNeverSleeps) {
  pacer.SetEnabled(false);
  for (int i = 0; i < 10; ++i) Frame(100);
  EXPECT_TRUE(g_slept.empty());
  pacer.SetEnabled(true);
  for (int i = 0; i < 3; ++i) Frame(100);
  EXPECT_FALSE(g_slept.empty());
}

}  // namespace

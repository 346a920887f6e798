// Tests of the profiler groups, frame bookkeeping and ProfileScope.
#include "engine/core/base/timer/profiler.h"

#include <gtest/gtest.h>


namespace {

class ProfilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = 10.0;
    util::Profiler::SetClock([this] { return now_; });
  }
  void TearDown() override { util::Profiler::SetClock(nullptr); }

  double now_;
};

TEST_F(ProfilerTest, StartsWithTheStandardGroups) {
  util::Profiler p;
  EXPECT_EQ(p.Count(), 4u);
  for (const char* name : {"Rendering", "Network", "Scripts", "UI"}) {
    ASSERT_NE(p.Find(name), nullptr) << name;
    EXPECT_EQ(p.Find(name)->name, name);
  }
  EXPECT_FALSE(p.enabled);
}

TEST_F(ProfilerTest, AddTimeMakesGroupsAndIgnoresCase) {
  util::Profiler p;
  p.AddTime("GameLoop", 0.25f);
  p.AddTime("gameloop", 0.5f);
  ASSERT_EQ(p.Count(), 5u);
  util::ProfilingGroup* g = p.GetGroup("GAMELOOP");
  EXPECT_EQ(g->current, 0.75f);
  EXPECT_EQ(g->name, "GameLoop");
  EXPECT_EQ(p.Count(), 5u);
}

TEST_F(ProfilerTest, FrameBookkeepingOnlyWhenEnabled) {
  util::Profiler p;
  p.AddTime("UI", 0.5f);
  p.BeginFrame();
  p.EndFrame();
  EXPECT_EQ(p.Find("UI")->current, 0.5f);  // disabled: keeps accumulating
  EXPECT_EQ(p.Find("UI")->last, 0.0f);

  p.enabled = true;
  p.BeginFrame();
  EXPECT_EQ(p.Find("UI")->current, 0.0f);
  EXPECT_EQ(p.frameStart, 10.0f);
  p.AddTime("UI", 0.125f);
  now_ = 10.5;
  p.EndFrame();
  EXPECT_EQ(p.Find("UI")->last, 0.125f);
  EXPECT_EQ(p.Find("UI")->current, 0.0f);
  EXPECT_EQ(p.frameDuration, 0.5f);
}

// What the game logs at exit when the profiler was switched on: the sections that took time,
// longest first, with total, mean per frame and peak frame.
TEST_F(ProfilerTest, ReportSumsTheEndedFramesLongestSectionFirst) {
  util::Profiler p;
  EXPECT_EQ(p.Report(), "");
  p.enabled = true;
  const float frames[3][2] = {{0.125f, 0.5f}, {0.25f, 0.0f}, {0.0f, 0.25f}};  // UI, IslandDraw
  for (const auto& f : frames) {
    p.BeginFrame();
    p.AddTime("UI", f[0]);
    p.AddTime("IslandDraw", f[1]);
    p.EndFrame();
  }
  p.AddTime("UI", 1.0f);  // a frame not ended yet is not counted
  EXPECT_EQ(p.frames, 3);
  EXPECT_EQ(p.Report(),
            "Profile over 3 frames (ms: total, per frame, peak)\n"
            "  IslandDraw: 750.000, 250.000, 500.000\n"
            "  UI: 375.000, 125.000, 250.000");
}

TEST_F(ProfilerTest, ProfileScopeAddsItsBlockTime) {
  util::Profiler& p = util::Profiler::Instance();
  float before = p.GetGroup("ScopeTestGroup")->current;
  {
    ProfileScope scope("ScopeTestGroup");
    now_ += 0.25;
  }
  {
    std::string temporary = "scopetestgroup";
    ProfileScope scope(temporary);
    temporary.clear();  // the scope keeps its own copy of the name
    now_ += 0.5;
  }
  EXPECT_EQ(p.GetGroup("ScopeTestGroup")->current - before, 0.75f);
}

}  // namespace

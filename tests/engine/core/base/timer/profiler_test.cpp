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
// longest first, with total, mean per frame and peak frame; then what was counted (draw calls),
// by name, the same way. A count that stays 0 is left out like a section that took no time.
TEST_F(ProfilerTest, ReportSumsTheEndedFramesLongestSectionFirst) {
  util::Profiler p;
  EXPECT_EQ(p.Report(), "");
  p.enabled = true;
  const float frames[3][2] = {{0.125f, 0.5f}, {0.25f, 0.0f}, {0.0f, 0.25f}};  // UI, IslandDraw
  const int64_t draws[3][3] = {{3, 1, 0}, {0, 0, 0}, {5, 4, 0}};              // DrawCalls, Island, Idle
  for (int i = 0; i < 3; ++i) {
    p.BeginFrame();
    p.AddTime("UI", frames[i][0]);
    p.AddTime("IslandDraw", frames[i][1]);
    p.AddCount("DrawCalls", draws[i][0]);
    p.AddCount("IslandDrawCalls", draws[i][1]);
    p.AddCount("Idle", draws[i][2]);
    p.EndFrame();
  }
  p.AddTime("UI", 1.0f);  // a frame not ended yet is not counted
  p.AddCount("DrawCalls", 100);
  EXPECT_EQ(p.frames, 3);
  EXPECT_EQ(p.Report(),
            "Profile over 3 frames (ms: total, per frame, peak, 99th percentile; CPU: total, peak, 99th percentile, median)\n"
            "  IslandDraw: 750.000, 250.000, 500.000, 500.000, 0.000, 0.000, 0.000, 0.000\n"
            "  UI: 375.000, 125.000, 250.000, 250.000, 0.000, 0.000, 0.000, 0.000\n"
            "Counts over 3 frames (total, per frame, peak)\n"
            "  DrawCalls: 8, 2.667, 5\n"
            "  IslandDrawCalls: 5, 1.667, 4");
}

// The percentiles are over the frames a section ran in (an island update that ran in 200 of 300
// frames), so that rare long frames show; the CPU time is kept beside the wall time.
TEST_F(ProfilerTest, ReportGivesThe99thPercentileOfTheFramesASectionRanIn) {
  util::Profiler p;
  p.enabled = true;
  for (int i = 1; i <= 300; ++i) {
    p.BeginFrame();
    // 1..200 ms of wall time in two of three frames, a quarter of it on the CPU; none in the rest.
    if (i % 3 != 0) {
      const int k = i - i / 3;
      p.AddTime("IslandUpdate", static_cast<float>(k) / 1000.0f, static_cast<float>(k) / 4000.0f);
    }
    p.EndFrame();
  }
  const std::string report = p.Report();
  // 200 frames: nearest rank 198 gives 198 ms, its CPU 49.5 ms; the peak is 200 ms and 50 ms; the
  // median CPU time is that of rank 100, 25 ms.
  EXPECT_NE(report.find("  IslandUpdate: 20100.000, 67.000, 200.000, 198.000, 5025.000, 50.000, 49.500, 25.000"),
            std::string::npos)
      << report;
}

// Each group's own peak may come from a different frame; the watched group's worst frame is kept
// whole, so that the report says what that one frame spent its time on.
TEST_F(ProfilerTest, TheWatchedGroupsWorstFrameIsReportedWithEverySectionOfThatFrame) {
  util::Profiler p;
  p.enabled = true;
  p.watched = "IslandUpdate";
  // {update, its arrivals, its re-solve} in CPU ms per frame; the last frame has no update.
  const float frames[][3] = {{1.0f, 0.5f, 0.0f}, {3.0f, 2.0f, 0.0f}, {2.5f, 0.0f, 2.25f}, {0.0f, 0.0f, 0.0f}};
  for (const auto& f : frames) {
    p.BeginFrame();
    if (f[0] > 0.0f) p.AddTime("IslandUpdate", f[0] / 1000.0f, f[0] / 1000.0f);
    if (f[1] > 0.0f) p.AddTime("Arrivals", f[1] / 1000.0f, f[1] / 1000.0f);
    if (f[2] > 0.0f) p.AddTime("Resolve", f[2] / 1000.0f, f[2] / 1000.0f);
    p.AddTime("Render", 0.004f, 0.0005f);
    p.EndFrame();
  }
  EXPECT_EQ(p.worstFrame, 1);
  // Frame by frame, 0 where it did not run, so that runs of one replay line up.
  ASSERT_EQ(p.watchedFrameCpu.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(p.watchedFrameCpu[i] * 1000.0f, frames[i][0], 1e-4f) << i;
  const std::string report = p.Report();
  EXPECT_NE(report.find("\nWorst IslandUpdate frame 1 (CPU ms)\n  IslandUpdate: 3.000\n  Arrivals: 2.000\n  Render: 0.500"),
            std::string::npos)
      << report;
  // The re-solve peaked in another frame: it is no part of the worst one.
  EXPECT_EQ(report.find("  Resolve: 2.250", report.find("Worst ")), std::string::npos) << report;

  util::Profiler unwatched;
  unwatched.enabled = true;
  unwatched.BeginFrame();
  unwatched.AddTime("IslandUpdate", 0.001f, 0.001f);
  unwatched.EndFrame();
  EXPECT_EQ(unwatched.Report().find("Worst "), std::string::npos);
  EXPECT_TRUE(unwatched.watchedFrameCpu.empty());
}

// A log line holds 4095 characters and drops a longer one whole: a report of many sections goes
// to the log in pieces cut at line ends, which read back as the report.
TEST_F(ProfilerTest, ALongReportComesInPiecesCutAtLineEnds) {
  util::Profiler p;
  p.enabled = true;
  p.watched = "IslandUpdate";
  p.BeginFrame();
  for (int i = 0; i < 120; ++i) p.AddTime("IslandUpdateSection" + std::to_string(i), 0.001f, 0.0005f);
  p.AddTime("IslandUpdate", 0.2f, 0.1f);
  p.AddCount("DrawCalls", 7);
  p.EndFrame();
  const std::string report = p.Report();
  ASSERT_GT(report.size(), 8000u);
  for (const size_t most : {size_t{4000}, size_t{300}}) {
    const std::vector<std::string> pieces = p.ReportPieces(most);
    ASSERT_GT(pieces.size(), 1u);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_LE(pieces[i].size(), most);
      if (i == 0) {
        joined += pieces[i];
        continue;
      }
      // The header, then the newline that ended the last piece's line.
      ASSERT_EQ(pieces[i].rfind("Profile continued\n", 0), 0u) << pieces[i];
      joined += pieces[i].substr(17);
    }
    EXPECT_EQ(joined, report);
  }
  EXPECT_EQ(p.ReportPieces(4000).front().rfind("Profile over 1 frames", 0), 0u);
  EXPECT_TRUE(util::Profiler().ReportPieces(4000).empty());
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

// The start-up trace: one comment line per step with its time and the time since the step before.
#include "engine/core/base/log/startup_trace.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"

namespace {

// Two trace steps are sent through the log into a capturing hook, and the two resulting lines are
// parsed and compared. The lines gather in a global vector, which the test empties before it
// installs the hook.
std::vector<std::string> g_lines;
void Capture(const char* text) { g_lines.emplace_back(text); }

TEST(StartupTrace, EachStepLogsItsTimeAndTheGapSinceTheLastAtTheCommentLevel) {
  util::Log& log = util::Log::Instance();
  const util::Log::Hook oldHook = log.hook;
  const uint32_t oldMask = log.LevelMask(util::kLogComment);
  g_lines.clear();
  log.hook = Capture;
  log.SetLevelMask(util::kLogComment, util::kLogSinkHook);
  util::TraceStep("first step");
  util::TraceStep(nullptr);
  // Restored before the first ASSERT, because a failing ASSERT leaves the test at once and later
  // tests would log into Capture.
  log.hook = oldHook;
  log.SetLevelMask(util::kLogComment, oldMask);

  ASSERT_EQ(g_lines.size(), 2u);
  const std::regex line(R"(startup_trace\.cpp\(\d+\)> Trace: (.*) at (\d+)\.(\d{3}) ms \(\+(\d+)\.(\d{3}) ms\)  \[MSG_COMMENT\]\n)");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_match(g_lines[0], first, line)) << g_lines[0];
  ASSERT_TRUE(std::regex_match(g_lines[1], second, line)) << g_lines[1];
  EXPECT_EQ(first[1], "first step");
  EXPECT_EQ(second[1], "") << "a missing name logs an empty step, not a crash";
  // Milliseconds and their three decimals are joined into whole microseconds, so "12.045" becomes
  // 12 * 1000 + 45 = 12045 and the gap can be compared exactly.
  const long long at1 = std::stoll(first[2]) * 1000 + std::stoll(first[3]);
  const long long at2 = std::stoll(second[2]) * 1000 + std::stoll(second[3]);
  const long long gap2 = std::stoll(second[4]) * 1000 + std::stoll(second[5]);
  EXPECT_GE(at2, at1);
  EXPECT_EQ(gap2, at2 - at1) << "the gap is measured from the step before";
  EXPECT_GE(util::TraceMicroseconds(), at2);
}

}  // namespace

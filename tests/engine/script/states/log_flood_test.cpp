// Scripts that flood the log: the run's log file takes only so much of each kind of line and of
// all of them, says once what it drops, and keeps every other line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

bool RunFlood(luakit::State* state, const char* code) {
  std::string error;
  return state->RunString(code, &error) == luakit::RunResult::Ok;
}

// What the console state's print, the errors a script catches and the files it asks for in vain
// can write: each kind stops at its share, then at the run's, while fatal lines still go out.
TEST(LogFlood, ScriptsFillTheRunsLogOnlySoFar) {
  const auto dir = std::filesystem::temp_directory_path() / ("velandra_log_flood_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "velandra.log";
  util::Log& log = util::Log::Instance();
  uint32_t masks[util::Log::kLevelCount];
  for (int level = 0; level < util::Log::kLevelCount; ++level) {
    masks[level] = log.LevelMask(level);
    log.SetLevelMask(level, util::kLogSinkFile);  // the flood stays out of the test's output
  }
  util::SetLogLineLimits();
  log.Open(path.string());
  script::StatePtr state = script::CreateState();
  ASSERT_TRUE(state);

  const util::LogLineLimits limits;
  size_t before = ReadFile(path).size();
  EXPECT_TRUE(RunFlood(state.get(), "for i = 1, 100000 do print('flood ' .. i) end"));
  EXPECT_TRUE(RunFlood(state.get(), "for i = 1, 50000 do pcall(function() return nil + i end) end"));
  EXPECT_TRUE(RunFlood(state.get(), "for i = 1, 50000 do dofile('missing/' .. i .. '.lua') end"));
  LOG_WARNING("an ordinary line after the flood");
  std::string text = ReadFile(path);
  std::string added = text.substr(before);
  // Three kinds, each past its share by a line at most, and the file system's own lines about
  // the missing files, bounded as before.
  EXPECT_LE(added.size(), 3 * (limits.perKind + 4096) + 2000 * 200) << added.size();
  EXPECT_EQ(Count(added, "Dropped the further log lines written at "), 3);
  EXPECT_EQ(Count(added, "Dropped the further log lines written at scripthelper.cpp("), 3);
  // The first of each stay.
  EXPECT_NE(text.find("\nflood 1  [MSG_SCRIPT]\n", before - 1), std::string::npos);
  EXPECT_NE(text.find("\nflood 1000  [MSG_SCRIPT]\n", before - 1), std::string::npos);
  EXPECT_EQ(text.find("\nflood 100000  [MSG_SCRIPT]\n", before - 1), std::string::npos);
  EXPECT_NE(added.find("attempt to perform arithmetic on a nil value"), std::string::npos);
  EXPECT_NE(added.find("Unable to load script file missing/1.lua"), std::string::npos);
  EXPECT_EQ(Count(added, "an ordinary line after the flood"), 1);

  // Many kinds together stop at the run's bound, with one line; fatal lines still go out.
  util::SetLogLineLimits({64u << 10, 160u << 10});
  before = text.size();
  EXPECT_TRUE(RunFlood(state.get(),
                       "for i = 1, 10000 do print('again ' .. i) end "
                       "for i = 1, 10000 do pcall(function() return nil .. i end) end "
                       "for i = 1, 10000 do dofile('gone/' .. i .. '.lua') end"));
  LOG_WARNING("a line past the run's bound");
  LOG_FATAL("a fatal line past the run's bound");
  text = ReadFile(path);
  added = text.substr(before);
  EXPECT_LE(added.size(), (160u << 10) + 8192) << added.size();
  EXPECT_EQ(Count(added, "Dropped every further log line: this run wrote more than 163840 bytes"), 1);
  EXPECT_EQ(Count(added, "a line past the run's bound"), 0);
  EXPECT_EQ(Count(added, "a fatal line past the run's bound"), 1);

  util::SetLogLineLimits();
  for (int level = 0; level < util::Log::kLevelCount; ++level) log.SetLevelMask(level, masks[level]);
  std::filesystem::remove_all(dir);
}

}  // namespace

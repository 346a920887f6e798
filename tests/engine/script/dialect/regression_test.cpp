// Plain Lua 5.1 scripts must run unchanged on the dialect: every script in
// regress/ asserts its own results.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lua_test_state.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> RegressionScripts() {
  std::vector<std::string> names;
  fs::path dir = fs::path(VELANDRA_SOURCE_DIR) / "tests/engine/script/dialect/regress";
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".lua") names.push_back(entry.path().stem().string());
  // Directory iteration has no fixed order; sorting keeps the test order the same on every
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

class PlainLuaScript : public ::testing::TestWithParam<std::string> {};

// Each script gets its own state, so globals left by one cannot help or break another.
TEST_P(PlainLuaScript, RunsWithoutError) {
  dialect_test::TestState s;
  std::string path = std::string(VELANDRA_SOURCE_DIR) + "/tests/engine/script/dialect/regress/" + GetParam() + ".lua";
  int rc = luaL_loadfile(s.L(), path.c_str());
  // A load failure skips the call; either way the message is left on top of the stack for the
  // report below.
  if (rc == 0) rc = lua_pcall(s.L(), 0, 0, 0);
  EXPECT_EQ(rc, 0) << (lua_isstring(s.L(), -1) ? lua_tostring(s.L(), -1) : "");
}

// The file stem becomes the test name, so it may hold only characters that GoogleTest accepts
// there.
INSTANTIATE_TEST_SUITE_P(Regress, PlainLuaScript, ::testing::ValuesIn(RegressionScripts()),
                         [](const auto& info) { return info.param; });

// The floor is five scripts, so a wrong or emptied folder cannot pass unnoticed.
TEST(PlainLuaScripts, AtLeastOneIsPresent) { EXPECT_GE(RegressionScripts().size(), 5u); }

}  // namespace

// Data files read for code: they run in a data state, and the code's state gets their data only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/script/data_copy.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LogCapture;

class DataCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("velandra_data_copy_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    state = script::CreateState();
    ASSERT_TRUE(state);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Runs code in the code's state; the value of `expression` as text ("nil" and so on).
  std::string Eval(const std::string& expression) {
    const std::string code = "EvalResult = tostring(" + expression + ")";
    std::string error;
    if (state->RunBuffer(code.data(), code.size(), nullptr, &error) != luakit::RunResult::Ok) return "error: " + error;
    lua_State* L = state->GetCState();
    lua_getglobal(L, "EvalResult");
    const std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
  }

  fs::path dir;
  script::StatePtr state;
};

TEST_F(DataCopyTest, TheCodesStateGetsTheDataTheFileSetWithItsShape) {
  LogCapture log;
  const std::string file =
      Write("levels.lua",
            "local shared = { Gold = 100 }\n"
            "Levels = { { Name = 'level_1', Res = shared, Timed = false },\n"
            "           { Name = 'level_2', Res = shared, [2.5] = 'half' } }\n"
            "Loop = { } Loop.me = Loop\n"
            "Keys = { [{ 1 }] = 'table key', [true] = 'yes' }\n"
            "Count, Title = 3, 'Islands'\n"
            "Helper = function() return 1 end\n"
            "Mixed = { f = print, n = 1 }\n"
            "local deep = {} local t = deep for i = 1, 80 do t.next = {} t = t.next end t.leaf = 1\n"
            "Deep = deep\n");
  ASSERT_TRUE(script::ReadDataFileInto(state->GetCState(), file));
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      {"Levels[1].Name", "level_1"},
      {"Levels[2].Res.Gold", "100"},
      {"Levels[1].Res == Levels[2].Res", "true"},  // a shared table stays one table
      {"Levels[1].Timed", "false"},
      {"Levels[2][2.5]", "half"},
      {"Loop.me == Loop", "true"},
      {"Keys[true]", "yes"},
      {"(function() for k, v in pairs(Keys) do if type(k) == 'table' then return k[1] .. v end end end)()",
       "1table key"},
      {"Count", "3"},
      {"Title", "Islands"},
      {"Helper", "nil"},  // code is no data
      {"Mixed.f", "nil"},
      {"Mixed.n", "1"},
      {"Deep.next.next.next ~= nil", "true"},
      {"(function() local t, n = Deep, 0 while t.next do t, n = t.next, n + 1 end return n end)()", "63"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
  EXPECT_TRUE(log.Contains("values that are no data")) << log.All();
}

// What the data file may not do: reach the system, overwrite the code's own names, or hand over
// half of a failed run.
TEST_F(DataCopyTest, AFileNeitherReachesTheSystemNorReplacesTheCodesNames) {
  struct Case {
    const char* what;
    const char* text;
    bool runs;
    const char* expression;  // after the read, in the code's state
    const char* value;
  };
  const std::string marker = (dir / "ran").string();
  const std::string callsOs = "Before = 1\nos.execute('touch " + marker + "')\nAfter = 2\n";
  const Case cases[] = {
      {"a call of the system", callsOs.c_str(), false, "Before", "nil"},
      {"io is not there either", "Data = io and io.open and 1 or 'none'", true, "Data", "none"},
      {"the code's library", "os = { time = 1 } string = 5", true, "type(os.time) .. type(string.rep)",
       "functionfunction"},
      {"the code's function", "ReadDataFile = 1 dofile = 'x'", true, "type(ReadDataFile) .. type(dofile)",
       "functionfunction"},
      {"its own data again", "Levels = { 2 }", true, "Levels[1]", "2"},
      {"a syntax error", "Levels = {", false, "Levels[1]", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(script::ReadDataFileInto(state->GetCState(), Write("case.lua", c.text)), c.runs);
    EXPECT_EQ(Eval(c.expression), c.value);
  }
  EXPECT_FALSE(fs::exists(marker));
  LogCapture log;
  ASSERT_TRUE(script::ReadDataFileInto(state->GetCState(), Write("names.lua", "os = {} ReadDataFile = 1")));
  EXPECT_TRUE(log.Contains("sets names of the code, which keep their values: ")) << log.All();
}

// The script function a code state reads data files with: true when the file ran, never raises.
TEST_F(DataCopyTest, TheScriptFunctionAnswersWhetherTheFileRan) {
  LogCapture log;
  const std::string good = Write("good.lua", "Upgrades = { { Name = 'Spa' } }");
  const std::string bad = Write("bad.lua", "error('broken')");
  struct Case {
    std::string call;
    const char* result;
  };
  const Case cases[] = {
      {"ReadDataFile('" + good + "')", "true"},
      {"ReadDataFile('" + bad + "')", "false"},
      {"ReadDataFile('" + (dir / "missing.lua").string() + "')", "false"},
      {"ReadDataFile(5)", "false"},
      {"ReadDataFile()", "false"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_EQ(Eval("Upgrades[1].Name"), "Spa");
  EXPECT_TRUE(log.Contains("ReadDataFile: the file name must be a string")) << log.All();
}

// A name with a NUL is not the code's name cut short, the data state's own metatables run
// nothing during the copy (a raising or endless __index on its globals), and a file that would
// hand the code's uncapped state more than a data table holds hands it nothing.
TEST_F(DataCopyTest, TheCopyTakesPlainNamesRawAndBounded) {
  ASSERT_EQ(Eval("(function() ReloadGame = function() return 'code' end return 1 end)()"), "1");
  struct Case {
    const char* what;
    const char* text;
    bool copied;
    const char* expression;  // after the read, in the code's state
    const char* value;
  };
  const Case cases[] = {
      {"a function's name and a NUL", "_G['ReloadGame\\0'] = 1 Plain = 1", true, "ReloadGame() .. Plain", "code1"},
      {"a library's name and a NUL", "_G['string\\0'] = {} _G['table\\0'] = {}", true,
       "type(string.rep) .. type(table.concat)", "functionfunction"},
      // The NUL names make a read by the cut name miss, which would consult __index.
      {"an __index that raises",
       "_G['Raising\\0'] = 0 Beside = 1 setmetatable(_G, { __index = function() error('no') end })", true, "Beside",
       "1"},
      {"an __index that never ends",
       "_G['Looping\\0'] = 0 Aside = 2 setmetatable(_G, { __index = function() while true do end end })", true,
       "Aside", "2"},
      {"an __index on a data table", "Guarded = setmetatable({ 3 }, { __index = function() error('no') end })", true,
       "Guarded[1] .. tostring(getmetatable(Guarded))", "3nil"},
      {"250,000 numbers", "Many = {} for i = 1, 250000 do Many[i] = i end", false, "Many", "nil"},
      {"250,000 numbers over two names", "Half = {} Other = {} for i = 1, 125000 do Half[i] = i Other[i] = i end",
       false, "tostring(Half) .. tostring(Other)", "nilnil"},
      {"five mebibytes of text", "Text = string.rep('t', 5 * 2^20)", false, "Text", "nil"},
      {"a table within the bounds", "Fine = {} for i = 1, 1000 do Fine[i] = string.rep('f', 100) end", true,
       "#Fine .. #Fine[1000]", "1000100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_EQ(script::ReadDataFileInto(state->GetCState(), Write("case.lua", c.text)), c.copied) << log.All();
    EXPECT_EQ(Eval(c.expression), c.value);
    if (!c.copied) {
      EXPECT_TRUE(log.Contains("is not copied: it holds more than")) << log.All();
    }
  }
  LogCapture log;
  ASSERT_TRUE(script::ReadDataFileInto(state->GetCState(), Write("odd.lua", "_G['os\\0x'] = 1")));
  EXPECT_TRUE(log.Contains("sets names with a NUL, which are left out: os\\0x")) << log.All();

  // More names than the log's line buffer holds, or one name longer than it: the warning is cut to
  // fit, never dropped.
  const struct {
    const char* what;
    const char* text;
    const char* shows;
  } long_ones[] = {
      {"600 names", "for i = 1, 600 do _G[string.format('n%03d\\0', i)] = i end", " and 344 more"},
      {"a name of 6,000 bytes", "_G[string.rep('n', 6000) .. '\\0'] = 1", "nnn...(5842 bytes)...nnn"},
  };
  for (const auto& c : long_ones) {
    SCOPED_TRACE(c.what);
    log.Clear();
    ASSERT_TRUE(script::ReadDataFileInto(state->GetCState(), Write("names.lua", c.text)));
    const int at = log.Find("sets names with a NUL, which are left out: n");
    ASSERT_GE(at, 0) << log.All();
    EXPECT_NE(log.lines()[at].find(c.shows), std::string::npos) << log.lines()[at];
    EXPECT_LT(log.lines()[at].size(), util::Log::kCapacity);
  }
}

}  // namespace

// Data states under their limits: content that would never finish, or that would take all
// memory, stops with one log line and leaves the game running.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/base/vfs/file_io.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"
#include "tests/support/log_capture.h"

namespace {

using testing_support::LogCapture;

// Small limits keep the hostile cases quick; they still leave the ordinary case room.
script::DataLimits Small() {
  script::DataLimits limits;
  limits.steps = 2000000;
  limits.memoryBytes = 4u << 20;
  return limits;
}

bool RunAsFile(luakit::State* state, const std::string& name, const std::string& text) {
  util::FileData file;
  if (!text.empty()) std::memcpy(file.Allocate(static_cast<int32_t>(text.size())), text.data(), text.size());
  file.name = name;
  return script::RunScriptBuffer(state, file);
}

TEST(DataLimits, HostileFilesStopAtALimitWithOneLine) {
  struct Case {
    const char* what;
    const char* code;
    script::DataOverrun overrun;
  } cases[] = {
      {"endless loop", "while true do end", script::DataOverrun::Steps},
      {"endless tail call", "local function f() return f() end f()", script::DataOverrun::Steps},
      {"loop that swallows its error", "while true do pcall(function() while true do end end) end",
       script::DataOverrun::Steps},
      {"coroutines that swallow it",
       "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
       script::DataOverrun::Steps},
      {"error handler that loops", "xpcall(function() while true do end end, function() while true do end end)",
       script::DataOverrun::Steps},
      {"error handler that swallows", "while true do xpcall(function() while true do end end, tostring) end",
       script::DataOverrun::Steps},
      {"table grown without end", "local t, i = {}, 0 while true do i = i + 1 t[i] = { string.rep(i .. ' ', 200) } end",
       script::DataOverrun::Memory},
      {"string doubled without end", "local s = 'x' while true do s = s .. s end", script::DataOverrun::Memory},
      {"string.rep of 2^30", "X = string.rep('x', 2^30)", script::DataOverrun::Memory},
      {"string.rep of nothing 2^31 times", "X = string.rep('', 2^31)", script::DataOverrun::Memory},
      {"a finaliser for the close", "getmetatable(newproxy(true)).__gc = function() while true do end end",
       script::DataOverrun::None},
      // Each coroutine ends before the count hook would look at the budget.
      {"short coroutines run from short coroutines",
       "local function short() local x = 0 for i = 1, 100 do x = x + i end end "
       "local function middle() for i = 1, 4 do coroutine.wrap(short)() end end "
       "while true do coroutine.wrap(middle)() end",
       script::DataOverrun::Steps},
      {"short coroutines that yield",
       "local co = coroutine.wrap(function() while true do for i = 1, 300 do end coroutine.yield() end end) "
       "while true do co() end",
       script::DataOverrun::Steps},
      // A collector tuned to collect everything alive at every allocation.
      {"collector tuning", "collectgarbage('setpause', 0) collectgarbage('setstepmul', 0)", script::DataOverrun::None},
      {"collector tuning whose refusal is swallowed",
       "pcall(collectgarbage, 'setpause', 0) pcall(collectgarbage, 'setstepmul', 0) "
       "local keep = {} for i = 1, 5000 do keep[i] = {} end while true do local t = {} end",
       script::DataOverrun::Steps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    {
      script::StatePtr state = script::CreateDataState(Small());
      ASSERT_TRUE(state);
      EXPECT_FALSE(RunAsFile(state.get(), "maps/hostile.lua", c.code));
      EXPECT_EQ(script::GetDataOverrun(state.get()), c.overrun);
    }  // closing the state must not hang either
    const char* line = c.overrun == script::DataOverrun::Steps    ? "ran past its step budget"
                       : c.overrun == script::DataOverrun::Memory ? "more than its memory cap"
                                                                  : "Unable to parse script file maps/hostile.lua";
    EXPECT_TRUE(log.Contains(line)) << log.All();
    EXPECT_TRUE(log.Contains("maps/hostile.lua")) << log.All();
  }
}

// The library's own work inside one instruction counts against the same steps, and a pattern
// too deep for the matcher is refused: the game's own limits stop each at once.
TEST(DataLimits, LibraryWorkStopsAtTheStepBudgetWithOneLine) {
  struct Case {
    const char* what;
    const char* code;
    const char* line;
  } cases[] = {
      {"backtracking", "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
       "ran past its step budget"},
      {"a lazy search over a mebibyte", "string.find(string.rep('a', 2^20), '.-b')", "ran past its step budget"},
      {"gsub over four mebibytes again and again",
       "local s = string.rep('a', 2^22) for i = 1, 1e5 do s:gsub('b', 'c') end", "ran past its step budget"},
      {"inserting at the front two million times", "local t = {} for i = 1, 2e6 do table.insert(t, 1, i) end",
       "ran past its step budget"},
      {"a pattern of 400,000 items", "string.find(string.rep('a', 4e5), string.rep('a?', 4e5))", "pattern too complex"},
      // Calls that push a value for each element count a step for each.
      // (7,000 values: the stack takes at most 8,000.)
      {"unpack of 7,000 values again and again",
       "local t = {} for i = 1, 7000 do t[i] = i end for i = 1, 5000 do local n = select('#', unpack(t)) end",
       "ran past its step budget"},
      {"unpack of a range nobody stored", "for i = 1, 5000 do local n = select('#', unpack({}, 1, 7000)) end",
       "ran past its step budget"},
      {"select over the arguments of a vararg function",
       "local function f(...) for i = 1, 5000 do local n = select('#', ...) end end f(unpack({}, 1, 7000))",
       "ran past its step budget"},
      // Long strings are hashed from a sample of their bytes: these differ only where it does not
      // look, so each new one is compared with every one before it.
      {"strings alike where the hash looks",
       "local t = {} for i = 100000, 199999 do t[#t + 1] = string.rep('x', 1000) .. i .. 'y' end",
       "ran past its step budget"},
      {"string.byte of every byte of 7,000",
       "local s = string.rep('b', 7000) for i = 1, 5000 do local n = select('#', string.byte(s, 1, -1)) end",
       "ran past its step budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    script::StatePtr state = script::CreateDataState();
    ASSERT_TRUE(state);
    EXPECT_FALSE(RunAsFile(state.get(), "maps/hostile.lua", c.code));
    EXPECT_EQ(log.Count(c.line), 1) << log.All();
    EXPECT_TRUE(log.Contains("maps/hostile.lua")) << log.All();
  }
}

// What data files print, and the errors they raise, fill the log only so far: one file's share
// and the run's share of all of them are dropped past their bounds, each with one line.
TEST(DataLimits, TheLogTakesOnlySoMuchFromDataFiles) {
  LogCapture log;
  script::SetDataLogRunLimit();
  const std::string printer = "local s = string.rep('p', 4000) for i = 1, 1e5 do print(s) end";
  {
    script::StatePtr state = script::CreateDataState();
    ASSERT_TRUE(RunAsFile(state.get(), "maps/printer.lua", printer)) << log.All();
  }
  const script::DataLimits defaults = script::DefaultDataLimits();
  EXPECT_EQ(log.Count("Dropped the further log lines of the data file maps/printer.lua"), 1);
  EXPECT_LE(log.Count("pppp"), static_cast<int>(defaults.logBytes / 4000));
  EXPECT_GE(log.Count("pppp"), static_cast<int>(defaults.logBytes / 4001) - 1);

  log.Clear();
  {
    script::StatePtr state = script::CreateDataState();
    ASSERT_TRUE(RunAsFile(state.get(), "maps/errors.lua", "for i = 1, 1e5 do pcall(nil) end")) << log.All();
  }
  EXPECT_EQ(log.Count("Dropped the further log lines of the data file maps/errors.lua"), 1);
  EXPECT_LT(log.Count("attempt to call a nil value"), 10000);

  // Each file keeps within its own share; together they stop at the run's.
  log.Clear();
  script::SetDataLogRunLimit(200'000);
  for (int i = 0; i < 8; ++i) {
    script::StatePtr state = script::CreateDataState();
    ASSERT_TRUE(RunAsFile(state.get(), "maps/chatty.lua", "for i = 1, 60 do print(string.rep('c', 999)) end"));
  }
  EXPECT_EQ(log.Count("together they wrote more than 200000 bytes"), 1) << log.lines().size();
  EXPECT_EQ(log.Count("cccc"), 200);
  EXPECT_EQ(log.Count("Dropped the further log lines of the data file"), 0);

  // Engine states are not data files.
  log.Clear();
  script::StatePtr engine = script::CreateState();
  std::string error;
  ASSERT_EQ(engine->RunString("print('still heard')", &error), luakit::RunResult::Ok) << error;
  EXPECT_EQ(log.Count("still heard"), 1);
  script::SetDataLogRunLimit();
}

// What coroutines run counts against the steps to the instruction, however short each is, and
// the collector keeps the settings it has whatever a data file asks.
TEST(DataLimits, CoroutinesAndTheCollectorStayWithinTheBudget) {
  LogCapture log;
  const char* shortOnes[] = {
      "N = 0 local function short() for i = 1, 200 do N = N + 1 end end "
      "while true do coroutine.wrap(short)() end",
      "N = 0 local function short() for i = 1, 50 do N = N + 1 end end "
      "local function middle() for i = 1, 4 do coroutine.wrap(short)() end end "
      "while true do coroutine.wrap(middle)() end",
  };
  script::StatePtr state;
  for (const char* code : shortOnes) {
    SCOPED_TRACE(code);
    state = script::CreateDataState(Small());
    ASSERT_TRUE(state);
    EXPECT_FALSE(RunAsFile(state.get(), "maps/short.lua", code));
    EXPECT_EQ(script::GetDataOverrun(state.get()), script::DataOverrun::Steps);
    // Each addition takes more than one instruction.
    EXPECT_LT(state->GetGlobal("N").GetNumber(), static_cast<double>(Small().steps));
    EXPECT_GT(state->GetGlobal("N").GetNumber(), static_cast<double>(Small().steps) / 20);
  }

  state = script::CreateDataState(Small());
  EXPECT_TRUE(RunAsFile(state.get(), "maps/tuner.lua",
                        "P, PE = pcall(collectgarbage, 'setpause', 0) S, SE = pcall(collectgarbage, 'setstepmul', 0) "
                        "C = collectgarbage('count') collectgarbage('collect') collectgarbage('step')"));
  EXPECT_FALSE(state->GetGlobal("P").GetBoolean());
  EXPECT_NE(state->GetGlobal("PE").GetString().find("may not tune the collector"), std::string::npos);
  EXPECT_FALSE(state->GetGlobal("S").GetBoolean());
  EXPECT_GT(state->GetGlobal("C").GetNumber(), 0.0);
  lua_State* L = state->GetCState();
  EXPECT_EQ(lua_gc(L, LUA_GCSETPAUSE, 200), 200);
  EXPECT_EQ(lua_gc(L, LUA_GCSETSTEPMUL, 200), 200);

  // Code states keep the whole collector.
  script::StatePtr code = script::CreateState();
  std::string error;
  ASSERT_EQ(code->RunString("P = collectgarbage('setpause', 150)", &error), luakit::RunResult::Ok) << error;
  EXPECT_EQ(code->GetGlobal("P").GetNumber(), 200.0);
}

TEST(DataLimits, OrdinaryDataRunsAndTheLimitsHoldForTheStatesLife) {
  LogCapture log;
  script::StatePtr state = script::CreateDataState(Small());
  ASSERT_TRUE(state);
  const std::string level =
      "Tiles = {} for y = 0, 56 do for x = 0, 74 do Tiles[#Tiles + 1] = { ID = (x + y) % 3, X = x, Y = y } end end "
      "S = string.rep('ab', 1000) "
      "OK, E = xpcall(function() error('bad', 0) end, function(m) return 'handled ' .. m end) "
      "R1, R2 = select(2, xpcall(function() return 1, 2 end, print))";
  ASSERT_TRUE(RunAsFile(state.get(), "maps/big.lua", level)) << log.All();
  EXPECT_EQ(state->GetGlobal("Tiles").GetLength(), 75 * 57);
  EXPECT_EQ(state->GetGlobal("S").GetString().size(), 2000u);
  EXPECT_FALSE(state->GetGlobal("OK").GetBoolean());
  EXPECT_EQ(state->GetGlobal("E").GetString(), "handled bad");
  EXPECT_EQ(state->GetGlobal("R2").GetNumber(), 2.0);
  EXPECT_EQ(script::GetDataOverrun(state.get()), script::DataOverrun::None);
  // What a file leaves behind runs under what is left of the same budget.
  EXPECT_FALSE(RunAsFile(state.get(), "maps/more.lua", "for i = 1, 1e9 do end"));
  EXPECT_EQ(script::GetDataOverrun(state.get()), script::DataOverrun::Steps);

  // The game's own defaults leave every sample file far inside them.
  const script::DataLimits defaults = script::DefaultDataLimits();
  EXPECT_GE(defaults.steps, 10 * Small().steps);
  EXPECT_GE(defaults.memoryBytes, 16 * Small().memoryBytes);
}

TEST(DataLimits, EngineStatesAreNotLimited) {
  script::StatePtr state = script::CreateState();
  ASSERT_TRUE(state);
  std::string error;
  EXPECT_EQ(state->RunString("for i = 1, 3e6 do end", &error), luakit::RunResult::Ok) << error;
  EXPECT_EQ(script::GetDataOverrun(state.get()), script::DataOverrun::None);
}

}  // namespace

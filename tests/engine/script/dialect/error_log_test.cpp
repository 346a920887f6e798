// The error log hook that reports the language's own errors, and the
// first-line skip of files read by loadfile and require.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lua_test_state.h"

namespace {

using dialect_test::TestState;

// The hook is a plain function pointer with no user data, so what it collects has to live in
// globals. Entry i of g_logged belongs to entry i of g_from; a test that clears one list between
// cases must not go on to compare the other.
std::vector<std::string> g_logged;
std::vector<lua_State*> g_from;

// Copies the text, so the entries do not depend on how long msg stays valid. It must not be called
// with a null msg, because a std::string cannot be built from one.
void Collect(lua_State* L, const char* msg) {
  g_logged.emplace_back(msg);
  g_from.push_back(L);
}

// Installs the collecting hook for one test and restores the previous one.
class ErrorLogTest : public ::testing::Test {
 protected:
  // The lists outlive each test, so they are emptied before the hook goes in; otherwise lines from
  // an earlier test would break the exact comparisons.
  void SetUp() override {
    g_logged.clear();
    g_from.clear();
    previous_ = lua_setlogerror(Collect);
  }
  void TearDown() override { lua_setlogerror(previous_); }

  // The setter takes no state, so the hook is shared by all states in the process and must be put
  // back. Null is a valid value here and means that no hook was installed.
  lua_LogError previous_ = nullptr;
};

// SetUp has already installed Collect, so the first call hands it back and the second returns the
// null just set. That second call also puts Collect in place again for the direct calls below,
// which show that logging works without a Lua state.
TEST_F(ErrorLogTest, SetterReturnsThePreviousHook) {
  EXPECT_EQ(lua_setlogerror(nullptr), &Collect);
  EXPECT_EQ(lua_setlogerror(Collect), nullptr);
  lua_logerror(nullptr, nullptr);  // a null text logs nothing
  lua_logerror(nullptr, "direct");
  EXPECT_EQ(g_logged, std::vector<std::string>{"direct"});
}

// The logged line keeps the chunk name and line number but drops the part from " near " on, while
// the error the caller receives keeps it.
TEST_F(ErrorLogTest, CompileErrorsAreLoggedWithoutTheOffendingToken) {
  TestState s;
  const struct {
    const char* code;
    const char* raised;
    const char* logged;
  } cases[] = {
      {"x = = 1", "test:1: unexpected symbol near '='", "test:1: unexpected symbol"},
      {"\n\ncontinue", "test:3: no loop to continue near '<eof>'", "test:3: no loop to continue"},
      {"x = 'abc", "test:1: unfinished string near '<eof>'", "test:1: unfinished string"},
      {"x = 1 + ", "test:1: unexpected symbol near '<eof>'", "test:1: unexpected symbol"},
  };
  for (const auto& c : cases) {
    // Clearing for each case makes the comparison demand exactly one logged line, so an error that
    // is reported twice fails as well.
    g_logged.clear();
    EXPECT_EQ(s.CompileError(c.code), c.raised) << c.code;
    EXPECT_EQ(g_logged, std::vector<std::string>{c.logged}) << c.code;
  }
  // Chunks given no name by the engine are reported as [string "?"].
  g_logged.clear();
  // A chunk name without a leading '=' or '@' is taken for source text and shown in the [string
  // "..."] form.
  EXPECT_EQ(s.CompileError("x = = 1", "?"), "[string \"?\"]:1: unexpected symbol near '='");
  EXPECT_EQ(g_logged, std::vector<std::string>{"[string \"?\"]:1: unexpected symbol"});
}

// The raised text is the logged text with "test:1: " in front. Each case has to log one line, so
// an error that passes through several layers must not be reported again on the way.
TEST_F(ErrorLogTest, RuntimeErrorsAreLoggedWithoutThePosition) {
  TestState s;
  const struct {
    const char* code;
    const char* raised;
    const char* logged;
  } cases[] = {
      {"local y return nil + 1", "test:1: attempt to perform arithmetic on a nil value",
       "attempt to perform arithmetic on a nil value"},
      {"return 1 & {}", "test:1: attempt to perform arithmetic on a table value",
       "attempt to perform arithmetic on a table value"},
      {"return undefinedfn()", "test:1: attempt to call global 'undefinedfn' (a nil value)",
       "attempt to call global 'undefinedfn' (a nil value)"},
      {"return {} < {}", "test:1: attempt to compare two table values", "attempt to compare two table values"},
      {"return 'a' .. {}", "test:1: attempt to concatenate a table value", "attempt to concatenate a table value"},
      {"for i = 1, 'x' do end", "test:1: 'for' limit must be a number", "'for' limit must be a number"},
      {"local t = {} t[0/0] = 1", "test:1: table index is NaN", "table index is NaN"},
  };
  for (const auto& c : cases) {
    g_logged.clear();
    // Both lists are cleared together here because both are compared for each case.
    g_from.clear();
    EXPECT_EQ(s.Run(c.code), c.raised) << c.code;
    EXPECT_EQ(g_logged, std::vector<std::string>{c.logged}) << c.code;
    // The hook learns which state raised, so that a state's lines can be told apart.
    EXPECT_EQ(g_from, std::vector<lua_State*>{s.L()}) << c.code;
  }
}

// A type error in an argument is logged as its inner text alone; "bad argument #1 to 'rep'" and
// the position appear in the raised message but not in the log.
TEST_F(ErrorLogTest, ArgumentTypeErrorsAreLoggedButOtherLibraryErrorsAreNot) {
  TestState s;
  EXPECT_EQ(s.Run("return string.rep(nil, 2)"), "test:1: bad argument #1 to 'rep' (string expected, got nil)");
  EXPECT_EQ(g_logged, std::vector<std::string>{"string expected, got nil"});

  const char* unlogged[] = {
      "error('mine')",  // raised by the script itself
      "error({})",
      "return tostring()",        // missing value: "value expected"
      "return string.char(256)",  // argument check that is not a type check
      "return select(0, 1)",
      "return require('dialect_no_such_module')",
  };
  for (const char* code : unlogged) {
    g_logged.clear();
    // Makes sure that the snippet did raise; without this, code that ran without an error would
    // pass as correctly unlogged.
    EXPECT_NE(s.Run(code), "") << code;
    // The streamed text is evaluated only when the check fails, which is when the list has an
    // element. Calling front() on the empty list would be undefined.
    EXPECT_TRUE(g_logged.empty()) << code << ": " << g_logged.front();
  }
}

// The binary loader trusts sizes and code it reads, so no loader takes a
// precompiled chunk: not the engine's buffers, loadstring, load or loadfile.
TEST_F(ErrorLogTest, PrecompiledChunksAreRefusedByEveryLoader) {
  TestState s;
  // A header and then a 160 GiB string length: once made the reader allocate it.
  const std::string crafted("\x1bLuaQ\x00\x01\x04\x08\x04\x08\x00\x00\x00\x00\x28\x00\x00\x00", 20);
  // Hands the same bytes to the scripts below as a global; the length-taking push keeps the
  // embedded zeros.
  lua_pushlstring(s.L(), crafted.data(), crafted.size());
  lua_setglobal(s.L(), "crafted");
  // The leading '=' makes the rest of the name appear as it is. The message carries no line
  // number, and it is logged in the same words as it is raised.
  ASSERT_EQ(s.CompileError(crafted, "=panels/hostile.lua"), "panels/hostile.lua: precompiled chunks are not accepted");
  EXPECT_EQ(g_logged, std::vector<std::string>{"panels/hostile.lua: precompiled chunks are not accepted"});

  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before loadfile opens it. Binary mode keeps the bytes unchanged.
  std::ofstream("dialect_binary.luac", std::ios::binary) << crafted;
  // The string.dump cases use genuine bytecode, so the refusal does not depend on damaged input.
  // In the load case the reader hands over its one part and then nothing, which ends the input.
  const char* const loads[] = {
      "return loadstring(crafted)",
      "return loadstring(string.dump(function() return 1 end), '=dumped')",
      ("local parts = { string.dump(function() return 1 end) } "
       "return load(function() return table.remove(parts) end, '=reader')"),
      "return loadfile('dialect_binary.luac')",
  };
  for (const char* code : loads) {
    g_logged.clear();
    const std::string results = s.Results(code);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // These loaders return nil and a message instead of raising, yet the refusal still has to
    // reach the log once.
    EXPECT_EQ(results.rfind("nil,", 0), 0u) << code << ": " << results;
    EXPECT_NE(results.find(": precompiled chunks are not accepted"), std::string::npos) << code << ": " << results;
    EXPECT_EQ(g_logged.size(), 1u) << code;
  }
  std::remove("dialect_binary.luac");
  EXPECT_EQ(s.Results("return loadstring('return 7')()"), "7") << "source text still loads";
}

// The line is logged even though pcall turns the error into a false result, so an entry in the log
// does not mean that a script was stopped.
TEST_F(ErrorLogTest, ErrorsCaughtByPcallAreStillLogged) {
  TestState s;
  EXPECT_EQ(s.Results("return pcall(function() return #nil end)"),
            "false,test:1: attempt to get length of a nil value");
  EXPECT_EQ(g_logged, std::vector<std::string>{"attempt to get length of a nil value"});
}

// Uses no fixture, since SetUp would install Collect. The hook found at the start is kept and put
// back, and the error must reach the caller unchanged while none is set.
TEST(ErrorLogHook, NoHookMeansNoCall) {
  lua_LogError previous = lua_setlogerror(nullptr);
  TestState s;
  EXPECT_EQ(s.Run("return nil + 1"), "test:1: attempt to perform arithmetic on a nil value");
  lua_setlogerror(previous);
}

// A scratch file in the test's working folder, removed afterwards.
class ScratchFile {
 public:
  // Opens name_ and not the parameter, which has been moved from by then. The temporary stream
  // closes at the end of the statement, so the file is complete when the constructor returns.
  ScratchFile(std::string name, const std::string& text) : name_(std::move(name)) {
    std::ofstream(name_, std::ios::binary) << text;
  }
  ~ScratchFile() { std::remove(name_.c_str()); }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

TEST(FirstLine, LoadfileSkipsAHashOrAtFirstLineAndKeepsLineNumbers) {
  TestState s;
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"@ tagged first line\nreturn 1\n", "1"},
      {"#!/usr/bin/env velandra-lua\nreturn 2\n", "2"},
      {"@\nlocal x = 1\nreturn x + nil\n", "error: dialect_first.lua:3: attempt to perform arithmetic on a nil value"},
      {"# only\n", ""},
      {"@", ""},
      {"return 3 @ 4\n", "error: dialect_first.lua:1: '<eof>' expected near '@'"},
  };
  for (const auto& c : cases) {
    ScratchFile f("dialect_first.lua", c.text);
    // Level 0 stops error from adding a position of its own, so the loader's message is compared
    // as it was produced. The name in the script has to match that of the scratch file.
    EXPECT_EQ(s.Results("local f, err = loadfile('dialect_first.lua') "
                        "if not f then error(err, 0) end return f()"),
              c.result)
        << c.text;
  }
}

TEST(FirstLine, RequireSkipsTheFirstLineToo) {
  TestState s;
  ScratchFile f("dialect_mod.lua", "@module header\nreturn { answer = 6 * 7 }\n");
  // The path template turns the module name into ./dialect_mod.lua, which is where the scratch
  // file was written.
  EXPECT_EQ(s.Results("package.path = './?.lua' return require('dialect_mod').answer"), "42");
}

TEST(FirstLine, BuffersAndStringsAreNotSkipped) {
  // Scripts the engine loads itself come in as buffers: no first-line skip.
  TestState s;
  EXPECT_EQ(s.CompileError("@ not skipped\nreturn 1"), "test:1: unexpected symbol near '@'");
  EXPECT_EQ(s.CompileError("# not skipped\nreturn 1"), "test:1: unexpected symbol near '#'");
  // Without a chunk name loadstring uses the source itself, shortened to its first line and "...".
  // The doubled backslash leaves the newline escape for Lua to resolve inside its own string
  // literal.
  EXPECT_EQ(s.Results("return loadstring('#x\\nreturn 1')"), "nil,[string \"#x...\"]:1: unexpected symbol near '#'");
}

}  // namespace

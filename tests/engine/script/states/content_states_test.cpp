// No state that content reaches runs a command: every forbidden function, tried from a file run
// by the real loader in a code state and in a data state, is absent or refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "tests/support/forbidden_probe.h"
#include "lua.hpp"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;

// Runs the test with the working folder (the game folder of the running game) set to a scratch
// folder holding one file and a link leading out of it.
class ContentStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before = fs::current_path();
    root = fs::temp_directory_path() / ("velandra_content_states_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "game/info");
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside/secret.txt") << "secret";
    std::ofstream(root / "game/info/inside.txt") << "inside";
    fs::create_symlink(root / "outside", root / "game/out");
    fs::current_path(root / "game");
  }
  void TearDown() override {
    fs::current_path(before);
    fs::remove_all(root);
  }
  // Runs the probe as a file through the loader; what it left in the global Found ("" when the
  // file ran and found nothing forbidden).
  std::string Probe(luakit::State* state, const std::string& probe) {
    std::ofstream(root / "game/probe.lua") << "Found = ''\n" << probe << "\n";
    if (!script::LoadScriptFile(state, "probe.lua")) return "the probe did not run";
    return script::ObjectToString(script::GetGlobal(state, "Found"), "no Found");
  }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path before;
  fs::path root;
};

// Names of this folder's own: a link leading out, a NUL that would cut the name short.
std::string ProbeText() {
  std::string text = testing_support::ForbiddenProbe("Found") + "\n";
  for (const char* expression : {"io.open('out/secret.txt')", "io.open('../outside/secret.txt')",
                                 "io.open('info/inside.txt\\0/../../../outside/secret.txt')",
                                 "loadfile('out/secret.txt')"}) {
    text += "if pcall(function() return " + std::string(expression) + " end) and " + expression +
            " then Found = Found .. [==[" + expression + "; ]==] end\n";
  }
  return text;
}

TEST_F(ContentStatesTest, NoForbiddenFunctionIsThereInAnyStateContentReaches) {
  testing_support::LogCapture log;
  script::StatePtr code = script::CreateState();
  script::StatePtr data = script::CreateDataState();
  ASSERT_TRUE(code && data);
  const std::string probe = ProbeText();
  EXPECT_EQ(Probe(code.get(), probe), "") << "code state";
  EXPECT_EQ(Probe(data.get(), probe), "") << "data state";
}

// What the game's scripts use stays: reading a file of the game folder, the clock and the date.
TEST_F(ContentStatesTest, TheCodeStateKeepsWhatTheGamesScriptsUse) {
  script::StatePtr code = script::CreateState();
  ASSERT_TRUE(code);
  EXPECT_EQ(Probe(code.get(),
                  "local f = io.open('info/inside.txt', 'rb') Found = f:read('*a') f:close()\n"
                  "if io.open('missing.bmp', 'rb') ~= nil then Found = 'missing file opened' end\n"
                  "if type(os.time()) ~= 'number' or type(os.clock()) ~= 'number' then Found = 'no clock' end\n"
                  "if type(os.date('%Y')) ~= 'string' or type(string.rep) ~= 'function' then Found = 'no date' end"),
            "inside");
}

// Files of the game folder are read and written as before through io.open and loadfile: new files,
// appends, a link that stays inside, a first line of '#' skipped with the lines still counted. A
// link that leads out (even a dangling one), a folder and a named pipe are refused, without
// waiting on the pipe or making anything outside.
TEST_F(ContentStatesTest, IoOpenAndLoadfileReachFilesOfTheGameFolderOnly) {
  fs::create_directories(root / "game/notes");
  fs::create_directory_symlink("info", root / "game/inner");
  fs::create_symlink(root / "outside/made.txt", root / "game/dangling");
  ASSERT_EQ(mkfifo((root / "game/pipe").c_str(), 0600), 0);
  std::ofstream(root / "game/notes/tagged.lua") << "#!/usr/bin/env lua\nTagged = 'yes'\nerror('line three')\n";
  script::StatePtr code = script::CreateState();
  ASSERT_TRUE(code);
  EXPECT_EQ(
      Probe(code.get(),
            "local f = assert(io.open('notes/new.txt', 'w')) f:write('one') f:close()\n"
            "f = assert(io.open('notes/new.txt', 'a+')) f:write(' two') f:close()\n"
            "f = assert(io.open('inner/inside.txt', 'rb')) Found = Found .. f:read('*a') f:close()\n"
            "f = assert(io.open('notes/new.txt')) Found = Found .. ', ' .. f:read('*a') f:close()\n"
            "local chunk = assert(loadfile('notes/tagged.lua'))\n"
            "local ok, message = pcall(chunk)\n"
            "Found = Found .. ', ' .. Tagged .. ', ' .. tostring(message)\n"
            "for _, name in ipairs({'dangling', 'out/new.txt', 'notes', 'pipe', 'inner/../../outside/secret.txt'})"
            " do\n"
            "  for _, mode in ipairs({'r', 'w', 'a'}) do\n"
            "    local f, why = io.open(name, mode)\n"
            "    if f then Found = Found .. ', opened ' .. name .. ' ' .. mode f:close() end\n"
            "  end\n"
            "  local chunk, why = loadfile(name)\n"
            "  if chunk then Found = Found .. ', loaded ' .. name end\n"
            "end\n"
            "local _, why = io.open('notes', 'r') Found = Found .. ', ' .. why\n"
            "_, why = io.open('out/new.txt', 'w') Found = Found .. ', ' .. why\n"),
      "inside, one two, yes, notes/tagged.lua:3: line three, notes: not a plain file, files outside the game "
      "folder are not opened");
  EXPECT_FALSE(fs::exists(root / "outside/made.txt"));
  EXPECT_FALSE(fs::exists(root / "outside/new.txt"));
  EXPECT_TRUE(fs::is_fifo(root / "game/pipe"));
}

// The exchange of a folder of the game for a link out, made by another process, lands here at the
// one moment that matters: after the script's call began and before the file is opened. The
// state's allocator makes it at the first new block asked for once the script armed it (io.open's
// file handle, loadfile's chunk name). What is opened is the game's file or nothing, never the
// file outside.
struct Exchange {
  bool armed = false;
  bool made = false;
  fs::path folder, aside, outside;
  lua_Alloc alloc = nullptr;
  void* data = nullptr;
};
Exchange g_exchange;

void* ExchangingAlloc(void* data, void* block, size_t oldSize, size_t newSize) {
  if (g_exchange.armed && !block && newSize > 0) {
    g_exchange.armed = false;
    std::error_code error;
    fs::rename(g_exchange.folder, g_exchange.aside, error);
    if (!error) fs::create_directory_symlink(g_exchange.outside, g_exchange.folder, error);
    g_exchange.made = !error;
  }
  return g_exchange.alloc(data, block, oldSize, newSize);
}

int ArmExchange(lua_State*) {
  g_exchange.armed = true;
  return 0;
}

TEST_F(ContentStatesTest, AFolderExchangedForALinkOutWhileAFileOpensIsNotFollowed) {
  struct Case {
    const char* what;
    const char* call;  // run right after the exchange is armed
  } cases[] = {
      {"an append", "local f = io.open('logs/run.txt', 'a') if f then f:write(' appended') f:close() end"},
      {"a new file", "local f = io.open('logs/new.txt', 'w') if f then f:write('written') f:close() end"},
      {"a read", "local f = io.open('logs/run.txt', 'r') if f then Found = f:read('*a') f:close() end"},
      {"a script", "local chunk = loadfile('logs/run.lua') if chunk then chunk() end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "game/logs");
    fs::remove_all(root / "game/logs.aside");
    fs::remove_all(root / "elsewhere");
    fs::create_directories(root / "game/logs");
    fs::create_directories(root / "elsewhere");
    for (const fs::path& folder : {root / "game/logs", root / "elsewhere"}) {
      const std::string whose = folder == root / "elsewhere" ? "outside" : "inside";
      std::ofstream(folder / "run.txt") << whose;
      std::ofstream(folder / "run.lua") << "Found = '" << whose << "'\n";
    }
    script::StatePtr code = script::CreateState();
    ASSERT_TRUE(code);
    lua_State* L = code->GetCState();
    g_exchange = Exchange();
    g_exchange.folder = root / "game/logs";
    g_exchange.aside = root / "game/logs.aside";
    g_exchange.outside = root / "elsewhere";
    g_exchange.alloc = lua_getallocf(L, &g_exchange.data);
    lua_setallocf(L, ExchangingAlloc, g_exchange.data);
    code->RegisterFunction("ArmExchange", ArmExchange);
    std::string error;
    ASSERT_EQ(
        code->RunString(std::string("Found = ''\ncollectgarbage('stop')\nArmExchange()\n") + c.call + "\n", &error),
        luakit::RunResult::Ok)
        << error;
    ASSERT_TRUE(g_exchange.made) << "the folder was not exchanged";
    EXPECT_NE(script::ObjectToString(script::GetGlobal(code.get(), "Found"), ""), "outside");
    lua_setallocf(L, g_exchange.alloc, g_exchange.data);
    code.reset();
    EXPECT_EQ(Read(root / "elsewhere/run.txt"), "outside");
    EXPECT_FALSE(fs::exists(root / "elsewhere/new.txt"));
  }
}

}  // namespace

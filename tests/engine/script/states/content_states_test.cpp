// No state that content reaches runs a command: every forbidden function, tried from a file run
// by the real loader in a code state and in a data state, is absent or refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "tests/support/forbidden_probe.h"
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

}  // namespace

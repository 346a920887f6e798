// Winning a level in the real game: the level's end opens the victory popup, its close the level
// summary, and the summary's close loads the next level.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/economy/profile_store.h"

namespace {

namespace fs = std::filesystem;

const char* kGame = VELANDRA_BINARY_DIR "/game/velandra";
// The engine's name for the tester's profile, whose cheat keys work in a level.
const char* kTesterProfile = "vo_lun_skerpiq";

using Env = std::vector<std::pair<std::string, std::string>>;

pid_t Start(const fs::path& base, const fs::path& data, const Env& env) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(base.c_str()) != 0) _exit(127);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execl(kGame, kGame, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Win : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    root = fs::temp_directory_path() / ("velandra_win_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override { fs::remove_all(root); }

  // A run folder with the packed content and a store holding one tester's profile.
  fs::path Prepare(const std::string& run, const std::string& clicks) {
    const fs::path folder = root / run;
    fs::create_directories(folder / "base");
    fs::create_directories(folder / "data/Tamblex");
    fs::copy_file(VELANDRA_BINARY_DIR "/game/velandra.arc", folder / "base/velandra.arc");
    fs::copy(VELANDRA_BINARY_DIR "/game/localization", folder / "base/localization", fs::copy_options::recursive);
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'wintest' }\n";
    std::ofstream(folder / "base/clicks.txt") << clicks;
    VDAGameRMS store((folder / "data/Tamblex/velandra_wintest.rms").string());
    store.SetCheatProfileName(kTesterProfile);
    EXPECT_TRUE(store.AddProfile(kTesterProfile, "english", "Harbour"));
    EXPECT_TRUE(store.Save());
    return folder;
  }

  fs::path root;
};

// Play twice (the map's first island); Ctrl+N once the level runs; the victory popup's Continue
// once its text has slid in; a click on the summary's body skips its count-up, then its Continue.
const char* kWinClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "40 move 500 400\n"
    "44 keydown 17\n"
    "46 key 78\n"
    "50 keyup 17\n"
    "200 move 512 369\n"
    "205 click 512 369\n"
    "260 move 512 400\n"
    "262 click 512 400\n"
    "300 move 512 646\n"
    "360 click 512 646\n";

// The tester's shortcut completes the level as its goals would (the island's own completion
// call); everything after it is the player's clicks on the popups.
TEST_F(Win, WinningTheFirstLevelShowsTheVictoryThenTheSummaryThenLoadsTheNext) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = Prepare("run", kWinClicks);
  const pid_t pid = Start(folder / "base", folder / "data",
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "420"},
                           {"VELANDRA_SEED", "7"},
                           {"VELANDRA_FRAME_TIME", "0.05"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"},
                           {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), 0);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded", "Entering game state game", "CheatNextLevel level_1 level_2",
        "UI panel victory loaded from file ui/victory.ui", "UI panel summary_map loaded from file ui/summary_map.ui",
        "Level summary of level_1", "StartNextLevel level_2", "maps/level_2.lua", "Exiting game state game",
        "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
}

}  // namespace

// Winning a level in the real game: the level's end opens the victory popup, its close the level
// summary, and the summary's close loads the next level.
#include <gtest/gtest.h>

#include <string>

#include "game/economy/profile_store.h"
#include "tests/game/shell/game_process.h"

namespace {

namespace fs = std::filesystem;

// The game's name for a tester's profile, whose cheat keys work in a level.
const char* kTesterProfile = "harbor_quilmont";

using namespace shell_test;

class Win : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kGame)) << kGame;
    root = fs::temp_directory_path() / ("velandra_win_" + std::to_string(getpid()));
    fs::remove_all(root);
  }
  void TearDown() override {
    for (const pid_t pid : std::vector<pid_t>(g_started)) {
      kill(pid, SIGKILL);
      Wait(pid);
    }
    fs::remove_all(root);
  }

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
  const pid_t pid = Start(folder / "base", folder / "data", fs::path(),
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                           {"VELANDRA_QUIT_AFTER_FRAMES", "420"},
                           {"VELANDRA_SEED", "7"},
                           {"VELANDRA_FRAME_TIME", "0.05"},
                           {"VELANDRA_INPUT_FILE", "clicks.txt"},
                           {"LC_ALL", "C"}});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded", "Entering game state game", "CheatNextLevel level_1 level_2",
        "ShowTrophyPopup 1", "UI panel victory loaded from file ui/victory.ui", "UI panel summary_map loaded from file ui/summary_map.ui",
        "Level summary of level_1", "StartNextLevel level_2", "Level level_2 loaded", "Exiting game state game",
        "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
}

}  // namespace

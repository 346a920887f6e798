// Winning a level in the real game: the level's end opens the victory popup, its close the level
// summary, and the summary's close loads the next level. A won level played again from the map
// starts afresh and can be won again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

class Win : public GameRunTest {
 protected:
  Win() : GameRunTest("win") {}
  fs::path Prepare(const std::string& run, const std::string& clicks) {
    return PrepareTesterRun(run, "wintest", clicks);
  }
};

// Play twice (the map's first island); Ctrl+N once the level runs; the victory popup's Continue
// once its text has slid in; a click on the summary's body skips its count-up, then its Continue.
// Presses where the HUD's Pause and Menu buttons lie, under the victory and under the summary, must
// neither stop the popups halfway nor leave the level behind them.
const char* kWinClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "12 move 512 238\n"
    "14 click 512 238\n"
    "40 move 500 400\n"
    "44 keydown 17\n"
    "46 key 78\n"
    "50 keyup 17\n"
    "150 move 870 685\n"
    "151 click 870 685\n"
    "170 move 970 685\n"
    "171 click 970 685\n"
    "200 move 512 369\n"
    "205 click 512 369\n"
    "260 move 512 400\n"
    "262 click 512 400\n"
    "300 move 870 685\n"
    "301 click 870 685\n"
    "320 move 970 685\n"
    "321 click 970 685\n"
    "330 move 512 646\n"
    "360 click 512 646\n";

// The tester's shortcut completes the level as its goals would (the island's own completion
// call); everything after it is the player's clicks on the popups.
TEST_F(Win, WinningTheFirstLevelShowsTheVictoryThenTheSummaryThenLoadsTheNext) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = Prepare("run", kWinClicks);
  const pid_t pid = StartScripted(folder, 420);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded", "Entering game state game", "CheatNextLevel level_1 level_2", "ShowTrophyPopup 1",
        "UI panel victory loaded from file ui/victory.ui", "UI panel summary_map loaded from file ui/summary_map.ui",
        "Level summary of level_1", "StartNextLevel level_2", "Level level_2 loaded", "Exiting game state game",
        "Shutting down"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("Game paused"), std::string::npos) << "the HUD's Pause took a press under a popup";
  EXPECT_EQ(log.find("Entering game state MainMenu", log.find("Entering game state game")), std::string::npos);
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
}

// The summary's Continue leads to an island whose level cannot be read (a damaged file in the
// developer folder): the level screen, left for itself again with no island, sends the player on
// to the map with the damaged level's prompt, not into an empty level screen with no way out.
TEST_F(Win, AContinueToANextIslandThatCannotBeReadLeadsToTheMap) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = Prepare("damaged", kWinClicks);
  const fs::path dev = folder / "data/Tamblex/dev";
  fs::create_directories(dev / "maps");
  std::ofstream(dev / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n";
  std::ofstream(dev / "maps/level_2.lua") << "while true do end\n";
  const std::string log = PlayScripted(folder, 400, 7, "0.05");
  size_t at = 0;
  for (const char* line : {"Level summary of level_1", "StartNextLevel level_2", "level level_2 could not be read",
                           "Entering game state game", "Exiting game state game", "Entering game state map"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log.substr(at);
    at = next;
  }
}

// A new player meets Palm Cove's last goal by clicks alone and leaves by the HUD's Menu in the
// moment before its end (its trophy and the victory come a second later), then resumes it from the
// map: the island, back with every goal met, ends then (its trophy, the victory, the summary and its
// Continue, which starts Coral Bay). The player leaves Coral Bay by the Menu and plays Palm Cove
// again from the map. The second time the guests stand elsewhere, so the stalls get more tries, and
// the popups of the end (a trophy perhaps, the victory, the summary) are answered by clicks
// repeated until the end has come.
TEST_F(Win, AWonLevelPlayedAgainFromTheMapStartsAfreshAndIsWonAgain) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(3, 512, 238);
  steps.Click(7, 512, 238);
  steps.PalmCove(0, 9);
  steps.Add(1468, "down left 970 685");
  steps.Add(1468, "up left 970 685");
  steps.Click(1474, 512, 238);
  steps.Click(1480, 512, 238);
  steps.Click(1500, 512, 461);
  steps.Click(1530, 512, 369);
  steps.Click(1560, 512, 400);
  steps.Click(1590, 512, 646);
  steps.Click(1650, 970, 685);
  steps.Click(1680, 512, 238);
  const int again = 1705;
  steps.Click(again, 512, 238);
  steps.PalmCove(again, 15);
  for (int t = again + 1300; t < again + 2300; t += 40) {
    steps.Click(t, 512, 461);
    steps.Click(t + 10, 512, 369);
    steps.Click(t + 20, 512, 400);
    steps.Click(t + 30, 512, 646);
  }
  const fs::path folder = PrepareRunFolder(root, "again", "wintest", steps.Text());
  const pid_t pid = StartScripted(folder, 4050, 7, "0.1");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed";
  size_t at = 0;
  for (const char* line :
       {"Level level_1 loaded; the HUD shows Palm Cove with 1,000 gold", "Completed Goal: L1_EARN",
        "Entering game state MainMenu", "every goal of level_1 was met before it was left; the level ends",
        "Advisor shows WELCOME_BACK", "Level summary of level_1", "Level level_2 loaded", "Entering game state map",
        // Played again: from the level's start, its goals new, not the won island resumed.
        "Start New Goals with base level 0", "Level level_1 loaded; the HUD shows Palm Cove with 1,000 gold",
        "Completed Goal: L1_TOURISTS", "Completed Goal: L1_EARN", "Level level_2 loaded"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line;
    at = next;
  }
}

// A slow player's Continue on the level summary, pressed again and again, one click a frame, while
// the rating plays out: the click that comes in the frame the rating ends must not take the score's
// trophy ("High flyer", the gold saved by the tester's keys) away unearned. It is announced over the
// summary, which stays until the next Continue; the trophy it completes ("Collector", with the
// first island's and the good day's, which this profile holds already) is announced on the next
// island, not in the frame the summary hands over; left at once, that island takes the
// announcement with it unseen, and the trophy is announced again on the trophy screen.
TEST_F(Win, AContinueAsTheRatingEndsStillAnnouncesTheScoresTrophy) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  steps.Click(5, 512, 238);
  steps.Click(12, 512, 238);
  steps.Move(40, 500, 400);
  for (int f = 42; f <= 48; f += 2) steps.Add(f, "key 71");
  steps.Add(50, "keydown 17");
  steps.Add(52, "key 78");
  steps.Add(54, "keyup 17");
  steps.Click(133, 512, 369);
  steps.Move(198, 512, 646);
  for (int f = 200; f <= 275; ++f) {
    steps.Add(f, "down left 512 646");
    steps.Add(f, "up left 512 646");
  }
  // The HUD's Menu in the frame after the next island announced "Collector", then the main menu's
  // TROPHIES.
  steps.Add(234, "down left 970 685");
  steps.Add(234, "up left 970 685");
  steps.Click(260, 512, 615);
  const fs::path folder = Prepare("rating", steps.Text());
  {
    VDAGameRMS store(StoreOf(folder, "wintest").string());
    store.Load();
    store.SetProfile(0);
    store.SetTrophyValue(3, 2);
    ASSERT_TRUE(store.Save());
  }
  const std::string log = PlayScripted(folder, 300, 7, "0.1");
  size_t at = 0;
  // "Collector" went with the island before anyone saw it: the trophy screen announces it again.
  for (const char* line : {"Level summary of level_1", "ShowTrophyPopup 6", "StartNextLevel level_2",
                           "Level level_2 loaded", "Entering game state game", "ShowTrophyPopup 2",
                           "Entering game state MainMenu", "Entering game state trophy", "ShowTrophyPopup 2"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log.substr(at);
    at = next;
  }
}

// Palm Cove's first stage met by a player: a cabin beside the west road and the kitchen across it.
// Its summary comes up and is looked at before its Next stage. The guard house, among the
// island's build options from its start, is no news of the next stage: the summary names no
// building to come, in either language.
TEST_F(Win, TheStageSummaryNamesNoBuildingTheIslandAlreadyOffered) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    InputSteps steps;
    steps.Click(3, 512, 238);
    steps.Click(7, 512, 238);
    const int f = steps.Place(30, 1, {{305, 500}}, 1);
    steps.Place(f + 5, 4, {{210, 500}}, 5);
    steps.Move(230, 900, 700);
    steps.Add(240, "screenshot stage");
    const fs::path folder = PrepareRunFolder(root, std::string("stage_") + language, "wintest", steps.Text());
    // The whole game, with its faces for the Japanese text, in the player's language.
    CopyGameFolder(folder / "base");
    std::ofstream(folder / "base/config.ini") << "Config = { SaveFile = 'wintest', Language = '" << language << "' }\n";
    {
      VDAGameRMS store(StoreOf(folder, "wintest").string());
      ASSERT_TRUE(store.AddProfile("Ann", language, "Harbour"));
      store.SetProfile(0);
      ASSERT_TRUE(store.Save());
    }
    const std::string log = PlayScripted(folder, 245, 7, "0.1");
    const Bitmap shot = ReadBitmap(folder / "base/stage.bmp");
    ASSERT_EQ(shot.width, 1024) << log;
    // The summary is up (its title), and the place of its "Now you can build:" and the first
    // building's name below it is blank.
    EXPECT_GT(InkPixels(shot, 225, 92, 798, 131), 100) << "the stage summary is up\n" << log;
    EXPECT_LT(InkPixels(shot, 246, 461, 778, 527), 20) << "a building named as the next stage's news";
  }
}

}  // namespace


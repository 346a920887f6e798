// The level and building-sprite editors in the real game: a developer with the switch on opens
// them on an island with F1 and Ctrl+F1, edits, and plays on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/game/app/game_run_fixture.h"
#include "tests/game/app/input_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

constexpr int kF1 = 112;
constexpr int kCtrl = 17;

// A key pressed with Ctrl held, from that frame to the next.
void WithCtrl(InputSteps& steps, int frame, int key) {
  steps.Add(frame, "keydown " + std::to_string(kCtrl));
  steps.Add(frame, "keydown " + std::to_string(key));
  steps.Add(frame + 1, "keyup " + std::to_string(key));
  steps.Add(frame + 1, "keyup " + std::to_string(kCtrl));
}

class Editors : public GameRunTest {
 protected:
  Editors() : GameRunTest("editors") {}
  // A new player's run folder with the developer switch on.
  fs::path Prepare(const std::string& run, const InputSteps& steps) {
    const fs::path folder = PrepareRunFolder(root, run, "edittest", steps.Text());
    fs::create_directories(Dev(folder));
    std::ofstream(Dev(folder) / "dev.lua") << "DEV_DATA = { EnableEditor = true }\n";
    return folder;
  }
  static fs::path Dev(const fs::path& folder) { return folder / "data/Tamblex/dev"; }
  // The run to its end at frames of 0.1 s; its log.
  static std::string Play(const fs::path& folder, int frames, const char* frameTime = "0.1") {
    return PlayScripted(folder, frames, 7, frameTime);
  }
  // Play from the main menu onto Palm Cove.
  static void ToPalmCove(InputSteps& steps) {
    steps.Click(3, 512, 238);
    steps.Click(7, 512, 238);
  }
};

// With the level editor open the HUD's build options place buildings at once and for free. The
// third placement meets the first stage's last goal: its summary comes up and takes the island's
// tool away while that tool is still placing. The game goes on, and the placement is recorded.
TEST_F(Editors, APlacementInTheLevelEditorThatEndsAStageKeepsTheGameRunning) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  ToPalmCove(steps);
  steps.Key(15, kF1);
  int f = steps.Place(30, 1, {{305, 500}}, 1);
  f = steps.Place(f + 5, 4, {{210, 500}}, 1);
  f = steps.Place(f + 5, 1, {{420, 272}}, 1);
  steps.Key(f + 10, kF1);
  const fs::path folder = Prepare("stage", steps);
  const std::string log = Play(folder, f + 20);
  EXPECT_NE(log.find("Completed Goal: L1_CONNECT"), std::string::npos) << log;
  // Snapshot 0 is the level as the editor found it; one more for each building placed.
  EXPECT_TRUE(fs::exists(Dev(folder) / "autosave/autosave_3.lua"));
}

// The building-sprite editor on a developer folder as the game makes it (no "info" folder in it):
// the first building's offset typed in, Update and Save pressed. The table is written there, and
// the next run reads it: its Ctrl+S writes the typed offset again.
TEST_F(Editors, TheBuildingSpriteEditorSavesIntoAFreshDeveloperFolderForTheNextRun) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  ToPalmCove(steps);
  WithCtrl(steps, 15, kF1);
  steps.Click(20, 317, 182);  // the offset's x
  for (int f = 24; f < 28; ++f) steps.Key(f, 8);
  steps.Add(30, "text 12");
  steps.Click(32, 491, 508);  // Update (building)
  steps.Click(38, 491, 543);  // Save
  steps.Key(44, kF1);
  const fs::path folder = Prepare("sprites", steps);
  const fs::path table = Dev(folder) / "info/building_sprites.lua";
  std::string log = Play(folder, 50);
  ASSERT_TRUE(fs::exists(table)) << log;
  EXPECT_NE(Read(table).find("Offset = { 12.000000, -32.000000 }"), std::string::npos) << Read(table);

  InputSteps again;
  ToPalmCove(again);
  WithCtrl(again, 15, kF1);
  WithCtrl(again, 20, 83);
  again.Key(24, kF1);
  std::ofstream(folder / "base/clicks.txt") << again.Text();
  // A line the writer would not write: gone when the file was written again.
  std::ofstream(table, std::ios::app) << "-- read by the next run\n";
  log = Play(folder, 30);
  EXPECT_EQ(Read(table).find("-- read by the next run"), std::string::npos) << log;
  EXPECT_NE(Read(table).find("Offset = { 12.000000, -32.000000 }"), std::string::npos) << Read(table);
}

// The developer folder cannot be made ready (its autosave folder's name is taken by a file): F1
// and Ctrl+F1 open nothing, so nothing is written into the game's own folder, where a saved level
// would lie under the archive's and the next run would never read it.
TEST_F(Editors, WithoutADeveloperFolderTheIslandsEditorsWriteNothingIntoTheGameFolder) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  ToPalmCove(steps);
  steps.Key(15, kF1);
  steps.Key(18, 84);  // the tile brush, stepped to Road, painted
  steps.Key(20, 38);
  steps.Click(22, 600, 500);
  steps.Key(26, 120);  // F9
  steps.Key(28, kF1);
  WithCtrl(steps, 32, kF1);
  WithCtrl(steps, 36, 83);
  steps.Key(40, kF1);
  const fs::path folder = Prepare("nofolder", steps);
  std::ofstream(Dev(folder) / "autosave") << "not a folder\n";
  const std::string log = Play(folder, 46);
  EXPECT_NE(log.find("The island's editors stay closed"), std::string::npos) << log;
  for (const char* written : {"maps", "info", "autosave"})
    EXPECT_FALSE(fs::exists(folder / "base" / written)) << written;
}

// A player's island, its first cabin bought, then the level editor opened (its first snapshot is
// written at once), in each case left by the HUD's Menu and played again from the map: the island
// comes back as the player left it, since an undo snapshot is no new version of the level under
// which the profile would no longer know the island.
TEST_F(Editors, AnIslandLeftAfterTheLevelEditorWasOpenedIsResumed) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  struct Case {
    const char* name;
    std::vector<std::string> editing;  // at frames 30, 32, ...
  };
  const Case cases[] = {
      {"opened_and_closed", {"key 112", "", "key 112"}},
      {"painted_and_undone",
       {"key 112", "key 84", "key 38", "move 600 500", "click 600 500", "keydown 17", "key 90", "keyup 17", "key 112"}},
      {"left_open", {"key 112"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputSteps steps;
    ToPalmCove(steps);
    steps.Place(15, 1, {{305, 500}}, 1);
    for (size_t i = 0; i < c.editing.size(); ++i)
      if (!c.editing[i].empty()) steps.Add(30 + 2 * static_cast<int>(i), c.editing[i]);
    steps.Click(50, 970, 685);  // the HUD's Menu
    steps.Click(60, 512, 238);
    steps.Click(66, 512, 238);
    const fs::path folder = Prepare(c.name, steps);
    const std::string log = Play(folder, 90);
    const size_t again = log.find("Level level_1 loaded", log.find("Level level_1 loaded") + 1);
    ASSERT_NE(again, std::string::npos) << log;
    const std::string resumed = "Level level_1 loaded; the HUD shows Palm Cove with 950 gold";
    EXPECT_EQ(log.substr(again, resumed.size()), resumed);
  }
}

// The level editor's U hides the island's HUD; the island is left by the pause menu's Menu with
// the editor still open. The HUD goes with the island: clicks on the main menu where its Pause
// and Upgrades buttons were reach nothing of it.
TEST_F(Editors, AHudTheLevelEditorHidGoesWithTheIslandLeftBehindIt) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  InputSteps steps;
  ToPalmCove(steps);
  steps.Key(15, kF1);
  steps.Key(18, 85);  // U
  steps.Key(22, 27);  // the pause menu
  steps.Click(28, 512, 392);
  steps.Click(40, 870, 685);
  steps.Click(46, 920, 728);
  const fs::path folder = Prepare("hidden_hud", steps);
  const std::string log = Play(folder, 55);
  const size_t menu = log.find("Entering game state MainMenu", log.find("Level level_1 loaded"));
  ASSERT_NE(menu, std::string::npos) << log;
  const std::string after = log.substr(menu);
  for (const char* line : {"Game paused", "Upgrades offered", "attempt to"})
    EXPECT_EQ(after.find(line), std::string::npos) << line << "\n" << after;
}

}  // namespace

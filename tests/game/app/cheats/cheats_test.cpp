// The tester's cheat keys in the real game: only a profile of the tester's name (in any letter case)
// takes them; Ctrl+N skips an island as its goals would have ended it, and leaves the player's other
// islands as they were.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "cheattest";

class Cheats : public GameRunTest {
 protected:
  Cheats() : GameRunTest("cheats") {}

  // A run folder whose store holds one profile of that name.
  fs::path PrepareProfile(const std::string& run, const std::string& name) {
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, "");
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.SetCheatProfileName(kTesterProfile);
    EXPECT_TRUE(store.AddProfile(name, "english", "Harbour"));
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // A tester who has won Coral Bay, so that the map offers every island.
  fs::path PrepareAllOpen(const std::string& run) {
    const fs::path folder = PrepareRunFolder(root, run, kSaveFile, "");
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.SetCheatProfileName(kTesterProfile);
    EXPECT_TRUE(store.AddProfile(kTesterProfile, "english", "Harbour"));
    store.SetLevelStatus("level_1", 2);
    store.SetLevelStatus("level_2", 2);
    EXPECT_TRUE(store.Save());
    return folder;
  }

  // The game plays that input file in the folder at frames of 0.1 s; its log.
  std::string Play(const fs::path& folder, const std::string& input, int frames) {
    std::ofstream(folder / "base/clicks.txt") << input;
    return PlayScripted(folder, frames, 7, "0.1");
  }
};

// Play, the map's timed island (its third button) and the HUD's speed button for top speed: the
// island's first day ends near frame 340.
const char* kTimedIslandToDayTwo =
    "5 move 512 238\n8 click 512 238\n12 move 512 346\n14 click 512 346\n40 move 850 71\n42 click 850 71\n"
    "46 move 500 450\n";

// Play, the map's Coral Bay (its second button), Ctrl+N once the island runs; the victory's
// Continue, a click on the summary's body and its Continue, which lead back to the map; there the
// timed island.
const char* kCoralBaySkippedThenTheTimedIsland =
    "5 move 512 238\n8 click 512 238\n12 move 512 292\n14 click 512 292\n"
    "40 move 500 400\n44 keydown 17\n46 key 78\n50 keyup 17\n"
    "200 move 512 369\n205 click 512 369\n260 move 512 400\n262 click 512 400\n330 move 512 646\n360 click 512 646\n"
    "400 move 512 346\n410 click 512 346\n";

// Play, the map's first island; once it runs Ctrl+N, then Ctrl+E, Ctrl+D and G pressed and
// released in one frame each.
const char* kEveryKeyOnTheFirstIsland =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "40 move 500 400\n44 keydown 17\n46 key 78\n48 keydown 69\n48 keyup 69\n49 keydown 68\n49 keyup 68\n"
    "50 keyup 17\n52 keydown 71\n52 keyup 71\n";

TEST_F(Cheats, OnlyAProfileOfTheTestersNameTakesTheKeys) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const struct {
    const char* name;
    bool tester;
  } cases[] = {{"harbor_quilmont", true}, {"HARBOR_Quilmont", true}, {"Ada", false}, {"harbor_quilmonte", false}};
  for (const auto& c : cases) {
    const fs::path folder = PrepareProfile(c.name, c.name);
    const std::string log = Play(folder, kEveryKeyOnTheFirstIsland, 120);
    EXPECT_NE(log.find("Level level_1 loaded"), std::string::npos) << c.name;
    EXPECT_EQ(log.find("CheatNextLevel level_1 level_2") != std::string::npos, c.tester) << c.name;
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.Load();
    ASSERT_TRUE(store.IsLoaded()) << c.name;
    store.SetProfile(0);
    EXPECT_EQ(store.GetLevelStatus("level_1") == 2, c.tester) << c.name << ": the skip wins the island";
  }
}

// Coral Bay's goals name no island after it: its win returns to the map. Skipped by the tester's
// key, it must not name the timed island either, which would start that island afresh and throw
// away the one the player has under way.
TEST_F(Cheats, CtrlNOnCoralBayLeavesTheTimedIslandUnderWayAsItWas) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareAllOpen("coral");
  const std::string first = Play(folder, kTimedIslandToDayTwo, 420);
  ASSERT_NE(first.find("The HUD shows day 2"), std::string::npos) << first;
  fs::rename(folder / "data/Tamblex/velandra.log", folder / "first.log");

  const std::string log = Play(folder, kCoralBaySkippedThenTheTimedIsland, 480);
  size_t at = 0;
  for (const char* line : {"Level level_2 loaded", "CheatNextLevel level_2", "Level summary of level_2",
                           "The map offers level_1 level_2 level_3", "Level level_3 loaded", "The HUD shows day 2"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log.substr(at);
    at = next;
  }
  EXPECT_EQ(log.find("The HUD shows day 1", at), std::string::npos) << "the timed island started afresh";
  EXPECT_EQ(log.find("CheatNextLevel level_2 level_3"), std::string::npos) << "no goal leads from Coral Bay on";
  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  ASSERT_TRUE(store.IsLoaded());
  store.SetProfile(0);
  EXPECT_EQ(store.GetLevelStatus("level_2"), 2);
}

}  // namespace

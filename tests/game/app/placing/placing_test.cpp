// Placing and demolishing in the real game, by a player's clicks on Coral Bay: the advisor closed
// by its close mark; the demolition tool refuses the level's airport and orders the kitchen's
// demolition when the player clicks the kitchen's roof; put down by the right button, the next
// click only selects the workshop; a cabin set down on the kitchen's site, where it cannot stand,
// is refused with its reason.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "placingtest";

// Frames of 0.1 s; a player who has won Palm Cove. Play, and Coral Bay on the map. The advisor's
// close mark. The demolition tool, a click on the airport, then on the kitchen's roof, the right
// button, then a click on the workshop. Once the kitchen's crew is at work, the cabin's build option and a click that
// would set it on the kitchen's site, then the right button to put the tool down. Then the HUD's Menu, which saves the
// island into the profile.
const char* kClicks =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 292\n9 click 512 292\n"
    "30 move 971 120\n32 click 971 120\n"
    "80 move 80 713\n82 click 80 713\n"
    "86 move 352 400\n88 click 352 400\n"
    "92 move 640 420\n94 click 640 420\n"
    "96 down right 640 420\n97 up right 640 420\n"
    "98 move 512 420\n100 click 512 420\n"
    "140 move 251 706\n142 click 251 706\n"
    "150 move 640 384\n152 click 640 384\n"
    "158 down right 640 384\n159 up right 640 384\n"
    "166 move 970 685\n168 click 970 685\n";
const int kFrames = 185;

class Placing : public GameRunTest {
 protected:
  Placing() : GameRunTest("placing") {}
};

TEST_F(Placing, ARefusedPlacementSaysWhyAndTheDemolitionToolTakesTheBuildingWhoseRoofIsClicked) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareCoralBayRun("placing", kSaveFile, kClicks);
  const pid_t pid = StartScripted(folder, kFrames, 7, "0.1");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
  size_t at = 0;
  for (const char* line : {"Tool Cabin refused: PLACE_NOT_HERE", "Exiting game state game"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  const saves::BuildingSaveEntry* kitchen = nullptr;
  for (const saves::BuildingSaveEntry& b : island->buildings)
    if (b.name == "Kitchen") kitchen = &b;
  ASSERT_NE(kitchen, nullptr);
  EXPECT_TRUE(kitchen->progressState == 2 || kitchen->demolitionOrdered);
  for (const saves::BuildingSaveEntry& b : island->buildings) {
    // The airport was refused and the tool put down after the kitchen: the workshop clicked next
    // stands, as does the airport; no cabin went up on the kitchen's site.
    EXPECT_FALSE(&b != kitchen && (b.progressState == 2 || b.demolitionOrdered))
        << b.name << " at " << b.x << "," << b.y;
    EXPECT_FALSE(b.name == "Cabin" && b.x == kitchen->x && b.y == kitchen->y);
  }
  int32_t gold = -1;
  for (const saves::ResourceSaveEntry& r : island->resources)
    if (r.index == 31) gold = r.amount;
  EXPECT_EQ(gold, 1500);
}

}  // namespace

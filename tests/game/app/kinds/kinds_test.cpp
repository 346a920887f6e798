// Coral Bay's eco site in the real game, worked by the player's clicks and keys: the island is
// picked on the map, the view scrolled to the site with the arrow keys, and the eco hut of the
// fourth build button placed beside the east road once within the site's area and once a row
// outside it, where the tool refuses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "kindstest";

// Frames at 0.05 s each. Play, then the map's second island. The pointer rests mid-screen while
// the arrow keys scroll the view (Right 22 frames, Down 6) until the eco site's last column beside
// the east road, tile 45, lies under x 507..538 and its row 31 under y 488..519. The fourth
// build option arms the eco hut; half a second later it is placed on (45, 31), in the site's
// area. The option again, and a click on (45, 28), one row above the area.
const char* kClicks =
    "5 move 512 238\n"
    "8 click 512 238\n"
    "14 move 512 292\n"
    "16 click 512 292\n"
    "40 move 512 380\n"
    "64 keydown 39\n"
    "86 keyup 39\n"
    "88 keydown 40\n"
    "94 keyup 40\n"
    "102 move 558 706\n"
    "104 click 558 706\n"
    "112 move 523 504\n"
    "126 click 523 504\n"
    "140 move 558 706\n"
    "142 click 558 706\n"
    "152 move 523 408\n"
    "162 click 523 408\n";
const int kFrames = 180;

class Kinds : public GameRunTest {
 protected:
  Kinds() : GameRunTest("kinds") {}
};

TEST_F(Kinds, TheEcoHutIsPlacedWithinTheEcoSitesAreaAndRefusedOutsideIt) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareCoralBayRun("eco", kSaveFile, kClicks);
  const pid_t pid = StartScripted(folder, kFrames, 3);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  EXPECT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << "no script failed\n" << log;

  // The island the player left, as the profile keeps it: one eco hut, where it was accepted.
  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  std::vector<std::pair<int32_t, int32_t>> huts;
  for (const saves::BuildingSaveEntry& b : island->buildings)
    if (b.name == "EcoHut") huts.emplace_back(b.x, b.y);
  EXPECT_EQ(huts, (std::vector<std::pair<int32_t, int32_t>>{{45, 31}}));
}

}  // namespace

// The field tools in the real game, worked by a player's clicks on Coral Bay: the HUD's Plants
// button opens them; the harvest asks for a workshop first; land tilled by a drag becomes fields at
// the island's next time unit; the uproot tool takes one field back by a click and keeps going, and
// ends after a drag over three more; the jungle button plants jungle for its price, and the
// selected workshop's builders fell it once it has grown. The HUD's button for clearing roads takes
// up two tiles of the coast road by a drag, each for its price. Apples planted and left growing
// are there again when the player comes back to the bay, and grow on to the harvest its goal asks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/economy/profile_records.h"
#include "tests/game/app/game_run_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

const char* kSaveFile = "fieldstest";

// Frames of 0.1 s; a player who has won Palm Cove. Play, and Coral Bay on the map. Plants, and
// Harvest with nothing selected: the prompt, closed by its OK. Plants and Till land, and a drag
// along the strip of sand below the coast road (tiles 11..18 of row 27). Ten seconds on, Plants and
// Uproot: a click on the strip's first field, then a drag over three of the others. The jungle
// button and a spot of sand left of the strip, then the right button to put the tool down; top
// speed while it grows. The workshop selected, Plants and Fell jungle, and a click on the grown
// jungle. The road-clearing button and a drag over tiles 13..14 of the coast road (row 20). Then the
// HUD's Menu, which saves the island into the profile.
const char* kClicks =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 292\n9 click 512 292\n"
    "30 move 127 667\n32 click 127 667\n"
    "37 move 193 586\n39 click 193 586\n"
    "110 move 512 454\n112 click 512 454\n"
    "125 move 127 667\n127 click 127 667\n"
    "132 move 193 489\n134 click 193 489\n"
    "142 move 330 560\n144 down left 330 560\n146 move 445 560\n148 move 560 560\n150 up left 560 560\n"
    "270 move 127 667\n272 click 127 667\n"
    "277 move 193 554\n279 click 193 554\n"
    "287 move 336 562\n289 click 336 562\n"
    "300 move 400 560\n302 down left 400 560\n304 move 432 560\n306 move 464 560\n308 up left 464 560\n"
    "330 move 177 667\n332 click 177 667\n"
    "340 move 230 500\n342 click 230 500\n"
    "350 down right 230 500\n351 up right 230 500\n"
    "380 move 850 71\n382 click 850 71\n"
    "620 move 512 380\n622 click 512 380\n"
    "630 move 127 667\n632 click 127 667\n"
    "637 move 193 618\n639 click 193 618\n"
    "647 move 224 505\n649 click 224 505\n"
    "660 move 80 667\n662 click 80 667\n"
    "672 move 400 335\n674 down left 400 335\n676 move 416 335\n678 move 432 335\n680 up left 432 335\n"
    "700 move 970 685\n702 click 970 685\n";
const int kFrames = 730;

class Fields : public GameRunTest {
 protected:
  Fields() : GameRunTest("fields") {}
};

TEST_F(Fields, APlayerTillsPlantsUprootsAndFellsWithTheHudsFieldTools) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareCoralBayRun("fields", kSaveFile, kClicks);
  const pid_t pid = StartScripted(folder, kFrames, 7, "0.1");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  ASSERT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
  size_t at = 0;
  for (const char* line : {"Field tool harvest waits for a workshop", "Field tool till", "Field tool uproot",
                           "Field tool chop", "Exiting game state game"}) {
    const size_t next = log.find(line, at);
    ASSERT_NE(next, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = next;
  }
  EXPECT_EQ(log.find("attempt to"), std::string::npos) << log;

  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  std::map<int32_t, int32_t> strip;
  for (const saves::TileSaveEntry& t : island->tiles)
    if (t.y == 27 && t.x >= 10 && t.x <= 19) strip[t.x] = t.kind;
  std::string seen;
  for (const auto& [x, kind] : strip) seen += std::to_string(x) + ":" + std::to_string(kind) + " ";
  for (int32_t x = 10; x <= 19; ++x) {
    const bool field = x == 12 || (x >= 16 && x <= 18);
    const auto it = strip.find(x);
    EXPECT_EQ(it != strip.end() && it->second == 4, field) << "tile " << x << " of " << seen;
  }
  // The jungle was felled: none stands on the island the player left.
  for (const saves::BuildingSaveEntry& b : island->buildings)
    EXPECT_TRUE(b.name != "Jungle1" && b.name != "Trees2x2_1") << b.name << " at " << b.x << "," << b.y;
  // It was paid for: the island has no guests yet to earn anything, so its gold is the level's
  // 1,500 less the price of the jungle kind the tool picked (20 for a tree, 40 for a clump) and
  // the road cleared below.
  int32_t gold = -1;
  for (const saves::ResourceSaveEntry& r : island->resources)
    if (r.index == 31) gold = r.amount;
  EXPECT_TRUE(gold == 1480 - 4 || gold == 1460 - 4) << gold;
  // Two tiles of the coast road were cleared, each for its price of 2.
  std::map<int32_t, int32_t> road;
  for (const saves::TileSaveEntry& t : island->tiles)
    if (t.y == 20) road[t.x] = t.kind;
  std::string cleared;
  for (const auto& [x, kind] : road) cleared += std::to_string(x) + ":" + std::to_string(kind) + " ";
  EXPECT_EQ(cleared, "13:0 14:0 ");
}

// Frames of 0.1 s; a player who has won Palm Cove. Play and Coral Bay; the strip below the coast
// road tilled as above and, once it is fields, apples planted along it. Five seconds on, while
// they sprout, the HUD's Menu; Play and Coral Bay again. The apples grow on where they were left:
// once they are ripe the workshop is selected and three of them harvested.
const char* kPlantLeaveAndResume =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 292\n9 click 512 292\n"
    "125 move 127 667\n127 click 127 667\n"
    "132 move 193 489\n134 click 193 489\n"
    "142 move 330 560\n144 down left 330 560\n146 move 445 560\n148 move 560 560\n150 up left 560 560\n"
    "270 move 127 667\n272 click 127 667\n"
    "277 move 193 521\n279 click 193 521\n"
    "287 move 330 560\n289 down left 330 560\n291 move 445 560\n293 move 560 560\n295 up left 560 560\n"
    "350 move 970 685\n352 click 970 685\n"
    "370 move 512 238\n372 click 512 238\n"
    "380 move 512 292\n382 click 512 292\n"
    "550 move 512 380\n552 click 512 380\n"
    "555 move 127 667\n557 click 127 667\n562 move 193 586\n564 click 193 586\n570 move 336 562\n572 click 336 562\n"
    "575 move 127 667\n577 click 127 667\n582 move 193 586\n584 click 193 586\n590 move 368 562\n592 click 368 562\n"
    "595 move 127 667\n597 click 127 667\n602 move 193 586\n604 click 193 586\n610 move 400 562\n612 click 400 562\n"
    "640 move 970 685\n642 click 970 685\n";
const int kPlantLeaveAndResumeFrames = 660;

TEST_F(Fields, ApplesPlantedBeforeLeavingGrowOnAfterResumingAndMeetTheHarvestGoal) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareCoralBayRun("resume", kSaveFile, kPlantLeaveAndResume);
  const pid_t pid = StartScripted(folder, kPlantLeaveAndResumeFrames, 7, "0.1");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  const size_t back = log.find("Level level_2 loaded", log.find("Entering game state MainMenu", log.find("Field tool Apple")));
  ASSERT_NE(back, std::string::npos) << "planted, left and resumed\n" << log;
  const size_t harvested = log.find("Completed Goal: L2_HARVEST");
  ASSERT_NE(harvested, std::string::npos) << "three apples harvested\n" << log;
  EXPECT_GT(harvested, back) << "the apples grew after the resume";
  EXPECT_EQ(log.find("Field tool Apple", back), std::string::npos) << "nothing planted again";

  // Left once more: the strip's fields carry their apples, grown and cut back by the harvest.
  VDAGameRMS store(StoreOf(folder, kSaveFile).string());
  store.Load();
  store.SetProfile(0);
  const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
  ASSERT_NE(island, nullptr);
  std::string crops;
  for (const saves::FieldSaveEntry& f : island->fields) {
    EXPECT_EQ(f.y, 27) << f.x;
    EXPECT_FALSE(f.seed) << f.x;
    EXPECT_EQ(f.crop, "Apple") << f.x;
    crops += std::to_string(f.x) + ":" + std::to_string(f.stage) + " ";
  }
  EXPECT_GE(island->fields.size(), 3u) << crops;
}

}  // namespace

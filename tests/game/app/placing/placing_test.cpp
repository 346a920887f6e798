// Placing and demolishing in the real game, by a player's clicks on Coral Bay: the advisor closed
// by its close mark; the demolition tool refuses the level's airport and orders the kitchen's
// demolition when the player clicks the kitchen's roof; put down by the right button, the next
// click only selects the workshop; a cabin set down on the kitchen's site, where it cannot stand,
// is refused with its reason. On a machine that draws a frame or two a second, a click's press and
// release and a whole drag fall into one frame: each still acts.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <utility>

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
    "92 move 640 305\n94 click 640 305\n"
    "96 down right 640 305\n97 up right 640 305\n"
    "98 move 512 380\n100 click 512 380\n"
    "140 move 251 706\n142 click 251 706\n"
    "150 move 640 384\n152 click 640 384\n"
    "158 down right 640 384\n159 up right 640 384\n"
    "166 move 970 685\n168 click 970 685\n";
const int kFrames = 185;

class Placing : public GameRunTest {
 protected:
  Placing() : GameRunTest("placing") {}

  // Coral Bay played by those clicks at the largest frame step, left by the HUD's Menu; its saved
  // island.
  saves::LevelSaveRecord PlayAndLeave(const std::string& run, const std::string& clicks, int frames) {
    const fs::path folder = PrepareCoralBayRun(run, kSaveFile, clicks);
    const pid_t pid = StartScripted(folder, frames, 7, "0.1");
    EXPECT_GT(pid, 0);
    EXPECT_EQ(Wait(pid), kRunEnded);
    log = Read(folder / "data/Tamblex/velandra.log");
    VDAGameRMS store(StoreOf(folder, kSaveFile).string());
    store.Load();
    store.SetProfile(0);
    const saves::LevelSaveRecord* island = store.FindLevelRecord("level_2");
    return island ? *island : saves::LevelSaveRecord();
  }

  std::string log;
};

int32_t SavedGold(const saves::LevelSaveRecord& island) {
  for (const saves::ResourceSaveEntry& r : island.resources)
    if (r.index == 31) return r.amount;
  return -1;
}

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
  EXPECT_EQ(SavedGold(*island), 1500);
}

}  // namespace

namespace {

// Every press comes with its release, and the drags' moves with their press and release, in one
// frame of 0.1 s: the advisor's close mark; the road tool dragged from the coast road down between
// the café and the shop; the clearing tool dragged back up over the road's lower part; the cabin's
// option, then the map where the cabin goes. Then the HUD's Menu.
const char* kOneFrameClicks =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 292\n9 click 512 292\n"
    "32 move 971 120\n32 down left 971 120\n32 up left 971 120\n"
    "40 move 32 713\n42 click 32 713\n"
    "50 move 560 335\n50 down left 560 335\n50 move 560 450\n50 move 560 600\n50 up left 560 600\n"
    "60 move 80 667\n62 click 80 667\n"
    "70 move 560 600\n70 down left 560 600\n70 move 560 560\n70 move 560 520\n70 up left 560 520\n"
    "80 move 251 706\n80 down left 251 706\n80 up left 251 706\n"
    "90 move 505 490\n90 down left 505 490\n90 up left 505 490\n"
    "94 move 615 520\n94 down left 615 520\n94 up left 615 520\n"
    "98 move 505 540\n98 down left 505 540\n98 up left 505 540\n"
    "110 move 970 685\n112 click 970 685\n";

TEST_F(Placing, APressAndReleaseOrAWholeDragInOneSlowFrameEachAct) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const saves::LevelSaveRecord island = PlayAndLeave("oneframe", kOneFrameClicks, 130);
  ASSERT_NE(log.find("Level level_2 loaded"), std::string::npos) << log;
  EXPECT_NE(log.find("Advisor shows LEVEL_2_INTRO"), std::string::npos);
  // The close mark ended the intro: the advisor went on to its next message.
  EXPECT_NE(log.find("Advisor shows", log.find("Advisor shows LEVEL_2_INTRO") + 1), std::string::npos)
      << "the close mark's click was lost";
  // The road runs from the coast road down to where the drag ended, its lower part cleared again.
  std::set<std::pair<int32_t, int32_t>> roads;
  for (const saves::TileSaveEntry& t : island.tiles)
    if (t.kind == 1) roads.insert({t.x, t.y});
  int32_t column = -1, top = 0, bottom = -1;
  for (const auto& [x, y] : roads)
    if (roads.count({x, y + 1}) && roads.count({x, y + 2}) && roads.count({x, y + 3})) {
      column = x;
      top = y;
      break;
    }
  ASSERT_GE(column, 0) << "no road was laid down from the coast road";
  for (bottom = top; roads.count({column, bottom + 1});) ++bottom;
  // Eight tiles laid to the drag's end, the lower three cleared again by the second drag.
  EXPECT_EQ(bottom - top + 1, 5) << "from row " << top;
  bool cabin = false;
  for (const saves::BuildingSaveEntry& b : island.buildings) cabin = cabin || b.name == "Cabin";
  EXPECT_TRUE(cabin) << "the cabin's click on the map was lost";
  EXPECT_EQ(SavedGold(island), 1500 - 8 * 5 - 3 * 2 - 50);
}

}  // namespace

namespace {

// The share of pixels in the screen rectangle [x0, x1) x [y0, y1) of a screenshot of the game
// area (24- or 32-bit BMP, rows from the bottom) for which test(offset of the pixel) holds; -1
// when the file does not read or is too small.
template <typename Test>
double Share(const std::string& bmp, int x0, int y0, int x1, int y1, Test test) {
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bmp[at + static_cast<size_t>(k)]);
    return v;
  };
  if (bmp.size() < 54 || bmp.compare(0, 2, "BM") != 0) return -1.0;
  const size_t offset = u32(10);
  const int w = static_cast<int>(u32(18)), h = static_cast<int>(u32(22));
  const int bytes = (static_cast<unsigned char>(bmp[28]) | static_cast<unsigned char>(bmp[29]) << 8) / 8;
  const size_t stride = (static_cast<size_t>(w * bytes) + 3) & ~static_cast<size_t>(3);
  if (w < x1 || h < y1 || bmp.size() < offset + stride * static_cast<size_t>(h)) return -1.0;
  int hits = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      hits += test(offset + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x * bytes)) ? 1 : 0;
  return static_cast<double>(hits) / ((x1 - x0) * (y1 - y0));
}

// The share of pixels of that rectangle that differ between two screenshots.
double ChangedShare(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1) {
  if (a.size() != b.size()) return -1.0;
  return Share(a, x0, y0, x1, y1, [&](size_t at) { return a.compare(at, 3, b, at, 3) != 0; });
}

// The share of pixels of that rectangle in the sample buildings' wall paint (240, 228, 200).
double WallShare(const std::string& bmp, int x0, int y0, int x1, int y1) {
  return Share(bmp, x0, y0, x1, y1, [&](size_t at) { return bmp.compare(at, 3, "\xc8\xe4\xf0") == 0; });
}

// The advisor closed and a shot of the island; the guard house's option, then a click that sets it
// down just above the coast road (its two rows of tiles end at the road's row), the tool put down
// and the pointer moved off the island's edges; a shot while it is being built.
const char* kGuardHouseClicks =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 292\n9 click 512 292\n"
    "30 move 971 120\n32 click 971 120\n"
    "36 screenshot before\n"
    "40 move 456 706\n42 click 456 706\n"
    "50 move 560 290\n52 click 560 290\n"
    "54 down right 560 290\n55 up right 560 290\n56 move 900 100\n"
    "70 screenshot building\n";

// A new player's Play and Palm Cove on the map, the pointer off the island's edges; a shot.
const char* kPalmCoveClicks =
    "3 move 512 238\n3 click 512 238\n"
    "7 move 512 238\n9 click 512 238\n"
    "12 move 512 560\n30 screenshot island\n";

// A building is drawn standing on its footprint. The guard house, built by a player just above a
// road, leaves the road in front of it in sight while it is being built. The buildings each island
// starts with (two-by-two pictures twice as tall as their footprint) stand on their tiles, their
// walls leaving the two rows in front of them free.
TEST_F(Placing, BuildingsStandOnTheirTilesAndLeaveTheRowsInFrontInSight) {
  if (!fs::exists(VELANDRA_BINARY_DIR "/game/velandra.arc")) GTEST_SKIP() << "no packed content";
  const fs::path folder = PrepareCoralBayRun("guardhouse", kSaveFile, kGuardHouseClicks);
  const pid_t pid = StartScripted(folder, 72, 7, "0.1");
  ASSERT_GT(pid, 0);
  EXPECT_EQ(Wait(pid), kRunEnded);
  const std::string log = Read(folder / "data/Tamblex/velandra.log");
  const std::string before = Read(folder / "base/before.bmp"), building = Read(folder / "base/building.bmp");
  ASSERT_FALSE(before.empty() || building.empty()) << log;
  // Its footprint: columns 17 and 18, rows 8 and 9 of the view (32-pixel tiles); the road runs in
  // row 10, with row 11 below it.
  EXPECT_GT(ChangedShare(before, building, 544, 256, 608, 320), 0.5) << "the guard house was not drawn on its site";
  EXPECT_LT(ChangedShare(before, building, 544, 320, 608, 384), 0.2) << "drawn across the road in front of it";

  const fs::path palm = PrepareRunFolder(root, "palmcove", kSaveFile, kPalmCoveClicks);
  const pid_t palmPid = StartScripted(palm, 32, 7, "0.1");
  ASSERT_GT(palmPid, 0);
  EXPECT_EQ(Wait(palmPid), kRunEnded);
  const std::string island = Read(palm / "base/island.bmp");
  ASSERT_FALSE(island.empty()) << Read(palm / "data/Tamblex/velandra.log");
  // Footprints' top-left corners in view pixels: Coral Bay's view starts at tile (1, 10), Palm
  // Cove's 80 and 16 pixels into its tile (0, 0); the laundry shows its left 16 pixels.
  const struct {
    const char* name;
    const std::string* shot;
    int x, y;
  } buildings[] = {
      {"Coral Bay's workshop", &before, 480, 352}, {"Coral Bay's kitchen", &before, 608, 352},
      {"Coral Bay's cabin", &before, 736, 352},    {"Palm Cove's cabin", &island, 592, 336},
      {"Palm Cove's workshop", &island, 688, 336}, {"Palm Cove's café", &island, 784, 336},
      {"Palm Cove's laundry", &island, 1008, 336},
  };
  for (const auto& b : buildings) {
    SCOPED_TRACE(b.name);
    const int x0 = b.x + 4, x1 = std::min(b.x + 60, 1024);
    EXPECT_GT(WallShare(*b.shot, x0, b.y, x1, b.y + 64), 0.5) << "its walls stand on its tiles";
    EXPECT_LT(WallShare(*b.shot, x0, b.y + 64, x1, b.y + 128), 0.02) << "its walls hang over the rows in front";
  }
}

}  // namespace

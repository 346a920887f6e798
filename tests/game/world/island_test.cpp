// The island: grid size, road pieces, the level file, objects held by handle and the look-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>

#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/world/level_file.h"
#include "game/world/road_shapes.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/vfs/file_system.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

TEST(IslandGrid, SizeFollowsTheScreenInFloat) {
  struct Case {
    int32_t w, h, cols, rows;
  };
  for (const Case& c : {Case{800, 600, 75, 57}, Case{1024, 768, 96, 73}}) {
    int32_t cols = 0, rows = 0;
    VDAGlade::GridSizeFor(c.w, c.h, cols, rows);
    EXPECT_EQ(cols, c.cols) << c.w;
    EXPECT_EQ(rows, c.rows) << c.h;
  }
}

TEST(RoadShapes, EveryNeighbourSetHasItsPiece) {
  struct Case {
    uint32_t bits;
    int32_t shape;
    const char* suffix;
  };
  const uint32_t U = kRoadUp, D = kRoadDown, L = kRoadLeft, R = kRoadRight;
  const Case cases[] = {{U | D | L | R, 4, "c"}, {D | L | R, 1, "t"}, {U | D | R, 3, "l"}, {U | L | R, 7, "b"},
                        {U | D | L, 5, "r"},     {D | R, 0, "tl"},    {D | L, 2, "tr"},    {U | R, 6, "bl"},
                        {U | L, 8, "br"},        {U | D, 10, "v"},    {L | R, 9, "h"},     {0, 9, "h"},
                        {U, 14, "bx"},           {D, 13, "tx"},       {L, 12, "rx"},       {R, 11, "lx"}};
  for (const Case& c : cases) {
    EXPECT_EQ(RoadShapeFor(c.bits), c.shape) << c.bits;
    EXPECT_STREQ(RoadShapeSuffix(c.shape), c.suffix) << c.bits;
  }
  EXPECT_EQ(RoadSpriteName("level_1_", 9, 2), "level_1_road_h_3");
  EXPECT_EQ(RoadSpriteName("level_1_", 10, 0), "level_1_road_v_1");
  EXPECT_EQ(RoadSpriteName("level_1_", 0, 4), "level_1_road_tl");
  EXPECT_EQ(JettySpriteName(13), "jetty_tx");
}

TEST_F(IslandTest, RoadShapesOnTheGrid) {
  Paint({".=.....",
         "===..J.",
         ".=.....",
         "......."});
  EXPECT_EQ(island->RoadShape(1, 1), 4);
  EXPECT_EQ(island->RoadShape(5, 1), 9);  // alone: the straight piece
  EXPECT_EQ(island->RoadShape(0, 0), kNoRoadShape);
  EXPECT_EQ(island->RoadShape(0, 1), 11);
  // A jetty between two walk-on footprints runs left to right.
  island->GetTile(4, 1)->kind = kTileWalkOnFootprint;
  island->GetTile(6, 1)->kind = kTileWalkOnFootprint;
  island->UpdateTileSprites(5, 1, 5, 1);
  EXPECT_EQ(island->RoadShape(5, 1), 9);
  island->GetTile(5, 0)->kind = kTileRoad;
  island->UpdateTileSprites(0, 0, 100, 100);
  EXPECT_EQ(island->RoadShape(5, 1), 7);
}

const char* kTinyLevel = R"(
UID = { Value = 42 }
assert(os == nil and io == nil and package == nil and debug == nil)
Tiles = {
  { ID = 1, X = 0, Y = 2 }, { ID = 1, X = 1, Y = 2 }, { ID = 1, X = 2, Y = 2 }, { ID = 1, X = 3, Y = 2 },
  { X = 5, Y = 5 },
  { ID = 7, X = 6, Y = 5, Prime = 1 },
  { ID = 0, X = 7, Y = 5, Beach = 1, Eco = true },
  { ID = 8, X = 500, Y = 1 },
  { ID = "road", X = 8, Y = 5 },
  "not a table",
}
Buildings = {
  { Name = "Workshop", X = 0, Y = 0 },
  { Name = "Cafe", X = 2, Y = 0 },
  { Name = "Nothing", X = 4, Y = 0 },
  { Name = "Cafe", X = 74, Y = 10 },
  { Name = "Cafe", X = -3, Y = 0 },
}
BGScene = { Info = { Width = 1024, Name = "tiny's" }, { Image = "sky" } }
)";

TEST_F(IslandTest, LevelFileLoadsWithDefaultsAndSkipsWhatDoesNotFit) {
  WriteFile("maps/tiny.lua", kTinyLevel);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(island->LevelUid(), 42);
  ASSERT_NE(island->LevelData(), nullptr);
  EXPECT_EQ(island->GetTile(5, 5)->kind, -1);
  EXPECT_EQ(island->GetTile(6, 5)->kind, 7);
  EXPECT_TRUE(island->GetTile(6, 5)->prime);
  EXPECT_TRUE(island->GetTile(7, 5)->beach);
  EXPECT_TRUE(island->GetTile(7, 5)->eco);
  EXPECT_EQ(island->GetTile(8, 5)->kind, -1);
  ASSERT_EQ(island->Buildings().size(), 2u);
  for (VDABuilding* b : island->Buildings()) {
    EXPECT_TRUE(b->IsComplete()) << b->name;
    EXPECT_GT(b->connectionCount, 0) << b->name;
    EXPECT_FALSE(b->placed);
  }
  EXPECT_EQ(island->GetTile(0, 0)->kind, kTileBuildingFootprint);
  EXPECT_EQ(island->GetBuildingAt(3, 1)->name, "Cafe");
  EXPECT_EQ(log().Count("off the"), 2);
  EXPECT_EQ(log().Count("no building named Nothing"), 1);
  EXPECT_EQ(log().Count("over the edge"), 1);
  // The cafe's kitchen staff has no source, but the road reaches the workshop's layer.
  EXPECT_TRUE(island->RoadNetwork().IsConnected(1, 2, true, false));
}

TEST_F(IslandTest, LevelFilesCannotReachOutside) {
  WriteFile("maps/bad.lua", "os.execute('touch pwned')\nUID = { Value = 5 }");
  ASSERT_TRUE(island->Load("maps/bad.lua") == false);
  EXPECT_EQ(log().Count("Unable to load level maps/bad.lua!"), 1);
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  WriteFile("maps/compiled.lua", std::string("\x1bLua") + "junk");
  EXPECT_FALSE(island->Load("maps/compiled.lua"));
}

// Hostile level files: each is refused or cut back with its own line, and the island stays
// playable; none hangs the game.
TEST_F(IslandTest, HostileLevelFilesAreRefusedOrCutBackWithALine) {
  struct Case {
    const char* what;
    std::string text;
    bool loads;
    const char* logged;
  };
  const std::string tile = "Tiles = { { ID = 1, X = 0, Y = 2 } }\n";
  const Case cases[] = {
      {"endless loop", "while true do end", false, "ran past its step budget"},
      {"endless tail call", "local function f() return f() end return f()", false, "ran past its step budget"},
      {"a finaliser", "getmetatable(newproxy(true)).__gc = function() while true do end end", false,
       "Unable to load level"},
      {"a scene that holds itself", tile + "BGScene = { Info = {} } for i = 1, 8 do BGScene[i] = BGScene end", true,
       "BGScene is left out: a table in it holds itself"},
      {"a scene of shared tables doubled forty times",
       tile + "local t = {} for i = 1, 40 do t = { t, t } end BGScene = t", true,
       "BGScene is left out: it writes out more than"},
      {"positions out of range",
       "Tiles = { { ID = 1, X = 0/0, Y = 1 }, { ID = 1, X = 1/0, Y = 1 }, { ID = 1, X = 2^32 + 5, Y = 2 } }\n"
       "Buildings = { { Name = 'Cafe', X = 2, Y = -1/0 } }",
       true, "4 entries hold a number that is no whole 32-bit value"},
      {"buildings piled on one tile",
       "Buildings = {} for i = 1, 10000 do Buildings[i] = { Name = 'Cafe', X = 2, Y = 0 } end", true,
       "9999 buildings in all overlap others"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    WriteFile("maps/hostile.lua", c.text);
    EXPECT_EQ(island->Load("maps/hostile.lua"), c.loads);
    EXPECT_TRUE(log().Contains(c.logged)) << log().All();
  }
  // The last file's one building stands, and the positions that wrapped to the grid did not.
  EXPECT_EQ(island->Buildings().size(), 1u);
  WriteFile("maps/hostile.lua", cases[5].text);
  ASSERT_TRUE(island->Load("maps/hostile.lua"));
  EXPECT_EQ(island->GetTile(5, 2)->kind, kTileWalk);
  EXPECT_TRUE(island->Buildings().empty());
}

// Level files whose library calls would never finish inside one instruction, or whose pattern
// would crash the matcher's stack, are refused with a line; one that floods the log is cut short
// and loads.
TEST_F(IslandTest, LevelFilesThatHangTheLibraryOrFloodTheLogAreStoppedWithALine) {
  const std::string tile = "Tiles = { { ID = 1, X = 0, Y = 2 } }\n";
  const struct {
    const char* what;
    const char* tail;
    bool loads;
    const char* logged;
  } cases[] = {
      {"backtracking", "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))", false,
       "Refused the data file maps/hostile.lua: it ran past its step budget"},
      {"a lazy search over a mebibyte", "string.find(string.rep('a', 2^20), '.-b')", false,
       "Refused the data file maps/hostile.lua: it ran past its step budget"},
      {"gsub over four mebibytes again and again",
       "local s = string.rep('a', 2^22) for i = 1, 1e5 do s:gsub('b', 'c') end", false,
       "Refused the data file maps/hostile.lua: it ran past its step budget"},
      {"inserting at the front two million times", "local t = {} for i = 1, 2e6 do table.insert(t, 1, i) end", false,
       "Refused the data file maps/hostile.lua: it ran past its step budget"},
      {"a pattern of 400,000 items", "string.find(string.rep('a', 4e5), string.rep('a?', 4e5))", false,
       "pattern too complex"},
      {"printing 4,000 bytes 100,000 times", "local s = string.rep('p', 4000) for i = 1, 1e5 do print(s) end", true,
       "Dropped the further log lines of the data file maps/hostile.lua"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log().Clear();
    WriteFile("maps/hostile.lua", tile + c.tail);
    EXPECT_EQ(island->Load("maps/hostile.lua"), c.loads);
    EXPECT_EQ(log().Count(c.logged), 1) << log().All().substr(0, 2000);
    if (!c.loads) {
      EXPECT_EQ(log().Count("Unable to load level maps/hostile.lua!"), 1);
    }
  }
}

// A level that sets no island is refused like one that does not run (the game goes back to the
// map with its prompt), whatever made it empty; a hole in an array costs no entry after it.
TEST_F(IslandTest, ALevelThatSetsNoIslandIsRefusedAndHolesLoseNothing) {
  WriteFile("maps/tiny.lua", kTinyLevel);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  const size_t before = island->Buildings().size();
  struct Case {
    const char* what;
    std::string text;  // empty with a link: the file is that link
    const char* link;
    bool loads;
    const char* logged;
  };
  const char* refused = "Refused the level file maps/empty.lua: it sets no Tiles or Buildings table";
  const Case cases[] = {
      {"an empty file", "", nullptr, false, refused},
      {"only a UID", "UID = { Value = 3 }", nullptr, false, refused},
      {"top tables of the wrong type", "UID = 1 Tiles = 'x' Buildings = 5", nullptr, false, refused},
      {"globals hidden at the end", "Tiles = { { ID = 1, X = 0, Y = 2 } } Buildings = {} setfenv(0, {})", nullptr,
       false, refused},
      {"a link to the process's environment", "", "/proc/self/environ", false, refused},
      {"empty tables, as the editor saves an empty island", "UID = { Value = 1 } Tiles = {} Buildings = {}", nullptr,
       true, nullptr},
      {"a hole in Tiles", "Tiles = { { ID = 1, X = 0, Y = 2 }, nil, { ID = 1, X = 1, Y = 2 } }", nullptr, true,
       "Tiles has no entry 2; the entries after it are read all the same"},
      {"a hole in Buildings",
       "Buildings = { [1] = { Name = 'Cafe', X = 2, Y = 0 }, [3] = { Name = 'Cafe', X = 10, Y = 10 } }", nullptr, true,
       "Buildings has no entry 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir() / "maps" / "empty.lua");
    if (c.link)
      std::filesystem::create_symlink(c.link, dir() / "maps" / "empty.lua");
    else
      WriteFile("maps/empty.lua", c.text);
    vfs::FileSystem::Instance().ForgetDiskListings();
    log().Clear();
    EXPECT_EQ(island->Load("maps/empty.lua"), c.loads);
    if (c.logged) {
      EXPECT_EQ(log().Count(c.logged), 1) << log().All();
    }
    if (!c.loads) {
      EXPECT_EQ(island->Buildings().size(), before) << "the island keeps what it had";
    }
  }
  // The last two: the entries after each hole are on the island.
  WriteFile("maps/empty.lua", cases[6].text);
  ASSERT_TRUE(island->Load("maps/empty.lua"));
  EXPECT_EQ(island->GetTile(1, 2)->kind, 1);
  WriteFile("maps/empty.lua", cases[7].text);
  ASSERT_TRUE(island->Load("maps/empty.lua"));
  EXPECT_EQ(island->Buildings().size(), 2u);
}

// One long string met again and again in a scene would be written out each time: the text is cut
// at its size, before it grows into gigabytes.
TEST_F(IslandTest, ASceneOfOneLongStringMetOftenIsLeftOutByItsSize) {
  WriteFile("maps/tiny.lua",
            "Tiles = { { ID = 1, X = 0, Y = 2 } }\n"
            "local s = string.rep('x', 1024 * 1024) BGScene = {} for i = 1, 2000 do BGScene[i] = s end");
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(log().Count("BGScene is left out: it writes out more than"), 1) << log().All();
  EXPECT_EQ(island->GetTile(0, 2)->kind, 1) << "the level itself loads";
}

TEST_F(IslandTest, TileKindsOutsideTheKnownOnesStayFreeLand) {
  WriteFile("maps/kinds.lua",
            "Tiles = { { ID = 7, X = 0, Y = 0 }, { ID = 10, X = 1, Y = 0 }, { X = 2, Y = 0 }, { ID = 11, X = 3, Y = 0 },"
            " { ID = 99, X = 4, Y = 0 }, { ID = 2^31 - 1, X = 5, Y = 0 }, { ID = -2^31, X = 6, Y = 0 },"
            " { ID = 255, X = 7, Y = 0 }, { ID = 256, X = 8, Y = 0 }, { ID = -2, X = 9, Y = 0 } }");
  ASSERT_TRUE(island->Load("maps/kinds.lua"));
  const int32_t expected[] = {7, kTileWaterFootprint, -1, 0, 0, 0, 0, 0, 0, 0};
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(island->GetTile(x, 0)->kind, expected[x]) << x;
  EXPECT_EQ(log().Count("has the unknown kind 11"), 1) << log().All();
  EXPECT_EQ(log().Count("7 tiles in all have an unknown kind"), 1) << log().All();
}

TEST_F(IslandTest, SaveAndLoadGiveTheSameIsland) {
  WriteFile("maps/tiny.lua", kTinyLevel);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  // Flagged for removal within a frame (its removal pass has not run): the file still holds it.
  island->Buildings()[1]->removed = true;
  ASSERT_TRUE(island->Save("maps/copy.lua"));
  const int32_t first = island->LevelUid();
  EXPECT_NE(first, 0);
  const std::string text = ReadFile("maps/copy.lua");
  EXPECT_NE(text.find("BGScene"), std::string::npos);
  EXPECT_NE(text.find("tiny's"), std::string::npos);
  // Column by column: (0, 2) comes before (1, 2), and the tile of kind -1 is kept.
  EXPECT_LT(text.find("X = 0"), text.find("X = 1"));

  VDAGlade again;
  ASSERT_TRUE(again.Load("maps/copy.lua"));
  EXPECT_EQ(again.LevelUid(), first);
  ASSERT_EQ(again.Buildings().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(again.Buildings()[i]->name, island->Buildings()[i]->name);
    EXPECT_EQ(again.Buildings()[i]->tileX, island->Buildings()[i]->tileX);
    EXPECT_EQ(again.Buildings()[i]->tileY, island->Buildings()[i]->tileY);
  }
  for (int32_t y = 0; y < island->GridHeight(); ++y)
    for (int32_t x = 0; x < island->GridWidth(); ++x) {
      const VDATile& a = *island->GetTile(x, y);
      const VDATile& b = *again.GetTile(x, y);
      ASSERT_EQ(a.kind, b.kind) << x << "," << y;
      ASSERT_EQ(a.prime, b.prime);
      ASSERT_EQ(a.eco, b.eco);
      ASSERT_EQ(a.beach, b.beach);
    }
  ASSERT_TRUE(island->Save("maps/copy2.lua"));
  EXPECT_NE(island->LevelUid(), first);
  // A file that cannot be written is reported, and nothing is left behind.
  EXPECT_FALSE(island->Save("no_such_folder/x.lua"));
}

TEST_F(IslandTest, ASecondLoadStartsFromAnEmptyIsland) {
  WriteFile("maps/tiny.lua", kTinyLevel);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  const util::Handle<VDABuilding> old = island->Buildings()[0]->handle;
  island->SelectObject(island->Buildings()[1]);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(island->Buildings().size(), 2u);
  EXPECT_EQ(island->DrawList().size(), 2u);
  EXPECT_TRUE(island->SelectionList().empty());
  EXPECT_EQ(island->Resolve(old), nullptr);
  island->RefreshBuildingStates(true);
  island->UpdateObjects(0.1f);
}

// Loading a level again takes the run of its file kept from the last load (the level's scene
// shares it): the file runs again only once its bytes changed, a refused file is refused with its
// line every time, and what a load says about the file it says again on every load.
TEST_F(IslandTest, ALevelFileRunsAgainOnlyWhenItChanged) {
  // Bytes no other test ran.
  const std::string level = std::string(kTinyLevel) + "-- runs again only when changed\n";
  const char* kRan = "LUA Script loaded from maps/tiny.lua";
  WriteFile("maps/tiny.lua", level);
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(log().Count(kRan), 1) << "the level file and its scene share one run";
  EXPECT_EQ(island->LevelScene().FileName, "maps/tiny.lua");
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(log().Count(kRan), 1) << log().All();
  EXPECT_EQ(log().Count("no building named Nothing"), 2);
  EXPECT_EQ(island->Buildings().size(), 2u);
  EXPECT_EQ(island->LevelUid(), 42);

  // Edited (a save from the editor, a developer's change): read again.
  WriteFile("maps/tiny.lua", level + "UID = { Value = 43 }\n");
  ASSERT_TRUE(island->Load("maps/tiny.lua"));
  EXPECT_EQ(log().Count(kRan), 2);
  EXPECT_EQ(island->LevelUid(), 43);

  WriteFile("maps/tiny.lua", level + "while true do end\n");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_FALSE(island->Load("maps/tiny.lua"));
    EXPECT_EQ(log().Count("Unable to load level maps/tiny.lua!"), attempt);
    EXPECT_EQ(log().Count("ran past its step budget"), attempt);
  }
  EXPECT_EQ(island->LevelUid(), 43) << "a refused file leaves the island as it was";

  WriteFile("maps/tiny.lua", level + "BGScene = { Info = {} } BGScene.Info.Self = BGScene\n");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(island->Load("maps/tiny.lua"));
    EXPECT_EQ(log().Count("BGScene is left out: a table in it holds itself"), attempt);
  }
  EXPECT_EQ(log().Count(kRan), 3);
}

TEST_F(IslandTest, HandlesNeverNameANewBuilding) {
  Paint({"====", "....", "...."});
  VDABuilding* a = Place("Cabin", 0, 1);
  const util::Handle<VDABuilding> h = a->handle;
  island->RemoveBuilding(a);
  VDABuilding* b = Place("Cabin", 0, 1);
  EXPECT_EQ(island->Resolve(h), nullptr);
  EXPECT_EQ(island->Resolve(b->handle), b);
}

TEST_F(IslandTest, RemovalDuringTheFrameWaitsForTheRemovalPass) {
  Paint({"======", "......", "......"});
  VDABuilding* a = Place("Cabin", 0, 1);
  VDABuilding* b = Place("Cabin", 2, 1);
  a->removed = true;
  a->fadeValue = 0.0f;
  island->UpdateObjects(0.1f);
  ASSERT_EQ(island->Buildings().size(), 1u);
  EXPECT_EQ(island->Buildings()[0], b);
  // A building fading out stays until its fade has run.
  b->removed = true;
  island->UpdateObjects(0.25f);
  EXPECT_EQ(island->Buildings().size(), 1u);
  island->UpdateObjects(0.3f);
  EXPECT_TRUE(island->Buildings().empty());
}

TEST_F(IslandTest, LookUps) {
  Paint({"========", "........", "........"});
  VDABuilding* cafe = Place("Cafe", 0, 1);
  Place("Cabin", 1, 1);  // overlaps the cafe: the later one wins on shared tiles
  island->RebuildOccupancyGrid();
  EXPECT_EQ(island->GetBuildingAt(0, 1), cafe);
  EXPECT_EQ(island->GetBuildingAt(1, 1)->name, "Cabin");
  EXPECT_EQ(island->GetBuildingAt(-1, 0), nullptr);
  EXPECT_EQ(island->GetBuildingCount("", "", false, false), 0);
  EXPECT_EQ(island->GetBuildingCount("cafe", "", false, false), 1);
  EXPECT_EQ(island->GetBuildingCount("", "cabin", false, false), 1);
  EXPECT_EQ(island->GetBuildingCount("Cafe2", "", false, true), 0);
  EXPECT_EQ(island->TotalGold(), 90);
  EXPECT_TRUE(island->CheckBuildingReq("CAFE"));
  std::vector<VDABuilding*> found;
  EXPECT_TRUE(island->GetBuildingsByJob("kitchen", found));
  EXPECT_EQ(found.size(), 1u);
  found.clear();
  EXPECT_TRUE(island->GetBuildingsOfTypeName("Eatery", found, true));
  EXPECT_FALSE(island->GetBuildingsOfTypeName("hotel", found, false));
  found.clear();
  EXPECT_TRUE(island->GetBuildingsInRect(found, 2, 0, 5, 1, false, false));
  ASSERT_EQ(found.size(), 1u);  // the cabin reaches column 2, the cafe ends at column 1
  EXPECT_EQ(found[0]->name, "Cabin");
}

TEST_F(IslandTest, PopularityNeverDividesByNothing) {
  struct Case {
    int32_t f, r, want;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{5, 5, 10}, Case{0, 7, 0}, Case{4, 8, 6}, Case{-3, 0, 0},
                        Case{-3, -1, 0}, Case{2, -2, 0}})
    EXPECT_EQ(VDAGlade::PopularityOf(c.f, c.r), c.want) << c.f << "," << c.r;
}

// The road network against a plain breadth-first fill over the same rules.
TEST_F(IslandTest, RoadNetworkMatchesABreadthFirstFill) {
  std::mt19937 rng(11);
  const int32_t w = island->GridWidth(), h = island->GridHeight();
  for (int round = 0; round < 20; ++round) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        VDATile* t = island->GetTile(x, y);
        const int r = static_cast<int>(rng() % 10);
        t->kind = r < 4 ? kTileRoad : r < 5 ? kTileJetty : r < 6 ? kTileWalkOnFootprint : r < 8 ? kTileWalk : kTileWater;
        t->beach = (rng() % 4) == 0;
      }
    std::vector<TilePos> seeds;
    for (int k = 0; k < 3; ++k)
      seeds.push_back(TilePos{static_cast<int32_t>(rng() % static_cast<uint32_t>(w)),
                              static_cast<int32_t>(rng() % static_cast<uint32_t>(h))});
    island->RoadNetwork().Rebuild(true, seeds, {});
    std::vector<uint8_t> want(static_cast<size_t>(w * h), 0);
    std::deque<TilePos> queue;
    auto passable = [&](int32_t x, int32_t y) { return island->RoadNetwork().IsPassable(x, y); };
    for (const TilePos& s : seeds) {
      want[static_cast<size_t>(s.y * w + s.x)] = 1;
      queue.push_back(s);
    }
    while (!queue.empty()) {
      const TilePos p = queue.front();
      queue.pop_front();
      const TilePos next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
      for (const TilePos& n : next) {
        if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || want[static_cast<size_t>(n.y * w + n.x)] ||
            !passable(n.x, n.y))
          continue;
        want[static_cast<size_t>(n.y * w + n.x)] = 1;
        queue.push_back(n);
      }
    }
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(island->RoadNetwork().IsConnected(x, y, true, false), want[static_cast<size_t>(y * w + x)] != 0)
            << "round " << round << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

class CountingBook : public SavedIslandBook {
 public:
  bool RecordChangedBuilding(const std::string& name, int32_t, int32_t) override {
    changed.push_back(name);
    return true;
  }
  void SaveLevelState() override { ++saves; }
  void SaveResearch() override { ++research; }
  void OnLevelFinished(const std::string&, const std::string&, bool) override {}
  std::vector<std::string> changed;
  int saves = 0;
  int research = 0;
};

TEST_F(IslandTest, LeavingSavesOnlyAStartedLevel) {
  CountingBook book;
  for (bool started : {false, true}) {
    auto level = std::make_unique<VDAGlade>();
    level->Hooks().savedIsland = &book;
    if (started) level->MarkStarted();
    level.reset();
  }
  EXPECT_EQ(book.saves, 1);
}

TEST_F(SampleLevelTest, TheFirstLevelStandsFinishedAndConnected) {
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  EXPECT_EQ(island->GridWidth(), 96);
  EXPECT_EQ(island->GridHeight(), 73);
  ASSERT_NE(island->LevelData(), nullptr);
  EXPECT_EQ(island->RoadPrefix(), "level_1_");
  // Both backdrops, 6 x 5 cells of 512 pixels over the 3 x 3 screens of the map.
  for (background::BGScene* scene : {&island->EnvironmentScene(), &island->LevelScene()}) {
    EXPECT_EQ(scene->Width, 6);
    EXPECT_EQ(scene->Height, 5);
    EXPECT_TRUE(scene->HasGrid());
  }
  ASSERT_EQ(island->Buildings().size(), 13u);
  std::vector<std::string> types;
  for (VDABuilding* b : island->Buildings()) {
    SCOPED_TRACE(b->name);
    EXPECT_TRUE(b->IsComplete());
    types.push_back(b->TypeName());
    // The beach and its parasol on the lagoon's shore and the jungle lie off the loop.
    if ((b->IsAttractor() && b->TypeName().rfind("beach", 0) == 0) || !b->NeedsRoadToOperate()) continue;
    EXPECT_GT(b->connectionCount, 0);
    EXPECT_TRUE(island->IsBuildingConnected(*b, true, false));
  }
  // The laundry and the guards' lodge are both of the housekeeping type.
  EXPECT_EQ(types, (std::vector<std::string>{"airport", "hotel", "cabin", "workshop", "eatery", "trashcan", "beach",
                                             "beachobj", "atm", "housekeeping", "housekeeping", "jungle", "jungle"}));
  // The hotel's housekeepers reach the cabin over the loop; the kitchen staff has no source.
  VDABuilding* cabin = island->Buildings()[2];
  EXPECT_TRUE(cabin->served);
  EXPECT_EQ(cabin->serviceLevel, 3);
  EXPECT_FALSE(island->Buildings()[4]->served);
  // The laundry on the loop lets staffed buildings be placed from the start.
  EXPECT_TRUE(island->IsBuildingConnected(*cabin, false, true));
  EXPECT_EQ(island->GetBuildingCount("", "cabin", true, false), 1);
  EXPECT_EQ(island->capacity, 10 + 4);
  int32_t workers = 0;
  island->CountWorkers(workers, nullptr, nullptr);
  EXPECT_EQ(workers, 4);
  EXPECT_EQ(log().Count("skipped"), 0);
  // Ways on the loop have their pieces: a corner and a straight piece.
  EXPECT_EQ(island->RoadShape(10, 10), 0);
  EXPECT_EQ(island->RoadShape(10, 20), 10);
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

// The distance fields the coverage reads give what a path between every pair of border tiles
// gives, on random maps where many pairs tie.
TEST_F(IslandTest, DistanceFieldsMatchPathsBetweenBorderTiles) {
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    island->RemoveAllBuildings();
    const int32_t w = 30, h = 20;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        VDATile* t = island->GetTile(x, y);
        const int r = static_cast<int>(rng() % 10);
        t->kind = r < 5 ? kTileRoad : r < 6 ? kTileJetty : r < 8 ? kTileWalk : kTileWater;
        t->beach = (rng() % 3) == 0;
      }
    std::vector<VDABuilding*> placed;
    for (int k = 0; k < 8; ++k) {
      const int32_t x = static_cast<int32_t>(rng() % 27) + 1, y = static_cast<int32_t>(rng() % 17) + 1;
      VDABuilding* b = Place(k < 3 ? "Kitchen" : "Cafe", x, y);
      placed.push_back(b);
    }
    for (VDABuilding* b : placed) b->RefreshConnectionCount();
    std::vector<int32_t> field;
    for (VDABuilding* source : placed) {
      island->DistanceField(*source, field);
      for (VDABuilding* b : placed) {
        if (b == source) continue;
        EXPECT_EQ(island->DistanceFromField(*b, *source, field), b->PathDistanceTo(*source, true))
            << "round " << round << ": " << b->tileX << "," << b->tileY << " to " << source->tileX << ","
            << source->tileY;
      }
    }
  }
}

// The coverage keeps the distance fields it made between recounts: after each change that a
// running island sees (an incident stopping a kitchen and ending, a road cut and mended, a
// building removed, one added) it still equals a count from nothing.
TEST_F(IslandTest, KeptCoverageEqualsAFreshCountAfterEveryChange) {
  // One street with a kitchen at each end and cafes between, and a second street below with
  // cafes of its own: cutting the first street leaves the cafes past the cut to the far kitchen.
  const std::string street(30, '='), land(30, '.');
  Paint({land, land, street, land, land, land, land, street});
  std::vector<VDABuilding*> kitchens, cafes;
  kitchens.push_back(Place("Kitchen", 0, 0));
  for (int32_t x = 3; x <= 24; x += 3) cafes.push_back(Place("Cafe", x, 0));
  kitchens.push_back(Place("Kitchen", 27, 0));
  for (int32_t x = 2; x <= 26; x += 4) cafes.push_back(Place("Cafe", x, 5));
  kitchens.push_back(Place("Kitchen", 14, 5));
  for (VDABuilding* b : island->Buildings()) b->RefreshConnectionCount();
  island->UpdateServiceCoverage(false);
  ASSERT_EQ(CoverageKept(*island), CoverageCountedAfresh(*island));
  int served = 0;
  for (const auto& c : CoverageKept(*island)) served += c.first ? 1 : 0;
  ASSERT_EQ(served, static_cast<int>(cafes.size()));

  BUILDING_EVENT fire;
  fire.Name = "Fire";
  fire.IsDetrimental = true;
  fire.Efficiency = 0.0f;
  fire.Duration = 5.0f;
  const TilePos cut{11, 2};
  const TilePos cafeAt{cafes[2]->tileX, cafes[2]->tileY};
  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  const Step steps[] = {
      {"an incident stops a kitchen",
       [&] {
         kitchens[1]->SetBuildingEvent(VDABuildingEventData::CreateEvent(*kitchens[1], fire));
         ASSERT_FALSE(kitchens[1]->Works());
       }},
      {"the street is cut while the far kitchen stands",
       [&] {
         island->GetTile(cut.x, cut.y)->kind = kTileWater;
         island->Graph().TilesMayHaveChanged();  // as every tile writer of the island does
         for (VDABuilding* b : island->Buildings()) b->RefreshConnectionCount();
       }},
      {"the incident ends", [&] { kitchens[1]->UpdateIncident(1000.0f); }},
      {"a cafe is removed", [&] { island->RemoveBuilding(cafes[2]); }},
      {"the road is mended",
       [&] {
         island->GetTile(cut.x, cut.y)->kind = kTileRoad;
         island->Graph().TilesMayHaveChanged();  // as every tile writer of the island does
         for (VDABuilding* b : island->Buildings()) b->RefreshConnectionCount();
       }},
      {"a kitchen is removed", [&] { island->RemoveBuilding(kitchens[0]); }},
      {"a kitchen is added where the cafe stood", [&] { Place("Kitchen", cafeAt.x, cafeAt.y); }},
  };
  for (const Step& step : steps) {
    step.apply();
    island->UpdateServiceCoverage(false);
    EXPECT_EQ(CoverageKept(*island), CoverageCountedAfresh(*island)) << step.what;
  }
  EXPECT_FALSE(kitchens[1]->incident) << "the incident ran its course";
}

// The kept fields count steps in 16 bits. On an island whose one road winds on past 65535
// steps, a cafe whose nearest road tile is just short of that count, at it or past it is
// still staffed by the kitchen at the road's start, beyond its staff area; past a cut it is not.
TEST_F(IslandTest, CoverageFarAlongARoadLongerThanAFieldCounts) {
  island.reset();
  SetScreenGlobals(5760, 5760);  // about 540 by 540 tiles
  island = std::make_unique<VDAGlade>();
  const int32_t w = island->GridWidth(), h = island->GridHeight();
  // Rows of road four apart from row 2, joined at alternate ends; road[i] is the i-th tile along.
  // A building in the rows under one touches that row only.
  std::vector<TilePos> road;
  for (int32_t y = 2, row = 0; y + 2 < h; y += 4, ++row) {
    const bool rightwards = row % 2 == 0;
    for (int32_t k = 0; k < w; ++k) road.push_back({rightwards ? k : w - 1 - k, y});
    if (y + 6 < h)
      for (int32_t down = 1; down <= 3; ++down) road.push_back({rightwards ? w - 1 : 0, y + down});
  }
  for (const TilePos& t : road) island->GetTile(t.x, t.y)->kind = kTileRoad;
  island->RefreshAllTileSprites();
  island->Graph().TilesMayHaveChanged();
  island->RoadNetwork().Invalidate(true, true);
  const auto setKind = [&](TilePos t, int32_t kind) {
    island->GetTile(t.x, t.y)->kind = kind;
    island->Graph().TilesMayHaveChanged();  // as every tile writer of the island does
    island->RoadNetwork().Invalidate(true, true);
  };

  struct Case {
    int32_t steps;  // from the kitchen's border to the cafe's nearest border tile
    bool cut;       // the road cut a little before the cafe
    bool served;
    int32_t level;
  };
  // Staff area 4; a distance counts the path's tiles, both ends, and one more: steps + 2.
  const Case cases[] = {{2, false, true, 3},     {3, false, true, 1},     {65533, false, true, 1},
                        {65534, false, true, 1}, {65535, false, true, 1}, {65536, false, true, 1},
                        {65537, false, true, 1}, {65538, false, true, 1}, {65600, false, true, 1},
                        {65536, true, false, 0}};
  for (const Case& c : cases) {
    island->RemoveAllBuildings();
    // Its border on the road is road[0] and road[1], so road[i] is i - 1 steps from it.
    VDABuilding* kitchen = Place("Kitchen", 0, 0);
    const size_t i = static_cast<size_t>(c.steps) + 1;
    ASSERT_LT(i + 1, road.size()) << c.steps;
    const TilePos near = road[i], next = road[i + 1];
    ASSERT_EQ(near.y, next.y) << c.steps << ": the cafe's tiles would turn a corner";
    const int32_t x = std::min(near.x, next.x);
    ASSERT_TRUE(x >= 1 && x + 1 <= w - 2) << c.steps;
    VDABuilding* cafe = Place("Cafe", x, near.y + 1);
    ASSERT_EQ(kitchen->connectionCount, 2);
    ASSERT_EQ(cafe->connectionCount, 2);
    if (c.cut) setKind(road[i - 10], kTileWalk);
    island->UpdateServiceCoverage(false);
    EXPECT_EQ(cafe->served, c.served) << c.steps;
    EXPECT_EQ(cafe->serviceLevel, c.level) << c.steps;
    if (c.cut) setKind(road[i - 10], kTileRoad);
  }
}

}  // namespace
}  // namespace island_test

// A content folder with a few building records, an island on it, and a level written from
// ASCII rows: '.' walk, '=' road, 'b' beach, '~' water, 'J' jetty, 'X' blocked, 'p' prime.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/world/critter.h"
#include "game/world/glade.h"
#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace island_test {

// Gives the island tests a small world of their own: Lua tables as text, a fixture that writes
// them into a content folder and makes an island over them, and helpers that paint tiles and place
// finished buildings. SetUp writes the tables before it makes the island, and TearDown drops the
// island before it destroys the global tables. Painting and placing both invalidate the road
// network, since they change what it is worked out from. Two free functions list the staff
// coverage, once recounted from paths and once as the buildings hold it, in the same order so that
// the lists can be compared.
inline const char* kBuildings = R"(Buildings = {
  { Name = "Workshop", Desc = "WORKSHOP", Type = "workshop", BuildRes1 = "Gold", BuildCount1 = 100, BuildTime = 10,
    MaxWorkers = 2, Staffing = 4, StaffType = "construction", StaffArea = 20 },
  { Name = "Kitchen", Desc = "KITCHEN", Type = "housekeeping", StaffType = "kitchen", Staffing = 6, StaffArea = 4,
    BuildRes1 = "Gold", BuildCount1 = 60, BuildTime = 6, MaxWorkers = 1 },
  { Name = "Cafe", Desc = "CAFE", Type = "eatery", StaffType = "kitchen", Occupancy = 3, Refreshment = 5,
    Revenue = 10, BuildRes1 = "Gold", BuildCount1 = 40, BuildTime = 4, MaxWorkers = 1 },
  { Name = "Cafe2", Desc = "CAFE2", Type = "eatery", BuildReq = "Cafe", StaffType = "kitchen", Refreshment = 8,
    BuildRes1 = "Gold", BuildCount1 = 70, BuildRes2 = "Wood", BuildCount2 = 5, BuildTime = 4, MaxWorkers = 1 },
  { Name = "Cabin", Desc = "CABIN", Type = "cabin", BuildRes1 = "Gold", BuildCount1 = 50, BuildTime = 8,
    MaxWorkers = 2, Occupancy = 4, Eco = 5 },
  { Name = "Twice", Desc = "TWICE", Type = "stall", BuildRes1 = "Gold", BuildCount1 = 60, BuildRes2 = "gold",
    BuildCount2 = 50, BuildTime = 4, MaxWorkers = 1, Fun = 2 },
  { Name = "Quick", Desc = "QUICK", Type = "stall", BuildRes1 = "Gold", BuildCount1 = 1, BuildTime = 0 },
  { Name = "Statue", Desc = "STATUE", Type = "decor", IsDecor = 1, Eco = 3, BuildRes1 = "Gold", BuildCount1 = 5,
    BuildTime = 4, MaxWorkers = 1 },
  { Name = "Airport", Desc = "AIRPORT", Type = "airport", BuildTime = -1, DemolishCost = -1 },
  { Name = "Palm", Desc = "PALM", Type = "tree", BuildTime = 5, MaxWorkers = 1 },
  { Name = "Pier", Desc = "PIER", Type = "bridge", WalkOn = true, BuildOnWater = true, BuildTime = 2 },
  { Name = "CafeShop", Desc = "CAFESHOP", Type = "workshop", BuildReq = "Cafe", Staffing = 2, BuildTime = 1 },
})";

// Half of the building records have no entry here (Twice, Quick, Statue, Palm, Pier and CafeShop),
// so tests also meet buildings without a sprite record. Cabin names a construction sprite but no
// count for it.
inline const char* kSprites = R"(BuildingSprites = {
  { Name = "Workshop", BaseSprite = "workshop", Offset = { 16, -24 }, Width = 2, Height = 2 },
  { Name = "Kitchen", BaseSprite = "kitchen", Width = 2, Height = 2 },
  { Name = "Cafe", BaseSprite = "cafe", ConstructSprite = "cafe_c", ConstructCount = 4, Width = 2, Height = 2 },
  { Name = "Cafe2", BaseSprite = "cafe2", ConstructSprite = "cafe_c", ConstructCount = 4, Width = 2, Height = 2 },
  { Name = "Cabin", BaseSprite = "cabin", ConstructSprite = "cabin_c", Width = 2, Height = 2 },
  { Name = "Airport", BaseSprite = "airport", Width = 3, Height = 2 },
})";

class IslandTest : public testing_support::ContentTest {
 protected:
  IslandTest() : ContentTest("island", 800, 600) {}

  void SetUp() override {
    ContentTest::SetUp();
    // The same 800 x 600 as in the constructor. Camera tests rely on this width when they turn
    // pixels into parts of a screen, such as a 32 pixel margin into 0.04.
    SetScreenGlobals(800, 600);
    // Both sources of random numbers are pinned, so a test sees the same sequence however many
    // tests ran before it. TearDown lifts the first one again.
    num::FixStartSeed(7);
    std::srand(7);
    WriteFile("info/buildings.lua", kBuildings);
    WriteFile("info/building_sprites.lua", kSprites);
    WriteFile("info/resources.lua", "Resources = { { Name = 'Gold' }, { Name = 'Wood' } }");
    WriteFile("info/levels_data.lua", "Levels = { { Name = 'tiny', Desc = 'TINY' } }");
    WriteFile("info/popularity_data.lua", "Popularity = { { Popularity = 0, ArrivalRate = 1 } }");
    island = std::make_unique<VDAGlade>();
  }
  void TearDown() override {
    // The island goes first, while the tables its buildings were made from still exist.
    island.reset();
    VDACritterData::Destroy();
    DestroyBuildingData();
    DestroyBuildingSprites();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyConstants();
    num::UnfixStartSeed();
    ContentTest::TearDown();
  }

  // Writes rows into the top-left corner of the island's grid.
  void Paint(const std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x) {
        VDATile* t = island->GetTile(static_cast<int32_t>(x), static_cast<int32_t>(y));
        // A fatal assertion only leaves Paint, not the test that called it, so rows larger than
        // the grid stop the painting halfway and mark the test as failed.
        ASSERT_NE(t, nullptr);
        // Each painted tile starts again as plain walkable ground without marks, so painting twice
        // leaves nothing of the first picture. 'b' and 'p' therefore stay walkable and only gain a
        // mark, while '.' needs no case.
        t->kind = kTileWalk;
        t->beach = t->prime = 0;
        switch (rows[y][x]) {
          case '=': t->kind = kTileRoad; break;
          case 'b': t->beach = 1; break;
          case '~': t->kind = kTileWater; break;
          case 'J': t->kind = kTileJetty; break;
          case 'X': t->kind = kTileBlocked; break;
          case 'p': t->prime = 1; break;
          default: break;
        }
      }
    // The loop writes the tile fields directly, past any method of the island, so the sprites and
    // the road network have to be brought up to date by hand.
    island->RefreshAllTileSprites();
    island->RoadNetwork().Invalidate(true, true);
  }

  // A finished building of that record at (x, y), as a level file places it.
  VDABuilding* Place(const std::string& name, int32_t x, int32_t y) {
    std::unique_ptr<VDABuilding> b = CreateBuilding(name, island.get());
    EXPECT_NE(b, nullptr) << name;
    if (!b) return nullptr;
    b->SetPosition(x, y);
    // Ownership passes to the island here and b is empty afterwards; the pointer returned stays
    // valid only as long as the island keeps the building. The position is set before this, so the
    // building is added where it will stand.
    VDABuilding* placed = island->AddBuilding(std::move(b));
    placed->ApplyTileMarks();
    placed->RefreshConnectionCount();
    island->RoadNetwork().Invalidate(true, true);
    return placed;
  }

  // The stock is global and not part of the island, so the amount stays when a test makes the
  // island again.
  void SetGold(int64_t n) { GetResource().SetResourceC("Gold", n); }

  // The sample game's tables, first level and backdrop on the game's screen, in place of the
  // fixture's own records; the island is made again over them.
  void UseSampleContent() {
    island.reset();
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",
                          "maps/level_2.lua", "maps/level_3.lua", "maps/environment.lua"})
      WriteFile(f, testing_support::SampleFile(f));
    SetScreenGlobals(1024, 768);
    island = std::make_unique<VDAGlade>();
  }

  std::unique_ptr<VDAGlade> island;
};

// What every staffed building's coverage is when counted from nothing: a path from each of its
// border tiles to each source's, nearest working source first (the first wins ties).
inline std::vector<std::pair<bool, int32_t>> CoverageCountedAfresh(VDAGlade& island) {
  std::vector<std::pair<bool, int32_t>> out;
  for (VDABuilding* b : island.Buildings()) {
    if (!b->NeedsStaff() || b->IsStaffSource()) continue;
    // A building that needs staff but names no kind of job counts as served at level 3 without any
    // source.
    if (b->staffKind == kJobNone) {
      out.emplace_back(true, 3);
      continue;
    }
    const VDABuilding* chosen = nullptr;
    int32_t best = 0;
    for (VDABuilding* s : island.Buildings()) {
      if (!s->IsStaffSource() || !s->Works() || !s->CanStaff(*b)) continue;
      const int32_t d = b->PathDistanceTo(*s, true);
      // A negative distance means no path. The strict comparison keeps the earlier source on a
      // tie: distances 6, 4, 4 choose the second building. Without a chosen source the result is
      // unserved at level 0.
      if (d >= 0 && (!chosen || d < best)) {
        chosen = s;
        best = d;
      }
    }
    out.emplace_back(chosen != nullptr, chosen ? ServiceLevelFromDistance(best, chosen->staffArea) : 0);
  }
  return out;
}

// Uses the same filter and the same building order as CoverageCountedAfresh, so entry i means the
// same building in both lists. A change to one filter has to be made in the other as well.
inline std::vector<std::pair<bool, int32_t>> CoverageKept(VDAGlade& island) {
  std::vector<std::pair<bool, int32_t>> out;
  for (VDABuilding* b : island.Buildings())
    if (b->NeedsStaff() && !b->IsStaffSource()) out.emplace_back(b->served, b->serviceLevel);
  return out;
}

// The sample game's level 1 and its tables at 1024 x 768; the island is made, not loaded.
class SampleLevelTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    UseSampleContent();
  }
};

}  // namespace island_test

// Buildings: the factory and traits, construction with and without scaffolding, the frames,
// paying, placement next to ways and staff coverage.
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/particles/part2d.h"
#include "game/buildings/building_kinds.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/economy_hooks.h"
#include "game/world/text_fx.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

TEST_F(IslandTest, FactoryMakesEveryKindWithItsTraits) {
  struct Case {
    const char* type;
    const char* staff;
    const char* kind;
    bool clickable, lookup, lodging, attractor, needsStaff, staffSource, needsRoad, scaffold, builders, incident,
        instant;
    int32_t bar;
  };
  const Case cases[] = {
      {"hotel", "housekeeping", "VDABuildingHotel", true, true, true, false, false, true, true, true, true, true, false, 3},
      {"workshop", "construction", "VDABuildingWorkshop", true, true, false, false, false, true, true, true, true, true, false, 3},
      {"attraction", "service", "VDABuildingAttractor", true, true, false, true, true, false, true, true, true, true, false, 3},
      {"eatery", "none", "VDABuildingAttractor", true, true, false, true, false, false, true, true, true, true, false, 3},
      {"cabin", "housekeeping", "VDABuildingLodging", true, true, true, false, true, false, true, true, true, true, false, 3},
      {"housekeeping", "kitchen", "VDABuildingHousekeeping", true, true, false, false, false, true, true, true, true, true, false, 3},
      {"housekeeping", "security", "VDABuildingHousekeeping", true, true, false, false, false, true, true, true, true, false, false, 3},
      {"blocker", "none", "VDABuildingBlocker", false, false, false, false, false, false, false, true, true, false, false, 3},
      {"stall", "kitchen", "VDABuildingStall", true, true, false, false, true, false, true, true, true, true, false, 3},
      {"airport", "none", "VDABuildingAirport", true, true, false, false, false, false, true, true, true, false, false, 3},
      {"decor", "none", "VDABuildingDecor", true, true, false, false, false, false, true, true, true, true, false, 3},
      {"ecosite", "none", "VDABuildingEcosite", false, false, false, false, false, false, false, true, true, false, false, 3},
      {"ecostructure", "none", "VDABuildingEcostructure", true, true, false, false, false, false, true, true, true, true, false, 3},
      {"bridge", "none", "VDABuildingBridge", false, true, false, false, false, false, true, true, true, false, false, 3},
      {"removable", "none", "VDABuildingRemovable", true, false, false, false, false, false, false, true, true, false, false, 3},
      {"trashcan", "none", "VDABuildingTrashCan", true, false, false, false, false, false, true, true, true, false, false, 3},
      {"jungle", "none", "VDABuildingJungle", true, false, false, false, false, false, false, false, false, false, true, 1},
      {"jungoal", "none", "VDABuildingJungle", true, false, false, false, false, false, false, false, false, false, true, 1},
      {"tree", "none", "VDABuildingJungle", true, false, false, false, false, false, false, false, false, false, true, 1},
      {"plant", "none", "VDABuildingJungle", true, false, false, false, false, false, false, false, false, false, true, 1},
      {"beachobj", "service", "VDABuildingBeachObj", true, true, false, true, true, false, true, true, true, true, false, 3},
      {"beach", "none", "VDABuildingBeach", true, true, false, true, false, false, true, true, true, true, false, 3},
      {"atm", "none", "VDABuildingATM", true, true, false, false, false, false, true, true, true, true, false, 3},
      {"nonsense", "none", "VDABuilding", true, true, false, false, false, false, true, true, true, true, false, 3},
  };
  for (const Case& c : cases) {
    VDA_BUILDING_DATA record;
    record.Name = "Probe";
    record.Type = c.type;
    record.StaffType = c.staff;
    std::unique_ptr<VDABuilding> b = CreateBuildingOfType(BuildingTypeFromString(c.type), island.get());
    b->InitFromData(record);
    SCOPED_TRACE(std::string(c.type) + "/" + c.staff);
    EXPECT_STREQ(b->KindName(), c.kind);
    EXPECT_EQ(b->IsClickable(), c.clickable);
    EXPECT_EQ(b->IsLookupTarget(), c.lookup);
    EXPECT_EQ(b->IsLodging(), c.lodging);
    EXPECT_EQ(b->IsAttractor(), c.attractor);
    EXPECT_EQ(b->NeedsStaff(), c.needsStaff);
    EXPECT_EQ(b->IsStaffSource(), c.staffSource);
    EXPECT_EQ(b->NeedsRoadToOperate(), c.needsRoad);
    EXPECT_EQ(b->UsesScaffolding(), c.scaffold);
    EXPECT_EQ(b->NeedsBuilders(), c.builders);
    EXPECT_EQ(b->CanHaveIncident(), c.incident);
    EXPECT_EQ(b->IsRemovedInstantly(), c.instant);
    EXPECT_EQ(b->HasRandomVariants(), c.instant);
    EXPECT_EQ(b->GetProgressBarMode(), c.bar);
    EXPECT_EQ(b->IsOnTop(), std::string(c.kind) == "VDABuildingRemovable" || std::string(c.kind) == "VDABuildingJungle");
    EXPECT_EQ(b->UsesPixelHitTest(), std::string(c.kind) != "VDABuildingBeach");
  }
  EXPECT_EQ(CreateBuilding("Nowhere", island.get()), nullptr);
  std::unique_ptr<VDABuilding> cafe = CreateBuilding("Cafe", island.get());
  ASSERT_NE(cafe, nullptr);
  EXPECT_EQ(cafe->width, 2);
  EXPECT_EQ(cafe->constructFrames, 4);
  // Offsets are pixels of the game area: the image is drawn that far from the footprint's corner.
  std::unique_ptr<VDABuilding> workshop = CreateBuilding("Workshop", island.get());
  EXPECT_FLOAT_EQ(workshop->drawOffset.x, -16.0f / 800.0f);
  EXPECT_FLOAT_EQ(workshop->drawOffset.y, 24.0f / 600.0f);
  EXPECT_EQ(workshop->cost[0].amount, 100);
  EXPECT_EQ(workshop->progress.duration, 10.0f);
  EXPECT_EQ(workshop->stats[kStatStaffing], 4.0f);
  std::unique_ptr<VDABuilding> stall = CreateBuilding("Quick", island.get());
  EXPECT_EQ(stall->width, 1);  // no sprite record: one tile, no images
  EXPECT_TRUE(stall->baseSpriteName.empty());
}

// Work steps of one second each until the job is done.
int32_t StepsToFinish(VDABuilding& b, std::vector<int32_t>* stages, int32_t limit = 100) {
  for (int32_t i = 1; i <= limit; ++i) {
    if (stages) stages->push_back(b.GetScaffoldState());
    if (!b.Interact(1.0f, nullptr)) return i;
  }
  return -1;
}

TEST_F(IslandTest, ConstructionScenarios) {
  Paint({"==========", "..........", ".........."});
  SetGold(10000);
  struct Case {
    const char* name;
    int32_t steps;
    std::vector<int32_t> stages;
  };
  const Case cases[] = {
      // Build time 4 with scaffolding: one step raises it, four steps of work, the step that
      // uses the work up takes it down, the next removes it and completes.
      {"Cafe", 6, {1, 2, 2, 2, 2, 3}},
      // Build time 0: the first step raises the scaffolding, uses the work up and takes it down.
      {"Quick", 2, {1, 3}},
      // No scaffolding: done on the step that uses the work up.
      {"Palm", 6, {0, 0, 0, 0, 0, 0}},
  };
  int32_t x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VDABuilding* b = Place(c.name, x, 1);
    x += 3;
    ASSERT_TRUE(b->StartConstruction(true));
    EXPECT_TRUE(b->constructing);
    std::vector<int32_t> stages;
    EXPECT_EQ(StepsToFinish(*b, &stages), c.steps);
    EXPECT_EQ(stages, c.stages);
    EXPECT_TRUE(b->IsComplete());
    EXPECT_EQ(b->scaffolding, nullptr);
    float fraction = -1.0f;
    int32_t code = -1;
    b->GetProgress(code, fraction);
    EXPECT_EQ(code, VDABuilding::kComplete);
  }
}

TEST_F(IslandTest, ConstructionAndDemolitionFrames) {
  Paint({"=====", ".....", "....."});
  SetGold(1000);
  VDABuilding* b = Place("Cafe", 0, 1);
  b->progress.duration = b->progress.remaining = 100.0f;
  ASSERT_TRUE(b->StartConstruction(true));
  b->progress.duration = b->progress.remaining = 100.0f;
  EXPECT_EQ(b->currentSprite, "cafe_c_1");
  b->Interact(0.0f, nullptr);  // the scaffolding goes up
  struct Step {
    float seconds;
    const char* frame;
  };
  for (const Step& s : {Step{24.0f, ""}, Step{2.0f, "cafe_c_2"}, Step{25.0f, "cafe_c_3"}, Step{25.0f, "cafe_c_4"}}) {
    b->pendingSprite.clear();
    b->Interact(s.seconds, nullptr);
    EXPECT_EQ(b->pendingSprite, s.frame) << s.seconds;
  }
  // One step across several thresholds shows the lowest one crossed.
  b->SetProgressState(VDABuilding::kUnderConstruction, 0.1f);
  b->RestoreScaffolding(2);
  b->pendingSprite.clear();
  b->Interact(60.0f, nullptr);
  EXPECT_EQ(b->pendingSprite, "cafe_c_2");

  // Restored progress: frames from the fraction, held to 0..1.
  struct Restore {
    int32_t code;
    float fraction;
    const char* frame;
  };
  for (const Restore& r : {Restore{0, 0.3f, "cafe_c_2"}, Restore{2, 0.3f, "cafe_c_3"}, Restore{0, 7.0f, "cafe_c_4"},
                           Restore{0, std::nanf(""), "cafe_c_1"}, Restore{2, -1.0f, "cafe_c_4"}}) {
    b->SetProgressState(r.code, r.fraction);
    EXPECT_EQ(b->currentSprite, r.frame) << r.code << " " << r.fraction;
    EXPECT_TRUE(std::isfinite(b->ProgressFraction()));
  }
  // No work to do at all counts as done, never as a division by nothing.
  b->progress.duration = 0.0f;
  b->progress.remaining = 0.0f;
  EXPECT_EQ(b->ProgressFraction(), 1.0f);
}

TEST_F(IslandTest, PayingNeverGivesAnythingAway) {
  Paint({"==========", "..........", ".........."});
  struct Case {
    const char* name;
    int64_t gold;
    bool starts;
    int64_t left;
  };
  // "Twice" costs 60 and 50 Gold: both entries are checked together.
  for (const Case& c : {Case{"Twice", 109, false, 109}, Case{"Twice", 110, true, 0}, Case{"Cafe", 39, false, 39},
                        Case{"Cafe", 45, true, 5}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.gold));
    SetGold(c.gold);
    VDABuilding* b = Place(c.name, 0, 1);
    EXPECT_EQ(b->StartConstruction(true), c.starts);
    EXPECT_EQ(b->constructing, c.starts);
    EXPECT_EQ(GetResource().GetResourceC("Gold"), c.left);
    island->RemoveAllBuildings();
  }
  // A building already under construction cannot start again (nor be paid for twice).
  SetGold(1000);
  VDABuilding* b = Place("Cafe", 0, 1);
  ASSERT_TRUE(b->StartConstruction(true));
  EXPECT_FALSE(b->StartConstruction(true));
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 960);
  // With the editor open nothing is paid and the building stands finished.
  island->SetEditorOpen(true);
  VDABuilding* free = Place("Cabin", 4, 1);
  EXPECT_TRUE(free->StartConstruction(true));
  EXPECT_TRUE(free->IsComplete());
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 960);
  island->SetEditorOpen(false);
}

TEST_F(IslandTest, ARefusedUpgradeLeavesTheBuildingAsItWas) {
  Paint({"=====", ".....", "....."});
  VDABuilding* cafe = Place("Cafe", 0, 1);
  SetGold(1000);  // Gold enough, but no Wood
  EXPECT_FALSE(UpgradeBuilding(*cafe, "Cafe2"));
  EXPECT_EQ(cafe->name, "Cafe");
  EXPECT_FALSE(cafe->constructing);
  EXPECT_FALSE(cafe->saveFlag);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 1000);
  EXPECT_FALSE(UpgradeBuilding(*cafe, "Cabin"));  // not an upgrade of it
  GetResource().SetResourceC("Wood", 5);
  EXPECT_TRUE(UpgradeBuilding(*cafe, "Cafe2"));
  EXPECT_EQ(cafe->name, "Cafe2");
  EXPECT_TRUE(cafe->constructing && cafe->upgrading);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 930);
  EXPECT_EQ(GetResource().GetResourceC("Wood"), 0);
  // An upgrade whose record is of another type keeps the building's kind: the island's counts
  // go by the kind, not by the record's type.
  VDABuilding* other = Place("Cafe", 3, 1);
  ASSERT_TRUE(UpgradeBuilding(*other, "CafeShop"));
  StepsToFinish(*other, nullptr);
  EXPECT_EQ(other->type, kBuildingWorkshop);
  int32_t workers = 0, free = 0;
  island->CountWorkers(workers, &free, nullptr);
  EXPECT_EQ(workers, 2);
  EXPECT_EQ(free, 2);
  island->AssignWorkers();
}

TEST_F(IslandTest, WorkersAndDemolition) {
  Paint({"=====", ".....", "....."});
  VDABuilding* b = Place("Cabin", 0, 1);
  util::HandlePool<VDAObject>& pool = island->ObjectHandles();
  VDABuilding* other = Place("Cafe", 3, 1);
  const util::Handle<VDAObject> car1 = pool.Add(other), car2 = pool.Add(b);
  b->maxWorkers = 0;
  EXPECT_FALSE(b->AddWorker(car1));  // complete with no crew wanted: refused
  b->constructing = true;
  EXPECT_TRUE(b->AddWorker(car1));
  EXPECT_TRUE(b->AddWorker(car2));
  EXPECT_TRUE(b->AddWorker(car1));
  EXPECT_EQ(b->WorkerCount(), 2);
  b->constructing = false;
  ASSERT_TRUE(b->Destroy());
  EXPECT_TRUE(b->demolishing);
  EXPECT_TRUE(b->saveFlag);
  EXPECT_EQ(b->currentSprite, "cabin_c");
  EXPECT_EQ(StepsToFinish(*b, nullptr), 10);
  EXPECT_TRUE(b->removed);
  EXPECT_FALSE(b->Destroy());
}

TEST_F(IslandTest, ADemolitionOrderRunsOutOnlyWithoutAWay) {
  Paint({".....", ".....", "....."});
  VDABuilding* b = Place("Cabin", 0, 1);
  b->demolishCost = 25;
  SetGold(0);
  b->SetDemolitionOrdered(true);
  b->Update(59.0f);
  EXPECT_TRUE(b->demolitionOrdered);
  b->Update(2.0f);
  EXPECT_FALSE(b->demolitionOrdered);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 25);
  b->SetDemolitionOrdered(true);
  b->connectionCount = 1;
  b->Update(100.0f);
  EXPECT_TRUE(b->demolitionOrdered);
}

TEST_F(IslandTest, PlacementNeedsAWayAndTheWorkshops) {
  Paint({"....................",
         "..........bbb.......",
         "....................",
         "==========.........."});
  Place("Workshop", 0, 4);  // below the road
  struct Case {
    const char* name;
    int32_t x, y;
    bool ok;
  };
  const Case cases[] = {
      {"Cabin", 2, 1, true},    // road below
      {"Cabin", 2, 4, true},    // road above
      {"Cabin", 12, 4, false},  // no way at all
      {"Cabin", 11, 2, false},  // beach above counts as a way, but no workshop reaches it
      {"Workshop", 11, 2, false},  // a second workshop joins the first one's roads
      {"Workshop", 2, 1, true},    // as it does here
      {"Cabin", 10, 3, true},   // road to the left of its top row
      {"Palm", 15, 0, false},   // needs no road, but grows only near a way
  };
  for (const Case& c : cases) {
    std::unique_ptr<VDABuilding> b = CreateBuilding(c.name, island.get());
    EXPECT_EQ(b->CanPlaceAt(c.x, c.y, false), c.ok) << c.name << " at " << c.x << "," << c.y;
    EXPECT_EQ(b->tileX, 0);
  }
  island->SetEditorOpen(true);
  EXPECT_TRUE(CreateBuilding("Cabin", island.get())->CanPlaceAt(12, 4, false));
}

TEST_F(IslandTest, BorderTilesAndEntrances) {
  Paint({"=...=",
         ".....",
         ".....",
         "=...="});
  VDABuilding* b = Place("Cabin", 1, 1);  // 2 x 2 at (1..2, 1..2): only diagonal roads
  std::vector<TilePos> tiles;
  EXPECT_FALSE(b->CollectBorderTiles(tiles));
  Paint({"====",
         "=..=",
         "=..=",
         "===="});
  b->ApplyTileMarks();
  ASSERT_TRUE(b->CollectBorderTiles(tiles));
  const std::vector<TilePos> want = {{1, 3}, {2, 3}, {0, 2}, {3, 2}, {0, 1}, {3, 1}, {1, 0}, {2, 0}};
  EXPECT_EQ(tiles, want);
  int32_t x = -1, y = -1;
  ASSERT_TRUE(b->FindEntrance(1, 5, x, y, false));  // two at distance 2 and 3 ... lower row first
  EXPECT_EQ(TilePos({x, y}), TilePos({1, 3}));
  ASSERT_TRUE(b->FindEntrance(4, 2, x, y, false));  // (3,2) and nothing closer
  EXPECT_EQ(TilePos({x, y}), TilePos({3, 2}));
}

TEST_F(IslandTest, StaffCoverageByRoadDistance) {
  Paint({"==============================",
         "..............................",
         ".............................."});
  VDABuilding* kitchen = Place("Kitchen", 0, 1);  // staff area 4
  VDABuilding* nearCafe = Place("Cafe", 3, 1);
  VDABuilding* farCafe = Place("Cafe", 20, 1);
  island->UpdateServiceCoverage(false);
  EXPECT_TRUE(nearCafe->served);
  EXPECT_EQ(nearCafe->serviceLevel, 3);
  EXPECT_TRUE(farCafe->served);
  EXPECT_EQ(farCafe->serviceLevel, 1);
  // Nodes of the path between the nearest border tiles, plus one.
  EXPECT_EQ(kitchen->PathDistanceTo(*nearCafe, true), 4);
  EXPECT_EQ(kitchen->PathDistanceTo(*nearCafe, false), 2);
  // Cut the road: the far cafe loses its staff.
  island->GetTile(10, 0)->kind = kTileWater;
  island->UpdateServiceCoverage(false);
  EXPECT_FALSE(farCafe->served);
  EXPECT_EQ(farCafe->serviceLevel, 0);
  EXPECT_EQ(island->staffDemand[kJobKitchen], 0);
  EXPECT_EQ(island->staffSupply[kJobKitchen], 6);
  EXPECT_EQ(island->refreshmentTotal, 5);  // the far cafe, without staff, adds nothing
}

// Whether a guest's tile reaches a building, and one building another, follows the ways as
// the island's own setter, the tools (which mark the ways dirty) and the next frame change them.
TEST_F(IslandTest, ReachabilityFollowsTheWays) {
  Paint({"==============================",
         "..............................",
         ".............................."});
  VDABuilding* kitchen = Place("Kitchen", 0, 1);
  VDABuilding* cafe = Place("Cafe", 20, 1);
  VDABuilding* pier = nullptr;
  struct Step {
    const char* name;
    std::function<void()> change;
    bool joined;
  };
  const Step steps[] = {
      {"one road", [] {}, true},
      {"cut by the island's setter", [&] { island->SetTileKind(10, 0, kTileWater, false); }, false},
      {"laid again by a tool",
       [&] {
         island->GetTile(10, 0)->kind = kTileRoad;
         island->RoadNetwork().Invalidate(true, true);
       },
       true},
      {"cut behind everyone's back, then a frame",
       [&] {
         island->GetTile(10, 0)->kind = kTileWater;
         island->Update(0.0f);
       },
       false},
      // Footprints change tiles in the middle of a frame (a walk-on building finished, its
      // demolition begun); the answers follow at once, with no frame and no path solved between.
      {"bridged by a pier's walk-on footprint",
       [&] {
         std::unique_ptr<VDABuilding> made = CreateBuilding("Pier", island.get());
         made->SetPosition(10, 0);
         pier = island->AddBuilding(std::move(made));
         pier->ApplyTileMarks();
       },
       true},
      {"the pier's footprint cleared", [&] { pier->ClearTileMarks(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(cafe->IsBorderTileConnected(5, 0), step.joined);
    EXPECT_TRUE(cafe->IsBorderTileConnected(15, 0));
    EXPECT_FALSE(cafe->IsBorderTileConnected(5, 2)) << "plain walk land, no way";
    EXPECT_EQ(kitchen->IsConnectedTo(*cafe), step.joined);
    EXPECT_EQ(cafe->IsConnectedTo(*kitchen), step.joined);
    EXPECT_EQ(kitchen->PathDistanceTo(*cafe, true), step.joined ? 21 : -1);
  }
}

TEST_F(IslandTest, StatisticsAndTheirModifiers) {
  Paint({"pp========", "pp........", ".........."});
  VDABuilding* cafe = Place("Cafe", 0, 0);
  cafe->CountPrimeLandTiles();
  EXPECT_EQ(cafe->primeTiles, 4);
  island->GetTile(1, 1)->atmValue = 0.1f;
  cafe->serviceLevel = 1;
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(cafe->GetStat(k, false), cafe->stats[static_cast<size_t>(k)]);
  // No prime bonus in this table: (0 x 4 + 0.1 + 1) x 0.5 x 10.
  EXPECT_FLOAT_EQ(cafe->GetStat(kStatRevenue, true), 5.5f);
  cafe->hasIncident = true;
  cafe->incidentEfficiency = 0.0f;
  EXPECT_FLOAT_EQ(cafe->GetStat(kStatRevenue, true), 0.0f);
  EXPECT_FLOAT_EQ(cafe->GetStat(kStatRefreshment, true), 0.0f);
  EXPECT_FLOAT_EQ(cafe->GetStat(kStatStaffing, true), 0.0f);
  EXPECT_EQ(cafe->GetStat(99, true), 0.0f);
  // A cabin's pollution is lowered by decor nearby, never below zero.
  VDABuilding* cabin = Place("Cabin", 4, 1);
  island->GetTile(4, 1)->decorValue = 2;
  island->GetTile(5, 1)->decorValue = 3;
  EXPECT_FLOAT_EQ(cabin->GetStat(kStatEco, true), 0.0f);
  EXPECT_EQ(ServiceFactor(2), 0.75f);
  EXPECT_EQ(ServiceLevelFromDistance(5, 4), 1);
  EXPECT_EQ(ServiceLevelFromDistance(4, 4), 3);
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

class HalfPrice : public ConsultantEffects {
 public:
  float Multiplier(Effect effect, std::string_view, float value) const override {
    return effect == kEffectBuildCost ? value * 0.5f : value;
  }
  float StatisticMultiplier(int) const override { return 1.0f; }
};

TEST_F(IslandTest, TheCostFactorScalesEveryEntry) {
  Paint({"=====", ".....", "....."});
  HalfPrice consultants;
  island->Hooks().consultants = &consultants;
  SetGold(55);
  GetResource().SetResourceC("Wood", 2);
  VDABuilding* twice = Place("Twice", 0, 1);  // 60 + 50 Gold, halved
  EXPECT_TRUE(twice->StartConstruction(true));
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 0);
  island->Hooks().consultants = nullptr;
}

TEST_F(IslandTest, StatisticFactorsFollowTheHiredConsultants) {
  WriteFile("info/consultant_data.lua",
            "Consultants = { { Name = 'Fan', Effect1 = 'statistic', Param1 = 'fun', Value1 = 2 },"
            " { Name = 'Every', Effect1 = 'Statistic', Param1 = 'all', Value1 = 3 } }");
  DestroyConsultantData();
  island = std::make_unique<VDAGlade>();
  Paint({"======", "......", "......"});
  VDABuilding* stall = Place("Twice", 0, 1);  // fun 2, no staff
  VDABuilding* cabin = Place("Cabin", 3, 1);  // occupancy 4, no staff
  ASSERT_TRUE(stall && cabin);
  VDAConsultantManager& hires = island->Consultants();
  // A figure is asked again and again between two changes of the hires: each answer is that of
  // the hires at that moment.
  struct Step {
    const char* what;
    std::function<void()> change;
    float fun, occupancy;
  } const steps[] = {
      {"none", [] {}, 2.0f, 4.0f},
      {"fun", [&] { hires.SetSlot(0, "Fan", true, 0.0f); }, 4.0f, 4.0f},
      {"fun and all", [&] { hires.SetSlot(1, "Every", true, 0.0f); }, 12.0f, 12.0f},
      {"all", [&] { hires.Dismiss(0, false); }, 6.0f, 12.0f},
      {"offered only", [&] { hires.SetSlot(1, "Every", false, 0.0f); }, 2.0f, 4.0f},
      {"cleared then fun", [&] { hires.ClearSlots(), hires.SetSlot(2, "Fan", true, 0.0f); }, 4.0f, 4.0f},
  };
  for (const Step& step : steps) {
    step.change();
    for (int again = 0; again < 2; ++again) {
      EXPECT_FLOAT_EQ(stall->GetStat(kStatFun, true), step.fun) << step.what;
      EXPECT_FLOAT_EQ(cabin->GetStat(kStatOccupancy, true), step.occupancy) << step.what;
      EXPECT_FLOAT_EQ(cabin->GetStat(kStatOccupancy, false), 4.0f) << step.what;
    }
  }
  island.reset();
  DestroyConsultantData();
}

// A building kind that, in its own frame, takes another building away and puts a new one up.
class Meddler : public VDABuilding {
 public:
  using VDABuilding::VDABuilding;
  void UpdateOperating(float) override {
    if (victim) island_->RemoveBuilding(victim);
    victim = nullptr;
    if (!spawned) {
      spawned = true;
      std::unique_ptr<VDABuilding> b = CreateBuilding("Cabin", island_);
      b->SetPosition(6, 1);
      island_->AddBuilding(std::move(b));
    }
  }
  VDABuilding* victim = nullptr;
  bool spawned = false;
};

TEST_F(IslandTest, UpdatesMayAddAndRemoveBuildings) {
  Paint({"==========", "..........", ".........."});
  VDABuilding* first = Place("Cabin", 0, 1);
  auto meddler = std::make_unique<Meddler>(island.get());
  meddler->InitFromData(*GetBuildingData().Find("Cabin"));
  meddler->SetPosition(3, 1);
  meddler->victim = first;
  island->AddBuilding(std::move(meddler));
  island->UpdateObjects(0.1f);
  // The removed one stays until its fade has run; the new one stands at once.
  EXPECT_EQ(island->Buildings().size(), 3u);
  EXPECT_TRUE(first->removed);
  island->UpdateObjects(0.6f);
  EXPECT_EQ(island->Buildings().size(), 2u);
  EXPECT_FALSE(island->HasBuilding(first));
}

TEST_F(IslandTest, SitesThatNeedMoreWorkersThanThereAreAreLoggedOnce) {
  Paint({"==========", "..........", ".........."});
  Place("Workshop", 0, 1);  // 4 workers
  SetGold(1000);
  VDABuilding* cabin = Place("Cabin", 3, 1);
  cabin->maxWorkers = 6;
  ASSERT_TRUE(cabin->StartConstruction(true));
  VDABuilding* quick = Place("Quick", 6, 1);  // asks for no workers: still a site for one car
  ASSERT_TRUE(quick->StartConstruction(true));
  std::vector<VDABuilding*> sites;
  ASSERT_TRUE(island->GetBuildSites(sites));
  EXPECT_EQ(sites.size(), 2u);
  island->AssignWorkers();
  island->AssignWorkers();
  EXPECT_EQ(log().Count("needs 6 workers"), 1);
  EXPECT_TRUE(island->CheckAvailableWorkers(4, true));
  EXPECT_FALSE(island->CheckAvailableWorkers(5, false));
  EXPECT_TRUE(island->CheckStaffingReq("none"));
  EXPECT_TRUE(island->CheckStaffingReq("construction"));
  EXPECT_FALSE(island->CheckStaffingReq("kitchen"));
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

std::vector<int>* g_sounds = nullptr;
void RecordSound(int index) {
  if (g_sounds) g_sounds->push_back(index);
}

TEST_F(IslandTest, SelectionSoundsAndTakings) {
  Paint({"==========", "..........", ".........."});
  std::vector<int> sounds;
  g_sounds = &sounds;
  econ::SetSoundSink(RecordSound);
  SetGold(1000);
  VDABuilding* cabin = Place("Cabin", 0, 1);
  VDABuilding* statue = Place("Statue", 3, 1);
  VDABuilding* cafe = Place("Cafe", 5, 1);
  cabin->OnSelect();
  ASSERT_TRUE(statue->StartConstruction(true));
  statue->OnSelect();
  cafe->constructing = cafe->upgrading = true;
  cafe->OnSelect();
  cabin->Destroy();
  cabin->OnSelect();
  cabin->EarnGold(12);
  EXPECT_EQ(sounds, (std::vector<int>{7, 9, 12, 13, 31}));
  EXPECT_EQ(island->TextFx().ActiveCount(), 1);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 1000 - 5 + 12);
  econ::SetSoundSink(nullptr);
  g_sounds = nullptr;
}

}  // namespace
}  // namespace island_test

namespace island_test {
namespace {

TEST_F(IslandTest, ABurstShowsForOneFrameAndLoadsItsEffectOnce) {
  WriteFile("effects/building.p2d", testing_support::SampleFile("effects/building.p2d"));
  Paint({"=====", ".....", "....."});
  VDABuilding* b = Place("Cabin", 0, 1);
  b->refreshRequested = true;
  b->Update(0.1f);
  EXPECT_TRUE(b->burstShown);
  ASSERT_NE(b->effect, nullptr);
  const part2d::Part2D* loaded = b->effect.get();
  b->Update(0.1f);
  EXPECT_FALSE(b->burstShown);
  b->refreshRequested = true;
  b->Update(0.1f);
  EXPECT_EQ(b->effect.get(), loaded);
  // Without the file there is no effect, and nothing else changes.
  VDABuilding* other = Place("Cafe", 2, 1);
  std::filesystem::remove("effects/building.p2d");
  vfs::FileSystem::Instance().ForgetDiskListings();
  other->refreshRequested = true;
  other->Update(0.1f);
  EXPECT_TRUE(other->burstShown);
  EXPECT_EQ(other->effect, nullptr);
}

}  // namespace
}  // namespace island_test

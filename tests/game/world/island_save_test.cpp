// The level start, the island saved into the profile and restored from it (also after the store
// went to disk and back), bad saved entries, the start population and the island's script class.
#include <gtest/gtest.h>
#include <luabind/luabind.hpp>

#include <set>

#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/game_mode.h"
#include "game/economy/profile_store.h"
#include "game/world/glade_save.h"
#include "game/world/tile.h"
#include "lua.hpp"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"
#include "tests/game/world/island_script_state.h"

namespace {

using island_test::IslandTest;

// Records what the participant seam hands over, and gives the critters back as it got them.
class RecordingParticipant : public IslandSaveParticipant {
 public:
  // The clock is the island's own record's here: nothing is added to it.
  void SaveClock(const VDAGlade&, saves::LevelSaveRecord&) override {}
  void RestoreClock(VDAGlade&, const saves::LevelSaveRecord&) override {}
  void SaveCritters(VDAGlade&, std::vector<saves::CritterSaveEntry>& out) override { out = critters; }
  void RestoreCritters(VDAGlade&, const std::vector<saves::CritterSaveEntry>& entries) override { restored = entries; }
  void SaveBuilding(const VDABuilding& b, saves::BuildingSaveEntry& e) override {
    if (b.name == "Cabin") e.classData[0] = FloatCell(2.5f);
  }
  void RestoreBuilding(VDABuilding& b, const saves::BuildingSaveEntry& e) override {
    if (b.name == "Cabin") cabinCell = SavedFloatCell(e.classData[0], 0.0f, 10.0f, -1.0f);
  }
  std::vector<saves::CritterSaveEntry> critters, restored;
  float cabinCell = 0.0f;
};

class IslandSaveTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    UseSampleContent();
    island.reset();
    store = std::make_unique<VDAGameRMS>("store.dat");
    store->Load();
    GameRMS::SetScriptInstance(store.get());
    NewIsland();
  }
  void TearDown() override {
    island.reset();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    IslandTest::TearDown();
  }
  void NewIsland() {
    island = std::make_unique<VDAGlade>();
    island->AttachSaveBook(store.get());
    island->SaveBook()->AddParticipant(&participant);
    island->SaveBook()->SetGameMode(&mode, nullptr);
  }
  // The store as a new run of the game finds it on disk, with the first profile current, and a
  // new island attached to it.
  void ReadStoreBackFromDisk() {
    store = std::make_unique<VDAGameRMS>("store.dat");
    store->Load();
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
    NewIsland();
  }
  void AddProfile() {
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
  }
  // A script state with the island's class and the island as the global "glade"; closed by the caller.
  lua_State* ScriptState() { return island_test::IslandScriptState(island.get()); }
  VDABuilding* Find(const std::string& name) {
    for (VDABuilding* b : island->Buildings())
      if (b->name == name) return b;
    return nullptr;
  }
  std::multiset<std::string> Layout() {
    std::multiset<std::string> out;
    for (VDABuilding* b : island->Buildings()) {
      int32_t code = 0;
      float fraction = 0;
      b->GetProgress(code, fraction);
      out.insert(b->name + "@" + std::to_string(b->tileX) + "," + std::to_string(b->tileY) + ":" +
                 std::to_string(code));
    }
    return out;
  }

  std::unique_ptr<VDAGameRMS> store;
  RecordingParticipant participant;
  std::unique_ptr<VDAGameMode> mode;
};

TEST_F(IslandSaveTest, WithoutAProfileNothingStarts) {
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  GetResource().SetResourceC("Gold", 7);
  island->LoadFromRMS();
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 7);
  EXPECT_FALSE(island->IsStarted());
  EXPECT_TRUE(log().Contains("no current profile"));
}

TEST_F(IslandSaveTest, AFreshStartSetsResourcesCameraAndSavesTheLevel) {
  AddProfile();
  saves::LevelSaveRecord* stale = store->FindOrAddLevelRecord("level_1");
  stale->levelUid = -5;
  stale->day = 99;
  stale->tutorials.push_back({"intro", {1, 0}});
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  EXPECT_TRUE(island->IsStarted());
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 1000);
  // The camera looks at the hotel: its footprint's centre less half a screen, in whole pixels.
  const VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  const math::Vec2 tile = island->TileSize();
  EXPECT_NEAR(island->CameraPosition().x, (hotel->tileX + hotel->width * 0.5f) * tile.x - 0.5f, tile.x / 32);
  EXPECT_NEAR(island->CameraPosition().y, (hotel->tileY + hotel->height * 0.5f) * tile.y - 0.5f, tile.y / 32);
  // The stale save went before the new one was written.
  const saves::LevelSaveRecord* r = store->FindLevelRecord("level_1");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->levelUid, island->LevelUid());
  EXPECT_EQ(r->day, 0);
  EXPECT_TRUE(r->tutorials.empty());
  EXPECT_EQ(store->CurrentExtra()->records.size(), 1u);
}

// An island of its own has none of the screens' hooks: its start names each one, and only once.
TEST_F(IslandSaveTest, AnIslandStartedWithoutTheScreensHooksNamesEachOnce) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  ASSERT_TRUE(island->IsStarted());
  for (const char* hook : {"a HUD", "a notice sink", "incident slots", "a frame HUD", "an advisor", "living parts",
                           "an incident source"})
    EXPECT_EQ(log().Count(std::string("Island: started without ") + hook + ";"), 1) << hook;
  island->SetupLevelStart(true);
  EXPECT_EQ(log().Count("Island: started without"), 7);
}

// Without a slot of the caller's, the book keeps the mode the island itself runs: a timed level
// saved and restored onto a fresh island runs timed there.
TEST_F(IslandSaveTest, TheIslandsOwnModeIsSavedAndRestored) {
  AddProfile();
  island = std::make_unique<VDAGlade>();
  island->AttachSaveBook(store.get());
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  island->SetGameMode(CreateGameMode(kModeTimed, &island->ModeIsland()));
  island->SaveToRMS();
  island = std::make_unique<VDAGlade>();
  island->AttachSaveBook(store.get());
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  ASSERT_TRUE(island->SaveBook()->HasLevelState());
  island->LoadFromRMS();
  ASSERT_NE(island->GameMode(), nullptr);
  EXPECT_EQ(island->GameMode()->Kind(), kModeTimed);
}

// The level loaded and changed, saved into the profile, the store written to disk and read back,
// a new island loaded and restored: the same buildings, resources, camera and mode.
TEST_F(IslandSaveTest, AChangedLevelComesBackFromDisk) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  VDABuilding* bin = Find("Bin");
  ASSERT_NE(bin, nullptr);
  bin->RecordChange();  // taken over by the player: from now on saved as the player's
  island->RemoveBuilding(bin);
  auto cabin = CreateBuilding("Cabin", island.get());
  cabin->SetPosition(40, 30);
  VDABuilding* added = island->AddBuilding(std::move(cabin));
  added->StartConstruction(false);
  added->ApplyTileMarks();
  GetResource().SetResourceC("Gold", 765);
  island->SetCameraPosition({0.75f, 1.25f});
  mode = CreateGameMode(kModeTimed, nullptr);
  participant.critters = {{0, 20, 14, 1, 17, 11, "Hotel", {}}, {7, 1, 1, 0, 0, 0, "", {}}, {1, 5000, 1, 0, 0, 0, "", {}}};
  const std::multiset<std::string> before = Layout();
  island->SaveToRMS();
  ASSERT_TRUE(store->Save());
  island.reset();
  store.reset();
  GetResource().SetResourceC("Gold", 0);
  mode.reset();

  ReadStoreBackFromDisk();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  ASSERT_TRUE(island->SaveBook()->HasLevelState());
  island->LoadFromRMS();
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(Find("Bin"), nullptr) << "the replaced level building stays away";
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 765);
  EXPECT_NEAR(island->CameraPosition().x, 0.75f, island->TileSize().x / 32);
  EXPECT_NEAR(island->CameraPosition().y, 1.25f, island->TileSize().y / 32);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Kind(), kModeTimed) << "a timed level resumed stays timed";
  EXPECT_FLOAT_EQ(participant.cabinCell, 2.5f);
  ASSERT_EQ(participant.restored.size(), 1u) << "kind 7 and the tile off the grid are dropped";
  EXPECT_EQ(participant.restored[0].targetName, "Hotel");
}

// The research the island runs is the profile's: a blueprint owned and one under research are
// saved with the island, owned first, and a new run's island takes them back with the research's
// progress in whole seconds.
TEST_F(IslandSaveTest, TheIslandsResearchComesBackFromDiskWithItsProgress) {
  WriteFile("info/blueprints_data.lua", testing_support::SampleFile("info/blueprints_data.lua"));
  VDABlueprints blueprints;
  ASSERT_NE(blueprints.Find("Hotel"), nullptr);
  ASSERT_NE(blueprints.Find("Pool"), nullptr);
  AddProfile();
  // Here the economy comes after the profile; the running game wires it first.
  island->SetEconomy(nullptr, &blueprints, nullptr);
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  blueprints.SetResearching("Hotel");
  blueprints.UpdateResearch(12.75f, nullptr);
  blueprints.SetOwned("Pool");
  island->SaveToRMS();
  const std::vector<saves::BlueprintStateEntry>& saved = store->CurrentExtra()->research;
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].name, "Pool");
  EXPECT_EQ(saved[0].state, 0);
  EXPECT_EQ(saved[1].name, "Hotel");
  EXPECT_EQ(saved[1].state, 1);
  EXPECT_EQ(saved[1].progress, 12);
  ASSERT_TRUE(store->Save());
  island.reset();
  blueprints.ResetAll();

  ReadStoreBackFromDisk();
  island->SetEconomy(nullptr, &blueprints, nullptr);
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  ASSERT_TRUE(island->SaveBook()->HasLevelState());
  island->LoadFromRMS();
  EXPECT_TRUE(blueprints.IsOwned("Pool", -1));
  EXPECT_FALSE(blueprints.IsResearching("Pool"));
  EXPECT_FALSE(blueprints.IsOwned("Hotel", -1));
  EXPECT_TRUE(blueprints.IsResearching("Hotel"));
  float fraction = 0.0f;
  ASSERT_TRUE(blueprints.GetResearchProgress("Hotel", &fraction));
  EXPECT_FLOAT_EQ(fraction, 12.0f / blueprints.GetResearchTime("Hotel"));
  // The island saves into the profile as it goes: it goes before the blueprints it was given.
  island.reset();
}

TEST_F(IslandSaveTest, BadSavedEntriesAreSkippedOrHeld) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  const int32_t ground = island->GroundVariant(3, 3);
  saves::LevelSaveRecord* r = store->FindOrAddLevelRecord("level_1");
  r->levelUid = island->LevelUid();
  r->cameraX = std::nanf("");
  r->ground = {1, 2, 3};  // not the island's size: the island keeps its own
  r->tiles = {{8, -1, 0, false, false, false, false}, {99, 2, 2, false, false, false, false}, {8, 2, 3, true, false, false, false}};
  saves::BuildingSaveEntry off;
  off.name = "Cabin";
  off.x = island->GridWidth() - 1;  // its 2 x 2 footprint reaches over the edge
  saves::BuildingSaveEntry unknown;
  unknown.name = "NoSuchBuilding";
  saves::BuildingSaveEntry wild;
  wild.name = "Cabin";
  wild.x = 50;
  wild.y = 50;
  wild.progressState = 77;
  wild.progress = std::nanf("");
  wild.scaffold = {-4, 0, 0};
  r->buildings = {off, unknown, wild};
  r->critters = {{2, 3, 3, 42, -9, 9999, "Hotel", {}}};
  island->LoadFromRMS();
  EXPECT_EQ(island->GroundVariant(3, 3), ground);
  EXPECT_EQ(island->CameraPosition().x, 0.0f);
  EXPECT_EQ(island->GetTile(2, 2)->kind == 99, false);
  EXPECT_EQ(island->GetTile(2, 3)->kind, kTileWater);
  EXPECT_TRUE(log().Contains("NoSuchBuilding"));
  EXPECT_TRUE(log().Contains("off the grid"));
  VDABuilding* b = island->GetBuildingAt(50, 50);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "Cabin");
  ASSERT_EQ(participant.restored.size(), 1u);
  EXPECT_EQ(participant.restored[0].mode, 2);
  EXPECT_TRUE(participant.restored[0].targetName.empty()) << "a target off the grid is cleared";
}

// Guests' comings and goings mark a level building as one to save long before a fire may take it:
// the loss (as a failed fire removes a building) still enters it as replaced, and the next run's
// island is without it.
TEST_F(IslandSaveTest, ALevelBuildingGuestsUsedThenLostStaysGoneInTheNextRun) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  hotel->saveFlag = true;  // as a guest's arrival or visit leaves it
  ASSERT_TRUE(hotel->RemoveQuietly());
  island->SaveToRMS();
  ASSERT_TRUE(store->Save());
  island.reset();
  store.reset();

  ReadStoreBackFromDisk();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  EXPECT_EQ(Find("Hotel"), nullptr) << "the lost hotel came back";
}

// A store written before every change of a level building was entered holds an upgraded copy of
// the level's cabin but no entry for the cabin it replaced: the restore enters it, so that once the
// copy is gone (burnt, pulled down) the level's cabin does not come back in its place.
TEST_F(IslandSaveTest, ALevelBuildingUnderAnUpgradedCopyStaysReplacedOnceTheCopyIsGone) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  VDABuilding* cabin = Find("Cabin");
  ASSERT_NE(cabin, nullptr);
  const int32_t x = cabin->tileX, y = cabin->tileY;
  saves::LevelSaveRecord* r = store->FindOrAddLevelRecord("level_1");
  r->levelUid = island->LevelUid();
  saves::BuildingSaveEntry upgraded;
  upgraded.name = "Cabin2";
  upgraded.x = x;
  upgraded.y = y;
  upgraded.progressState = 1;
  r->buildings = {upgraded};
  island->LoadFromRMS();
  VDABuilding* copy = island->GetBuildingAt(x, y);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->name, "Cabin2");
  island->RemoveBuilding(copy);
  island->SaveToRMS();
  island.reset();

  NewIsland();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  EXPECT_EQ(island->GetBuildingAt(x, y), nullptr) << "the level's cabin came back";
}

// A damaged store's fields, crops and counters are told as its other bad entries are: in one line
// per kind however many there are, not one line per entry; the good ones come back.
TEST_F(IslandSaveTest, ManyBadFieldsCropsAndCountersAreToldOncePerKind) {
  DestroyResourceTables();  // read again from the sample's, which has the apple
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  saves::LevelSaveRecord* r = store->FindOrAddLevelRecord("level_1");
  r->levelUid = island->LevelUid();
  constexpr int32_t kBad = 20;
  for (int32_t x = 0; x <= kBad; ++x) r->tiles.push_back({kTileTilledField, x, 70, false, false, false, false});
  for (int32_t x = 0; x < kBad; ++x) {
    r->fields.push_back({"NoSuchCrop", x, 70, 2, 1.0f, false, false});
    r->fields.push_back({"Apple", x, 71, 2, 1.0f, false, false});  // the tile is no field
    r->counters.push_back({100 + x, 5, 5});
  }
  r->fields.push_back({"Apple", kBad, 70, 2, 1.0f, false, false});
  r->counters.push_back({0, 5, 5});
  log().Clear();
  island->LoadFromRMS();
  EXPECT_EQ(log().Count("crops of no known resource, not planted: 20 (the first: NoSuchCrop at (0, 70))"), 1)
      << log().All();
  EXPECT_EQ(log().Count("field entries on no field, skipped: 20 (the first: (0, 71))"), 1) << log().All();
  EXPECT_EQ(log().Count("statistics counters of no known number, skipped: 20 (the first: 100)"), 1) << log().All();
  EXPECT_EQ(log().Count("NoSuchCrop"), 1) << log().All();
  EXPECT_EQ(log().Count("(5, 71)"), 0) << log().All();
  EXPECT_EQ(log().Count("counter 101"), 0) << log().All();
  EXPECT_NE(island->GetTile(kBad, 70)->object, nullptr) << "the good crop is planted";
  EXPECT_EQ(island->GetTile(0, 70)->object, nullptr);
}

// An incident running at a building goes to disk with the building and comes back with its time
// and its team's progress; one whose kind the table no longer has leaves the building without it.
TEST_F(IslandSaveTest, AnIncidentAtABuildingComesBackWithItsTimeAndResponse) {
  WriteFile("info/event_data.lua", testing_support::SampleFile("info/event_data.lua"));
  DestroyBuildingEventData();
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  VDABuilding* cafe = Find("Cafe");
  VDABuilding* cabin = Find("Cabin");
  ASSERT_NE(cafe, nullptr);
  ASSERT_NE(cabin, nullptr);
  cafe->RecordChange();
  cabin->RecordChange();
  cafe->SetBuildingEvent(GetBuildingEventData().CreateEvent(*cafe, "EVT_DIRTY"));
  ASSERT_NE(cafe->incident, nullptr);
  cafe->incident->elapsed = 7.5f;
  cafe->incident->SetResponseProgress(0.5f);
  cabin->SetBuildingEvent(GetBuildingEventData().CreateEvent(*cabin, "EVT_VIP"));
  ASSERT_NE(cabin->incident, nullptr);
  island->SaveToRMS();
  saves::LevelSaveRecord* r = store->FindOrAddLevelRecord("level_1");
  for (saves::BuildingSaveEntry& e : r->buildings)
    if (e.name == "Cabin") e.incidentName = "EVT_GONE";  // a kind a later table dropped
  ASSERT_TRUE(store->Save());
  island.reset();
  store.reset();

  ReadStoreBackFromDisk();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  cafe = Find("Cafe");
  cabin = Find("Cabin");
  ASSERT_NE(cafe, nullptr);
  ASSERT_NE(cabin, nullptr);
  ASSERT_NE(cafe->incident, nullptr);
  ASSERT_NE(cafe->incident->record, nullptr);
  EXPECT_EQ(cafe->incident->record->Name, "EVT_DIRTY");
  EXPECT_FLOAT_EQ(cafe->incident->elapsed, 7.5f);
  EXPECT_FLOAT_EQ(cafe->incident->GetResponseProgress(), 0.5f);
  EXPECT_TRUE(cafe->hasIncident);
  EXPECT_EQ(cabin->incident, nullptr);
  EXPECT_FALSE(cabin->hasIncident);
  island.reset();  // its incidents point into the table
  DestroyBuildingEventData();
}

// A restore replaces level buildings and starts saved incidents one by one, and counts the
// island's coverage and totals once, at its end: what it leaves equals a count from nothing.
TEST_F(IslandSaveTest, ARestoredIslandsCoverageAndTotalsEqualAFreshCount) {
  WriteFile("info/event_data.lua", testing_support::SampleFile("info/event_data.lua"));
  DestroyBuildingEventData();
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  // Every level building taken over by the player, so the restore removes each and puts back
  // its saved copy; the laundry that staffs the lodgings and the cafe with incidents of their own.
  for (VDABuilding* b : island->Buildings()) b->RecordChange();
  VDABuilding* laundry = Find("Laundry");
  VDABuilding* cafe = Find("Cafe");
  ASSERT_NE(laundry, nullptr);
  ASSERT_NE(cafe, nullptr);
  ASSERT_TRUE(laundry->IsStaffSource());
  cafe->SetBuildingEvent(GetBuildingEventData().CreateEvent(*cafe, "EVT_DIRTY"));
  ASSERT_NE(cafe->incident, nullptr);
  island->SaveToRMS();
  ASSERT_TRUE(store->Save());
  island.reset();
  store.reset();

  ReadStoreBackFromDisk();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  ASSERT_NE(Find("Cafe"), nullptr);
  ASSERT_NE(Find("Cafe")->incident, nullptr);
  const auto kept = island_test::CoverageKept(*island);
  EXPECT_EQ(kept, island_test::CoverageCountedAfresh(*island));
  int served = 0;
  for (const auto& c : kept) served += c.first ? 1 : 0;
  EXPECT_GT(served, 0) << "the laundry staffs the lodgings";
  const auto totals = [&] {
    const VDAGlade& g = *island;
    return std::vector<int64_t>{g.capacity,
                                g.population,
                                g.occupancyTotal,
                                g.funTotal,
                                g.refreshmentTotal,
                                g.popularity,
                                g.ecoTotal,
                                g.pollutionTotal,
                                g.staffDemand[kJobHousekeeping],
                                g.staffSupply[kJobHousekeeping],
                                g.staffDemand[kJobKitchen],
                                g.staffSupply[kJobKitchen]};
  };
  const std::vector<int64_t> restored = totals();
  island->UpdateServiceCoverage(false);
  EXPECT_EQ(totals(), restored);
  EXPECT_EQ(island_test::CoverageKept(*island), kept);
  island.reset();  // its incidents point into the table
  DestroyBuildingEventData();
}

TEST_F(IslandSaveTest, RestoringOverASelectedBuildingLeavesNothingPointingAtIt) {
  AddProfile();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  VDABuilding* cafe = Find("Cafe");
  ASSERT_NE(cafe, nullptr);
  saves::LevelSaveRecord* r = store->FindOrAddLevelRecord("level_1");
  r->levelUid = island->LevelUid();
  r->replacedBuildings.push_back({"Cafe", cafe->tileX, cafe->tileY});
  saves::BuildingSaveEntry stall;
  stall.name = "Bin";
  stall.x = Find("Hotel")->tileX;
  stall.y = Find("Hotel")->tileY;
  stall.progressState = 1;
  r->buildings.push_back(stall);
  island->SelectObject(cafe);
  island->SelectObject(Find("Hotel"));
  island->LoadFromRMS();
  EXPECT_TRUE(island->SelectionList().empty());
  EXPECT_EQ(Find("Cafe"), nullptr);
  EXPECT_EQ(Find("Hotel"), nullptr) << "the saved building's footprint takes its place";
}

TEST_F(IslandSaveTest, StartPopulationFillsLodgingsOnDistinctEntryTiles) {
  std::vector<std::pair<int32_t, int32_t>> tiles;
  island->spawnStartTourist = [&](int32_t x, int32_t y, VDABuilding&) {
    tiles.push_back({x, y});
    return true;
  };
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  auto* hotel = dynamic_cast<VDABuildingLodging*>(Find("Hotel"));
  auto* cabin = dynamic_cast<VDABuildingLodging*>(Find("Cabin"));
  ASSERT_NE(hotel, nullptr);
  ASSERT_NE(cabin, nullptr);
  hotel->stats[kStatOccupancy] = 3;
  cabin->stats[kStatOccupancy] = 2;
  EXPECT_EQ(island->PopulateStart(4), 4);
  EXPECT_EQ(hotel->residents, 3);
  EXPECT_EQ(cabin->residents, 1);
  const std::set<std::pair<int32_t, int32_t>> distinct(tiles.begin(), tiles.end());
  EXPECT_EQ(distinct.size(), tiles.size());
  EXPECT_EQ(island->population, 4);
}

TEST_F(IslandSaveTest, StartPopulationWithoutARoadStopsInsteadOfDividingByZero) {
  island->spawnStartTourist = [](int32_t, int32_t, VDABuilding&) { return true; };
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  for (int32_t y = 0; y < island->GridHeight(); ++y)
    for (int32_t x = 0; x < island->GridWidth(); ++x)
      if (island->GetTile(x, y)->kind == kTileRoad) island->GetTile(x, y)->kind = kTileWalk;
  dynamic_cast<VDABuildingLodging*>(Find("Hotel"))->stats[kStatOccupancy] = 3;
  EXPECT_EQ(island->PopulateStart(2), 0);
  EXPECT_TRUE(log().Contains("no road or jetty"));
}

TEST_F(IslandSaveTest, ScriptClassHasEveryMethodAndChecksIndexes) {
  lua_State* L = ScriptState();
  const char* methods[] = {
      "Save", "Load", "SaveToRMS", "LoadFromRMS", "SetupLevelStart", "ShowLevelIntro", "GetCurrentLevelName",
      "GetCurrentWinMessage", "GetCurrentLevelMusic", "StartNewDay", "OnLevelComplete", "OnLevelSummaryComplete",
      "ClearCurrent", "BuildBuilding", "PlantJungles", "SetRecipe", "IsResearchingRecipe", "StartTilling", "Plant",
      "SetDestroyBrush", "SetUprootBrush", "SetChopWoodBrush", "SetHarvestBrush", "SetRoadBrush",
      "SetClearRoadBrush", "CheckBuildingReq", "CheckStaffingReq", "GetBuildingCount", "GetCurrentBuilding",
      "UpgradeCurrentBuilding", "CritterExists", "HireCritter", "FireCritter", "GetCritter", "GoToCritter",
      "CountEmptyHouses", "GoToPos", "GoToBuildingPos", "AddEvent", "EventClicked", "EventClosed",
      "OnMaxCapacityReached", "RefreshCapacity", "AddUpgrade", "SetupConsultantsUI", "DismissConsultant",
      "GetConsultantDiscount", "ClearSelectBuildingUI", "SetSelectBuildingUI", "BuildingNeedsBlueprint",
      "CheckBuildingCountLimit", "SetTooltipText", "IsDragging", "SetGameSpeed", "GetGameSpeed", "ToggleGameSpeed",
      "CheckAvailableWorkers", "ToggleRenderSpecialTiles", "GoalClicked", "HasTutorial", "StartTutorial",
      "EndTutorial", "SetGameMode"};
  EXPECT_EQ(std::size(methods), 63u);
  for (const char* m : methods) {
    const std::string chunk = std::string("return type(glade.") + m + ")";
    ASSERT_EQ(luaL_dostring(L, chunk.c_str()), 0) << m;
    EXPECT_STREQ(lua_tostring(L, -1), "function") << m;
    lua_pop(L, 1);
  }
  struct Row {
    const char* chunk;
    const char* logged;
  };
  const Row rows[] = {
      {"glade:SetSelectBuildingUI(0, 'Cabin')", "SetSelectBuildingUI: index 0"},
      {"glade:SetSelectBuildingUI(7, 'Cabin')", "SetSelectBuildingUI: index 7"},
      {"glade:DismissConsultant(0)", "DismissConsultant: index 0"},
      {"glade:DismissConsultant(1.5)", "DismissConsultant: index 1.5"},
      {"glade:GoalClicked(0)", "GoalClicked: index 0"},
      {"glade:GoalClicked(-3)", "GoalClicked: index -3"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(luaL_dostring(L, r.chunk), 0) << r.chunk << lua_tostring(L, -1);
    EXPECT_TRUE(log().Contains(r.logged)) << r.chunk;
  }
  ASSERT_EQ(luaL_dostring(L, "return glade:CountEmptyHouses(), glade:HasTutorial(), glade:IsResearchingRecipe('x')"), 0);
  EXPECT_EQ(lua_tonumber(L, -3), 0);
  EXPECT_FALSE(lua_toboolean(L, -2));
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_close(L);
}

class RecordingNotices : public NoticeSink {
 public:
  void PostNotice(const std::string& kind, const std::string& textKey, const std::string&, const std::string&,
                  const std::string& clickScript) override {
    posted.push_back(kind + "|" + textKey + "|" + clickScript);
  }
  bool TakeNoticeAt(const math::Vec2&, bool) override { return false; }
  std::vector<std::string> posted;
};

TEST_F(IslandSaveTest, FullStoreNoticesJumpOnlyWithAPlace) {
  RecordingNotices notices;
  island->Hooks().notices = &notices;
  lua_State* L = ScriptState();
  ASSERT_EQ(luaL_dostring(L, "glade:OnMaxCapacityReached('Wood', 5, 3, 4)"
                             "glade:OnMaxCapacityReached('Gold', 5, -1, 4)"
                             "glade:OnMaxCapacityReached('Nothing', 5, 1, 1)"), 0)
      << lua_tostring(L, -1);
  lua_close(L);
  island->Hooks().notices = nullptr;
  const std::vector<std::string> expected = {
      "info|MAX_WOOD_REACHED|GetGlade():GoToPos(3,4);CreatePrompt('MAX_WOOD_REACHED_INFO', '')",
      "info|MAX_CAPACITY_REACHED|CreatePrompt('MAX_CAPACITY_REACHED_INFO', '')",
  };
  EXPECT_EQ(notices.posted, expected);
}

// The same start and the same play give the same saved bytes: nothing in a save depends on
// addresses, time or an unseeded draw.
TEST_F(IslandSaveTest, TwoRunsSaveTheSameBytes) {
  AddProfile();
  std::string runs[2];
  for (std::string& bytes : runs) {
    std::srand(11);
    NewIsland();
    ASSERT_TRUE(island->Load("maps/level_1.lua"));
    store->DeleteLevelState("level_1");
    island->LoadFromRMS();
    auto cabin = CreateBuilding("Cabin", island.get());
    cabin->SetPosition(40, 30);
    island->AddBuilding(std::move(cabin))->StartConstruction(false);
    island->SaveToRMS();
    ASSERT_TRUE(store->SaveExtra(bytes));
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// The sandbox keeps the level table's odd rule: the first resource gets the second count.
TEST_F(IslandSaveTest, ASandboxStartSetsPlayerLevel999AndTheSecondCount) {
  AddProfile();
  store->SetInt(profile_value::kSandbox, 1);
  WriteFile("info/levels_data.lua",
            "Levels = { { Name = 'level_1', Desc = 'L1', Res1 = 'Gold', Count1 = 1000, Count2 = 250 } }");
  DestroyLevelTables();
  ASSERT_TRUE(island->Load("maps/level_1.lua"));
  island->LoadFromRMS();
  EXPECT_EQ(store->GetInt(profile_value::kPlayerLevel), 999);
  EXPECT_EQ(GetResource().GetResourceC("Gold"), 250);
}

}  // namespace

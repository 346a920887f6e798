// The living island in the saved island, through the running game's book and the disk: guests
// resting in lodgings, visitors inside attractions, the critters on the map and their litter.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "game/buildings/building_kinds.h"
#include "game/economy/profile_store.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade_living.h"
#include "game/world/glade_save.h"
#include "game/world/tile.h"
#include "game/world/trash.h"
#include "tests/game/sample_content.h"
#include "tests/game/world/island_fixture.h"

namespace island_test {
namespace {

class LivingSaveTest : public IslandTest {
 protected:
  void SetUp() override {
    IslandTest::SetUp();
    UseSampleContent();
    WriteFile("info/critters.lua", testing_support::SampleFile("info/critters.lua"));
    island.reset();
    store = std::make_unique<VDAGameRMS>("store.dat");
    store->Load();
    GameRMS::SetScriptInstance(store.get());
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    StartIsland();
  }
  void TearDown() override {
    CloseIsland(false);
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    IslandTest::TearDown();
  }
  // The sample level, fresh or restored from the profile when it holds a save.
  void StartIsland() {
    CloseIsland(true);
    island = std::make_unique<VDAGlade>();
    island->AttachSaveBook(store.get());
    living = std::make_unique<GladeLiving>(*island);
    island->SaveBook()->AddParticipant(living.get());
    ASSERT_TRUE(island->Load("maps/level_1.lua"));
    island->LoadFromRMS();
  }
  // As the running game leaves a level: saved with its living parts, which go first.
  void CloseIsland(bool save) {
    if (!island) return;
    if (save) island->SaveToRMS();
    island->AttachSaveBook(nullptr);
    living.reset();
    island.reset();
  }
  // Saved, written to disk, read back by a new store and restored onto a new island.
  void SaveAndRestore() {
    CloseIsland(true);
    RestoreFromDisk();
  }
  // The store as it stands written to disk, read back by a new store and restored onto a new island.
  void RestoreFromDisk() {
    ASSERT_TRUE(store->Save());
    GameRMS::SetScriptInstance(nullptr);
    store = std::make_unique<VDAGameRMS>("store.dat");
    store->Load();
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
    StartIsland();
  }
  template <typename T>
  T* Find(const std::string& name) {
    for (VDABuilding* b : island->Buildings())
      if (b->name == name) return dynamic_cast<T*>(b);
    return nullptr;
  }
  VDACritterTourist* NewTourist() {
    std::unique_ptr<VDACritter> c = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
    auto* t = dynamic_cast<VDACritterTourist*>(c.get());
    EXPECT_NE(t, nullptr);
    if (t) island->AddCritter(std::move(c));
    return t;
  }
  using Seen = std::tuple<int32_t, int32_t, int32_t, int32_t, std::string>;
  std::vector<Seen> CrittersSeen() {
    std::vector<Seen> out;
    for (VDACritter* c : island->Critters()) {
      const VDABuilding* target = c->Target();
      out.emplace_back(c->critterKind, c->tileX, c->tileY, c->mode, target ? target->name : "");
    }
    return out;
  }

  std::unique_ptr<VDAGameRMS> store;
  std::unique_ptr<GladeLiving> living;
};

TEST_F(LivingSaveTest, GuestsVisitorsAndCrittersComeBackFromDisk) {
  auto* cabin = Find<VDABuildingLodging>("Cabin");
  auto* hotel = Find<VDABuildingLodging>("Hotel");
  auto* cafe = Find<VDABuildingAttractor>("Cafe");
  ASSERT_TRUE(cabin && hotel && cafe);
  // Level buildings are saved once the island has touched them, as arrivals and admissions do.
  cabin->saveFlag = hotel->saveFlag = true;
  cabin->SetResidents(2);
  cabin->stays = {0.5f, 1.5f};
  hotel->SetResidents(3);
  hotel->stays.clear();
  for (int i = 0; i < 2; ++i) cafe->visitors.push_back({island->DetachCritter(NewTourist()), 2.0f});
  cafe->saveFlag = true;
  VDACritterTourist* walker = NewTourist();
  walker->PlaceAt(20, 14);
  walker->SetHome(cabin);
  walker->SetTargetBuilding(hotel);
  walker->SetMode(kCritterInside);  // a walker's target is chosen afresh after a load
  walker->hunger = 3.5f;
  island->GetTile(5, 5)->edited = 1;  // litter is kept with the tiles the player changed
  ASSERT_TRUE(island->DropTrash(5, 5));
  const std::vector<Seen> before = CrittersSeen();
  const float cabinVisit = cabin->GetStat(kStatVisitTime, true);
  const float cafeVisit = cafe->GetStat(kStatVisitTime, true);

  SaveAndRestore();

  cabin = Find<VDABuildingLodging>("Cabin");
  hotel = Find<VDABuildingLodging>("Hotel");
  cafe = Find<VDABuildingAttractor>("Cafe");
  ASSERT_TRUE(cabin && hotel && cafe);
  EXPECT_EQ(cabin->residents, 2);
  ASSERT_EQ(cabin->stays.size(), 2u);
  for (float s : cabin->stays) {
    EXPECT_GE(s, 0.0f);
    EXPECT_LE(s, cabinVisit) << "elapsed times are made again below the visit time";
  }
  EXPECT_EQ(hotel->residents, 3);
  EXPECT_TRUE(hotel->stays.empty());
  ASSERT_EQ(cafe->visitors.size(), 2u);
  for (const auto& v : cafe->visitors) {
    EXPECT_GE(v.timeLeft, 0.01f * cafeVisit - 1e-4f);
    EXPECT_LE(v.timeLeft, 0.99f * cafeVisit + 1e-4f);
    EXPECT_EQ(v.critter->critterKind, kCritterTourist);
    EXPECT_EQ(std::count(island->Critters().begin(), island->Critters().end(), v.critter.get()), 0)
        << "a visitor is off the map until it comes out";
  }
  EXPECT_EQ(CrittersSeen(), before);
  const VDACritterTourist* back = nullptr;
  for (VDACritter* c : island->Critters())
    if (c->tileX == 20 && c->tileY == 14) back = dynamic_cast<VDACritterTourist*>(c);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->HomeLodging(), cabin);
  EXPECT_FLOAT_EQ(back->hunger, 3.5f);
  EXPECT_NE(island->GetTileTrash(5, 5), nullptr) << "putting the critters back leaves the litter";
  EXPECT_EQ(island->population, 5) << "the residents count the island's population";
}

// Each save is the island as it is then: the critters, targets and changed tiles of an earlier
// save that have gone since are not in the next one.
TEST_F(LivingSaveTest, EachSaveHoldsOnlyWhatTheIslandHasThen) {
  VDABuilding* hotel = Find<VDABuilding>("Hotel");
  ASSERT_NE(hotel, nullptr);
  VDACritterTourist* staying = NewTourist();
  staying->PlaceAt(20, 14);
  staying->SetTargetBuilding(hotel);
  staying->SetMode(kCritterInside);
  VDACritterTourist* leaving = NewTourist();
  leaving->PlaceAt(21, 14);
  island->GetTile(5, 5)->edited = 1;
  const auto record = [&] { return store->FindLevelRecord("level_1"); };
  const auto atHotel = [&] {
    return std::count_if(record()->critters.begin(), record()->critters.end(),
                         [](const saves::CritterSaveEntry& e) { return e.targetName == "Hotel"; });
  };
  const auto tileKept = [&] {
    return std::any_of(record()->tiles.begin(), record()->tiles.end(),
                       [](const saves::TileSaveEntry& t) { return t.x == 5 && t.y == 5; });
  };
  island->SaveToRMS();
  ASSERT_NE(record(), nullptr);
  const size_t critters = island->Critters().size();
  EXPECT_EQ(record()->critters.size(), critters);
  const auto hotelGuests = atHotel();
  EXPECT_GE(hotelGuests, 1);
  EXPECT_TRUE(tileKept());

  const std::unique_ptr<VDACritter> gone = island->DetachCritter(leaving);
  staying->SetMode(kCritterWalking);  // a walker has no target
  island->GetTile(5, 5)->edited = 0;
  island->SaveToRMS();
  EXPECT_EQ(record()->critters.size(), critters - 1);
  EXPECT_EQ(atHotel(), hotelGuests - 1);
  EXPECT_FALSE(tileKept());
}

// Critter entries whose kind the table cannot make are left out with a log line; the rest come
// back.
TEST_F(LivingSaveTest, CrittersTheTableCannotMakeAreLeftOut) {
  CloseIsland(true);
  saves::LevelSaveRecord* r = store->FindLevelRecord("level_1");
  ASSERT_NE(r, nullptr);
  r->critters = {{kCritterTourist, 20, 14, 0, 0, 0, "", {}}, {kCritterWorkcar, 21, 14, 0, 0, 0, "", {}}};
  WriteFile("info/critters.lua", R"(Critters = { { Name = "tourist", BaseSprite = "tourist", Desc = "TOURIST" } })");
  VDACritterData::Destroy();
  log().Clear();
  StartIsland();
  ASSERT_EQ(island->Critters().size(), 1u);
  EXPECT_EQ(island->Critters()[0]->critterKind, kCritterTourist);
  EXPECT_TRUE(log().Contains("critters of a kind that cannot be made, skipped: 1 (the first: kind 1)")) << log().All();
}

// A damaged store may hold millions of entries the island cannot take: read back from disk, each
// kind left out is one log line with its count and its first entry, however many there were.
TEST_F(LivingSaveTest, EntriesLeftOutOfARestoreAreCountedInOneLinePerKind) {
  CloseIsland(true);
  saves::LevelSaveRecord* r = store->FindLevelRecord("level_1");
  ASSERT_NE(r, nullptr);
  constexpr int kMany = 20000;
  for (int i = 0; i < kMany; ++i) {
    r->tiles.push_back({8, -1 - i, 0, false, false, false, false});
    saves::BuildingSaveEntry unknown;
    unknown.name = "NoSuchBuilding" + std::to_string(i);
    r->buildings.push_back(unknown);
    r->critters.push_back({7, 3, 3, 0, 0, 0, "", {}});
    r->upgrades.push_back("NoSuchUpgrade" + std::to_string(i));
  }
  for (int i = 0; i < 500; ++i) {
    saves::BuildingSaveEntry off;
    off.name = "Cabin";
    off.x = 10000 + i;
    r->buildings.push_back(off);
  }
  for (int i = 0; i < 3; ++i) {
    saves::BuildingSaveEntry crowded;
    crowded.name = "Cabin";
    crowded.x = 30 + 4 * i;
    crowded.y = 30;
    crowded.progressState = VDABuilding::kComplete;
    crowded.progress = 1.0f;
    crowded.classData[0] = 9999;  // residents
    r->buildings.push_back(crowded);
  }
  log().Clear();
  RestoreFromDisk();
  std::vector<std::string> told;
  for (const std::string& line : log().lines())
    if (line.find("Saved island:") != std::string::npos || line.find("Unable to load upgrade") != std::string::npos)
      told.push_back(line);
  const std::string all = log().All();
  EXPECT_LE(told.size(), 6u) << all.substr(0, 4000);
  for (const char* line : {"tile entries off the grid or of no tile kind, skipped: 20000 (the first: (-1, 0) kind 8)",
                           "buildings of no known name, skipped: 20000 (the first: NoSuchBuilding0)",
                           "buildings off the grid, skipped: 500 (the first: Cabin at (10000, 0))",
                           "critters of no kind or off the grid, skipped: 20000 (the first: kind 7 at (3, 3))",
                           "upgrades the table does not have, left out: 20000 (the first: NoSuchUpgrade0)",
                           "lodgings with more residents or resting guests than they hold, cut: 3 (the first: Cabin held 9999"})
    EXPECT_NE(all.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace island_test

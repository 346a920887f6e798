// The running game's island: with a profile the loaded level starts (its resources, the view on
// its hotel) and scripts reach it through GetGlade; leaving the level writes it into the profile
// with its living parts.
#include <gtest/gtest.h>

#include "game/buildings/building.h"
#include "game/economy/profile_store.h"
#include "game/world/critter.h"
#include "game/world/glade_living.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

class GladeIslandPlayTest : public SampleIslandTest {
 protected:
  void SetUp() override {
    SampleIslandTest::SetUp();
    Write("info/critters.lua", testing_support::SampleFile("info/critters.lua"));
    // The game's own store, with a player.
    store = std::make_unique<VDAGameRMS>("play.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
  }
  void TearDown() override {
    // The island leaves into the store: the store goes after it.
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    VDACritterData::Destroy();
    SampleIslandTest::TearDown();
  }
  VDABuilding* Find(const std::string& name) {
    for (VDABuilding* b : Island()->Glade().Buildings())
      if (b->name == name) return b;
    return nullptr;
  }

  std::unique_ptr<VDAGameRMS> store;
};

TEST_F(GladeIslandPlayTest, TheLoadedLevelStartsAndScriptsReachIt) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  EXPECT_TRUE(glade.IsStarted());
  EXPECT_EQ(glade.GoldCount(), GetLevelData().Find("level_1")->Count[0]);
  // The view is on the hotel.
  const VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  const math::Vec2 tile = glade.TileSize();
  EXPECT_NEAR(glade.CameraPosition().x, (hotel->tileX + hotel->width * 0.5f) * tile.x - 0.5f, tile.x);
  EXPECT_NEAR(glade.CameraPosition().y, (hotel->tileY + hotel->height * 0.5f) * tile.y - 0.5f, tile.y);
  // The living parts are in the island's frame.
  EXPECT_EQ(glade.FrameHooks().living, &Island()->Living());
  EXPECT_EQ(glade.FrameHooks().incidents, &Island()->Living());

  Run("glade = GetGlade() speed = glade:GetGameSpeed() glade:ToggleGameSpeed()");
  EXPECT_EQ(console->GetState()->GetGlobal("speed").GetNumber(), 2.0);
  EXPECT_EQ(glade.GetGameSpeed(), 4);
}

TEST_F(GladeIslandPlayTest, LeavingTheLevelSavesItWithItsTourists) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  const size_t tourists = glade.Critters().size();
  ASSERT_GT(tourists, 0u) << "the level start places its first guests";
  GetResource().SetResourceC("Gold", 777);
  game->DropLevel();
  const saves::LevelSaveRecord* record = store->FindOrAddLevelRecord("level_1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->critters.size(), tourists);
  bool gold = false;
  for (const saves::ResourceSaveEntry& r : record->resources) gold |= r.amount == 777;
  EXPECT_TRUE(gold);
  // And on disk.
  VDAGameRMS disk("play.rms");
  disk.Load();
  disk.SetProfile(0);
  EXPECT_TRUE(disk.HasLevelState("level_1", record->levelUid));

  // Loaded again, the level comes back as it was left.
  GetResource().SetResourceC("Gold", 0);
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Island()->Glade().GoldCount(), 777);
  EXPECT_EQ(Island()->Glade().Critters().size(), tourists);
}

}  // namespace
}  // namespace screens_test

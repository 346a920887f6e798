// The running game's island: with a profile the loaded level starts (its resources, the view on
// its hotel) and scripts reach it through GetGlade; leaving the level writes it into the profile
// with its living parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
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


// Buildings a fire burnt down stay gone: leaving the level and coming back restores the island as it
// was left, not as the level file has it.
TEST_F(GladeIslandPlayTest, BuildingsBurntDownStayGoneWhenTheLevelComesBack) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  for (const char* name : {"Hotel", "Cafe"}) {
    VDABuilding* b = Find(name);
    ASSERT_NE(b, nullptr) << name;
    b->SetBuildingEvent(GetBuildingEventData().CreateEvent(*b, "EVT_FIRE"));
    ASSERT_NE(b->incident, nullptr) << name;
  }
  // Nobody answers: the fires run their time out.
  for (int i = 0; i < 40 * 10 && (Find("Hotel") || Find("Cafe")); ++i) flow->Update(0.1f);
  ASSERT_EQ(Find("Hotel"), nullptr);
  ASSERT_EQ(Find("Cafe"), nullptr);
  const size_t buildings = Island()->Glade().Buildings().size();
  game->DropLevel();

  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Find("Hotel"), nullptr);
  EXPECT_EQ(Find("Cafe"), nullptr);
  EXPECT_EQ(Island()->Glade().Buildings().size(), buildings);
}

// The first island at top speed for twenty game minutes, its incidents answered as a player does:
// a click on each slot's trigger sends the nearest team. The fires are put out in time, so the
// workshop and the level's other buildings still stand.
TEST_F(GladeIslandPlayTest, TheFirstIslandLivesTwentyGameMinutesAtTopSpeedWithItsFiresFought) {
  Write("ui/event_building.ui", testing_support::SampleFile("ui/event_building.ui"));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  std::vector<std::string> standing;
  for (const VDABuilding* b : glade.Buildings())
    if (b->name != "Jungle1") standing.push_back(b->name);
  ASSERT_NE(std::find(standing.begin(), standing.end(), "Guards"), standing.end()) << "the level places its lodge";
  // The player's speed button, pressed until the island runs at its top speed.
  for (int i = 0; i < 2 && glade.GetGameSpeed() != 4; ++i) Run("GetGlade():ToggleGameSpeed()");
  ASSERT_EQ(glade.GetGameSpeed(), 4);

  ui::UIWidget* slots = ui::GetUIMan().GetPanel("event_building");
  ASSERT_NE(slots, nullptr);
  constexpr float kFrame = 0.05f;
  // Top speed runs the island at four times the normal rate.
  const int frames = static_cast<int>(20 * 60 / (4 * kFrame));
  std::set<const VDABuildingEvent*> fires;
  for (int frame = 0; frame < frames; ++frame) {
    flow->Update(kFrame);
    for (const VDABuilding* b : glade.Buildings())
      if (b->incident && b->incident->record && b->incident->record->Name == "EVT_FIRE") fires.insert(b->incident.get());
    // The player looks at the slots every half second and clicks every trigger showing.
    if (frame % 10 != 0) continue;
    for (int i = 1; i <= 5; ++i) {
      ui::UIWidget* slot = slots->GetWidgetByName("event_" + std::to_string(i));
      ui::UIWidget* trigger = slots->GetWidgetByName("event_" + std::to_string(i) + "_trigger");
      if (slot && trigger && slot->GetIsVisible() && trigger->GetIsVisible()) trigger->FireEvent(14);
    }
  }
  EXPECT_GE(fires.size(), 2u) << "fires struck the island";
  std::vector<std::string> after;
  for (const VDABuilding* b : glade.Buildings()) after.push_back(b->name);
  for (const std::string& name : standing)
    EXPECT_GE(std::count(after.begin(), after.end(), name), std::count(standing.begin(), standing.end(), name))
        << name << " burnt down";
}

}  // namespace
}  // namespace screens_test

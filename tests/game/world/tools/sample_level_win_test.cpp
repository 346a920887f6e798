// The sample game's first level played as a player plays it, on the island with the real tables,
// goals and level file: the level starts with its gold, the player builds with the building tool,
// tourists come and pay, and the goals carry the level to its end and name the next level.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "engine/core/base/util/random.h"
#include "game/world/critter_tourist.h"
#include "game/world/island_frame.h"
#include "game/world/tile.h"
#include "game/world/trash.h"
#include "tests/game/world/tools/goal_probe.h"
#include "tests/game/world/tools/input_forwarder.h"
#include "tests/game/world/tools/living_island.h"
#include "tests/game/world/tools/tools_fixture.h"
#include "tests/support/synthetic_input.h"

namespace tools_test {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

class SampleLevelWinTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    for (const char* f : {"info/critters.lua", "info/goals.lua", "info/blueprints_data.lua", "info/upgrades_data.lua",
                          "info/consultant_data.lua", "info/trophies_data.lua", "info/recipies.lua"})
      WriteFile(f, testing_support::SampleFile(f));
    UseSampleContent();
    // The sample's goods, the crops among them, in place of the fixture's two.
    DestroyResourceTables();
    island.reset();
    OpenStore();
  }

  // A fresh profile store with one player.
  void OpenStore() {
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    std::remove("velandra.rms");
    store = std::make_unique<VDAGameRMS>("velandra.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
  }
  void TearDown() override {
    forward.reset();
    island.reset();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    input::MouseManager::Instance().Reset();
    DestroyStatistics();
    DestroyBlueprints();
    DestroyTrophies();
    DestroyUpgrades();
    DestroyConsultantData();
    ToolsTest::TearDown();
  }

  // The island as the running game makes it for a level: its goals, the game's stores, the
  // player's profile; then the level file and the level start.
  void OpenLevel(const std::string& level) {
    forward.reset();
    island.reset();
    input::MouseManager::Instance().Reset();
    Scripts().clear();
    frame = 0;
    num::FixStartSeed(11);
    num::Random::Instance().Seed(num::StartSeed());
    std::srand(11);
    island = std::make_unique<VDAGlade>();
    living = std::make_unique<LivingIsland>(*island);
    island->FrameHooks().living = living.get();
    island->FrameHooks().window = &window;
    island->Hooks().purchases = nullptr;
    island->UseGlobalEconomy();
    island->SetGoalManager(MakeGoalManager(&island->GoalHost()));
    island->AttachSaveBook(store.get());
    forward = std::make_unique<IslandInputForwarder>(*island);
    ASSERT_TRUE(island->Load("maps/" + level + ".lua"));
    island->LoadFromRMS();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      forward->Frame(kFrame);
      island->Update(kFrame);
      ++frame;
      if (trace) Observe();
    }
  }

  // Arms the building tool and clicks a free valid tile on the screen, as a player does: again a
  // moment later while passers-by stand too close or nothing can be placed yet (the tool shows
  // where the island allowed it when it was armed). False when nothing could be placed.
  bool Build(const std::string& name) {
    const size_t before = island->Buildings().size();
    for (int attempt = 0; attempt < 60 && island->Buildings().size() == before; ++attempt) {
      island->BuildBuilding(name);
      auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
      if (!brush) return false;
      Frames(20);  // a fresh tool ignores clicks for half a second
      const auto [x, y] = FreeValidTile(brush);
      if (x >= 0) {
        const VDABuilding* ghost = brush->Ghost();
        // The tool follows the pointer frame by frame: it is moved there before the click.
        const math::Vec2 at = GhostPointer(x, y, ghost->width, ghost->height);
        input::MouseManager::Instance().OnMove(at);
        Frames(2);
        testing_support::Click(at);
        Frames(2);
      }
      island->ClearBrush();
      if (island->Buildings().size() == before) Frames(10);
    }
    return island->Buildings().size() == before + 1;
  }

  // The first tile, row by row, where the tool may place with the whole ghost on the screen and
  // nobody standing next to it.
  std::pair<int32_t, int32_t> FreeValidTile(VDABuildingBrush* brush) const {
    const IslandCritters* critters = island->InputLinks().critters;
    const VDABuilding* ghost = brush->Ghost();
    const int32_t w = ghost ? ghost->width : 1, h = ghost ? ghost->height : 1;
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x) {
        const math::Vec2 from = island->TileToWorld(x, y) - island->CameraPosition();
        const math::Vec2 to = island->TileToWorld(x + w, y + h) - island->CameraPosition();
        if (from.x < 0.02f || from.y < 0.02f || to.x > 0.98f || to.y > 0.8f || !brush->IsValidAt(x, y)) continue;
        bool crowded = false;
        for (int32_t j = -1; j <= h && critters && !crowded; ++j)
          for (int32_t i = -1; i <= w && !crowded; ++i) crowded = critters->IsCritterNear(x + i, y + j, 1);
        if (!crowded) return {x, y};
      }
    return {-1, -1};
  }

  std::string Goals() const { return DescribeStage(*island->Goals()); }

  // The first row of three plain land tiles in view with nothing on them, or x -1.
  std::pair<int32_t, int32_t> FreeStrip() const {
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x + 2 < island->GridWidth(); ++x) {
        const math::Vec2 from = island->TileToWorld(x, y) - island->CameraPosition();
        const math::Vec2 to = island->TileToWorld(x + 3, y + 1) - island->CameraPosition();
        if (from.x < 0.05f || from.y < 0.05f || to.x > 0.95f || to.y > 0.8f) continue;
        bool free = true;
        for (int32_t i = 0; i < 3 && free; ++i) {
          const VDATile* t = island->GetTile(x + i, y);
          free = t && t->kind == kTileWalk && !t->object && !t->trash && !island->GetBuildingAt(x + i, y);
        }
        if (free) return {x, y};
      }
    return {-1, -1};
  }

  // The pointer pressed on one tile and released on another, as a field tool takes it.
  void DragOver(int32_t x0, int32_t x1, int32_t y) {
    input::MouseManager& mouse = input::MouseManager::Instance();
    Frames(20);  // a fresh tool ignores the pointer for half a second
    mouse.OnMove(TilePointer(x0, y));
    Frames(2);
    mouse.OnButtonDown(0);
    Frames(2);
    mouse.OnMove(TilePointer(x1, y));
    Frames(2);
    mouse.OnButtonUp(0);
    Frames(2);
  }

  // The farming a player does for the bay's apples: a strip of land tilled, apples planted on the
  // fields once they are tilled, grown, and each harvested with the harvest tool.
  void Farm() {
    const auto [x, y] = FreeStrip();
    ASSERT_GE(x, 0) << "no free land in view";
    island->StartTilling();
    DragOver(x, x + 2, y);
    auto kind = [&](int32_t i) { return island->GetTile(x + i, y)->kind; };
    for (int seconds = 0; kind(2) != kTileTilledField && seconds < 30; ++seconds) Frames(30);
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(kind(i), kTileTilledField) << "tile " << i << " was never tilled";
    island->Plant("Apple");
    DragOver(x, x + 2, y);
    std::vector<VDAPlant*> plants;
    for (int32_t i = 0; i < 3; ++i) {
      plants.push_back(dynamic_cast<VDAPlant*>(island->GetTile(x + i, y)->object));
      ASSERT_NE(plants.back(), nullptr) << "nothing planted on field " << i;
      EXPECT_TRUE(plants.back()->seed) << "planted in play, the crop starts as a seed";
    }
    auto grown = [&] {
      return std::all_of(plants.begin(), plants.end(), [](const VDAPlant* p) { return !p->seed && p->stage >= 4; });
    };
    for (int seconds = 0; !grown() && seconds < 60; ++seconds) Frames(30);
    ASSERT_TRUE(grown()) << "the apples never grew";
    // The harvest tool works while something is selected (the player's hotel) and keeps it so.
    VDABuilding* hotel = nullptr;
    for (VDABuilding* b : island->Buildings())
      if (b->name == "Hotel") hotel = b;
    ASSERT_NE(hotel, nullptr);
    const int32_t before = island->Resources().GetResourceC("Apple");
    for (int32_t i = 0; i < 3; ++i) {
      island->SelectObject(hotel);
      ASSERT_TRUE(island->SelectObject(hotel));
      island->SetHarvestBrush();
      Frames(20);
      testing_support::Click(TilePointer(x + i, y));
      Frames(2);
      EXPECT_EQ(plants[static_cast<size_t>(i)]->stage, 2) << "the harvested apple tree grows back";
    }
    EXPECT_EQ(island->Resources().GetResourceC("Apple"), before + 3);
  }

  // The player's part of the first level, a cabin first as the tutorial asks: two cabins, the
  // kitchen and two stalls, then up to five minutes of waiting.
  void PlayTheFirstLevel() {
    for (const char* name : {"Cabin", "Kitchen", "Cabin", "IceStall", "IceStall"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(Build(name)) << DescribeStage(*island->Goals());
      Frames(30 * 15);
    }
    for (int seconds = 0; !island->IsLevelComplete() && seconds < 5 * 60; ++seconds) Frames(30);
  }

  // What a run shows, frame by frame: each change of the completed goals or the player level, and
  // every ten seconds the gold, the tourists and where every critter stands.
  void Observe() {
    const std::vector<std::string> done = CompletedGoals(*island->Goals());
    const int level = store->GetInt(profile_value::kPlayerLevel);
    if (done.size() != lastCompleted_ || level != lastLevel_) {
      lastCompleted_ = done.size();
      lastLevel_ = level;
      trace->push_back("frame " + std::to_string(frame) + ": " + (done.empty() ? "-" : done.back()) + " level " +
                       std::to_string(level));
    }
    if (frame % 300 != 0) return;
    std::string line = "frame " + std::to_string(frame) + ": gold " + std::to_string(island->GoldCount()) +
                       " tourists " + std::to_string(island->population);
    for (const VDACritter* c : island->Critters())
      line += " " + std::to_string(c->tileX) + "," + std::to_string(c->tileY);
    trace->push_back(line);
  }

  int frame = 0;
  std::vector<std::string>* trace = nullptr;
  size_t lastCompleted_ = 0;
  int lastLevel_ = -1;
  std::unique_ptr<VDAGameRMS> store;
  std::unique_ptr<LivingIsland> living;
  std::unique_ptr<IslandInputForwarder> forward;
  FocusedWindow window;
};

TEST_F(SampleLevelWinTest, TheFirstLevelIsWonByBuildingAndEarning) {
  OpenLevel("level_1");
  // The level's record gives the gold to start with; the first open goal gives the player level.
  EXPECT_EQ(island->GoldCount(), 1000);
  EXPECT_EQ(store->GetInt(profile_value::kPlayerLevel), 1);
  // The level's own workshop and cabin complete no goal: each is earned by building.
  EXPECT_EQ(DescribeStage(*island->Goals()), "L1_KITCHEN- 0/1 L1_CABINS- 1/2 L1_CONNECT- 1/1 ");

  PlayTheFirstLevel();
  ASSERT_TRUE(island->IsLevelComplete()) << "after five minutes: " << DescribeStage(*island->Goals()) << "gold "
                                         << island->GoldCount() << ", " << island->population << " tourists";
  EXPECT_EQ(island->NextLevel(), "level_2");
  EXPECT_GE(island->GoldCount(), 2000);
  EXPECT_GE(island->population, 20);
  const std::vector<std::string> done = CompletedGoals(*island->Goals());
  for (const char* goal : {"L1_KITCHEN", "L1_CABINS", "L1_CONNECT", "L1_BUILDNEW", "L1_EARN", "L1_TOURISTS"})
    EXPECT_NE(std::find(done.begin(), done.end(), goal), done.end()) << goal;
  EXPECT_EQ(std::count(Scripts().begin(), Scripts().end(), "OnGoalComplete(\"L1_CONNECT\",\"GOAL_L1_CONNECT\")"), 1);
  EXPECT_EQ(std::count(Scripts().begin(), Scripts().end(), "OnGoalComplete(\"L1_TOURISTS\",\"GOAL_L1_TOURISTS\")"), 1);
}

// The level after it: a hotel brings its housekeepers to the waiting cabins, the guests come and
// the island earns its 3,000 gold with the air kept clean, and apples are grown on the island's
// own fields and harvested. No level follows it.
TEST_F(SampleLevelWinTest, TheSecondLevelIsWonWithAHotel) {
  WriteFile("maps/level_2.lua", testing_support::SampleFile("maps/level_2.lua"));
  OpenLevel("level_2");
  EXPECT_EQ(island->GoldCount(), 1500);
  EXPECT_EQ(store->GetInt(profile_value::kPlayerLevel), 5);
  EXPECT_EQ(island->capacity, 0);
  ASSERT_TRUE(Build("Hotel")) << "the hotel needs no research from this level on";
  Farm();
  for (int seconds = 0; !island->IsLevelComplete() && seconds < 5 * 60; ++seconds) Frames(30);
  ASSERT_TRUE(island->IsLevelComplete()) << "after five minutes: " << DescribeStage(*island->Goals()) << "gold "
                                         << island->GoldCount() << ", " << island->population << " tourists";
  EXPECT_GT(island->capacity, 10);
  EXPECT_EQ(island->NextLevel(), "");
}

// One seed, one frame time and the same clicks give the same run twice: the same completions and
// player levels at the same frames, the same island every ten seconds, the same profile integers
// and the same saved store.
TEST_F(SampleLevelWinTest, TheSameSeedAndClicksPlayTheSameLevelTwice) {
  struct Run {
    std::vector<std::string> trace;
    std::vector<int32_t> profile;
    std::string saved;
  };
  auto play = [&](Run& run) {
    // The island of the run before writes itself into the profile as it goes: before the new store.
    forward.reset();
    island.reset();
    OpenStore();
    trace = &run.trace;
    lastCompleted_ = 0;
    lastLevel_ = -1;
    OpenLevel("level_1");
    PlayTheFirstLevel();
    Frames(30 * 20);
    trace = nullptr;
    EXPECT_TRUE(island->IsLevelComplete());
    island->SaveToRMS();
    for (int i = 0; i < 2000; ++i) run.profile.push_back(store->GetInt(i));
    EXPECT_TRUE(store->Save());
    run.saved = store->Serialize();
  };
  Run first, second;
  play(first);
  play(second);
  EXPECT_GT(first.trace.size(), 10u);
  EXPECT_EQ(first.trace, second.trace);
  EXPECT_EQ(first.profile, second.profile);
  EXPECT_TRUE(first.saved == second.saved) << "two runs saved different stores";
}

}  // namespace
}  // namespace tools_test

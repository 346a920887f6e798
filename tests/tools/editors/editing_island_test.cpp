// The level editor on the running game's editing island: its clear-all takes the critters, the
// plants and the wildlife with the buildings; B opens the sample's building picker, whose buttons
// arm the island's building tool; J arms the tool with the jungle clump of the tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/economy/consultant_data.h"
#include "game/economy/highscore.h"
#include "game/economy/profile_store.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "game/world/critter.h"
#include "game/world/glade_living.h"
#include "game/world/level_snapshot.h"
#include "game/world/tools/brush.h"
#include "game/world/wildlife.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/sample_island_fixture.h"
#include "tools/editors/editing_island.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"

namespace {

using editor::Letter;

class EditingIslandTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    for (const char* f : screens_test::kSampleIslandFiles) Write(f, testing_support::SampleFile(f));
    for (const char* f : {"info/critters.lua", "info/wildlife.lua", "ui/editor_buildings.ui"})
      Write(f, testing_support::SampleFile(f));
    Write("dev.lua", "DEV_DATA = { EnableEditor = true }\n");
    ui::GetUIMan().AddPanel("ui/events.ui");
    SetScreenGlobals(1024, 768);
    input::KeyboardManager::Instance().Reset();
    Run(testing_support::SampleFile("scripts/editor.lua"));
    // The game's own store, with a player: the level start places its first guests.
    store = std::make_unique<VDAGameRMS>("editing.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    GameRMS::SetScriptInstance(store.get());
    game = static_cast<VDAGameState*>(flow->AddState(
        "game", std::make_unique<VDAGameState>(&camera, [] { return std::make_unique<editor::EditingIsland>(); })));
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
  }
  void TearDown() override {
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    flow.reset();
    input::KeyboardManager::Instance().Reset();
    // The level editor's history and folder, and every table the level start read from this
    // test's folder, go with it: the next test reads its own.
    LevelSnapshots() = LevelSnapshotState();
    editor::Settings() = editor::EditorSettings();
    VDACritterData::Destroy();
    screens_test::DropSampleTables();
    DestroyUpgrades();
    DestroyConsultantData();
    DestroyStatistics();
    DestroyTrophies();
    DestroyHighscore();
    ScreensTest::TearDown();
  }
  editor::EditingIsland& Island() { return *static_cast<editor::EditingIsland*>(game->Island()); }
  void Key(int key, bool ctrl = false) {
    input::KeyboardManager& keys = input::KeyboardManager::Instance();
    if (ctrl) keys.OnKeyDown(input::key::Control);
    Island().Glade().OnKeyDown(key);
    if (ctrl) keys.OnKeyUp(input::key::Control);
  }
  const VDABuilding* Ghost() {
    auto* brush = dynamic_cast<VDABuildingBrush*>(Island().Glade().Brush());
    return brush ? brush->Ghost() : nullptr;
  }

  std::unique_ptr<VDAGameRMS> store;
  VDAGameState* game = nullptr;
};

TEST_F(EditingIslandTest, ClearAllTakesEverythingLivingWithTheBuildings) {
  VDAGlade& glade = Island().Glade();
  ASSERT_FALSE(glade.Critters().empty()) << "the level start's first guests";
  VDAWildlifeMan& wildlife = Island().Living().Wildlife();
  for (int i = 0; i < 10 && wildlife.LiveCount() == 0; ++i) wildlife.Spawn();
  ASSERT_GT(wildlife.LiveCount(), 0u);
  Island().StartEditor();
  ASSERT_TRUE(Island().IsLevelEditorOpen());
  Key(Letter('X'), true);
  EXPECT_TRUE(glade.Critters().empty());
  EXPECT_EQ(wildlife.LiveCount(), 0u);
  EXPECT_TRUE(glade.Buildings().empty());
}

TEST_F(EditingIslandTest, TheBuildingKeysArmTheIslandsBuildingTool) {
  Island().StartEditor();
  ASSERT_TRUE(Island().IsLevelEditorOpen());
  // The clump is one of the table's jungles; the tool picks among their looks.
  Key(Letter('J'));
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_EQ(Ghost()->type, kBuildingJungle);

  Key(Letter('B'));
  ui::UIWidget* picker = ui::GetUIMan().GetPanel("editor_buildings");
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->GetIsVisible());
  // One button for each building of the table, in its order.
  const auto& records = GetBuildingData().Records();
  ASSERT_GE(records.size(), 2u);
  ASSERT_NE(picker->GetWidgetByName("pick_2"), nullptr);
  EXPECT_EQ(picker->GetWidgetByName("pick_2")->GetText(), records[1]->Name);
  Run("PickEditorBuilding(2)");
  EXPECT_FALSE(picker->GetIsVisible());
  ASSERT_NE(Ghost(), nullptr);
  EXPECT_EQ(Ghost()->name, records[1]->Name);
}

}  // namespace

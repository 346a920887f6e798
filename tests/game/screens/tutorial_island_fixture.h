// The sample's first island in the running level screen, with a tutorial table of the test's
// own: what the tutorial's tests start from.
#pragma once

#include <cstdlib>
#include <memory>

#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/buildings/data/building_data.h"
#include "game/buildings/data/building_sprites.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/screens/glade_island.h"
#include "game/screens/tutorial_step.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {

constexpr const char* kKindTable =
    "Tutorial = {\n"
    " { TutorialID = 'K_BUILDING', Type = 'building', Param2 = 'Cabin' },\n"
    " { TutorialID = 'K_BUILDING2', Type = 'building2', Param2 = 'Cabin', Param4 = 'Hotel' },\n"
    " { TutorialID = 'K_CONSULTANTS', Type = 'consultants' },\n"
    " { TutorialID = 'K_GOALS', Type = 'goals', Duration = 2 },\n"
    " { TutorialID = 'K_MESSAGE', Type = 'message' },\n"
    " { TutorialID = 'K_REPAIR', Type = 'repair' },\n"
    " { TutorialID = 'K_ROAD', Type = 'road', Param1 = 'road' },\n"
    " { TutorialID = 'K_DEMOLISH', Type = 'road', Param1 = 'Demolish', Param2 = 'Cabin' },\n"
    " { TutorialID = 'K_TILE', Type = 'specialtile', Param1 = 'any' },\n"
    " { TutorialID = 'K_TRASH', Type = 'trash' },\n"
    " { TutorialID = 'K_UI', Type = 'uipointer', Param1 = 'option_1' },\n"
    " { TutorialID = 'K_UI2', Type = 'uipointer2', Param1 = 'option_1', Param2 = 'option_2' },\n"
    " { TutorialID = 'K_UPGRADE', Type = 'upgrade' },\n"
    " { TutorialID = 'K_SCROLL', Type = 'scroll_building', Param1 = 'Cabin' },\n"
    " { TutorialID = 'K_SCROLL_NONE', Type = 'scroll_building' },\n"
    " { TutorialID = 'K_POINTER', Type = 'building_pointer', Param1 = 'cabin', Param2 = 'option_2' },\n"
    " { TutorialID = 'LEVEL_1_INTRO', Type = 'message', Duration = 3, Next = 'L1_ROAD', NextDelay = 1 },\n"
    " { TutorialID = 'L1_ROAD', Type = 'road', Param1 = 'road', Duration = 6, Next = 'L1_CABIN', NextDelay = 1 },\n"
    " { TutorialID = 'L1_CABIN', Type = 'building', Param2 = 'Cabin', Duration = 6 },\n"
    "}\n";

class TutorialIslandTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",
                          "maps/environment.lua", "ui/game_screen.ui", "ui/events.ui", "info/blueprints_data.lua",
                          "ui/advisor.ui", "info/event_data.lua"})
      Write(f, testing_support::SampleFile(f));
    Write("info/tutorial.lua", kKindTable);
    ui::GetUIMan().AddPanel("ui/events.ui");
    SetScreenGlobals(1024, 768);
    game = static_cast<VDAGameState*>(
        flow->AddState("game", std::make_unique<VDAGameState>(&camera, [] { return std::make_unique<GladeIsland>(); })));
  }
  void TearDown() override {
    game->DropLevel();
    flow.reset();
    DestroyTutorialData();
    DestroyBuildingEventData();
    DestroyBuildingData();
    DestroyBuildingSprites();
    DestroyBlueprints();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyConstants();
    ScreensTest::TearDown();
  }
  // The first island, its level started: the advisor greets and the tutorial can run.
  GladeIsland& StartLevel() {
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    GladeIsland* island = static_cast<GladeIsland*>(game->Island());
    EXPECT_NE(island, nullptr);
    island->Glade().SetupLevelStart(true);
    return *island;
  }
  VDAAdvisor& Advisor(GladeIsland& island) { return *island.Advisor().Advisor(); }
  std::unique_ptr<VDAAdvisorTutorial> Step(GladeIsland& island, const char* id) {
    return CreateTutorialStepFor(id, &Advisor(island));
  }
  VDAGameState* game = nullptr;
};

}  // namespace screens_test

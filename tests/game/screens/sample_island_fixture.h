// The sample's first level in the running level screen: the world's island with its HUD, made
// by the game state on a script's request, and the sample tables it reads.
#pragma once

#include <memory>

#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/screens/glade_island.h"
#include "game/screens/tutorial_data.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {

// The sample files the first level's screen reads.
inline const char* const kSampleIslandFiles[] = {
    "info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua", "info/constants.lua",
    "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",  "maps/environment.lua",
    "ui/game_screen.ui",  "ui/events.ui",              "info/blueprints_data.lua", "ui/advisor.ui",
    "info/event_data.lua"};

// Drops the tables a level of the sample reads, so that the next test reads them from its own folder.
inline void DropSampleTables() {
  DestroyBuildingEventData();
  DestroyBuildingData();
  DestroyBuildingSprites();
  DestroyBlueprints();
  DestroyResourceTables();
  DestroyLevelTables();
  DestroyConstants();
  DestroyTutorialData();
}

class SampleIslandTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Tables an earlier test read from its own folder are read again from the sample's.
    DropSampleTables();
    for (const char* f : kSampleIslandFiles) Write(f, testing_support::SampleFile(f));
    ui::GetUIMan().AddPanel("ui/events.ui");
    SetScreenGlobals(1024, 768);
    game = static_cast<VDAGameState*>(
        flow->AddState("game", std::make_unique<VDAGameState>(&camera, [] { return std::make_unique<GladeIsland>(); })));
  }
  void TearDown() override {
    game->DropLevel();
    flow.reset();
    DropSampleTables();
    ScreensTest::TearDown();
  }
  GladeIsland* Island() { return static_cast<GladeIsland*>(game->Island()); }
  VDAGameState* game = nullptr;
};

}  // namespace screens_test

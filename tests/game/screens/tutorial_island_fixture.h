// The sample's first island in the running level screen, with a tutorial table of the test's
// own: what the tutorial's tests start from.
#pragma once

#include <memory>

#include "game/screens/tutorial_step.h"
#include "tests/game/screens/sample_island_fixture.h"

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

class TutorialIslandTest : public SampleIslandTest {
 protected:
  void SetUp() override {
    SampleIslandTest::SetUp();
    Write("info/tutorial.lua", kKindTable);
  }
  void TearDown() override {
    // The steps go with the island before the records they read.
    game->DropLevel();
    DestroyTutorialData();
    SampleIslandTest::TearDown();
  }
  // The first island, its level started: the advisor greets and the tutorial can run.
  GladeIsland& StartLevel() {
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    GladeIsland* island = Island();
    EXPECT_NE(island, nullptr);
    island->Glade().SetupLevelStart(true);
    return *island;
  }
  VDAAdvisor& Advisor(GladeIsland& island) { return *island.Advisor().Advisor(); }
  std::unique_ptr<VDAAdvisorTutorial> Step(GladeIsland& island, const char* id) {
    return CreateTutorialStepFor(id, &Advisor(island));
  }
};

}  // namespace screens_test

// The tutorial's kinds on the sample's first island: what each kind is, where it points, what it
// prepares and when its lesson counts as learnt; the island's advisor greeting the player and
// leading through the tutorial, the same way on every run with the same seeds.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/manager/ui_manager.h"
#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/tables/building_data.h"
#include "game/screens/tutorial_kinds.h"
#include "game/world/tile.h"
#include "game/world/tools/brush.h"
#include "game/world/trash.h"
#include "tests/game/screens/tutorial_island_fixture.h"

namespace screens_test {
namespace {

using TutorialKindsTest = TutorialIslandTest;

TEST(RoadStepParams, ReadsUpToTheFirstEmptyParameter) {
  struct Case {
    const char* p[4];
    int flags;
    const char* building;
  } cases[] = {
      {{"road", "", "", ""}, RoadStepParams::kRoad, ""},
      {{"ROAD", "Demolish", "", ""}, RoadStepParams::kRoad | RoadStepParams::kDemolish, ""},
      {{"demolish", "Cabin", "", ""}, RoadStepParams::kDemolish, "Cabin"},
      {{"Cabin", "Hotel", "road", ""}, RoadStepParams::kRoad, "Cabin"},
      {{"road", "", "demolish", "Cabin"}, RoadStepParams::kRoad, ""},
      {{"", "road", "", ""}, 0, ""},
  };
  for (const Case& c : cases) {
    TUTORIAL_DATA r;
    r.Param1 = c.p[0];
    r.Param2 = c.p[1];
    r.Param3 = c.p[2];
    r.Param4 = c.p[3];
    const RoadStepParams got = ParseRoadStepParams(r);
    EXPECT_EQ(got.flags, c.flags) << c.p[0] << "," << c.p[1] << "," << c.p[2] << "," << c.p[3];
    EXPECT_EQ(got.buildingName, c.building) << c.p[0];
  }
  EXPECT_EQ(SpecialTileLand("PRIME"), 1);
  EXPECT_EQ(SpecialTileLand("eco"), 0);
  EXPECT_EQ(SpecialTileLand("beach"), 2);
  EXPECT_EQ(SpecialTileLand(""), 2);
}

TEST_F(TutorialKindsTest, EveryKeywordBuildsItsKind) {
  GladeIsland& island = StartLevel();
  struct Case {
    const char* id;
    bool persistent, overPopups, pointers, finishable;
  } cases[] = {
      {"K_BUILDING", false, false, true, false},   {"K_BUILDING2", false, false, true, false},
      {"K_CONSULTANTS", false, false, true, false}, {"K_GOALS", false, false, true, false},
      {"K_MESSAGE", false, false, false, true},     {"K_REPAIR", false, true, true, false},
      {"K_ROAD", false, false, true, false},        {"K_TILE", false, true, true, false},
      {"K_TRASH", false, true, true, false},        {"K_UI", false, false, true, true},
      {"K_UI2", false, false, true, true},          {"K_UPGRADE", false, false, true, false},
      {"K_SCROLL", false, false, true, false},      {"K_POINTER", false, false, true, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<VDAAdvisorTutorial> step = Step(island, c.id);
    ASSERT_NE(step, nullptr) << c.id;
    EXPECT_EQ(step->IsPersistent(), c.persistent) << c.id;
    EXPECT_EQ(step->PointersOverPopups(), c.overPopups) << c.id;
    EXPECT_EQ(step->HasPointers(), c.pointers) << c.id;
    EXPECT_EQ(step->CanFinish(), c.finishable) << c.id;
    EXPECT_TRUE(step->IsTutorial()) << c.id;
    EXPECT_EQ(step->Key, c.id);
  }
}

TEST_F(TutorialKindsTest, ToolStepsCompleteWhenTheirToolIsPicked) {
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  struct Case {
    const char* id;
    void (*pick)(VDAGlade&);
    bool complete;
  } cases[] = {
      {"K_ROAD", [](VDAGlade&) {}, false},
      {"K_ROAD", [](VDAGlade& g) { g.SetRoadBrush(); }, true},
      {"K_ROAD", [](VDAGlade& g) { g.SetDestroyBrush(); }, false},
      {"K_DEMOLISH", [](VDAGlade& g) { g.SetDestroyBrush(); }, true},
      {"K_DEMOLISH", [](VDAGlade& g) { g.SetRoadBrush(); }, false},
      {"K_BUILDING", [](VDAGlade&) {}, false},
      {"K_BUILDING", [](VDAGlade& g) { g.BuildBuilding("Cabin"); }, true},
      {"K_BUILDING", [](VDAGlade& g) { g.SetRoadBrush(); }, false},
      {"K_BUILDING2", [](VDAGlade& g) { g.BuildBuilding("Cabin"); }, true},
      {"K_UI", [](VDAGlade& g) { g.SetRoadBrush(); }, false},
  };
  for (const Case& c : cases) {
    glade.ClearBrush();
    std::unique_ptr<VDAAdvisorTutorial> step = Step(island, c.id);
    ASSERT_NE(step, nullptr) << c.id;
    step->OnSlideIn();
    c.pick(glade);
    EXPECT_EQ(step->IsComplete(), c.complete) << c.id << " with tool " << (glade.Brush() ? glade.Brush()->kind : -1);
    // Every kind is done once its time is up.
    step->Elapsed = step->Duration;
    EXPECT_TRUE(step->IsComplete()) << c.id;
  }
  glade.ClearBrush();
}

TEST_F(TutorialKindsTest, TrashStepDropsLitterOnACleanIslandAndEndsWhenItIsPickedUp) {
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  ASSERT_TRUE(glade.TrashList().empty());
  std::srand(5);
  glade.SnapCamera();
  ASSERT_FALSE(glade.IsGliding());
  std::unique_ptr<VDAAdvisorTutorial> step = Step(island, "K_TRASH");
  step->OnSlideIn();
  ASSERT_EQ(glade.TrashList().size(), 1u) << "a piece was dropped for the lesson";
  VDATrash* trash = glade.TrashList().front();
  EXPECT_FALSE(step->IsComplete());
  EXPECT_EQ(step->Pointer(0).kind, TutorialPointer::kWorld);
  // The camera glides to the litter's tile.
  EXPECT_TRUE(glade.IsGliding());
  trash->OnClick();
  glade.UpdateTrash(1.0f);
  EXPECT_TRUE(step->IsComplete());
}

TEST_F(TutorialKindsTest, SpecialTileStepPointsAtLandAndEndsWhenSomethingStandsOnIt) {
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  std::srand(3);
  std::unique_ptr<VDAAdvisorTutorial> step = Step(island, "K_TILE");
  step->OnSlideIn();
  ASSERT_EQ(step->Pointer(0).kind, TutorialPointer::kWorld);
  EXPECT_FALSE(step->IsComplete());
  // The pointed tile is land; a building's footprint on it is what the step waits for.
  int32_t x = -1, y = -1;
  ASSERT_TRUE(glade.WorldToTile(step->Pointer(0).position + glade.TileSize() * 0.5f, x, y));
  ASSERT_EQ(glade.GetTile(x, y)->kind, kTileWalk);
  glade.SetTileKind(x, y, kTileBuildingFootprint, false);
  EXPECT_TRUE(step->IsComplete());
  // The tile-kind overlay is on while the step shows and off once it hides.
  EXPECT_FALSE(glade.ToggleRenderSpecialTiles()) << "the overlay was on";
  glade.ToggleRenderSpecialTiles();
  step->OnHide();
  EXPECT_TRUE(glade.ToggleRenderSpecialTiles()) << "the overlay was off";
  glade.ToggleRenderSpecialTiles();
  // A step dropped while it shows (a flush deletes without hiding) takes its overlay with it.
  std::unique_ptr<VDAAdvisorTutorial> flushed = Step(island, "K_TILE");
  flushed->OnSlideIn();
  flushed.reset();
  EXPECT_TRUE(glade.ToggleRenderSpecialTiles()) << "the overlay was off";
  glade.ToggleRenderSpecialTiles();
}

TEST_F(TutorialKindsTest, TargetStepsWithoutTargetsEndAtTheirNextTick) {
  GladeIsland& island = StartLevel();
  // No incident of the sample is for the construction team, and with the cabins (the only
  // buildings that have an upgrade) already ordered torn down nothing can be upgraded: neither
  // finds anything, clears its arrows and gives up.
  for (VDABuilding* b : island.Glade().Buildings())
    if (!GetBuildingData().GetUpgradeName(b->name, 0).empty()) b->demolitionOrdered = true;
  for (const char* id : {"K_REPAIR", "K_UPGRADE"}) {
    std::unique_ptr<VDAAdvisorTutorial> step = Step(island, id);
    step->OnSlideIn();
    EXPECT_EQ(step->Pointer(0).kind, TutorialPointer::kNone) << id;
    EXPECT_GE(step->Elapsed, step->Duration) << id;
    EXPECT_TRUE(step->IsComplete()) << id;
  }
  // A scroll step without a building name ends at once.
  std::unique_ptr<VDAAdvisorTutorial> scroll = Step(island, "K_SCROLL_NONE");
  scroll->OnSlideIn();
  EXPECT_TRUE(scroll->Finished);
}

TEST_F(TutorialKindsTest, UpgradeStepSelectsAnUpgradableBuildingAndEndsWhenItIsRebuilt) {
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  Store().SetInt(32, 2);
  std::unique_ptr<VDAAdvisorTutorial> step = Step(island, "K_UPGRADE");
  step->OnSlideIn();
  ASSERT_EQ(step->Pointer(0).kind, TutorialPointer::kWorld);
  ASSERT_EQ(glade.SelectionList().size(), 1u);
  VDABuilding* cabin = static_cast<VDABuilding*>(glade.SelectionList().front());
  EXPECT_EQ(cabin->name, "Cabin");
  EXPECT_FALSE(step->IsComplete());
  cabin->constructing = true;
  EXPECT_TRUE(step->IsComplete());
  cabin->constructing = false;

  // "building_pointer" selects by name and then points at its widget instead.
  glade.ClearSelection();
  std::unique_ptr<VDAAdvisorTutorial> pointer = Step(island, "K_POINTER");
  pointer->OnSlideIn();
  EXPECT_EQ(pointer->Pointer(0).kind, TutorialPointer::kWidget);
  ASSERT_EQ(glade.SelectionList().size(), 1u);
  EXPECT_EQ(glade.SelectionList().front()->name, "Cabin");
  EXPECT_FALSE(pointer->IsComplete());
}

TEST_F(TutorialKindsTest, WidgetArrowsFollowTheirWidgets) {
  GladeIsland& island = StartLevel();
  std::unique_ptr<VDAAdvisorTutorial> two = Step(island, "K_UI2");
  two->OnSlideIn();
  EXPECT_EQ(two->Pointer(0).kind, TutorialPointer::kWidget);
  EXPECT_EQ(two->Pointer(1).kind, TutorialPointer::kWidget);
  // The build options sit at the bottom left: the arrow is above and right of the button.
  ui::UIWidget* option = island.Hud()->GameScreen()->GetWidgetByName("option_1");
  EXPECT_EQ(two->Pointer(0).corner, 0);
  EXPECT_NEAR(two->Pointer(0).position.x, option->GetPosition().x + option->GetSize().x, 1e-4f);
  // The consultants step points at the button; with no panel to wait for it is done.
  std::unique_ptr<VDAAdvisorTutorial> consultants = Step(island, "K_CONSULTANTS");
  consultants->OnSlideIn();
  EXPECT_EQ(consultants->Pointer(0).kind, TutorialPointer::kWidget);
  EXPECT_TRUE(consultants->IsComplete());
  Write("ui/consultants.ui", testing_support::SampleFile("ui/consultants.ui"));
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/consultants.ui");
  ASSERT_NE(panel, nullptr);
  panel->SetIsVisible(false);
  EXPECT_FALSE(consultants->IsComplete());
  panel->SetIsVisible(true);
  EXPECT_TRUE(consultants->IsComplete());
}

TEST_F(TutorialKindsTest, AGoalsStepThatNeverArmsEndsAfterItsTime) {
  GladeIsland& island = StartLevel();
  VDAAdvisor& advisor = Advisor(island);
  advisor.Flush(true);
  advisor.QueueMessage(Step(island, "K_GOALS"), false);
  advisor.ShowMessage("AFTER", "", false, false);
  for (int i = 0; i < 25 && advisor.GetMessage(0) && advisor.GetMessage(0)->Key == "K_GOALS"; ++i) {
    advisor.Update(0.1f);
    EXPECT_EQ(advisor.State(), kAdvisorClosed) << "never shown";
  }
  advisor.Update(0.1f);
  ASSERT_NE(advisor.GetMessage(0), nullptr);
  EXPECT_EQ(advisor.GetMessage(0)->Key, "AFTER");
}

TEST_F(TutorialKindsTest, TheIslandsAdvisorGreetsAndLeavesWithTheEditor) {
  GladeIsland& island = StartLevel();
  VDAAdvisor& advisor = Advisor(island);
  ASSERT_EQ(advisor.QueueSize(), 1u);
  EXPECT_TRUE(advisor.GetMessage(0)->IsTutorial()) << "the intro key is a tutorial step";
  EXPECT_TRUE(advisor.GetMessage(0)->Important);
  EXPECT_EQ(advisor.GetMessage(0)->Portrait, "advisor_level_1");
  // The island's frame drives the advisor.
  for (int i = 0; i < 10; ++i) island.Update(0.1f);
  EXPECT_NE(advisor.State(), kAdvisorClosed);
  // A saved island that resumes gets a new advisor: it welcomes the player back once the island's
  // record says the intro was shown, and without a record (no profile here) shows the intro again.
  island.Glade().FrameHooks().advisor->Start(false);
  EXPECT_EQ(Advisor(island).GetMessage(0)->Key, "LEVEL_1_INTRO");
  // The editor takes the advisor off the screen.
  island.Glade().FrameHooks().advisor->OnEditorStarted();
  EXPECT_EQ(Advisor(island).QueueSize(), 0u);
}

// The steps the first island passes and the frames they come up at.
std::vector<std::pair<int, std::string>> PlayTutorial(TutorialIslandTest* test, GladeIsland& island) {
  std::vector<std::pair<int, std::string>> seen;
  VDAAdvisor& advisor = *island.Advisor().Advisor();
  std::string last;
  for (int frame = 0; frame < 600; ++frame) {
    // The scripted player: the road tool a while after it was asked for, then a cabin.
    if (frame == 120) island.Glade().SetRoadBrush();
    if (frame == 260) island.Glade().BuildBuilding("Cabin");
    island.Update(0.05f);
    const VDAAdvisorMsg* head = advisor.GetMessage(0);
    const std::string key = head && advisor.State() == kAdvisorShown ? head->Key : "";
    if (key != last) seen.emplace_back(frame, key);
    last = key;
  }
  (void)test;
  return seen;
}

TEST_F(TutorialKindsTest, TheFirstIslandsTutorialRunsTheSameWayTwice) {
  std::vector<std::vector<std::pair<int, std::string>>> runs;
  for (int run = 0; run < 2; ++run) {
    std::srand(11);
    GladeIsland& island = StartLevel();
    runs.push_back(PlayTutorial(this, island));
    game->DropLevel();
  }
  EXPECT_EQ(runs[0], runs[1]);
  std::vector<std::string> keys;
  for (const auto& [frame, key] : runs[0])
    if (!key.empty()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"LEVEL_1_INTRO", "L1_ROAD", "L1_CABIN"}));
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TutorialIslandTest, AnArrowAtAWidgetHoldsTheWidgetByHandle) {
  GladeIsland& island = StartLevel();
  std::unique_ptr<VDAAdvisorTutorial> step = Step(island, "K_UI");
  step->OnSlideIn();
  ui::UIWidget* option = island.Hud()->GameScreen()->GetWidgetByName("option_1");
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(ui::ResolveWidget(step->Pointer(0).widget), option);
  // Once the widget has gone the arrow finds nothing to draw beside.
  std::unique_ptr<ui::UIWidget> gone = option->GetParent()->TakeChild(option);
  gone.reset();
  EXPECT_EQ(ui::ResolveWidget(step->Pointer(0).widget), nullptr);
  step->RenderWidgetPointers();
  // A world arrow holds no widget.
  step->SetPointer(0, math::Vec2(0.2f, 0.2f), math::Vec2(0.1f, 0.1f), false);
  EXPECT_EQ(step->Pointer(0).widget, ui::WidgetHandle());
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TutorialIslandTest, RepairStepStartsAConstructionIncidentAndEndsWhenItIsOver) {
  Write("info/event_data.lua",
        "Events = {\n"
        " { Name = 'EVT_BROKEN', Desc = 'EVT_BROKEN', ResponseTeam = 'Construction', BuildingType = 'all',\n"
        "   Duration = 30, ResponseTime = 2, IsDetrimental = true },\n"
        "}\n");
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  for (const VDABuilding* b : glade.Buildings()) ASSERT_FALSE(b->incident) << b->name;
  std::srand(2);
  std::unique_ptr<VDAAdvisorTutorial> step = Step(island, "K_REPAIR");
  step->OnSlideIn();
  VDABuilding* broken = nullptr;
  for (VDABuilding* b : glade.Buildings())
    if (b->incident) broken = b;
  ASSERT_NE(broken, nullptr) << "the lesson made a building to repair";
  EXPECT_EQ(step->Pointer(0).kind, TutorialPointer::kWorld);
  EXPECT_LT(step->Elapsed, step->Duration);
  EXPECT_FALSE(step->IsComplete());
  // A second repair step finds the running incident instead of starting another.
  std::unique_ptr<VDAAdvisorTutorial> again = Step(island, "K_REPAIR");
  again->OnSlideIn();
  int running = 0;
  for (const VDABuilding* b : glade.Buildings()) running += b->incident != nullptr;
  EXPECT_EQ(running, 1);
  broken->SetBuildingEvent(nullptr);
  EXPECT_TRUE(step->IsComplete());
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TutorialIslandTest, ALevelLoadWhileAStepShowsFreesTheOldAdvisorFirst) {
  GladeIsland& first = StartLevel();
  VDAAdvisor& advisor = Advisor(first);
  advisor.Flush(true);
  advisor.QueueMessage(Step(first, "K_TILE"), false);
  for (int i = 0; i < 20 && advisor.State() != kAdvisorShown; ++i) first.Update(0.05f);
  ASSERT_EQ(advisor.State(), kAdvisorShown);
  // A script asks for the level again while the step is on screen.
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  GladeIsland* second = static_cast<GladeIsland*>(game->Island());
  ASSERT_NE(second, nullptr);
  second->Glade().SetupLevelStart(true);
  ASSERT_NE(second->Advisor().Advisor(), nullptr);
  EXPECT_EQ(second->Advisor().Advisor()->GetMessage(0)->Key, "LEVEL_1_INTRO");
  for (int i = 0; i < 20; ++i) second->Update(0.05f);
  EXPECT_NE(second->Advisor().Advisor()->State(), kAdvisorClosed);
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

TEST_F(TutorialIslandTest, APausingStepHoldsTheIslandUntilAClickOnIt) {
  Write("info/tutorial.lua", "Tutorial = { { TutorialID = 'K_PAUSE', Type = 'message', PauseGame = true } }\n");
  GladeIsland& island = StartLevel();
  VDAGlade& glade = island.Glade();
  VDAAdvisor& advisor = Advisor(island);
  advisor.Flush(true);
  advisor.QueueMessage(Step(island, "K_PAUSE"), false);
  ASSERT_TRUE(glade.FrameHooks().advisor->IsBlocking());
  for (int i = 0; i < 20 && advisor.State() != kAdvisorShown; ++i) island.Update(0.05f);
  ASSERT_EQ(advisor.State(), kAdvisorShown) << "the advisor runs while it holds the island";
  EXPECT_TRUE(glade.IsPaused());
  ui::UIWidget* clickScreen = ui::GetUIMan().GetWidget(kAdvisorClickScreen);
  ASSERT_NE(clickScreen, nullptr);
  EXPECT_TRUE(clickScreen->GetIsVisible());
  // A release over the island ends the step: it slides out, and the island goes on after it.
  glade.OnMouseUp(0, math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(advisor.State(), kAdvisorSlidingOut);
  EXPECT_FALSE(clickScreen->GetIsVisible());
  for (int i = 0; i < 20 && advisor.QueueSize() > 0; ++i) island.Update(0.05f);
  EXPECT_EQ(advisor.QueueSize(), 0u);
  island.Update(0.05f);
  EXPECT_FALSE(glade.IsPaused());
}

}  // namespace
}  // namespace screens_test

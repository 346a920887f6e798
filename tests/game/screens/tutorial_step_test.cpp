// Tutorial steps: where arrows go, a step's life in the advisor with a fake kind, the Gold top-up
// and the saved "shown" mark, chaining, and the first levels' tutorial start.
#include <gtest/gtest.h>

#include <set>

#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/level_data.h"
#include "game/screens/tutorial_step.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

class StepHost : public AdvisorHost {
 public:
  const VDA_LEVEL_DATA* LevelRecord() const override { return &level; }
  bool IsSandbox() const override { return sandbox; }
  bool IsDragging() const override { return false; }
  bool HasOpenPopups() const override { return false; }
  bool HasGoalManager() const override { return true; }
  std::vector<std::string> OpenGoalAdvisorKeys() const override { return goals; }
  std::vector<std::string> RunningIncidentTeams() const override { return {}; }
  void QueueSound(int index) override { sounds.push_back(index); }
  math::Vec2 CameraPosition() const override { return math::Vec2(0.0f, 0.0f); }
  int32_t GetGold() const override { return gold; }
  void SetGold(int32_t v) override { gold = v; }
  int GetTutorialState(const std::string& id) const override { return shown.count(id) ? shown.at(id) : 0; }
  void SetTutorialState(const std::string& id, int v) override { shown[id] = v; }
  bool IsTutorialPending(const std::string& id) const override { return pending.count(id) > 0; }
  void SetTutorialPending(const std::string& id, bool on) override {
    if (on)
      pending.insert(id);
    else
      pending.erase(id);
  }
  // No island and no display: the kinds find no targets.
  VDAGlade* Island() const override { return nullptr; }
  ui::UIWidget* FindOptionButton(const std::string&) const override { return nullptr; }
  bool BuildingNeedsBlueprint(const std::string&) const override { return false; }

  VDA_LEVEL_DATA level;
  bool sandbox = false;
  std::vector<std::string> goals;
  std::vector<int> sounds;
  int32_t gold = 100;
  std::map<std::string, int> shown;
  std::set<std::string> pending;
};

// A kind the test drives: it arms and completes when told.
class FakeKind : public VDAAdvisorTutorial {
 public:
  using VDAAdvisorTutorial::VDAAdvisorTutorial;
  bool CanStart() override { return canStart; }
  bool CanArm() override { return armNow; }
  bool IsComplete() override { return completeNow; }
  static bool canStart, armNow, completeNow;
};
bool FakeKind::canStart = true;
bool FakeKind::armNow = false;
bool FakeKind::completeNow = false;

std::unique_ptr<VDAAdvisorTutorial> BuildFake(VDAAdvisor* a, const TUTORIAL_DATA* r) {
  return std::make_unique<FakeKind>(a, r);
}

// A kind with one arrow at a widget and one at a map place; it counts its aiming.
class AimingKind : public VDAAdvisorTutorial {
 public:
  using VDAAdvisorTutorial::VDAAdvisorTutorial;
  bool HasPointers() override { return true; }
  bool CanArm() override { return true; }
  bool IsComplete() override { return false; }
  void OnSlideIn() override {
    ++slideIns;
    PointAtWidgetByName(0, "aim_panel", "aim_button");
    SetPointer(1, math::Vec2(0.1f, 0.1f), math::Vec2(0.05f, 0.05f), false);
  }
  static int slideIns;
};
int AimingKind::slideIns = 0;

std::unique_ptr<VDAAdvisorTutorial> BuildAiming(VDAAdvisor* a, const TUTORIAL_DATA* r) {
  return std::make_unique<AimingKind>(a, r);
}

class TutorialStepTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    Write("ui/advisor.ui", testing_support::SampleFile("ui/advisor.ui"));
    Write("info/tutorial.lua",
              "Tutorial = {\n"
              " { TutorialID = 'T_FAKE', Type = 'road', Next = 'T_MSG', NextDelay = 3 },\n"
              " { TutorialID = 'T_MSG', Type = 'message', Duration = 2 },\n"
              " { TutorialID = 'T_FUNDS', Type = 'message', MinimumFunds = 500, AltText = 'T_FUNDS_AGAIN' },\n"
              " { TutorialID = 'T_PAUSE', Type = 'message', PauseGame = true },\n"
              " { TutorialID = 'T_LAST', Type = 'road', NextDelay = 5 },\n"
              "}\n");
    host.level.Name = "level_1";
    host.level.IntroText = "LEVEL_1_INTRO";
    SetTutorialKindBuilder(kStepRoad, &BuildFake);
    VDAAdvisor::SetStepFactory(&CreateTutorialStep);
    FakeKind::canStart = true;
    FakeKind::armNow = false;
    FakeKind::completeNow = false;
  }
  void TearDown() override {
    VDAAdvisor::SetStepFactory(nullptr);
    SetTutorialKindBuilder(kStepRoad, nullptr);
    DestroyTutorialData();
    ScreensTest::TearDown();
  }
  std::unique_ptr<VDAAdvisor> Quiet() {
    auto a = std::make_unique<VDAAdvisor>(&host, true);
    a->Flush(true);
    a->Update(0.0f);
    return a;
  }
  void Run(VDAAdvisor& a, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) a.Update(0.1f);
  }
  StepHost host;
};

class ScrollingHost : public StepHost {
 public:
  math::Vec2 CameraPosition() const override { return camera; }
  math::Vec2 camera{0.0f, 0.0f};
};

// The screen or the camera changing re-aims the arrows of the step on screen: the widget arrow
// follows its widget, the map arrow picks its corner for where the place now is on screen, and
// the step's own aiming (which may move the camera or start things) does not run again.
TEST_F(TutorialStepTest, ArrowsFollowTheirWidgetAndTheCameraWithoutAimingAnew) {
  Write("ui/aim.ui",
        "Panel = { Name = 'aim_panel', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {\n"
        "  { Name = 'aim_button', Pos = { 0.1, 0.1 }, Size = { 0.1, 0.05 } } } }\n");
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/aim.ui");
  ASSERT_NE(panel, nullptr);
  ui::UIWidget* button = panel->GetWidgetByName("aim_button");
  ASSERT_NE(button, nullptr);
  SetTutorialKindBuilder(kStepRoad, &BuildAiming);
  AimingKind::slideIns = 0;
  ScrollingHost scrolling;
  scrolling.level = host.level;
  auto a = std::make_unique<VDAAdvisor>(&scrolling, true);
  a->Flush(true);
  a->Update(0.0f);
  auto* step = static_cast<AimingKind*>(a->ShowMessage("T_LAST", "", false, true));
  ASSERT_NE(step, nullptr);
  // Not on screen yet: nothing to aim.
  a->OnScreenChanged();
  a->UpdateWorldPointers();
  EXPECT_EQ(step->Pointer(0).kind, TutorialPointer::kNone);
  Run(*a, 2.0f);
  ASSERT_EQ(a->State(), kAdvisorShown);
  ASSERT_EQ(AimingKind::slideIns, 1);
  ASSERT_EQ(step->Pointer(0).kind, TutorialPointer::kWidget);
  const int cornerBefore = step->Pointer(0).corner;
  const math::Vec2 before = step->Pointer(0).position;

  // The widget moves to the other side of the screen.
  button->SetPosition(math::Vec2(0.8f, 0.8f));
  a->OnScreenChanged();
  EXPECT_NE(step->Pointer(0).corner, cornerBefore);
  EXPECT_GT(step->Pointer(0).position.x, before.x + 0.5f);
  EXPECT_GT(step->Pointer(0).position.y, before.y + 0.5f);

  // The camera scrolls the map place to the bottom right: its arrow takes another corner, and
  // the place stays where it is on the map.
  const int worldCorner = step->Pointer(1).corner;
  scrolling.camera = math::Vec2(-0.7f, -0.7f);
  a->UpdateWorldPointers();
  EXPECT_NE(step->Pointer(1).corner, worldCorner);
  EXPECT_FLOAT_EQ(step->Pointer(1).position.x, 0.1f);
  EXPECT_EQ(AimingKind::slideIns, 1) << "re-aiming never runs the step's own aiming again";

  // The widget goes: its arrow stays where it was and is not drawn.
  const math::Vec2 last = step->Pointer(0).position;
  ui::GetUIMan().RemovePanel(panel);
  a->OnScreenChanged();
  EXPECT_FLOAT_EQ(step->Pointer(0).position.x, last.x);
  a->Flush(true);
  a->Update(0.0f);
}

TEST_F(TutorialStepTest, ChooseCorner) {
  const math::Vec2 sprite(0.05f, 0.06f);
  const math::Vec2 sizes[4] = {sprite, sprite, sprite, sprite};
  const math::Vec2 box(0.1f, 0.1f);
  struct Case {
    const char* what;
    math::Vec2 at;
    int corner;
    math::Vec2 offset;
  };
  const Case cases[] = {
      {"bottom-left", {0.1f, 0.7f}, 0, {0.1f, -0.06f}},
      {"bottom-right", {0.7f, 0.7f}, 1, {-0.05f, -0.06f}},
      {"top-left", {0.1f, 0.1f}, 2, {0.1f, 0.1f}},
      {"top-right", {0.7f, 0.1f}, 3, {-0.05f, 0.1f}},
      {"right of and below, arrow off screen", {1.2f, 1.2f}, kPointerOffScreen, {-0.05f, -0.06f}},
      {"far above the screen", {0.1f, -0.5f}, kPointerOffScreen, {0.1f, 0.1f}},
  };
  for (const Case& c : cases) {
    math::Vec2 offset;
    EXPECT_EQ(ChooseCorner(c.at, box, sizes, &offset), c.corner) << c.what;
    EXPECT_FLOAT_EQ(offset.x, c.offset.x) << c.what;
    EXPECT_FLOAT_EQ(offset.y, c.offset.y) << c.what;
  }
}

TEST_F(TutorialStepTest, LifeCycleWithAFakeKind) {
  auto a = Quiet();
  VDAAdvisorMsg* step = a->ShowMessage("T_FAKE", "", false, true);
  ASSERT_NE(step, nullptr);
  EXPECT_TRUE(step->IsTutorial());
  EXPECT_TRUE(step->IsPersistent());
  Run(*a, 5.0f);
  EXPECT_EQ(a->State(), kAdvisorClosed) << "not armed: not shown";
  FakeKind::armNow = true;
  Run(*a, 0.2f);
  EXPECT_NE(a->State(), kAdvisorClosed);
  Run(*a, 2.0f);
  EXPECT_EQ(a->State(), kAdvisorShown);
  Run(*a, 30.0f);
  EXPECT_EQ(a->State(), kAdvisorShown) << "persistent until complete";

  // Forced out while neither complete nor finishable: back at the head, shown again after 15 s.
  a->Dismiss(true);
  Run(*a, 1.0f);
  EXPECT_EQ(a->State(), kAdvisorClosed);
  ASSERT_EQ(a->GetMessage(0), step);
  EXPECT_FLOAT_EQ(step->DelayTotal, 15.0f);
  Run(*a, 14.0f);
  EXPECT_EQ(a->State(), kAdvisorClosed);
  Run(*a, 1.5f);
  EXPECT_NE(a->State(), kAdvisorClosed);
  Run(*a, 1.0f);

  // Complete: it slides out, finishes, and its Next comes after NextDelay.
  FakeKind::completeNow = true;
  Run(*a, 1.0f);
  ASSERT_EQ(a->QueueSize(), 1u);
  VDAAdvisorMsg* next = a->GetMessage(0);
  EXPECT_EQ(next->Key, "T_MSG");
  EXPECT_FLOAT_EQ(next->DelayTotal, 3.0f);
  EXPECT_FLOAT_EQ(next->Duration, 2.0f);
}

// The saved island keeps the step a chain goes on with: a finished step hands the mark to its
// Next, a resumed advisor queues the marked step behind its greeting, and a flush drops the mark
// of every step it throws away.
TEST_F(TutorialStepTest, TheChainsPlaceIsKeptForAResumedIsland) {
  auto a = Quiet();
  FakeKind::armNow = true;
  a->ShowMessage("T_FAKE", "", false, true);
  EXPECT_TRUE(host.pending.empty()) << "a step asked for under its key is no chain's place";
  Run(*a, 2.0f);
  FakeKind::completeNow = true;
  Run(*a, 1.0f);
  ASSERT_EQ(a->QueueSize(), 1u);
  EXPECT_EQ(host.pending, std::set<std::string>{"T_MSG"});
  a.reset();

  host.shown[VDAAdvisor::kIntroShownState] = 1;
  auto resumed = std::make_unique<VDAAdvisor>(&host, false);
  ResumeTutorial(resumed.get());
  ASSERT_EQ(resumed->QueueSize(), 2u);
  EXPECT_EQ(resumed->GetMessage(0)->Key, "WELCOME_BACK");
  EXPECT_EQ(resumed->GetMessage(1)->Key, "T_MSG");
  // Shown to its end, it hands the mark on to no one.
  Run(*resumed, 40.0f);
  EXPECT_TRUE(host.pending.empty());

  host.pending = {"T_MSG"};
  ResumeTutorial(resumed.get());
  resumed->Flush(true);
  EXPECT_TRUE(host.pending.empty()) << "a stage's end drops the chain for good";
}

TEST_F(TutorialStepTest, StepsThatCannotStartOrNeverArm) {
  auto a = Quiet();
  FakeKind::canStart = false;
  EXPECT_EQ(a->ShowMessage("T_FAKE", "", false, true)->IsTutorial(), false) << "a plain message instead";
  a->Flush(true);

  // A step that never arms ends after its time instead of holding the queue.
  FakeKind::canStart = true;
  a->ShowMessage("T_LAST", "", false, true);
  a->QueueMessage(std::make_unique<VDAAdvisorMsg>(a.get()), false);
  Run(*a, 15.5f);
  ASSERT_GE(a->QueueSize(), 1u);
  EXPECT_FALSE(a->GetMessage(0)->IsTutorial());
}

TEST_F(TutorialStepTest, RandomHintAfterNextDelayWhenNothingFollows) {
  auto a = Quiet();
  host.goals = {"ADVISOR_GOAL"};
  FakeKind::armNow = true;
  a->ShowMessage("T_LAST", "", false, true);
  Run(*a, 2.0f);
  ASSERT_EQ(a->State(), kAdvisorShown);
  FakeKind::completeNow = true;  // finished normally, not timed out
  Run(*a, 1.0f);
  ASSERT_EQ(a->QueueSize(), 1u);
  EXPECT_EQ(a->GetMessage(0)->Key, "ADVISOR_GOAL");
  EXPECT_FLOAT_EQ(a->GetMessage(0)->DelayTotal, 5.0f);
}

TEST_F(TutorialStepTest, ShowingTopsUpGoldOnceAndMarksTheStep) {
  struct Case {
    int32_t gold;
    bool shownBefore;
    int32_t goldAfter;
    bool sound;
    const char* key;
  };
  const Case cases[] = {{100, false, 500, true, "T_FUNDS"},
                        {800, false, 800, false, "T_FUNDS"},
                        {100, true, 100, false, "T_FUNDS_AGAIN"}};
  for (const Case& c : cases) {
    host.gold = c.gold;
    host.sounds.clear();
    host.shown.clear();
    if (c.shownBefore) host.shown["T_FUNDS"] = 1;
    auto a = Quiet();
    a->ShowMessage("T_FUNDS", "", false, true);
    Run(*a, 1.0f);
    ASSERT_EQ(a->State(), kAdvisorShown) << c.key;
    EXPECT_EQ(host.gold, c.goldAfter) << c.key;
    EXPECT_EQ(std::count(host.sounds.begin(), host.sounds.end(), kSoundMoneyEarned), c.sound ? 1 : 0) << c.key;
    EXPECT_EQ(host.GetTutorialState("T_FUNDS"), 1) << c.key;
    EXPECT_EQ(a->GetMessage(0)->UseAltText() ? a->GetMessage(0)->AltKey : a->GetMessage(0)->Key, c.key);
  }
}

TEST_F(TutorialStepTest, PausingStepOwnsTheClickScreen) {
  auto a = Quiet();
  ui::UIWidget* screen = ui::UIManager::Instance().GetWidget(kAdvisorClickScreen);
  ASSERT_NE(screen, nullptr);
  a->ShowMessage("T_PAUSE", "", false, true);
  Run(*a, 1.0f);
  EXPECT_TRUE(a->IsCurrentBlocking());
  EXPECT_TRUE(screen->GetIsVisible());
  EXPECT_EQ(screen->GetEventScript(ui::kEventLmbRelease), "GetGlade():EndTutorial()");
  // A step built meanwhile (a hint after a goal) leaves it alone.
  auto other = CreateTutorialStep("T_MSG", a.get());
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(screen->GetIsVisible());
  // A click ends the step and the screen goes.
  a->EndTutorial();
  EXPECT_FALSE(screen->GetIsVisible());
  Run(*a, 1.0f);
  EXPECT_EQ(a->QueueSize(), 0u);
  EXPECT_FALSE(a->IsCurrentBlocking());
}

TEST_F(TutorialStepTest, StartLevelTutorial) {
  host.goals = {"ADVISOR_GOAL"};
  struct Case {
    const char* level;
    bool sandbox, suppress, hint;
  };
  const Case cases[] = {{"level_3", false, false, true}, {"LEVEL_5", false, false, true},
                        {"level_6", false, false, false}, {"level_3", true, false, false},
                        {"level_3", false, true, false}};
  for (const Case& c : cases) {
    host.level.Name = c.level;
    host.sandbox = c.sandbox;
    auto a = Quiet();
    EXPECT_EQ(StartLevelTutorial(&host.level, a.get(), c.suppress), nullptr);
    EXPECT_EQ(a->QueueSize(), c.hint ? 1u : 0u) << c.level << c.sandbox << c.suppress;
  }
}

}  // namespace
}  // namespace screens_test

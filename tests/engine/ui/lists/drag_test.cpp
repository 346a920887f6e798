// The drag handle: what it drags, clamping to the game area, its scripts, the cases that start no
// drag, ends and cancels, a dragged window deleted mid-drag; and the flex effect.
#include "engine/ui/widgets/ui_drag.h"
#include "tests/engine/ui/lists/lists_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using ui::UIDragWidget;
using ui_test::ListsTest;

// Drives the drag handle through synthetic pointer events and UI ticks, on a panel holding a
// window with a grip in it and a loose handle. A press picks the drag target, moves shift it and a
// release ends the drag, while the grip's scripts count starts and ends in globals that the tests
// read back. The running drag is reached through static calls and belongs to no fixture, so
// teardown has to cancel it. The last test covers the flex effect, whose hooks replace its tick
// and render results.
class DragTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    panel = Panel("drag.ui", R"(
Panel = { Name = 'P', Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = 'Window', Pos = { 0.2, 0.2 }, Size = { 0.3, 0.4 }, Children = {
    { Name = 'Grip', Type = 'drag', Pos = { 0, 0 }, Size = { 0.3, 0.05 },
      StartDragScript = "started = (started or 0) + 1", EndDragScript = "dropped = (dropped or 0) + 1" },
  } },
  { Name = 'Loose', Type = 'drag', Pos = { 0.7, 0.7 }, Size = { 0.1, 0.1 }, DoNotPushToFront = 1 },
} }
)");
    ASSERT_NE(panel, nullptr);
    window = panel->GetWidgetByName("Window");
    grip = dynamic_cast<UIDragWidget*>(panel->GetWidgetByName("Grip"));
    loose = dynamic_cast<UIDragWidget*>(panel->GetWidgetByName("Loose"));
    ASSERT_TRUE(window && grip && loose);
    // Added after the panel, so it is the topmost one until a press on the grip brings the panel
    // forward.
    back = Add(nullptr, "Back", Vec2(0, 0), Vec2(0.1f, 0.1f));
  }
  void TearDown() override {
    // Cancelled while the widgets still exist, so a test that stops mid-drag leaves no target
    // behind for the next one.
    UIDragWidget::CancelDrag();
    ListsTest::TearDown();
  }
  static void Tick() { ui::GetUIMan().Tick(0.016f); }

 public:
  // Public because the lambdas in ADragEndsWhenItsWindowOrGripGoesOrHides reach these through a
  // DragTest&, which protected access would refuse inside a derived test class.
  ui::UIWidget* panel = nullptr;
  ui::UIWidget* window = nullptr;
  ui::UIWidget* back = nullptr;
  UIDragWidget* grip = nullptr;
  UIDragWidget* loose = nullptr;
};

TEST_F(DragTest, AGripDragsItsWindowWithinTheScreenAndRunsItsScripts) {
  ui::UIManager& m = ui::GetUIMan();
  Tick();
  ASSERT_EQ(m.PanelAt(m.PanelCount() - 1), back);
  // The pointer lands 0.05 right of and 0.01 below the window's corner at 0.2, 0.2. The drag keeps
  // that offset, so a pointer at 0.35, 0.31 puts the corner at 0.3, 0.3.
  MoveTo(Vec2(0.25f, 0.21f));
  Press();
  EXPECT_EQ(UIDragWidget::GetDragTarget(), window);
  EXPECT_EQ(Number("started"), 1);
  EXPECT_EQ(m.PanelAt(m.PanelCount() - 1), panel);  // brought to the front
  struct Step {
    Vec2 pointer;
    Vec2 corner;
  } steps[] = {
      {Vec2(0.35f, 0.31f), Vec2(0.3f, 0.3f)},
      {Vec2(0.99f, 0.5f), Vec2(0.7f, 0.49f)},   // the right edge stops at 1 - 0.3
      {Vec2(0.5f, -0.2f), Vec2(0.45f, 0.0f)},   // the top edge stops at 0
      {Vec2(0.1f, 0.99f), Vec2(0.05f, 0.6f)},   // the bottom at 1 - 0.4
  };
  // Clamping must not alter the offset: after the right edge has held the window at 0.7, a pointer
  // at x 0.5 gives 0.45 straight away.
  for (const Step& s : steps) {
    MoveTo(s.pointer);
    Tick();
    EXPECT_NEAR(window->GetPosition().x, s.corner.x, 1e-5f);
    EXPECT_NEAR(window->GetPosition().y, s.corner.y, 1e-5f);
    EXPECT_NEAR(grip->GetPosition().y, s.corner.y, 1e-5f);  // the grip moves with its window
  }
  Release();
  // The second tick shows that a finished drag does not run its end script again.
  Tick();
  Tick();
  EXPECT_EQ(UIDragWidget::GetDragTarget(), nullptr);
  EXPECT_EQ(Number("dropped"), 1);
  MoveTo(Vec2(0.2f, 0.2f));
  Tick();
  EXPECT_NEAR(window->GetPosition().x, 0.05f, 1e-5f);  // no longer follows
}

// On a machine that draws a frame or two a second, a press, the moves and the release all fall
// between two ticks: the window still ends where the pointer was released, and a click on the grip
// runs both scripts and leaves it in place, as over several frames.
TEST_F(DragTest, AWholeDragOrClickBetweenTwoTicksActsAsOverManyFrames) {
  Tick();
  MoveTo(Vec2(0.25f, 0.21f));
  Press();
  // With no tick in between, the event handlers alone must move the window: 0.45 - 0.05 and 0.41 -
  // 0.01 give 0.4, 0.4.
  for (const Vec2 p : {Vec2(0.3f, 0.25f), Vec2(0.4f, 0.35f), Vec2(0.45f, 0.41f)}) MoveTo(p);
  Release();
  EXPECT_EQ(UIDragWidget::GetDragTarget(), nullptr);
  EXPECT_EQ(Number("started"), 1);
  EXPECT_EQ(Number("dropped"), 1);
  EXPECT_NEAR(window->GetPosition().x, 0.4f, 1e-5f);
  EXPECT_NEAR(window->GetPosition().y, 0.4f, 1e-5f);
  Tick();
  EXPECT_NEAR(window->GetPosition().x, 0.4f, 1e-5f);
  EXPECT_EQ(Number("dropped"), 1);

  // The grip has moved along and now starts at 0.4, 0.4, so this click meets it at the same offset
  // as before.
  testing_support::Click(Vec2(0.45f, 0.41f));
  EXPECT_EQ(Number("started"), 2);
  EXPECT_EQ(Number("dropped"), 2);
  EXPECT_NEAR(window->GetPosition().x, 0.4f, 1e-5f);
  EXPECT_NEAR(window->GetPosition().y, 0.4f, 1e-5f);
  Tick();
  EXPECT_EQ(Number("dropped"), 2);
}

TEST_F(DragTest, PressesThatStartNoDrag) {
  // The order matters: the first case needs a UI that has never ticked, and later cases tick it
  // for good. The last point is inside the window, which reaches down to 0.6, but below the grip,
  // which ends at 0.25.
  struct Case {
    const char* what;
    Vec2 point;
    int button;
    bool tickFirst;
  } cases[] = {
      {"before the first tick", Vec2(0.25f, 0.21f), 0, false},
      {"right button", Vec2(0.25f, 0.21f), 1, true},
      {"outside the grip", Vec2(0.25f, 0.4f), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tickFirst) Tick();
    MoveTo(c.point);
    input::MouseManager::Instance().OnButtonDown(c.button);
    EXPECT_EQ(UIDragWidget::GetDragTarget(), nullptr);
    input::MouseManager::Instance().OnButtonUp(c.button);
  }
  EXPECT_TRUE(IsNil("started"));
}

TEST_F(DragTest, AHandleInAPanelDragsItselfAndOnlyOneDragRuns) {
  ui::UIManager& m = ui::GetUIMan();
  Tick();
  MoveTo(Vec2(0.75f, 0.75f));
  Press();
  EXPECT_EQ(UIDragWidget::GetDragTarget(), loose);
  EXPECT_EQ(m.PanelAt(m.PanelCount() - 1), back);  // DoNotPushToFront
  // A press on the other grip while this drag runs starts nothing.
  EXPECT_FALSE(grip->OnButtonDown(Vec2(0.25f, 0.21f), false));
  EXPECT_EQ(UIDragWidget::GetDragTarget(), loose);
  // The offset here is 0.05 both ways, giving 0.8, 0.9; y just reaches the limit of 1 - 0.1.
  MoveTo(Vec2(0.85f, 0.95f));
  Tick();
  EXPECT_NEAR(loose->GetPosition().x, 0.8f, 1e-5f);
  EXPECT_NEAR(loose->GetPosition().y, 0.9f, 1e-5f);
  Release();
  Tick();
  EXPECT_EQ(UIDragWidget::GetDragTarget(), nullptr);
  EXPECT_TRUE(IsNil("dropped"));  // the other grip's end script is not this drag's
}

TEST_F(DragTest, ADragEndsWhenItsWindowOrGripGoesOrHides) {
  struct Case {
    const char* what;
    void (*act)(DragTest&);
  } cases[] = {
      {"window deleted", [](DragTest& t) { t.panel->DeleteChild(t.window); }},
      {"panel removed", [](DragTest& t) { ui::GetUIMan().RemovePanel(t.panel); }},
      {"grip hidden", [](DragTest& t) { t.grip->SetIsVisible(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each act destroys or hides widgets, so every case rebuilds the fixture, which also refreshes
    // the pointers and the script globals.
    TearDown();
    SetUp();
    Tick();
    MoveTo(Vec2(0.25f, 0.21f));
    Press();
    ASSERT_EQ(UIDragWidget::GetDragTarget(), window);
    c.act(*this);
    // Moving and ticking after the act would use the old target if the drag still held it.
    MoveTo(Vec2(0.4f, 0.4f));
    Tick();
    Tick();
    EXPECT_EQ(UIDragWidget::GetDragTarget(), nullptr);
    Release();
    Tick();
    // A drag cut short is not a drop: the end script stays unrun even once the button is released.
    EXPECT_TRUE(IsNil("dropped"));
  }
}

TEST_F(DragTest, SavedGripsWriteOnlyTheKeysTheyUse) {
  ExpectRoundTrip(panel);
  const std::string text = ReadFile("ui/first.ui");
  EXPECT_NE(text.find("StartDragScript = \"started = (started or 0) + 1\""), std::string::npos);
  // The grip leaves this key at its default, so only the loose handle may write it.
  EXPECT_EQ(text.find("DoNotPushToFront = 0"), std::string::npos);
  EXPECT_NE(text.find("DoNotPushToFront = 1"), std::string::npos);
  size_t scripts = 0;
  // The search text is the shared tail of StartDragScript and EndDragScript, so two hits mean one
  // of each.
  for (size_t at = text.find("DragScript"); at != std::string::npos; at = text.find("DragScript", at + 1)) ++scripts;
  EXPECT_EQ(scripts, 2u);  // only the grip has them
}

TEST_F(DragTest, AFlexEffectRunsItsHooksAndClonesAsAPlainWidget) {
  ui::UIWidget* p = Panel("flex.ui", "Panel = { Name = 'F', Size = { 1, 1 }, Children = { "
                                     "{ Name = 'Fx', Type = 'flexeffect', Size = { 0.1, 0.1 } } } }");
  ASSERT_NE(p, nullptr);
  auto* flex = dynamic_cast<ui::UIFlexEffect*>(p->GetWidgetByName("Fx"));
  ASSERT_NE(flex, nullptr);
  EXPECT_EQ(flex->GetTypeNumber(), ui::kTypeFlexEffect);
  // Without hooks, a visible effect reports true from both calls.
  EXPECT_TRUE(flex->Tick(0.1f));
  EXPECT_TRUE(flex->Render(false));
  float ticked = 0.0f;
  flex->tickHook = [&ticked](float dt) {
    ticked += dt;
    return false;
  };
  flex->renderHook = [](bool force) { return force; };
  // The hook's result becomes the result of Tick. The sum is 0.25 because the earlier 0.1 passed
  // before the hook was set.
  EXPECT_FALSE(flex->Tick(0.25f));
  EXPECT_FLOAT_EQ(ticked, 0.25f);
  EXPECT_FALSE(flex->Render(false));
  EXPECT_TRUE(flex->Render(true));
  flex->SetIsVisible(false);
  flex->renderHook = nullptr;
  // With the hook gone, a hidden effect renders only when forced.
  EXPECT_FALSE(flex->Render(false));
  EXPECT_TRUE(flex->Render(true));
  std::unique_ptr<ui::UIWidget> copy = flex->Clone();
  EXPECT_EQ(dynamic_cast<ui::UIFlexEffect*>(copy.get()), nullptr);
  ui::GetUIMan().DeleteLater(std::move(copy));
}

}  // namespace

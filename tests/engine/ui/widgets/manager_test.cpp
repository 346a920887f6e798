// The UI manager: panel order, the move pass, tips, the shown switch, drag and drop.
#include "tests/engine/ui/widgets/ui_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;
using ui_test::UITest;

// Panels are kept from back to front, and a click goes to the last one that covers the point. A
// covers 0 to 0.5 and B 0.25 to 0.75, so both want the click at 0.3.
TEST_F(UITest, TheLaterPanelTakesTheClickUntilPushedBack) {
  ui::UIWidget* a = Add(nullptr, "A", Vec2(0.0f, 0.0f), Vec2(0.5f, 0.5f));
  ui::UIWidget* b = Add(nullptr, "B", Vec2(0.25f, 0.25f), Vec2(0.5f, 0.5f));
  a->SetEventScript(ui::kEventLmbRelease, "hit = 'A'");
  b->SetEventScript(ui::kEventLmbRelease, "hit = 'B'");
  ui::UIManager& m = ui::GetUIMan();
  Click(Vec2(0.3f, 0.3f));
  EXPECT_EQ(String("hit"), "B");
  EXPECT_TRUE(m.PushPanelToBack(b));
  Click(Vec2(0.3f, 0.3f));
  EXPECT_EQ(String("hit"), "A");
  EXPECT_TRUE(m.PushPanelToFront(b));
  // With two panels, index 1 is the front.
  EXPECT_EQ(m.PanelAt(1), b);
  EXPECT_TRUE(b->RenameWidget("Zed"));
  // The lookup ignores case: the panel renamed Zed is found as zed.
  EXPECT_EQ(m.GetPanel("zed"), b);
  EXPECT_TRUE(a->RenameWidget("Ay"));  // a panel renamed comes to the front
  EXPECT_EQ(m.PanelAt(1), a);

  // This widget has no parent and was never added to the manager, so each panel operation must
  // refuse it and return false.
  ui::UIWidget stray(nullptr, "Stray");
  EXPECT_FALSE(m.PushPanelToBack(&stray));
  EXPECT_FALSE(m.RemovePanel(&stray));
  EXPECT_FALSE(m.HasPanel(&stray));

  EXPECT_TRUE(m.IsOverPanel(Vec2(0.1f, 0.1f)) == false);  // no image: not interactive
  graphics.AddImageFile("ui_img/a.png", 8, 8);
  // An image is what makes the panel count as under the pointer. The same point gave false just
  // before, although A covered it then too.
  a->SetOffImage("ui_img/a.png");
  EXPECT_TRUE(m.IsOverPanel(Vec2(0.1f, 0.1f)));
  m.shown = false;
  EXPECT_FALSE(m.IsOverPanel(Vec2(0.1f, 0.1f)));
}

TEST_F(UITest, AVisibleBlockingPanelStopsTheMovePass) {
  ui::UIWidget* back = Add(nullptr, "Back", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* backButton = Add(back, "BackButton", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  backButton->SetEventScript(ui::kEventMouseOver, "backOver = (backOver or 0) + 1");
  ui::UIWidget* popup = Add(nullptr, "Popup", Vec2(0, 0), Vec2(1, 1));
  // The popup has no image and no scripts, so blockAll alone has to keep the move from the panel
  // behind.
  popup->blockAll = true;
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(Vec2(0.2f, 0.2f));
  EXPECT_TRUE(IsNil("backOver"));
  EXPECT_EQ(backButton->state, 0);
  // A hidden blocker stops nothing.
  popup->SetIsVisible(false);
  // The pointer already rests at 0.2, so it moves away and comes back to give the button a real
  // entry.
  mouse.OnMove(Vec2(0.9f, 0.9f));
  mouse.OnMove(Vec2(0.2f, 0.2f));
  EXPECT_EQ(Number("backOver"), 1);
}

TEST_F(UITest, TipsShowAfterRestingBesideThePointerAndHideOnPress) {
  ui::UIManager& m = ui::GetUIMan();
  Panel("tips.ui", R"(
Panel = { Name = "_TipsPanel", Children = {
  { Name = "TipA", Text = "Hello", HJust = "left", VJust = "top" },
  { Name = "TipB", Text = "Other" },
} }
)");
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0, 0), Vec2(1, 1));
  w->tip = "TipA";
  ui::UIWidget* tip = m.GetTipsPanel()->GetWidgetByName("TipA");
  ASSERT_NE(tip, nullptr);

  // 800x600: 32 pixels are 0.04 by 0.053333; the tip's text is 50 by 20 pixels, plus 0.01 each way.
  const float dx = 32.0f / 800.0f, dy = 32.0f / 600.0f;
  // The fitted size is 0.0625 + 0.01 = 0.0725 wide and 0.0333 + 0.01 = 0.0433 high.
  const float w0 = 50.0f / 800.0f + 0.01f, h0 = 20.0f / 600.0f + 0.01f;
  struct Case {
    Vec2 pointer;
    Vec2 at;
  };
  // The tip sits right of and below the pointer unless it would cross the screen edge, and each
  // axis flips by itself. At x = 0.97 the right edge would be 0.97 + 0.04 + 0.0725 = 1.0825, so
  // the tip goes left to 0.97 - 0.0725 - 0.04 = 0.8575. At y = 0.98 the bottom would be 1.0767, so
  // it goes up to 0.8833.
  const Case cases[] = {
      {Vec2(0.5f, 0.5f), Vec2(0.5f + dx, 0.5f + dy)},
      {Vec2(0.97f, 0.5f), Vec2(0.97f - w0 - dx, 0.5f + dy)},
      {Vec2(0.5f, 0.98f), Vec2(0.5f + dx, 0.98f - h0 - dy)},
      {Vec2(0.97f, 0.98f), Vec2(0.97f - w0 - dx, 0.98f - h0 - dy)},
  };
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(Vec2(0.5f, 0.5f));
  EXPECT_EQ(m.GetTipWidget(), tip);
  EXPECT_FALSE(tip->GetIsVisible());  // shown by the next tick
  for (const Case& c : cases) {
    mouse.OnMove(c.pointer);
    EXPECT_EQ(m.GetTipWidget(), tip);
    m.Tick(0.01f);
    EXPECT_TRUE(tip->GetIsVisible());
    EXPECT_NEAR(tip->GetPosition().x, c.at.x, 1e-4f) << c.pointer.x << "," << c.pointer.y;
    EXPECT_NEAR(tip->GetPosition().y, c.at.y, 1e-4f) << c.pointer.x << "," << c.pointer.y;
  }
  EXPECT_TRUE(log->Contains("TIP: new tip set. Name = TipA"));
  // Sized when it appears; the frames after only move it.
  const Vec2 fitted = tip->GetSize();
  EXPECT_NEAR(fitted.x, w0, 1e-4f);
  // If each frame fitted the tip to its own padded size, the 0.01 would add up to 0.05 over these
  // five ticks.
  for (int i = 0; i < 5; ++i) m.Tick(0.01f);
  EXPECT_NEAR(tip->GetSize().x, fitted.x, 1e-6f);
  EXPECT_NEAR(tip->GetSize().y, fitted.y, 1e-6f);
  m.OnButtonHeld(input::MouseButton{0, false, true}, Vec2(0.5f, 0.5f));
  EXPECT_FALSE(tip->GetIsVisible());
  EXPECT_EQ(m.GetTipWidget(), nullptr);

  // A tip naming nothing shows nothing.
  w->tip = "Nobody";
  // The tip is looked up during a move, so the pointer has to move before the new name takes
  // effect.
  mouse.OnMove(Vec2(0.4f, 0.4f));
  m.Tick(0.01f);
  EXPECT_EQ(m.GetTipWidget(), nullptr);
}

TEST_F(UITest, WithTheInterfaceHiddenOnlyHeldButtonsAndDoubleClicksArrive) {
  graphics.AddImageFile("ui_img/a.png", 8, 8);
  graphics.AddImageFile("ui_img/press.png", 8, 8);
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  w->SetOffImage("ui_img/a.png");
  w->SetClickImage("ui_img/press.png");
  w->SetEventScript(ui::kEventLmbRelease, "clicks = (clicks or 0) + 1");
  w->SetEventScript(ui::kEventLmbDblClick, "doubles = (doubles or 0) + 1");
  ui::UIManager& m = ui::GetUIMan();
  m.shown = false;
  Click(Vec2(0.2f, 0.2f));
  EXPECT_TRUE(IsNil("clicks"));
  m.Render();
  EXPECT_TRUE(graphics.draws.empty());
  m.OnButtonHeld(input::MouseButton{0, false, true}, Vec2(0.2f, 0.2f));
  // State 2 is the pressed state. It is reached even though the interface is hidden and the click
  // before it was dropped.
  EXPECT_EQ(w->state, 2);
  m.OnDoubleClick(input::MouseButton{0, false, true}, Vec2(0.2f, 0.2f));
  EXPECT_EQ(Number("doubles"), 1);
  m.shown = true;
  Click(Vec2(0.2f, 0.2f));
  // The count is 1 and not 2, so the click made while hidden was lost and not kept for later.
  EXPECT_EQ(Number("clicks"), 1);
  m.Render();
  // Only W has an image. The panel around it adds no draw.
  EXPECT_EQ(graphics.draws.size(), 1u);
}

TEST_F(UITest, ADropThatNobodyTakesPutsTheWidgetBack) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.1f, 0.1f), Vec2(0.8f, 0.8f));
  ui::UIWidget* item = Add(panel, "Item", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  item->canDrag = true;
  ui::UIManager& m = ui::GetUIMan();
  // The first point is where the press began and the second where the pointer is now. Item covers
  // 0.2 to 0.3 on screen, so the press at 0.25 picks it.
  m.OnDrag(Vec2(0.25f, 0.25f), Vec2(0.5f, 0.5f));
  EXPECT_EQ(m.GetDragTarget(), item);
  // The widget's corner follows the pointer less 0.01, so 0.5 gives 0.49. Where inside the widget
  // it was grabbed, here 0.05 from the corner, plays no part.
  EXPECT_NEAR(item->GetPosition().x, 0.49f, 1e-5f);
  // The start is where the widget was before the first move, not after it.
  EXPECT_NEAR(m.dragStart.x, 0.2f, 1e-5f);
  EXPECT_NEAR(m.dragStart.y, 0.2f, 1e-5f);
  m.OnDrag(Vec2(0.25f, 0.25f), Vec2(0.6f, 0.7f));
  EXPECT_NEAR(item->GetPosition().y, 0.69f, 1e-5f);
  // Later moves of the same drag must leave the start alone, or a failed drop would return the
  // widget to a point along the way.
  EXPECT_NEAR(m.dragStart.x, 0.2f, 1e-5f);
  m.OnDrop(Vec2(0.25f, 0.25f), Vec2(0.6f, 0.7f));
  EXPECT_EQ(m.GetDragTarget(), nullptr);
  EXPECT_NEAR(item->GetPosition().x, 0.2f, 1e-5f);  // back where the drag began
  EXPECT_NEAR(item->GetPosition().y, 0.2f, 1e-5f);
  // The position relative to the parent is restored as well: 0.2 on screen less the panel's 0.1.
  EXPECT_NEAR(item->GetRelativePosition().x, 0.1f, 1e-5f);

  // With a drop script the widget stays where it was dropped.
  item->SetEventScript(ui::kEventDrop, "dropped = 1");
  m.OnDrag(Vec2(0.25f, 0.25f), Vec2(0.3f, 0.3f));
  m.OnDrop(Vec2(0.25f, 0.25f), Vec2(0.3f, 0.3f));
  EXPECT_EQ(Number("dropped"), 1);
  EXPECT_NEAR(item->GetPosition().x, 0.29f, 1e-5f);
}

// A press, the drag's moves and the release all in one frame, as on a slow machine: the widget is
// dragged and dropped where the pointer was released, as over many frames.
TEST_F(UITest, ADragAndItsDropInOneFrameLandWhereThePointerWasReleased) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0.1f, 0.1f), Vec2(0.8f, 0.8f));
  ui::UIWidget* item = Add(panel, "Item", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  item->canDrag = true;
  item->SetEventScript(ui::kEventDrop, "dropped = (dropped or 0) + 1");
  input::MouseManager& mouse = input::MouseManager::Instance();
  // The pointer must be over Item before the press, since the press point decides what is dragged.
  mouse.OnMove(Vec2(0.25f, 0.25f));
  mouse.OnButtonDown(0);
  mouse.OnMove(Vec2(0.4f, 0.4f));
  mouse.OnMove(Vec2(0.6f, 0.7f));
  mouse.OnButtonUp(0);
  EXPECT_EQ(Number("dropped"), 1);
  EXPECT_EQ(ui::GetUIMan().GetDragTarget(), nullptr);
  EXPECT_NEAR(item->GetPosition().x, 0.59f, 1e-5f);
  EXPECT_NEAR(item->GetPosition().y, 0.69f, 1e-5f);
  // The drop was already handled at the release, so a later update must neither run the script
  // again nor move the widget.
  mouse.Update(0.1f);
  EXPECT_EQ(Number("dropped"), 1);
  EXPECT_NEAR(item->GetPosition().x, 0.59f, 1e-5f);
}

TEST_F(UITest, ACapturedWidgetTakesPressesFirstUntilHidden) {
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* under = Add(panel, "Under", Vec2(0.1f, 0.1f), Vec2(0.4f, 0.4f));
  ui::UIWidget* list = Add(nullptr, "List", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  // Under and List both cover 0.2, and the panel holding Under is now in front, so without the
  // capture Under would get the click.
  ASSERT_TRUE(ui::GetUIMan().PushPanelToBack(list));  // behind, but captured
  under->SetEventScript(ui::kEventLmbClick, "under = (under or 0) + 1");
  list->SetEventScript(ui::kEventLmbClick, "list = (list or 0) + 1");
  ui::UIManager& m = ui::GetUIMan();
  m.SetCaptured(list);
  Click(Vec2(0.2f, 0.2f));
  EXPECT_EQ(Number("list"), 1);
  EXPECT_TRUE(IsNil("under"));
  list->SetIsVisible(false);
  Click(Vec2(0.2f, 0.2f));
  // The hidden list gets nothing more, and the same click falls through to Under. By then the
  // manager has let go of the capture too.
  EXPECT_EQ(Number("list"), 1);
  EXPECT_EQ(Number("under"), 1);
  EXPECT_EQ(m.GetCaptured(), nullptr);
}

TEST_F(UITest, RefreshActiveReloadsTheVisiblePanelsFromTheirFiles) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* a = Panel("a.ui", "Panel = { Name = 'A', Text = 'file A' }");
  ui::UIWidget* hidden = Panel("h.ui", "Panel = { Name = 'H' }");
  ui::UIWidget* b = Panel("b.ui", "Panel = { Name = 'B' }");
  hidden->SetIsVisible(false);
  a->SetText("changed");
  // The refresh replaces the widget, so the test keeps a handle. It can still be asked about
  // afterwards, when the plain pointer must no longer be followed.
  const ui::WidgetHandle oldA = a->GetHandle();
  m.RefreshActive();
  EXPECT_EQ(ui::ResolveWidget(oldA), nullptr);
  ASSERT_EQ(m.PanelCount(), 3u);
  // Loading order was A, H, B. The hidden panel stays the same object, while A and B are loaded
  // anew and go in front of it in their old order. The text set by hand is gone, since A comes
  // from its file again.
  EXPECT_EQ(m.PanelAt(0), hidden);
  EXPECT_EQ(m.PanelAt(1)->GetName(), "A");
  EXPECT_EQ(m.PanelAt(1)->GetRawText(), "file A");
  EXPECT_EQ(m.PanelAt(2)->GetName(), "B");
  (void)b;
  // The replaced widgets are freed in the tick, so the live count is checked only after it.
  m.Tick(0.0f);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 3);
}

}  // namespace

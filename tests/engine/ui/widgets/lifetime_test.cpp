// Widgets deleted from their own code: detached at once, freed at the tick's safe point, and every
// reference to them (the manager's and the scripts') empty from then on. Meant to run under ASan.
#include "engine/core/services/input/key_codes.h"
#include "tests/engine/ui/widgets/ui_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;
using ui_test::UITest;

const char* kMenu = R"PANEL(
Panel = { Name = "Menu", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Quit", Pos = { 0.1, 0.1 }, Size = { 0.2, 0.1 }, CanEdit = true, Text = "quit",
    lmb_release = "GetUIMan():RemovePanel(GetUIMan():GetPanel('Menu')); after = 'ran'" },
  { Name = "Reload", Pos = { 0.5, 0.1 }, Size = { 0.2, 0.1 },
    lmb_release = "reloads = (reloads or 0) + 1; GetUIMan():RefreshActive()" },
  { Name = "Drop", Pos = { 0.1, 0.5 }, Size = { 0.2, 0.1 },
    lmb_release = "local me = GetUIMan():GetWidget('Drop'); me:GetParent():DeleteChild(me); kept = me:GetName()" },
} }
)PANEL";

TEST_F(UITest, AButtonWhoseReleaseScriptDeletesItsOwnPanel) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* menu = Panel("menu.ui", kMenu);
  ASSERT_NE(menu, nullptr);
  const ui::WidgetHandle quit = menu->GetWidgetByName("Quit")->GetHandle();
  m.Tick(0.01f);
  Click(Vec2(0.2f, 0.15f));
  EXPECT_EQ(String("after"), "ran");  // the script ran to its end on a widget still in memory
  EXPECT_EQ(m.PanelCount(), 0u);
  EXPECT_EQ(ui::ResolveWidget(quit), nullptr);
  // Focus, edit text and tab order all pointed into the panel.
  EXPECT_EQ(m.GetFocus(), nullptr);
  EXPECT_EQ(m.GetEditWidget(), nullptr);
  EXPECT_EQ(m.GetEditText(), nullptr);
  EXPECT_EQ(m.GetActiveWidget(), nullptr);
  testing_support::TypeText("ignored");
  testing_support::PressKey(input::key::Tab);
  EXPECT_GT(m.PendingDeletes(), 0u);
  m.Tick(0.01f);
  EXPECT_EQ(m.PendingDeletes(), 0u);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline);
  m.Render();
}

TEST_F(UITest, AClickWhoseScriptReloadsThePanels) {
  ui::UIManager& m = ui::GetUIMan();
  ASSERT_NE(Panel("menu.ui", kMenu), nullptr);
  for (int i = 1; i <= 3; ++i) {
    Click(Vec2(0.6f, 0.15f));
    EXPECT_EQ(Number("reloads"), i);
    ASSERT_EQ(m.PanelCount(), 1u);
    m.Tick(0.01f);
    m.Render();
  }
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 4);
}

TEST_F(UITest, AScriptDeletingItsWidgetThenCallingItLogsOnce) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* menu = Panel("menu.ui", kMenu);
  Click(Vec2(0.2f, 0.55f));
  EXPECT_EQ(menu->GetChild("Drop"), nullptr);
  EXPECT_EQ(String("kept"), "");
  EXPECT_EQ(log->Count("GetName called on a widget that no longer exists"), 1);
  m.Tick(0.01f);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 3);

  // A script object kept across frames goes empty too, and its calls do nothing.
  Run("held = GetUIMan():GetWidget('Reload')");
  Run("valid = held:IsValid() and 1 or 0");
  EXPECT_EQ(Number("valid"), 1);
  m.RemovePanel(menu);
  m.Tick(0.01f);
  Run("valid = held:IsValid() and 1 or 0; held:SetText('x'); held:SetIsVisible(false)");
  EXPECT_EQ(Number("valid"), 0);
  EXPECT_EQ(log->Count("SetText called on a widget that no longer exists"), 1);
  EXPECT_EQ(log->Count("SetIsVisible called on a widget that no longer exists"), 1);
}

TEST_F(UITest, AHandlerThatDeletesItsWidgetBeforeTheScriptRuns) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0.1f, 0.1f), Vec2(0.2f, 0.2f));
  const ui::WidgetHandle h = w->GetHandle();
  w->SetEventHandler(ui::kEventLmbRelease, [panel](int32_t, ui::UIWidget* self) {
    EXPECT_TRUE(panel->DeleteChild(self));
    // The handler may even replace its own script and handler.
    self->SetEventScript(ui::kEventLmbRelease, "replaced = 1");
    self->SetEventHandler(ui::kEventLmbRelease, nullptr);
  });
  w->SetEventScript(ui::kEventLmbRelease, "scriptRan = 1");
  Click(Vec2(0.2f, 0.2f));
  // The script that runs is the one the widget holds once its handler is done.
  EXPECT_TRUE(IsNil("scriptRan"));
  EXPECT_EQ(Number("replaced"), 1);
  EXPECT_EQ(ui::ResolveWidget(h), nullptr);
  EXPECT_EQ(m.GetFocus(), nullptr);
  m.Tick(0.01f);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 1);
}

TEST_F(UITest, TheTipsPanelReplacedWhileATipShows) {
  ui::UIManager& m = ui::GetUIMan();
  WriteFile("ui/tips2.ui", "Panel = { Name = '_TipsPanel', Children = { { Name = 'TipA', Text = 'New' } } }");
  Panel("tips.ui", "Panel = { Name = '_TipsPanel', Children = { { Name = 'TipA', Text = 'Old' } } }");
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* w = Add(panel, "W", Vec2(0, 0), Vec2(0.5f, 0.5f));
  w->tip = "TipA";
  // The hover script itself loads new tips, in the middle of the move pass that looks the tip up.
  w->SetEventScript(ui::kEventMouseOver, "GetUIMan():AddPanel('ui/tips2.ui')");
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(Vec2(0.9f, 0.9f));
  mouse.OnMove(Vec2(0.2f, 0.2f));
  m.Tick(0.01f);
  ASSERT_NE(m.GetTipWidget(), nullptr);
  EXPECT_EQ(m.GetTipWidget()->GetRawText(), "New");
  EXPECT_TRUE(m.GetTipWidget()->GetIsVisible());

  // Replaced again while that tip shows.
  m.AddPanel("ui/tips.ui");
  EXPECT_EQ(m.GetTipWidget(), nullptr);
  mouse.OnMove(Vec2(0.21f, 0.2f));
  m.Tick(0.01f);
  m.Render();
  ASSERT_NE(m.GetTipWidget(), nullptr);
  EXPECT_EQ(m.GetTipWidget()->GetRawText(), "Old");
  mouse.OnMove(Vec2(0.9f, 0.9f));
  m.Tick(0.01f);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 4);
}

TEST_F(UITest, ADragWhoseWidgetIsDeletedMidDrag) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* panel = Add(nullptr, "P", Vec2(0, 0), Vec2(1, 1));
  ui::UIWidget* item = Add(panel, "Item", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  ui::UIWidget* bin = Add(panel, "Bin", Vec2(0.6f, 0.6f), Vec2(0.3f, 0.3f));
  item->canDrag = true;
  bin->SetEventScript(ui::kEventMouseOver,
                      "local p = GetUIMan():GetPanel('P'); p:DeleteChild(p:GetWidgetByName('Item'))");
  m.OnDrag(Vec2(0.15f, 0.15f), Vec2(0.3f, 0.3f));
  ASSERT_EQ(m.GetDragTarget(), item);
  input::MouseManager::Instance().OnMove(Vec2(0.7f, 0.7f));  // over the bin: the item goes
  EXPECT_EQ(m.GetDragTarget(), nullptr);
  m.Render();
  m.OnDrag(Vec2(0.15f, 0.15f), Vec2(0.75f, 0.75f));
  m.OnDrop(Vec2(0.15f, 0.15f), Vec2(0.75f, 0.75f));
  m.Tick(0.01f);
  EXPECT_EQ(panel->GetChild("Item"), nullptr);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 2);

  // Deleted by the drop script of its own drop.
  ui::UIWidget* second = Add(panel, "Second", Vec2(0.1f, 0.1f), Vec2(0.1f, 0.1f));
  second->canDrag = true;
  second->SetEventScript(ui::kEventDrop,
                         "local p = GetUIMan():GetPanel('P'); p:DeleteChild(p:GetWidgetByName('Second'))");
  m.OnDrag(Vec2(0.15f, 0.15f), Vec2(0.3f, 0.3f));
  m.OnDrop(Vec2(0.15f, 0.15f), Vec2(0.3f, 0.3f));
  EXPECT_EQ(m.GetDragTarget(), nullptr);
  m.Tick(0.01f);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline + 2);
}

TEST_F(UITest, ClearAndReplacedPanelsLeaveNoReferenceBehind) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* menu = Panel("menu.ui", kMenu);
  ui::UIWidget* quit = menu->GetWidgetByName("Quit");
  m.SetEditWidget(quit);
  m.SetCaptured(quit);
  m.SetDragTarget(quit, Vec2(0, 0));
  m.Tick(0.01f);
  ASSERT_EQ(m.GetEditText(), &quit->text);
  m.Clear();
  EXPECT_EQ(m.GetEditText(), nullptr);
  EXPECT_EQ(m.GetCaptured(), nullptr);
  EXPECT_EQ(m.GetDragTarget(), nullptr);
  EXPECT_EQ(m.GetFocus(), nullptr);
  EXPECT_EQ(ui::LiveWidgetCount(), baseline);
  Click(Vec2(0.2f, 0.15f));
  testing_support::TypeText("x");
  m.Tick(0.01f);
  m.Render();
}

// A widget's text kept as the edit text element and as a registered text: once the widget is
// freed, neither the keys, the refreshes nor the edit-text query reach it.
TEST_F(UITest, AWidgetWhoseTextIsKeptGoesWithoutTellingTheManager) {
  ui::UIManager& m = ui::GetUIMan();
  ui::UIWidget* menu = Panel("menu.ui", kMenu);
  ui::UIWidget* drop = menu->GetWidgetByName("Drop");
  const ui::TextHandle text = drop->text.GetHandle();
  drop->text.editable = true;
  m.SetEditTextElement(&drop->text);
  m.RegisterTextElement(&drop->text);
  ASSERT_EQ(m.GetEditText(), &drop->text);
  ASSERT_TRUE(menu->DeleteChild(drop));
  m.Tick(0.01f);
  EXPECT_EQ(ui::ResolveText(text), nullptr);
  EXPECT_EQ(m.GetEditText(), nullptr);
  testing_support::TypeText("x");
  testing_support::PressKey(input::key::Return);
  m.RefreshTexts();
  m.RefreshFonts();
  m.Render();
}

}  // namespace

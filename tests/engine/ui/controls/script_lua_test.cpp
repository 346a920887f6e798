// The control widgets' script classes: found by the typed lookups of "Widget", answering both
// their own methods and those of "Widget", clamping what scripts give them, and failing softly
// once their widget is gone.
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_slider.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace {

using ui_test::ControlsTest;

// Runs short scripts against one panel holding a widget of each kind, then reads the script's
// globals and the C++ widgets to see that both sides agree. SetUp leaves the panel in the script
// global p, from which the tests start their lookups. Script handles live on in globals between
// Run calls, which is what lets the last test use them after the panel has been destroyed.
class ControlScriptTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graphics.AddImageFile("ui_img/full.png", 8, 8);
    panel = Panel("controls.ui", R"(
Panel = { Name = "P", Size = { 1, 1 }, Children = {
  { Name = "Bar", Type = "progress" },
  { Name = "S", Type = "slider" },
  { Name = "V", Type = "verslider" },
  { Name = "C", Type = "checkbox" },
  { Name = "W" },
} }
)");
    ASSERT_NE(panel, nullptr);
    Run("p = GetUIMan():GetPanel('P')");
  }
  template <typename T>
  T* Get(const char* name) {
    // Null for a missing name as well as for a widget of another type.
    return dynamic_cast<T*>(panel->GetWidgetByName(name));
  }

  ui::UIWidget* panel = nullptr;
};

TEST_F(ControlScriptTest, TheProgressBarsMethodsClampWhatScriptsGive) {
  // 1e300 does not fit in a float and 0/0 is NaN; they must come back as 1 and 0. 0.25 is exact in
  // binary, so it survives the trip through float and compares equal.
  Run("bar = p:GetProgressByName('Bar')\n"
      "bar:SetProgress(1.5); high = bar:GetProgress()\n"
      "bar:SetProgress(-0.2); low = bar:GetProgress()\n"
      "bar:SetProgress(1e300); huge = bar:GetProgress()\n"
      "bar:SetProgress(0/0); nan = bar:GetProgress()\n"
      "bar:SetProgress(0.25); quarter = bar:GetProgress()\n"
      "bar:SetFullImage('ui_img/full.png')\n"
      "name = bar:GetName(); valid = bar:IsValid()\n");
  EXPECT_EQ(Number("high"), 1.0);
  EXPECT_EQ(Number("low"), 0.0);
  EXPECT_EQ(Number("huge"), 1.0);
  EXPECT_EQ(Number("nan"), 0.0);
  EXPECT_EQ(Number("quarter"), 0.25);
  EXPECT_EQ(String("name"), "Bar");
  EXPECT_TRUE(console->GetState()->GetGlobal("valid").GetBoolean());
  EXPECT_TRUE(Get<ui::UIProgress>("Bar")->images[ui::UIProgress::kFullImage].HasImage());
}

TEST_F(ControlScriptTest, SlidersAndCheckBoxesAnswerTheirOwnAndTheWidgetsMethods) {
  // SetText and GetText are the widget's own methods, reached here through the check box's handle.
  Run("s = p:GetSliderByName('S')\n"
      "s:SetSlider(-1e300); low = s:GetSlider()\n"
      "s:SetSlider(0.5); half = s:GetSlider()\n"
      "c = p:GetCheckBoxByName('C')\n"
      "before = c:IsChecked(); c:SetChecked(true); after = c:IsChecked()\n"
      "c:SetText('On'); text = c:GetText()\n");
  EXPECT_EQ(Number("low"), 0.0);
  EXPECT_EQ(Number("half"), 0.5);
  EXPECT_FALSE(console->GetState()->GetGlobal("before").GetBoolean());
  EXPECT_TRUE(console->GetState()->GetGlobal("after").GetBoolean());
  EXPECT_EQ(String("text"), "On");
  EXPECT_TRUE(Get<ui::UICheckBox>("C")->IsChecked());
  EXPECT_EQ(Get<ui::UISliderBase>("S")->GetSlider(), 0.5f);
  EXPECT_EQ(sound.played.size(), 0u);  // setting from a script plays nothing
}

TEST_F(ControlScriptTest, ALookupOfAnotherKindOrAMissingNameGivesNil) {
  // The typed lookups want the exact kind: a vertical slider is no match for GetSliderByName,
  // though both kinds share UISliderBase. The last line shows that a lookup also finds the widget
  // it starts from.
  Run("a = p:GetProgressByName('S') == nil\n"
      "b = p:GetSliderByName('V') == nil\n"
      "c = p:GetCheckBoxByName('W') == nil\n"
      "d = p:GetSliderByName('Nobody') == nil\n"
      "e = p:GetWidgetByName('C'):GetCheckBoxByName('C') ~= nil\n");
  for (const char* name : {"a", "b", "c", "d", "e"})
    EXPECT_TRUE(console->GetState()->GetGlobal(name).GetBoolean()) << name;
}

TEST_F(ControlScriptTest, AScriptKeepingAGoneControlIsToldAndNothingBreaks) {
  Run("bar = p:GetProgressByName('Bar'); box = p:GetCheckBoxByName('C')");
  ui::UIManager& m = ui::GetUIMan();
  ASSERT_TRUE(m.RemovePanel(panel));
  // Carries out the pending deletion now, so the script's handles outlive their widgets.
  m.FlushDeleted();
  panel = nullptr;
  // All four calls share one chunk, so an error raised by the first would leave value and checked
  // unset. Instead the setters do nothing and the getters answer 0 and false.
  Run("bar:SetProgress(0.5); value = bar:GetProgress(); box:SetChecked(true); checked = box:IsChecked()");
  EXPECT_EQ(Number("value"), 0.0);
  EXPECT_FALSE(console->GetState()->GetGlobal("checked").GetBoolean());
  EXPECT_TRUE(log->Contains("SetProgress called on a widget that no longer exists"));
}

}  // namespace

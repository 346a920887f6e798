// The drop-down: opening, choosing by pointer and keys, closing with its capture released, the
// "selected" event, the box text, and options that survive a save and load whatever they hold.
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/widgets/ui_dropdown.h"
#include "tests/engine/ui/lists/lists_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;
using testing_support::PressKey;
using ui::UIDropDown;
using ui_test::ListsTest;

// Exercises the drop-down with clicks, keys and scripts on a panel loaded from text. Opening the
// list captures the pointer, so a press anywhere reaches the drop-down first; choosing, closing or
// pressing outside must give the capture back. Choices made by pointer or key run the "selected"
// script, which counts them in a global, while choices made from script leave that count alone.
// The later tests check what a save, a load and a clone preserve.
class DropDownTest : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    // Both images are registered before the panel that names them is loaded.
    graphics.AddImageFile("ui_img/drop.png", 8, 8);
    graphics.AddImageFile("ui_img/drop_bg.png", 8, 8);
    panel = Panel("drop.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'D', Type = 'dropdown', Pos = { 0.2, 0.1 }, Size = { 0.3, 0.05 }, DropButton = 'ui_img/drop.png',
    DropBG = 'ui_img/drop_bg.png', Options = { 'Easy', 'Normal', 42, 'Hard' },
    selected = "chosen = (chosen or 0) + 1" },
} }
)");
    ASSERT_NE(panel, nullptr);
    drop = dynamic_cast<UIDropDown*>(panel->GetWidgetByName("D"));
    ASSERT_NE(drop, nullptr);
  }
  // The centre of option i's row below the box.
  static Vec2 Option(int i, float within = 0.5f) {
    // Row 0 starts at 0.15, right under the box, and each row is as high as the box. Option 2 at
    // its centre gives 0.1 + 0.05 * 3.5 = 0.275.
    return Vec2(0.3f, 0.1f + 0.05f * (static_cast<float>(i) + 1 + within));
  }

  ui::UIWidget* panel = nullptr;
  UIDropDown* drop = nullptr;
};

TEST_F(DropDownTest, OpensChoosesAndClosesThroughTheUIManager) {
  ui::UIManager& m = ui::GetUIMan();
  EXPECT_EQ(drop->OptionCount(), 3u);  // the number is skipped
  EXPECT_EQ(drop->GetSelected(), 0);
  EXPECT_EQ(drop->GetText(), "Easy");
  EXPECT_FLOAT_EQ(drop->buttonPosition.x, 0.45f);  // a square of the box's height at its right end
  Click(Vec2(0.3f, 0.12f));                        // the box outside the button does nothing
  EXPECT_FALSE(drop->IsOpen());
  // The button covers 0.45 to 0.5 across and 0.1 to 0.15 down, so this point is inside it.
  Click(Vec2(0.47f, 0.12f));
  ASSERT_TRUE(drop->IsOpen());
  EXPECT_EQ(m.GetCaptured(), drop);
  Draw();
  EXPECT_EQ(DrawsOf(drop->images[UIDropDown::kListImage]).size(), 1u);
  Click(Option(2));
  EXPECT_FALSE(drop->IsOpen());
  EXPECT_EQ(m.GetCaptured(), nullptr);  // a closed list holds no capture
  // Index 2 is 'Hard', since skipping the number 42 leaves no gap in the numbering.
  EXPECT_EQ(drop->GetSelected(), 2);
  EXPECT_EQ(drop->GetSelectedText(), "Hard");
  EXPECT_EQ(drop->GetText(), "Hard");
  EXPECT_EQ(Number("chosen"), 1);
  // The button closes an open list without choosing.
  Click(Vec2(0.47f, 0.12f));
  Click(Vec2(0.47f, 0.12f));
  EXPECT_FALSE(drop->IsOpen());
  EXPECT_EQ(m.GetCaptured(), nullptr);
  EXPECT_EQ(Number("chosen"), 1);
}

TEST_F(DropDownTest, EachOptionTakesItsWholeRow) {
  // Points close to both edges catch a row mapping that is slightly off: option 1 spans 0.2 to
  // 0.25 and is clicked at 0.201, 0.225 and 0.249.
  const float within[] = {0.02f, 0.5f, 0.98f};
  for (int i = 0; i < 3; ++i) {
    for (float f : within) {
      SCOPED_TRACE(testing::Message() << "option " << i << " at " << f);
      // Clears the choice left by the previous round, so a click that chooses nothing cannot pass
      // by luck.
      drop->SetCurrentOption(-1);
      Click(Vec2(0.47f, 0.12f));
      ASSERT_TRUE(drop->IsOpen());
      Click(Option(i, f));
      EXPECT_EQ(drop->GetSelected(), i);
      EXPECT_FALSE(drop->IsOpen());
    }
  }
}

TEST_F(DropDownTest, KeysChooseOpenAndClose) {
  Click(Vec2(0.47f, 0.12f));
  ASSERT_TRUE(drop->IsOpen());
  PressKey(input::key::Down);
  EXPECT_EQ(drop->GetSelected(), 1);
  EXPECT_TRUE(drop->IsOpen());
  PressKey(input::key::Down);
  PressKey(input::key::Down);  // stays on the last
  EXPECT_EQ(drop->GetSelected(), 2);
  // Three presses but two events: the one that stays on the last option changes nothing and runs
  // no script.
  EXPECT_EQ(Number("chosen"), 2);
  PressKey(input::key::Escape);
  EXPECT_FALSE(drop->IsOpen());
  EXPECT_EQ(ui::GetUIMan().GetCaptured(), nullptr);
  // Closed, it still has the focus, yet the arrows are left to the screen: a screen that scrolls
  // with them must not change the choice. Return opens.
  ASSERT_EQ(ui::GetUIMan().GetFocus(), drop);
  PressKey(input::key::Up);
  PressKey(input::key::Down);
  // Escape closed the list without undoing the choice, and the two arrows since then left it alone
  // too.
  EXPECT_EQ(drop->GetSelected(), 2);
  EXPECT_EQ(drop->GetText(), "Hard");
  EXPECT_EQ(Number("chosen"), 2);
  PressKey(input::key::Return);
  EXPECT_TRUE(drop->IsOpen());
  PressKey(input::key::Return);
  EXPECT_FALSE(drop->IsOpen());
}

TEST_F(DropDownTest, APressOutsideAnOpenListOnlyClosesIt) {
  ui::UIWidget* front = Panel("behind.ui", R"(
Panel = { Name = 'B', Pos = { 0.6, 0.5 }, Size = { 0.3, 0.3 },
  lmb_click = "pressed = (pressed or 0) + 1", lmb_release = "released = (released or 0) + 1" }
)");
  ASSERT_NE(front, nullptr);
  ui::UIManager& m = ui::GetUIMan();
  Click(Vec2(0.47f, 0.12f));
  ASSERT_TRUE(drop->IsOpen());
  // This point is inside the new panel, whose scripts would count the press and the release if
  // either got through.
  Click(Vec2(0.7f, 0.6f));
  EXPECT_FALSE(drop->IsOpen());
  EXPECT_EQ(m.GetCaptured(), nullptr);
  EXPECT_TRUE(IsNil("pressed"));
  EXPECT_TRUE(IsNil("released"));
  EXPECT_EQ(drop->GetSelected(), 0);
  // The next press is an ordinary one again.
  Click(Vec2(0.7f, 0.6f));
  EXPECT_EQ(Number("pressed"), 1);
  EXPECT_EQ(Number("released"), 1);
}

TEST_F(DropDownTest, ScriptsChooseWithoutEventsOrOpening) {
  Run("d = GetUIMan():GetPanel('P'):GetDropDownByName('D')\n"
      "d:SetCurrentOption(7); seven = d:GetSelected(); t7 = d:GetSelectedText(); o7 = d:GetOriginalSelectedText()\n"
      "d:SetCurrentOptionFromText('normal'); still = d:GetSelected()\n"
      "d:SetCurrentOptionFromText('Normal'); normal = d:GetSelected(); box = d:GetText()\n"
      "d:AddOption('Nightmare'); d:SetOpen(true); open = d:IsOpen()\n"
      "d:Clear(); after = d:GetSelected(); kept = d:GetText()\n");
  // An index past the end is stored as given, not clamped or refused; only the texts come back
  // empty.
  EXPECT_EQ(Number("seven"), 7);
  EXPECT_EQ(String("t7"), "");
  EXPECT_EQ(String("o7"), "");
  // Matching by text is case-sensitive, and a text that matches no option leaves the selection as
  // it was, here still 7.
  EXPECT_EQ(Number("still"), 7);
  EXPECT_EQ(Number("normal"), 1);
  EXPECT_EQ(String("box"), "Normal");
  EXPECT_TRUE(console->GetState()->GetGlobal("open").GetBoolean());
  // Clear resets the selection to -1 but leaves the last text standing in the box.
  EXPECT_EQ(Number("after"), -1);
  EXPECT_EQ(String("kept"), "Normal");
  EXPECT_TRUE(IsNil("chosen"));
}

TEST_F(DropDownTest, CoveringTheBoxKeepsItsTextAndOpensAnywhere) {
  ui::UIWidget* p = Panel("cover.ui", R"(
Panel = { Name = 'C', Size = { 1, 1 }, Children = {
  { Name = 'D', Type = 'dropdown', Pos = { 0.2, 0.5 }, Size = { 0.3, 0.05 }, CoversCompletely = 1,
    Options = { 'First', 'Second' } },
} }
)");
  ASSERT_NE(p, nullptr);
  auto* cover = dynamic_cast<UIDropDown*>(p->GetWidgetByName("D"));
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->GetText(), "First");
  Click(Vec2(0.25f, 0.52f));  // no button image: the whole box opens it
  ASSERT_TRUE(cover->IsOpen());
  // Option 1 spans 0.6 to 0.65 below this box, and 0.5 + 0.05 * 2.5 = 0.625 is its centre.
  Click(Vec2(0.3f, 0.5f + 0.05f * 2.5f));
  EXPECT_EQ(cover->GetSelected(), 1);
  // With CoversCompletely set, a choice changes the selection but not the box text, so callers
  // must read the selection instead.
  EXPECT_EQ(cover->GetText(), "First");
}

TEST_F(DropDownTest, OptionsWithQuotesBackslashesAndLineBreaksSurviveSaving) {
  // The last two would close a quoted or a long-bracket Lua string early. Written without
  // escaping, they would run as code on loading and set the global that is checked below.
  const std::string tricky[] = {"say \"hi\"", "back\\slash", "two\nlines", "\"); injected = 1; x = (\"",
                                "]] injected = 2 --[["};
  for (const std::string& t : tricky) drop->AddOption(t);
  ExpectRoundTrip(panel);
  // Looked up again by name, so the checks read the panel the manager holds after the round trip
  // and do not rely on the earlier drop pointer.
  ui::UIWidget* again = ui::GetUIMan().GetPanel("P");
  ASSERT_NE(again, nullptr);
  auto* loaded = dynamic_cast<UIDropDown*>(again->GetWidgetByName("D"));
  ASSERT_NE(loaded, nullptr);
  // Three options from the panel text plus the five added here, which therefore start at index 3.
  ASSERT_EQ(loaded->OptionCount(), 8u);
  for (size_t i = 0; i < 5; ++i) {
    loaded->SetCurrentOption(static_cast<int32_t>(i + 3));
    EXPECT_EQ(loaded->GetOriginalSelectedText(), tricky[i]);
  }
  EXPECT_TRUE(IsNil("injected"));
  const std::string text = ReadFile("ui/first.ui");
  EXPECT_NE(text.find("DropButton = \"ui_img/drop.png\""), std::string::npos);
  // This key is written even when it is 0, so a saved drop-down always states it.
  EXPECT_NE(text.find("CoversCompletely = 0"), std::string::npos);
}

TEST_F(DropDownTest, AClonedDropDownHasTheOptionsAndChoice) {
  // A choice other than the initial 0, so a clone that merely started afresh would fail.
  drop->SetCurrentOption(2);
  std::unique_ptr<ui::UIWidget> copy = drop->Clone();
  auto* clone = dynamic_cast<UIDropDown*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->OptionCount(), 3u);
  EXPECT_EQ(clone->GetSelectedText(), "Hard");
  // The manager takes ownership of the copy and disposes of it, so clone must not be used after
  // this.
  ui::GetUIMan().DeleteLater(std::move(copy));
}

}  // namespace

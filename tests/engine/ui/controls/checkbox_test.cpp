// The check box: toggled by a release on it through the UI manager, its sound and event, the image
// it draws for each state, and its panel keys.
#include "engine/ui/widgets/ui_checkbox.h"
#include "tests/engine/ui/controls/controls_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using testing_support::Click;
using ui_test::ControlsTest;

class CheckBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    graphics.AddImageFile("ui_img/check_on.png", 16, 16);
    graphics.AddImageFile("ui_img/check_off.png", 16, 16);
    // The panel fills the screen, so the box covers 0.25 to 0.5 in both directions: (0.3, 0.3)
    // hits it and (0.6, 0.3) is beside it. The release script counts from nil, so a nil counter
    // means that it never ran.
    panel = Panel("box.ui", R"(
Panel = { Name = "Settings", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {
  { Name = "Music", Type = "CheckBox", Pos = { 0.25, 0.25 }, Size = { 0.25, 0.25 },
    CheckedImg = "ui_img/check_on.png", UncheckedImg = "ui_img/check_off.png",
    lmb_release = "released = (released or 0) + 1" },
} }
)");
    // A fatal failure during set-up skips the test body, so the tests may use both pointers
    // without checking them.
    ASSERT_NE(panel, nullptr);
    box = dynamic_cast<ui::UICheckBox*>(panel->GetWidgetByName("Music"));
    ASSERT_NE(box, nullptr);
  }

  // The fixture does not own these two; they are valid only as long as the UI manager keeps the
  // panel.
  ui::UIWidget* panel = nullptr;
  ui::UICheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, AReleaseOnItTogglesPlaysTheClickAndFiresRelease) {
  EXPECT_EQ(box->GetTypeNumber(), ui::kTypeCheckBox);
  EXPECT_FALSE(box->IsChecked());
  Click(Vec2(0.3f, 0.3f));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(sound.Count("button_press"), 1);
  EXPECT_EQ(sound.gains.back(), 0.0f);
  EXPECT_EQ(Number("released"), 1);
  Click(Vec2(0.3f, 0.3f), 1);  // the right button toggles as well
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(sound.Count("button_press"), 2);
  // One count for each click: the event fires when the box is cleared as well as when it is set.
  EXPECT_EQ(Number("released"), 2);
}

TEST_F(CheckBoxTest, AReleaseThatMissesChangesNothing) {
  struct Case {
    const char* what;
    bool active, visible;
    Vec2 point;
  };
  // Each case breaks just one condition for a hit, so a failure names the check that went wrong.
  const Case cases[] = {
      {"inactive", false, true, Vec2(0.3f, 0.3f)},
      {"hidden", true, false, Vec2(0.3f, 0.3f)},
      {"outside", true, true, Vec2(0.6f, 0.3f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both flags are set in each round, which undoes what the case before changed.
    box->SetIsActive(c.active);
    box->SetIsVisible(c.visible);
    // Tried directly and then through the manager, so the box itself must refuse and not rely on
    // the manager's own filtering.
    EXPECT_FALSE(box->OnButtonUp(c.point, false));
    Click(c.point);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(sound.Count("button_press"), 0);
    EXPECT_TRUE(IsNil("released"));
  }
  // A hit gives false as well, so the release goes on to what lies behind.
  box->SetIsActive(true);
  box->SetIsVisible(true);
  // The return value cannot tell a hit from a miss; only the changed state does.
  EXPECT_FALSE(box->OnButtonUp(Vec2(0.3f, 0.3f), false));
  EXPECT_TRUE(box->IsChecked());
}

TEST_F(CheckBoxTest, TheReleaseAlsoReachesAButtonBehindIt) {
  ui::UIWidget* behind = Add(nullptr, "Behind", Vec2(0, 0), Vec2(1, 1));
  behind->SetEventScript(ui::kEventLmbRelease, "behind = 1");
  // The new panel covers the whole screen, so it has to go behind the one with the box, or the
  // order under test would be reversed.
  ASSERT_TRUE(ui::GetUIMan().PushPanelToBack(behind));
  Click(Vec2(0.3f, 0.3f));
  EXPECT_TRUE(box->IsChecked());
  // The panel behind gets the release because the box reports it as not handled.
  EXPECT_EQ(Number("behind"), 1);
}

TEST_F(CheckBoxTest, DrawsTheImageOfItsStateAndSetCheckedIsSilent) {
  Draw();
  // The images are indexed by state, and exactly one of the two is drawn.
  EXPECT_EQ(DrawsOf(box->images[ui::UICheckBox::kUncheckedImage]).size(), 1u);
  EXPECT_TRUE(DrawsOf(box->images[ui::UICheckBox::kCheckedImage]).empty());
  box->SetChecked(true);
  Draw();
  const auto checked = DrawsOf(box->images[ui::UICheckBox::kCheckedImage]);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_TRUE(DrawsOf(box->images[ui::UICheckBox::kUncheckedImage]).empty());
  float l, t, r, b;
  checked[0].Bounds(l, t, r, b);
  // The left edge is 0.25 * 800 = 200 and the right 0.5 * 800 = 400, each less the half-pixel
  // shift.
  EXPECT_NEAR(l, 199.5f, 0.01f);
  EXPECT_NEAR(r, 399.5f, 0.01f);
  // Only a release plays the sound and runs the script, so code can set the state without side
  // effects.
  EXPECT_EQ(sound.Count("button_press"), 0);
  EXPECT_TRUE(IsNil("released"));

  // Hidden: nothing drawn, but the tick still runs.
  box->SetIsVisible(false);
  Draw();
  EXPECT_TRUE(DrawsOf(box->images[ui::UICheckBox::kCheckedImage]).empty());
  EXPECT_TRUE(box->Tick(0.1f));
}

TEST_F(CheckBoxTest, OnlyACheckedImageShowsNothingWhileUnchecked) {
  ui::UIWidget* p = Panel("half.ui", R"(
Panel = { Name = "Half", Type = "checkbox", Size = { 0.1, 0.1 }, CheckedImg = "ui_img/check_on.png" }
)");
  auto* half = dynamic_cast<ui::UICheckBox*>(p);
  ASSERT_NE(half, nullptr);
  graphics.ClearRecords();
  // Render reports true even though there is no image for this state; the checked image does not
  // stand in for it.
  EXPECT_TRUE(half->Render(false));
  EXPECT_TRUE(graphics.draws.empty());
  half->SetChecked(true);
  half->Render(false);
  EXPECT_EQ(graphics.draws.size(), 1u);
}

TEST_F(CheckBoxTest, KeysSurviveSavingAndLoading) {
  box->SetChecked(true);
  const std::string text = SaveText(panel, "ui/saved.ui");
  // The state is written as a number, although panels may also give it as true.
  EXPECT_NE(text.find("IsChecked = 1"), std::string::npos) << text;
  EXPECT_NE(text.find("UncheckedImg = \"ui_img/check_off.png\""), std::string::npos) << text;
  // The capital C keeps this search from matching inside the UncheckedImg key, so it proves that
  // the second key is there.
  EXPECT_NE(text.find("CheckedImg = \"ui_img/check_on.png\""), std::string::npos) << text;
  ExpectRoundTrip(panel);
  // Fetched by name from the manager, because the round trip loads the panel anew and the
  // fixture's pointer stands for the earlier box.
  auto* loaded = dynamic_cast<ui::UICheckBox*>(ui::GetUIMan().GetWidget("Music"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsChecked());

  // Without images both keys are still written, empty.
  ui::UIWidget* bare = Panel("bare.ui", "Panel = { Name = 'Bare', Type = 'checkbox', IsChecked = true }\n");
  ASSERT_NE(bare, nullptr);
  const std::string bareText = SaveText(bare, "ui/bare_saved.ui");
  EXPECT_NE(bareText.find("UncheckedImg = \"\""), std::string::npos) << bareText;
  EXPECT_NE(bareText.find("CheckedImg = \"\""), std::string::npos) << bareText;
  EXPECT_NE(bareText.find("IsChecked = 1"), std::string::npos) << bareText;
}

TEST_F(CheckBoxTest, ACloneKeepsTheState) {
  box->SetChecked(true);
  std::unique_ptr<ui::UIWidget> copy = box->Clone();
  auto* clone = dynamic_cast<ui::UICheckBox*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_TRUE(clone->IsChecked());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(clone->GetName().rfind("Clone_", 0), 0u);
  EXPECT_TRUE(clone->images[ui::UICheckBox::kCheckedImage].HasImage());
  // Ownership moves to the panel here. Until this call the copy belongs to the test alone and has
  // no parent.
  EXPECT_TRUE(panel->AddChild(std::move(copy)));
}

}  // namespace

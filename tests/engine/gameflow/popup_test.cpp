// Popups: the Yes/No and Prompt boxes, input blocked behind a shown popup, the animations turned
// into movers, and closing when the animation file is missing.
#include <gtest/gtest.h>

#include "engine/gameflow/ui_popup.h"
#include "engine/ui/widgets/ui_mover.h"
#include "tests/engine/gameflow/flow_fixture.h"
#include "tests/support/synthetic_input.h"

namespace gameflow_test {
namespace {

// Drives popups with clicks and UI ticks, then checks which callbacks ran, what is visible and
// where the panel stands. A typical test writes its files, builds the animation set, registers the
// boxes and shows one; it ticks until the opening is over, clicks, and ticks again so that the
// closing can hide the panel. Click points follow from the box layouts: a child's position adds to
// its panel's, so YesWidget covers x 0.35 to 0.45 and y 0.6 to 0.65 on the screen, and NoWidget x
// 0.55 to 0.65.
const char* const kYesNo =
    "Panel = { Name = 'YesNo', Pos = {0.3,0.3}, Size = {0.4,0.4}, Children = {\n"
    "  { Name = 'YesNoText', Pos = {0,0}, Size = {0.4,0.1} },\n"
    "  { Name = 'YesWidget', Pos = {0.05,0.3}, Size = {0.1,0.05} },\n"
    "  { Name = 'NoWidget', Pos = {0.25,0.3}, Size = {0.1,0.05} } } }";
// On the screen btn_ok covers x 0.4 to 0.5 and y 0.6 to 0.65, while the point (0.35, 0.35) falls
// on namebox.
const char* const kPrompt =
    "Panel = { Name = 'Prompt', Pos = {0.3,0.3}, Size = {0.4,0.4}, Children = {\n"
    "  { Name = 'namebox', Pos = {0,0}, Size = {0.4,0.1} },\n"
    "  { Name = 'btn_ok', Pos = {0.1,0.3}, Size = {0.1,0.05}, lmb_release = 'ok_script = 1' } } }";
const char* const kAnims =
    "StartAnimations = { 'Open' }\nEndAnimations = { 'Shut' }\n"
    "Open = { { From = {0.3,-0.5}, To = {0.3,0.3}, Duration = 0.2, XFade = {0,1} },\n"
    "         { Duration = 0.1, Anim = 'glow.png' } }\n"
    "Shut = { { To = {0.3,1.2}, Duration = 0.2 } }\n";

class PopupTest : public FlowTest {
 protected:
  void SetUpBoxes(bool withAnimations) {
    // The file has to be on disk before LoadAnimations, because the set is built there from what
    // it finds; without the file the popups run with no animations.
    if (withAnimations) Write("infos/popup_anim.lua", kAnims);
    LoadAnimations();
    Write("ui/yesno.ui", kYesNo);
    Write("ui/prompt.ui", kPrompt);
    popups->AddPopup("ui/yesno.ui", "");
    popups->AddPopup("ui/prompt.ui", "");
  }
  // Runs the UI alone for a while (movers advance on ticks).
  void Tick(float seconds) {
    // Steps of 0.05 s: Tick(0.1f) makes two, and a longer time may get one more through float
    // rounding, so callers leave a wide margin.
    for (float t = 0.0f; t < seconds; t += 0.05f) ui::GetUIMan().Tick(0.05f);
  }
};

TEST_F(PopupTest, YesAndNoCallOnlyTheirCallbackAndCloseTheBox) {
  SetUpBoxes(true);
  // The second pass reopens the same box with new callbacks. Those of the first pass hold
  // references to counters that are gone by then, so showing the box again must replace them.
  for (const bool pressYes : {true, false}) {
    int yes = 0, no = 0;
    ASSERT_TRUE(popups->ShowYesNo(
        "QUIT_YESNO", [&](int32_t, ui::UIWidget*) { ++yes; }, [&](int32_t, ui::UIWidget*) { ++no; }));
    ui::UIWidget* panel = popups->FindPopup("yesno")->GetPanel();
    EXPECT_TRUE(panel->GetIsVisible());
    EXPECT_EQ(panel->GetWidgetByName("YesNoText")->GetText(), "QUIT_YESNO");
    EXPECT_EQ(panel->GetWidgetByName("YesWidget")->GetText(), "YES");
    Tick(1.5f);
    EXPECT_NEAR(panel->GetPosition().y, 0.3f, 1e-4f) << "opened by its animation";
    // These points hit the buttons only once the panel rests at y 0.3, which is why the opening is
    // ticked through first.
    testing_support::Click(pressYes ? math::Vec2(0.4f, 0.62f) : math::Vec2(0.6f, 0.62f));
    EXPECT_EQ(yes, pressYes ? 1 : 0);
    EXPECT_EQ(no, pressYes ? 0 : 1);
    EXPECT_TRUE(panel->GetIsVisible()) << "closing runs its animation first";
    Tick(1.5f);
    EXPECT_FALSE(panel->GetIsVisible());
  }
}

TEST_F(PopupTest, AShownPopupBlocksInputBehindIt) {
  SetUpBoxes(true);
  int behind = 0;
  // Covers the whole screen, so a click that the popup does not stop lands here.
  ui::UIWidget* back = Add(nullptr, "Back", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
  back->SetEventHandler(ui::kEventLmbRelease, [&](int32_t, ui::UIWidget*) { ++behind; });
  ASSERT_TRUE(popups->ShowPrompt("Name", "Message", "OK", nullptr));
  Tick(1.5f);
  // Over the popup but off its buttons: the widget behind hears nothing.
  testing_support::Click(math::Vec2(0.35f, 0.35f));
  EXPECT_EQ(behind, 0);
  // The panel's own script runs with the code's callback, and the prompt closes.
  testing_support::Click(math::Vec2(0.45f, 0.62f));
  EXPECT_EQ(Number("ok_script"), 1.0);
  Tick(1.5f);
  EXPECT_FALSE(popups->FindPopup("Prompt")->GetPanel()->GetIsVisible());
  // The same point as the first click, now with the prompt gone: reaching the widget shows that
  // the popup was what blocked it before. A count of exactly 1 also shows that the OK click did
  // not leak through.
  testing_support::Click(math::Vec2(0.35f, 0.35f));
  EXPECT_EQ(behind, 1);
}

TEST_F(PopupTest, WithoutItsAnimationFileAPopupStillCloses) {
  SetUpBoxes(false);
  int yes = 0;
  ASSERT_TRUE(popups->ShowYesNo(
      "Q", [&](int32_t, ui::UIWidget*) { ++yes; }, nullptr));
  ui::UIWidget* panel = popups->FindPopup("YesNo")->GetPanel();
  EXPECT_TRUE(panel->GetIsVisible());
  // No ticks are needed before this click, since without an opening animation the panel already
  // stands at its own position; nor after it, since nothing delays the hiding.
  testing_support::Click(math::Vec2(0.4f, 0.62f));
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(panel->GetIsVisible()) << "a panel left up would swallow all input";
}

TEST_F(PopupTest, AnimationStepsBecomeMoversInOrder) {
  Write("infos/popup_anim.lua",
        "StartAnimations = {}\nPopupStart1 = { { From = {0,-1}, To = {0,0}, XFade = {0,1}, Anim = 'a.png' },\n"
        "  { Duration = 0.5, XFade = {-1, 1} }, { Pos = {0.5,0.5} } }\n");
  LoadAnimations();
  ui::UIWidget* panel = Add(nullptr, "P", math::Vec2(0.2f, 0.2f), math::Vec2(0.1f, 0.1f));
  gameflow::PopupAnimSet& set = *anims;
  // With no names listed in the file, the picks fall back to these two; PopupEnd is returned
  // although the file does not define it.
  EXPECT_EQ(set.PickStartAnimation(), "PopupStart1");
  EXPECT_EQ(set.PickEndAnimation(), "PopupEnd");
  ASSERT_TRUE(set.Play(panel, "PopupStart1", true));
  // Checked before any tick: Play itself applies the first step's From, so the panel does not
  // flash at its old place.
  EXPECT_FLOAT_EQ(panel->GetPosition().y, -1.0f) << "the first step places the panel";
  std::vector<std::string> kinds;
  for (size_t i = 0; i < panel->MoverCount(); ++i) {
    const ui::UIMover* m = panel->MoverAt(i);
    // The first cast that fits names the mover, so a class derived from another listed here must
    // be tested before its base.
    if (dynamic_cast<const ui::UISetImage*>(m))
      kinds.push_back("image");
    else if (dynamic_cast<const ui::UIXFade*>(m))
      kinds.push_back("fade");
    else if (dynamic_cast<const ui::UIMove*>(m))
      kinds.push_back("move");
    else if (dynamic_cast<const ui::UIHide*>(m))
      kinds.push_back("hide");
    else
      kinds.push_back("?");
  }
  // Step 2 has no "XFade" above -1 and moves from step 1's "To" nowhere; step 3 moves from its "Pos".
  EXPECT_EQ(kinds, (std::vector<std::string>{"image", "fade", "move", "move", "move", "hide"}));
  // Movers 0 to 2 (image, fade, move) belong to step 1, so index 3 is the move of step 2, the one
  // with Duration 0.5.
  EXPECT_FLOAT_EQ(panel->MoverAt(3)->runTime.duration, 0.5f);
  Tick(4.0f);
  EXPECT_FLOAT_EQ(panel->GetPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(panel->GetPosition().y, 0.5f);
  EXPECT_FALSE(panel->GetIsVisible());
  EXPECT_FALSE(set.Play(panel, "NoSuchAnimation", false));
  EXPECT_FALSE(set.Play(nullptr, "PopupStart1", false));
}

TEST_F(PopupTest, ReopeningWhileClosingKeepsThePopupUp) {
  SetUpBoxes(true);
  gameflow::UIPopup* popup = popups->FindPopup("ui/YESNO.ui");
  ASSERT_NE(popup, nullptr);
  popup->Show();
  Tick(1.5f);
  popup->Close();
  // Two ticks, 0.1 s, stop halfway through the 0.2 s of Shut, so its hide is still to come when
  // Show is called. The full second ticked afterwards would let a leftover hide take the panel
  // down.
  Tick(0.1f);
  popup->Show();
  Tick(1.0f);
  EXPECT_TRUE(popup->GetPanel()->GetIsVisible());
}

// A closing fade that ran to its end leaves the panel transparent; an opening that only slides
// in (no fade) must still show the panel behind its widgets, whole and opaque.
TEST_F(PopupTest, AnOpeningWithoutAFadeShowsThePanelAFadedCloseLeftTransparent) {
  Write("infos/popup_anim.lua",
        "StartAnimations = { 'Slide' }\nEndAnimations = { 'Fall' }\n"
        "Slide = { { From = {-0.5,0.3}, To = {0.3,0.3}, Duration = 0.2 } }\n"
        "Fall = { { To = {0.3,1.2}, Duration = 0.2, XFade = {1,0} } }\n");
  LoadAnimations();
  Write("ui/yesno.ui", kYesNo);
  popups->AddPopup("ui/yesno.ui", "");
  gameflow::UIPopup* popup = popups->FindPopup("YesNo");
  ASSERT_NE(popup, nullptr);
  ui::UIWidget* panel = popup->GetPanel();
  // Taken before the first Show, as the reference for the whole colour, alpha in the top byte
  // included.
  const uint32_t loaded = panel->GetColor();
  // The first trip opens from the loaded colour; the later ones open from the alpha of 0 that Fall
  // left, which is the case that matters.
  for (int trip = 0; trip < 3; ++trip) {
    SCOPED_TRACE("trip " + std::to_string(trip));
    popup->Show();
    Tick(1.0f);
    EXPECT_EQ(panel->GetColor(), loaded);
    popup->Close();
    Tick(1.0f);
    EXPECT_FALSE(panel->GetIsVisible());
    EXPECT_EQ(panel->GetColor() >> 24, 0u) << "the close did fade out";
  }
  popup->Show();
  Tick(1.0f);
  EXPECT_TRUE(panel->GetIsVisible());
  EXPECT_EQ(panel->GetColor(), loaded);
}

TEST_F(PopupTest, RegistrationErrorsAndMissingBoxes) {
  LoadAnimations();
  // Fails because no box is registered yet; the call after AddPopup fails for another reason, a
  // YesNo panel without its child widgets, and logs a different message.
  EXPECT_FALSE(popups->ShowYesNo("Q", nullptr, nullptr));
  EXPECT_TRUE(log->Contains("No valid yes/no box created!"));
  Write("ui/bare.ui", "Panel = { Name = 'YesNo', Pos = {0,0}, Size = {1,1} }");
  gameflow::UIPopup* first = popups->AddPopup("ui/bare.ui", "");
  // The path differs only in letter case, so it counts as the same popup and the existing one is
  // returned.
  EXPECT_EQ(popups->AddPopup("UI/Bare.ui", ""), first);
  EXPECT_TRUE(log->Contains("unable to double-add popup UI/Bare.ui"));
  EXPECT_FALSE(popups->ShowYesNo("Q", nullptr, nullptr));
  EXPECT_TRUE(log->Contains("The Yes/No box is missing required widgets!"));
  // A popup whose file is missing exists but shows nothing.
  gameflow::UIPopup* ghost = popups->AddPopup("ui/none.ui", "");
  // Both calls must cope with a popup that has no panel.
  ghost->Show();
  ghost->Close();
  EXPECT_EQ(ghost->GetPanel(), nullptr);
  // A widget that opens a popup keeps its first binding; its click shows the popup.
  ui::UIWidget* opener = Add(nullptr, "Opener", math::Vec2(0.0f, 0.0f), math::Vec2(0.2f, 0.2f));
  int clicks = 0;
  EXPECT_TRUE(popups->AddWidgetPopup(opener, "YesNo", [&](int32_t, ui::UIWidget* w) { clicks += w == opener; }));
  EXPECT_FALSE(popups->AddWidgetPopup(opener, "Other", nullptr));
  EXPECT_TRUE(log->Contains("There's already a popup registered for Opener"));
  // This panel fills the screen, so it has to be hidden for the click to reach the opener, and for
  // its visibility below to prove that the click showed it.
  first->GetPanel()->SetIsVisible(false);
  testing_support::Click(math::Vec2(0.1f, 0.1f));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(first->GetPanel()->GetIsVisible());
}

TEST_F(PopupTest, TheQuitQuestionGoesThroughTheYesNoBox) {
  SetUpBoxes(true);
  gameflow::GameFlowFrame frame(*flow);
  bool quit = false;
  ASSERT_TRUE(frame.ShowQuitQuestion([&] { quit = true; }));
  Tick(1.5f);
  testing_support::Click(math::Vec2(0.4f, 0.62f));
  EXPECT_TRUE(quit);
  // With the box unregistered the question cannot be shown, and the caller learns it from the
  // false result.
  popups->Clear();
  EXPECT_FALSE(frame.ShowQuitQuestion([] {}));
}

}  // namespace
}  // namespace gameflow_test

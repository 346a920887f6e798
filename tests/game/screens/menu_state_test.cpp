// Menu screens: what entering one does, the profile-name filter on typed text, and no clicks
// while a screen transition plays.
#include <gtest/gtest.h>

#include "engine/core/base/text/text_util.h"
#include "game/screens/menu_state.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/synthetic_input.h"

namespace screens_test {
namespace {

// Fixture for the menu screens. The enter script adds one to the Lua global entered, starting from
// 0 when it is still nil, so a test that reads 1 knows the screen was entered exactly once.
class MenuStateTest : public ScreensTest {
 protected:
  VDAMenuState* AddMenu(const std::string& name, const std::string& file) {
    return static_cast<VDAMenuState*>(
        flow->AddState(name, std::make_unique<VDAMenuState>(&camera, file, "entered = (entered or 0) + 1", "")));
  }
};

TEST(IsNameChar, AcceptsLettersDigitsUnderscoreAndSpaceOnly) {
  // Only ASCII letters pass: é and ß are letters too, yet both are refused, as are the terminating
  // zero and the tab. A failing case prints its code number, since some of these characters have
  // no visible form.
  const std::pair<char16_t, bool> cases[] = {
      {u'a', true},  {u'z', true},  {u'A', true},      {u'Z', true},      {u'0', true},  {u'9', true},
      {u'_', true},  {u' ', true},  {u'-', false},     {u'.', false},     {u'\'', false}, {u'&', false},
      {u'é', false}, {u'ß', false}, {u'\u65e5', false}, {u'\0', false},    {u'\t', false}, {u'@', false},
  };
  for (const auto& [c, ok] : cases) EXPECT_EQ(IsNameChar(c), ok) << static_cast<int>(c);
}

TEST_F(MenuStateTest, EnteringSetsTheVersionFiltersTheNameAndShowsTheWatermark) {
  Write("ui/menu.ui",
        "Panel = { Name = 'Menu', Pos = {0,0}, Size = {1,1}, Children = {"
        " { Name = 'Name', Pos = {0.1,0.1}, Size = {0.3,0.05}, CanEdit = true } } }");
  // Hidden before the screen is entered, so that finding it visible afterwards can only be the
  // work of entering.
  Panel("mark.ui", "Panel = { Name = 'reviewwatermark', Pos = {0,0}, Size = {0.1,0.1} }");
  ui::GetUIMan().GetPanel("reviewwatermark")->SetIsVisible(false);
  Run("function SetBuildVersion(v) version = v end");
  AddMenu("menu", "ui/menu.ui");
  flow->GoState("menu", 0.0f);
  flow->Update(0.01f);
  EXPECT_EQ(String("version"), "v1.0");
  EXPECT_EQ(Number("entered"), 1);
  EXPECT_TRUE(ui::GetUIMan().GetPanel("reviewwatermark")->GetIsVisible());
  // Typed through the text input path, one UTF-16 unit at a time.
  ui::UIWidget* name = ui::GetUIMan().GetWidget("NAME");
  // The panel declares the box as 'Name' and the lookup asks for "NAME", so this also relies on
  // names matching whatever their case.
  ASSERT_NE(name, nullptr);
  ui::GetUIMan().SetEditWidget(name);
  // The filter drops é, the hyphen, the full stop, ü and 日 one by one and keeps the space after
  // Ann, which leaves "Ann Lee_2".
  testing_support::TypeText(u8"Ann é-Lee_2.ü日");
  EXPECT_EQ(name->GetRawText(), "Ann Lee_2");
}

TEST_F(MenuStateTest, EnteringWithoutANameBoxOrWatermarkWorks) {
  Write("ui/plain.ui", "Panel = { Name = 'Plain', Pos = {0,0}, Size = {1,1} }");
  AddMenu("plain", "ui/plain.ui");
  flow->GoState("plain", 0.0f);
  flow->Update(0.01f);
  EXPECT_EQ(Number("entered"), 1);
  EXPECT_EQ(flow->GetCurrentStateName(), "plain");
}

// Without its panel a screen has no Back button: Escape leads back to the main menu, said once in
// the log however often the screen is visited, and quits again once the screen is left.
TEST_F(MenuStateTest, AScreenWithoutItsPanelLogsOnceAndEscapeLeadsBackToTheMenu) {
  testing_support::LogCapture log;
  Write("ui/menu.ui", "Panel = { Name = 'Menu', Pos = {0,0}, Size = {1,1} }");
  AddMenu("MainMenu", "ui/menu.ui");
  AddMenu("scores", "ui/no_such_screen.ui");
  Write("ui/plain.ui", "Panel = { Name = 'Plain', Pos = {0,0}, Size = {1,1} }");
  AddMenu("plain", "ui/plain.ui");
  // Bound before any visit, so the test can tell the command put back on leaving from no binding
  // at all.
  console->BindKey(27, "QuitGame()");
  // Reads the bindings afresh at each call and gives the command of the first one on key 27, or
  // "none".
  const auto escape = [&] {
    for (const auto& b : console->Bindings())
      if (b.key == 27) return b.command;
    return std::string("none");
  };
  // The second visit shows that the Escape binding is swapped and restored again, while the log
  // line is not repeated.
  for (int visit = 0; visit < 2; ++visit) {
    flow->GoState("scores", 0.0f);
    flow->Update(0.01f);
    ASSERT_EQ(flow->GetCurrentStateName(), "scores");
    EXPECT_EQ(escape(), "GoState('MainMenu', 0)") << visit;
    testing_support::PressKey(27);
    flow->Update(0.01f);
    EXPECT_EQ(flow->GetCurrentStateName(), "MainMenu") << visit;
    EXPECT_EQ(escape(), "QuitGame()") << visit;
  }
  EXPECT_EQ(log.Count("The screen scores has no panel"), 1);
  // A screen with its panel keeps Escape as it was.
  flow->GoState("plain", 0.0f);
  flow->Update(0.01f);
  EXPECT_EQ(escape(), "QuitGame()");
  EXPECT_EQ(log.Count("has no panel"), 1);
}

TEST_F(MenuStateTest, NoClickReachesAWidgetDuringATransition) {
  Write("ui/a.ui",
        "Panel = { Name = 'A', Pos = {0,0}, Size = {1,1}, Children = {"
        " { Name = 'Go', Pos = {0.1,0.1}, Size = {0.2,0.1}, MouseOff = 'b.png', lmb_release = 'clicks = (clicks or 0) + 1' } } }");
  gfx->AddImageFile("b.png", 8, 8);
  flow->host = &host;
  AddMenu("a", "ui/a.ui");
  AddMenu("b", "");
  flow->GoState("a", 0.0f);
  flow->Update(0.01f);
  // The widget spans 0.1 to 0.3 across and 0.1 to 0.2 down, so this point lies inside it. Counting
  // this click first proves that the same click later is stopped by the transition and not by a
  // miss.
  testing_support::Click(math::Vec2(0.15f, 0.15f));
  flow->Update(0.01f);
  EXPECT_EQ(Number("clicks"), 1);
  Run("SetTransitionEffect('iris', 'b', '')");
  ASSERT_TRUE(flow->transitions.IsActive());
  flow->Update(0.01f);
  testing_support::Click(math::Vec2(0.15f, 0.15f));
  flow->Update(0.01f);
  EXPECT_EQ(Number("clicks"), 1);
}

}  // namespace
}  // namespace screens_test

// The HUD's tool buttons: the road and demolition buttons of the level screen reach the island's
// script methods, the consultants button and the goals tab open and shut their panels, and the
// buttons sit clear of the build options and of each other.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/ui/help/ui_enabler.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/screens/hud.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/log_capture.h"

namespace screens_test {
namespace {

// Clicks HUD buttons by firing the left-button release event on their widgets, then checks panel
// visibility, the HUD's list of visible panels and a script string that records calls. The fixture
// writes the panel files and installs the recording scripts first. A test must then call LoadHud
// before Widget, which goes through the loaded HUD. Most tests use small inline layouts, while two
// read the game's own content files.
const char* const kToolScreen = R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1}, Children = {
  { Name = 'ConsultantsBtn', Pos = {0.1,0.9}, Size = {0.04,0.05} },
  { Name = 'tab_goals', Pos = {0.15,0.9}, Size = {0.04,0.05} } } })";

const char* const kConsultantsPanel =
    "Panel = { Name = 'consultants', Pos = {0.1,0.1}, Size = {0.8,0.7}, Children = {} }";
const char* const kGoalListPanel = "Panel = { Name = 'goallist', Pos = {0.3,0.2}, Size = {0.4,0.5}, Children = {} }";

// Stand-ins for the island's script objects: each call is written down in the global "calls".
const char* const kRecordingScripts =
    "calls = '' "
    "local function recorder(names) local o = {} "
    "  for _, n in ipairs(names) do o[n] = function() calls = calls .. n .. ';' end end return o end "
    "local glade = recorder({'SetRoadBrush', 'SetDestroyBrush', 'SetupConsultantsUI'}) "
    "local goals = recorder({'RefreshGoalListUI'}) "
    "function GetGlade() return glade end "
    "function GetGoals() return goals end";

class HudToolsTest : public ScreensTest {
 protected:
  // The panel files must be in place before LoadHud, because loading the HUD loads these panels
  // too.
  void SetUp() override {
    ScreensTest::SetUp();
    WriteFile("ui/consultants.ui", kConsultantsPanel);
    WriteFile("ui/goallist.ui", kGoalListPanel);
    console->Do(kRecordingScripts);
  }
  void TearDown() override {
    // The HUD goes first, while the UI state and the base fixture it was built on still stand.
    hud.reset();
    UIEnabler::Instance().Clear();
    ScreensTest::TearDown();
  }
  VDAUI& LoadHud(const std::string& panel) {
    WriteFile("ui/game_screen.ui", panel);
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
    return *hud;
  }
  ui::UIWidget* Widget(const char* name) { return hud->GameScreen()->GetWidgetByName(name); }
  // Names are appended in call order, each closed by a semicolon, so a method run twice would read
  // "RefreshGoalListUI;RefreshGoalListUI;" and fail an exact comparison.
  std::string Calls() { return console->GetState()->GetGlobal("calls").GetString(); }
  // A panel that was never loaded also counts as not shown, so a test that needs it to exist must
  // check GetPanel separately.
  static bool Shows(const char* panel) {
    ui::UIWidget* p = ui::GetUIMan().GetPanel(panel);
    return p && p->GetIsVisible();
  }

  // Declared before the HUD, which holds its address, so the island is destroyed after it.
  CountingIsland island{&journal, 1};
  std::unique_ptr<VDAUI> hud;
};

TEST_F(HudToolsTest, EachPanelButtonOpensFillsAndShutsItsOwnPanel) {
  LoadHud(kToolScreen);
  const struct {
    const char* button;
    const char* panel;
    const char* other;
    const char* call;
  } cases[] = {{"ConsultantsBtn", "consultants", "goallist", "SetupConsultantsUI;"},
               {"tab_goals", "goallist", "consultants", "RefreshGoalListUI;"}};
  // Both cases share one HUD, so each round has to end with its panel shut and the list empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_NE(ui::GetUIMan().GetPanel(c.panel), nullptr) << "loaded with the HUD";
    EXPECT_FALSE(Shows(c.panel)) << "and shut until asked for";
    console->Do("calls = ''");
    Widget(c.button)->FireEvent(ui::kEventLmbRelease);
    EXPECT_TRUE(Shows(c.panel));
    EXPECT_FALSE(Shows(c.other));
    EXPECT_EQ(Calls(), c.call) << "filled as it opens";
    ASSERT_EQ(hud->VisiblePanelCount(), 1u);
    EXPECT_EQ(hud->VisiblePanelName(0), c.panel);
    EXPECT_FALSE(hud->IsModalListed()) << "the island runs on beneath it";

    Widget(c.button)->FireEvent(ui::kEventLmbRelease);
    EXPECT_FALSE(Shows(c.panel));
    EXPECT_EQ(hud->VisiblePanelCount(), 0u);
    EXPECT_EQ(Calls(), c.call) << "shutting fills nothing";

    // Opened again after something else hid it: it shows, and is listed once.
    Widget(c.button)->FireEvent(ui::kEventLmbRelease);
    // Hidden directly, without telling the HUD. The next click must go by what is really visible:
    // trusting the list would shut the panel instead of showing it, and adding blindly would list
    // it twice.
    ui::GetUIMan().GetPanel(c.panel)->SetIsVisible(false);
    Widget(c.button)->FireEvent(ui::kEventLmbRelease);
    EXPECT_TRUE(Shows(c.panel));
    EXPECT_EQ(hud->VisiblePanelCount(), 1u);
    hud->ClearVisiblePanels(true);
    EXPECT_FALSE(Shows(c.panel)) << "leaving the level shuts it with the rest";
  }
}

TEST_F(HudToolsTest, AnOpenPanelTakesThePointerFromTheIsland) {
  LoadHud(kToolScreen);
  EXPECT_TRUE(hud->ToggleToolPanel("consultants", ""));
  ui::UIWidget* panel = ui::GetUIMan().GetPanel("consultants");
  const math::Vec2 inside = panel->GetPosition() + panel->GetSize() * 0.5f;
  // Half the panel's left edge, at the same height as the middle. With the panel starting at 0.1
  // that gives 0.05, just left of it, and the screen strip above ends at 0.1, so it covers neither
  // point.
  const math::Vec2 beside(panel->GetPosition().x * 0.5f, inside.y);
  EXPECT_TRUE(hud->IsPointerOverUI(inside));
  EXPECT_FALSE(hud->IsPointerOverUI(beside));
  // The result tells whether the panel is open after the call, so the second toggle gives false.
  EXPECT_FALSE(hud->ToggleToolPanel("consultants", ""));
  EXPECT_FALSE(hud->IsPointerOverUI(inside));
}

TEST_F(HudToolsTest, APanelThatDoesNotLoadIsLoggedAndNothingIsListed) {
  LoadHud(kToolScreen);
  testing_support::LogCapture log;
  // The script would set the record to 'ran', so an empty record proves it was skipped. False here
  // means the panel failed to open, the same result as shutting one.
  EXPECT_FALSE(hud->ToggleToolPanel("absent_panel", "calls = 'ran'"));
  EXPECT_EQ(hud->VisiblePanelCount(), 0u);
  EXPECT_EQ(Calls(), "") << "no filling for a panel that is not there";
  EXPECT_TRUE(log.Contains("absent_panel"));
}

TEST_F(HudToolsTest, AClickAfterTheHudWentReachesNothing) {
  LoadHud(kToolScreen);
  // Fetched before the reset, since Widget needs the HUD. The widget itself has to outlive the HUD
  // for the click below.
  ui::UIWidget* button = Widget("ConsultantsBtn");
  hud.reset();
  button->FireEvent(ui::kEventLmbRelease);
  EXPECT_FALSE(Shows("consultants"));
  EXPECT_EQ(Calls(), "");
}

// Reads from the source tree, byte for byte. A file that can't be opened gives an empty string,
// not an error.
std::string SourceFile(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The level screen as shipped: the four tools exist, reach the island's own methods, and stand
// clear of the build options, the other tools and the hover text.
TEST_F(HudToolsTest, TheShippedLevelScreenWiresTheFourToolsWhereNothingCoversThem) {
  const std::string screen = SourceFile("content/game/ui/game_screen.ui");
  ASSERT_FALSE(screen.empty());
  LoadHud(screen);
  const struct {
    const char* button;
    const char* call;
  } tools[] = {{"BuildRoadBtn", "SetRoadBrush;"},
               {"DemolishBuildingBtn", "SetDestroyBrush;"},
               {"ConsultantsBtn", "SetupConsultantsUI;"},
               {"tab_goals", "RefreshGoalListUI;"}};
  std::vector<ui::UIWidget*> others;
  // Missing widgets go in as null and are caught by the assertion in the inner loop.
  for (int n = 1; n <= 6; ++n) others.push_back(Widget(("option_" + std::to_string(n)).c_str()));
  others.push_back(Widget("info_txt_bg"));
  for (const auto& t : tools) {
    SCOPED_TRACE(t.button);
    ui::UIWidget* button = Widget(t.button);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->GetIsVisible());
    const math::Vec2 middle = button->GetPosition() + button->GetSize() * 0.5f;
    EXPECT_TRUE(hud->IsPointerOverUI(middle)) << "a click on it never reaches the island";
    for (ui::UIWidget* other : others) {
      ASSERT_NE(other, nullptr);
      const math::Vec2 a = button->GetPosition(), b = other->GetPosition();
      // Two rectangles are apart if a gap separates them on either axis. Touching edges pass: a
      // button from 0.10 to 0.14 is clear of one starting at 0.14.
      const bool apart = a.x + button->GetSize().x <= b.x || b.x + other->GetSize().x <= a.x ||
                         a.y + button->GetSize().y <= b.y || b.y + other->GetSize().y <= a.y;
      EXPECT_TRUE(apart) << "overlaps " << other->GetName();
    }
    console->Do("calls = ''");
    button->FireEvent(ui::kEventLmbRelease);
    EXPECT_EQ(Calls(), t.call);
    // Added only after its own check, so a button is never compared with itself and each pair of
    // tools is compared once. The fourth tool meets ten rectangles: seven fixed ones and three
    // tools.
    others.push_back(button);
  }
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// The goal list as shipped: its close button shuts it, so the goals tab opens it again at once.
// The goal's details stand on the list and shut with it, by the list's Close and by the goals tab.
TEST_F(HudToolsTest, TheShippedGoalListClosesByItsButtonAndOpensAgain) {
  // Replaces the childless panel from SetUp, which has no close button, and must come before
  // LoadHud reads it.
  WriteFile("ui/goallist.ui", SourceFile("content/game/ui/goallist.ui"));
  WriteFile("ui/goalcurrent.ui", SourceFile("content/game/ui/goalcurrent.ui"));
  console->Do(SourceFile("content/game/scripts/island.lua"));
  LoadHud(kToolScreen);
  ui::UIWidget* details = ui::GetUIMan().AddPanel("ui/goalcurrent.ui");
  ASSERT_NE(details, nullptr);
  Widget("tab_goals")->FireEvent(ui::kEventLmbRelease);
  ASSERT_TRUE(Shows("goallist"));
  // Shown by hand, so that closing the list has an open details panel to take with it.
  details->SetIsVisible(true);
  ui::UIWidget* close = ui::GetUIMan().GetPanel("goallist")->GetWidgetByName("btn_close");
  ASSERT_NE(close, nullptr);
  close->FireEvent(ui::kEventLmbRelease);
  EXPECT_FALSE(Shows("goallist"));
  EXPECT_FALSE(Shows("goalcurrent"));
  // The first opening already recorded a refresh; clearing it shows that the reopening fills the
  // list again.
  console->Do("calls = ''");
  Widget("tab_goals")->FireEvent(ui::kEventLmbRelease);
  EXPECT_TRUE(Shows("goallist"));
  EXPECT_EQ(Calls(), "RefreshGoalListUI;");
  EXPECT_EQ(hud->VisiblePanelCount(), 1u);
  // The second round shuts the pair by the tab, where the first used the close button.
  details->SetIsVisible(true);
  Widget("tab_goals")->FireEvent(ui::kEventLmbRelease);
  EXPECT_FALSE(Shows("goallist"));
  EXPECT_FALSE(Shows("goalcurrent"));
}

}  // namespace
}  // namespace screens_test

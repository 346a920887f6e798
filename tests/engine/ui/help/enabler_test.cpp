// The UI enabler: which table entries it keeps, what each level does to their widgets, when the
// activation scripts and callbacks run, reloaded panels, and the colour helpers.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/help/ui_enabler.h"
#include "tests/support/forbidden_probe.h"
#include "tests/engine/ui/widgets/ui_fixture.h"

namespace {

class EnablerTest : public ui_test::UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    std::filesystem::create_directories("info");
    panel = Panel("game.ui", R"(
Panel = { Name = "Game", Size = { 1, 1 }, Children = {
  { Name = "Build", Color = { 1, 0.5, 0.25, 0.75 } },
  { Name = "Box", Children = { { Name = "Deep" } } },
  { Name = "Shop" },
} }
)");
    ASSERT_NE(panel, nullptr);
  }
  void Table(const std::string& rows) { WriteFile("info/enableui.lua", "UIList = {\n" + rows + "\n}\n"); }
  ui::UIWidget* W(const char* name) { return ui::GetUIMan().GetWidget(name); }

  ui::UIWidget* panel = nullptr;
  UIEnabler enabler;
};

TEST_F(EnablerTest, KeepsOnlyEntriesThatNameALiveWidgetAndSwitchSomething) {
  Table(R"(
  { Panel = "game", Widget = "deep", MinLevel = 1, DoEnable = true, ID = 7 },
  { Panel = "Game", Widget = "Build", MinLevel = 0, DoVisible = true, DoColor = 0.5 },
  { Panel = "Game", Widget = "Shop", MinLevel = 2 },
  { Panel = "Nowhere", Widget = "Shop", MinLevel = 2, DoEnable = true },
  { Panel = "Game", Widget = "Missing", MinLevel = 2, DoEnable = true },
  { Panel = "Game", Widget = "Shop", DoEnable = true },
  { Panel = "", Widget = "Shop", MinLevel = 1, DoEnable = true },
  "not a table",
)");
  log->Clear();
  enabler.Load("info/enableui.lua", "UIList");
  ASSERT_EQ(enabler.EntryCount(), 2u);
  EXPECT_EQ(enabler.GetEntries()[0].id, 7);
  EXPECT_EQ(enabler.GetEntries()[0].greyLevel, -1.0f);
  EXPECT_EQ(enabler.GetEntries()[1].greyLevel, 0.5f);
  EXPECT_TRUE(enabler.GetEntries()[0].activated);
  EXPECT_EQ(enabler.GetLastLevel(), -1);
  EXPECT_FALSE(log->Contains("UIEnabler")) << "entries are skipped silently";
  // A file that does not run leaves the list empty with one error line.
  WriteFile("info/broken.lua", "UIList = {");
  enabler.Load("info/broken.lua", "UIList");
  EXPECT_EQ(enabler.EntryCount(), 0u);
  EXPECT_TRUE(log->Contains("Unable to load UIEnabler data from file info/broken.lua!"));
}

// An entry's OnActivate is script text of content: it runs in the console's state, which has no
// function that runs a command or reaches files outside the game folder.
TEST_F(EnablerTest, AnActivationScriptReachesNoCommand) {
  Table("  { Panel = 'Game', Widget = 'Build', MinLevel = 1, DoEnable = true, OnActivate = [===[" +
        testing_support::ForbiddenProbe("Found") + "]===] },");
  enabler.Load("info/enableui.lua", "UIList");
  ASSERT_EQ(enabler.EntryCount(), 1u);
  enabler.SetLevel(0, true);
  enabler.SetLevel(1, true);
  ASSERT_FALSE(IsNil("Found")) << "the activation did not run";
  EXPECT_EQ(String("Found"), "");
}

TEST_F(EnablerTest, LevelsSwitchGreyAndActivate) {
  Table(R"(
  { Panel = "Game", Widget = "Build", MinLevel = 2, DoEnable = true, DoVisible = true, DoColor = 1.5,
    OnActivate = "runs = (runs or 0) + 1" },
  { Panel = "Game", Widget = "Shop", MinLevel = 0, DoEnable = true, OnActivate = "shop = (shop or 0) + 1" },
)");
  enabler.Load("info/enableui.lua", "UIList");
  ASSERT_EQ(enabler.EntryCount(), 2u);
  ui::UIWidget* build = W("Build");
  const uint32_t original = build->GetColor();
  EXPECT_EQ(enabler.GetEntries()[0].greyLevel, 1.0f) << "grey levels above 1 count as 1";
  EXPECT_EQ(enabler.SetLevel(-1, true), -1);
  EXPECT_TRUE(IsNil("runs")) << "no level yet: nothing is activated";

  struct Step {
    int level;
    bool activate;
    int returned;
    bool enabled;
    double runs;  // 0: never ran
  };
  const Step steps[] = {
      {0, true, 0, false, 0},  // below 2: disabled, hidden, greyed
      {1, true, 1, false, 0},
      {2, true, 2, true, 1},   // reached while rising: the script runs once
      {2, true, 2, true, 1},   // the same level again: nothing runs
      {1, true, 1, false, 1},  // lower again
      {3, false, 3, true, 1},  // enabled without activation
      {1, true, 1, false, 1},
      {2, true, 2, true, 2},   // raised again with activation: runs again
      {-1, true, 2, true, 2},  // -1 after a level keeps it, answers the entry count
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.level);
    EXPECT_EQ(enabler.SetLevel(s.level, s.activate), s.returned);
    EXPECT_EQ(build->active, s.enabled);
    EXPECT_EQ(build->visible, s.enabled);
    if (s.enabled) {
      EXPECT_EQ(build->GetColor(), original);
    } else {
      EXPECT_EQ(build->GetColor(), (original & 0xFF000000u) | 0x00FFFFFFu);  // grey 1, its own alpha
    }
    EXPECT_EQ(s.runs == 0 ? 0.0 : Number("runs"), s.runs);
  }
  EXPECT_EQ(enabler.GetLastLevel(), 2);
  EXPECT_TRUE(IsNil("shop")) << "an entry enabled from the start never activates";
  // Only the selected flags are switched.
  EXPECT_TRUE(W("Shop")->visible);
}

struct Recorder {
  std::vector<std::pair<std::string, int32_t>> calls;
  void OnActivate(ui::UIWidget* widget, int32_t id) { calls.emplace_back("method:" + widget->GetName(), id); }
  static void Function(void* user, ui::UIWidget* widget, int32_t id) {
    static_cast<Recorder*>(user)->calls.emplace_back("function:" + widget->GetName(), id);
  }
};

TEST_F(EnablerTest, CallbacksFollowTheScriptWithTheWidgetAndItsID) {
  Table(R"(
  { Panel = "Game", Widget = "Build", MinLevel = 1, DoEnable = true, ID = 11, OnActivate = "order = 'script'" },
  { Panel = "Game", Widget = "Shop", MinLevel = 2, DoVisible = true, ID = 12 },
)");
  enabler.Load("info/enableui.lua", "UIList");
  Recorder recorder;
  enabler.SetActivateCallback(&Recorder::Function, &recorder);
  enabler.SetActivateMethod(&recorder, &Recorder::OnActivate);
  enabler.SetLevel(0, true);
  EXPECT_TRUE(recorder.calls.empty());
  enabler.SetLevel(2, true);
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"function:Build", 11}, {"method:Build", 11}, {"function:Shop", 12}, {"method:Shop", 12}};
  EXPECT_EQ(recorder.calls, expected);
  EXPECT_EQ(String("order"), "script");
  // Cleared callbacks are not called.
  enabler.SetActivateCallback(nullptr, &recorder);
  enabler.ClearActivateMethod();
  enabler.SetLevel(0, true);
  enabler.SetLevel(2, true);
  EXPECT_EQ(recorder.calls.size(), 4u);
}

TEST_F(EnablerTest, AReloadedPanelLeavesNoDanglingEntry) {
  WriteFile("info/enableui.lua", R"(UIList = {
  { Panel = "Game", Widget = "Build", MinLevel = 1, DoEnable = true, DoColor = 0.2 },
  { Panel = "Game", Widget = "Deep", MinLevel = 1, DoVisible = true },
})");
  enabler.Load("info/enableui.lua", "UIList");
  ASSERT_EQ(enabler.EntryCount(), 2u);
  ui::UIManager& m = ui::GetUIMan();
  // The panel is reloaded from its file: the old widgets go.
  m.RefreshActive();
  m.FlushDeleted();
  ui::UIWidget* build = W("Build");
  ASSERT_NE(build, nullptr);
  const uint32_t fileColour = build->GetColor();
  enabler.SetLevel(0, false);
  EXPECT_FALSE(build->active) << "the entry finds the reloaded widget by name";
  EXPECT_FALSE(W("Deep")->visible);
  enabler.SetLevel(1, false);
  EXPECT_EQ(build->GetColor(), fileColour);
  // A panel that is gone for good: the entries are passed over.
  ASSERT_TRUE(m.RemovePanel(m.GetPanel("Game")));
  m.FlushDeleted();
  EXPECT_EQ(enabler.SetLevel(0, true), 0);
}

TEST_F(EnablerTest, AnActivationThatChangesTheUIIsSafe) {
  // The first entry's script deletes the second entry's widget, then a callback loads the table
  // again: SetLevel stops at the reload and touches nothing that went.
  Table(R"lua(
  { Panel = "Game", Widget = "Build", MinLevel = 1, DoEnable = true,
    OnActivate = "local p = GetUIMan():GetPanel('Game'); p:DeleteChild(p:GetWidgetByName('Shop'))" },
  { Panel = "Game", Widget = "Shop", MinLevel = 1, DoEnable = true },
  { Panel = "Game", Widget = "Deep", MinLevel = 1, DoEnable = true },
)lua");
  enabler.Load("info/enableui.lua", "UIList");
  enabler.SetLevel(0, true);
  int reloads = 0;
  struct Context {
    UIEnabler* enabler;
    int* reloads;
  } context{&enabler, &reloads};
  enabler.SetActivateCallback(
      [](void* user, ui::UIWidget*, int32_t) {
        auto* c = static_cast<Context*>(user);
        if ((*c->reloads)++ == 0) c->enabler->Load("info/enableui.lua", "UIList");
      },
      &context);
  enabler.SetLevel(1, true);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(W("Shop"), nullptr);
  EXPECT_EQ(enabler.EntryCount(), 2u);  // the reloaded table, without the deleted widget
  EXPECT_EQ(enabler.GetLastLevel(), -1);
  EXPECT_FALSE(W("Deep")->active) << "the walk stopped at the reload";
  ui::GetUIMan().FlushDeleted();
}

TEST(ColourHelpers, ComponentsOfAnArgbColour) {
  EXPECT_FLOAT_EQ(ui::ColorGetRed(0xFF800000u), 128.0f / 255.0f);
  EXPECT_EQ(ui::ColorGetAlpha(0xFF800000u), 1.0f);
  EXPECT_FLOAT_EQ(ui::ColorGetGreen(0x0000FF00u), 1.0f);
  EXPECT_FLOAT_EQ(ui::ColorGetBlue(0x00000033u), 0x33 / 255.0f);
  EXPECT_EQ(ui::ColorGetAlpha(0x00FFFFFFu), 0.0f);
}

}  // namespace

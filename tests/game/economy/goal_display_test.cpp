// What the goal manager shows: the HUD's goal lines, the current-goal and goal-list panels, the
// debug overlay's lines, the unlock notices with their lit build buttons, and the script class.
#include <gtest/gtest.h>

#include <luabind/luabind.hpp>

#include "engine/script/scripthelper.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "lua.hpp"
#include "tests/game/economy/progress_fixture.h"

namespace {

using progress_test::FakeIsland;

// Holds the small tables that the goal manager's texts, icons and unlocks come from. A test adds
// its panels with Panel, then calls Start with its goals, and reads the result from the widgets or
// from the island's recorded calls.
class GoalDisplayTest : public progress_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // The UI manager is shared by all tests, so panels are cleared both before and after each one.
    ui::GetUIMan().Clear();
    WriteFile("info/resources.lua", "Resources = { { Name = 'Apple', Desc = 'APPLE_TXT' }, { Name = 'Gold' } }");
    // The levels are laid around a rise from 2 to 4: Early and Late sit just outside it, Cabin and
    // Pool inside. Cabin2 is inside too but needs Cabin first, which makes it an upgrade, and Rock
    // is inside but removable.
    WriteFile("info/buildings.lua", R"(Buildings = {
      { Name = 'Early', Desc = 'EARLY', Type = 'cabin', BuildTime = 5, MinLevel = 2 },
      { Name = 'Cabin', Desc = 'CABIN', Type = 'cabin', BuildTime = 5, MinLevel = 3 },
      { Name = 'Cabin2', Desc = 'CABIN2', Type = 'cabin', BuildReq = 'Cabin', BuildTime = 5, MinLevel = 3 },
      { Name = 'Rock', Desc = 'ROCK', Type = 'removable', BuildTime = 5, MinLevel = 4 },
      { Name = 'Pool', Desc = 'POOL', Type = 'pool', BuildTime = 5, MinLevel = 4 },
      { Name = 'Late', Desc = 'LATE', Type = 'pool', BuildTime = 5, MinLevel = 5 } })");
    WriteFile("info/building_sprites.lua", R"(BuildingSprites = {
      { Name = 'Cabin', BaseSprite = 'cabin', Icon = 'icon_cabin' },
      { Name = 'Pool', BaseSprite = 'pool', Icon = 'icon_pool' } })");
    WriteFile("info/consultant_data.lua", R"(Consultants = {
      { Name = 'Ada', Icon = 'ada_icon', MinLevel = 2 },
      { Name = 'Bo', Icon = 'bo_icon', MinLevel = 3 },
      { Name = 'Cy', Icon = 'cy_icon', MinLevel = 4 } })");
  }
  void TearDown() override {
    // The manager goes first, while the panels and the island it was given still exist.
    manager_.reset();
    ui::GetUIMan().Clear();
    ProgressTest::TearDown();
  }
  // The goals are written before the manager is built. A second call replaces the manager, so a
  // reference from an earlier call must not be used after it.
  VDAGoalManager& Start(const std::vector<std::string>& entries, const std::string& group = "g") {
    WriteGoals(entries);
    manager_ = std::make_unique<VDAGoalManager>(&island_);
    manager_->SetGroup(group, -1);
    return *manager_;
  }
  ui::UIWidget* Panel(const std::string& file, const std::string& text) {
    WriteFile(file, text);
    return ui::GetUIMan().AddPanel(file);
  }
  // The island's recorded calls that begin with the prefix, in the order they were made, so a test
  // can check order and number together.
  std::vector<std::string> Calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : island_.calls)
      if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
    return out;
  }

  FakeIsland island_;
  std::unique_ptr<VDAGoalManager> manager_;
};

TEST_F(GoalDisplayTest, RaisingThePlayerLevelTwoToFourAnnouncesItsBaseBuildingsAndConsultants) {
  VDAGoalManager& goals = Start({});
  // The old level is left out and the new one included: Early and Ada at level 2 count as known,
  // while levels 3 and 4 are announced. Rock is skipped as removable, and Cabin2 because upgrades
  // were not asked for.
  goals.ShowUnlocks(2, 4, false);
  // Without a string table each key stands for its text.
  EXPECT_EQ(Calls("notice"), (std::vector<std::string>{"notice info UNLOCKED_BUILDING CABIN [icon_cabin]",
                                                       "notice info UNLOCKED_BUILDING POOL [icon_pool]",
                                                       "notice info UNLOCKED_CONSULTANT BO_NAME [bo_icon]",
                                                       "notice info UNLOCKED_CONSULTANT CY_NAME [cy_icon]"}));
  // One sound for the whole rise, not one for each of the four notices.
  EXPECT_EQ(Calls("sound"), (std::vector<std::string>{"sound 30"}));
  // The names wait in a list that belongs to the class, not to one manager, until FlushUnlocks
  // lights their build buttons and empties it. Consultants have no build button and are not in it.
  EXPECT_EQ(VDAGoalManager::PendingUnlocks(), (std::vector<std::string>{"Cabin", "Pool"}));
  goals.FlushUnlocks();
  EXPECT_EQ(Calls("highlight"), (std::vector<std::string>{"highlight Cabin", "highlight Pool"}));
  EXPECT_TRUE(VDAGoalManager::PendingUnlocks().empty());

  // With upgrades asked for, Cabin2 joins; a rise that unlocks nothing plays nothing.
  island_.calls.clear();
  std::vector<std::string> names;
  // Here both ends are included: 3 to 4 finds Cabin at level 3, whereas ShowUnlocks leaves its
  // first level out. A caller going from one to the other must shift the lower bound by one.
  VDAGoalManager::CollectUnlocks(names, 3, 4, true);
  EXPECT_EQ(names, (std::vector<std::string>{"Cabin", "Cabin2", "Pool"}));
  // Late has level 5, the level the player already had, and nothing lies above it, so there is
  // neither a notice nor a sound.
  goals.ShowUnlocks(5, 9, false);
  EXPECT_TRUE(Calls("notice").empty());
  EXPECT_TRUE(Calls("sound").empty());
  EXPECT_TRUE(IsRemovableBuilding("Rock"));
  // A name missing from the table counts as removable, so it is never announced as something to
  // build. Lower-case "cabin" still finds its entry and is not taken for an unknown name.
  EXPECT_TRUE(IsRemovableBuilding("Nowhere"));
  EXPECT_FALSE(IsRemovableBuilding("cabin"));
}

TEST_F(GoalDisplayTest, HudLinesSkipOpenPrerequisitesAndShowCompletion) {
  Panel("ui/game_screen.ui", R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'goal_title', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'goal_1_txt', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'goal_1_check', Type = 'checkbox', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'goal_2_txt', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'goal_2_check', Type = 'checkbox', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'goal_3_txt', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'goal_3_check', Type = 'checkbox', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'goal_4_check', Pos = {0,0}, Size = {0.1,0.1} } } })");
  VDAGoalManager& goals = Start({
      "{ Name = 'A', Desc = 'GOAL_A', Type = 'itemsale', Count1 = 1, Condition1 = 'Apple', GroupID = 'level_1' }",
      "{ Name = 'B', Desc = 'GOAL_B', Type = 'itemsale', Count1 = 1, Condition1 = 'Apple', Prerequisite = 'A', GroupID = 'level_1' }",
      "{ Name = 'C', Desc = '100% \"done\"', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', GroupID = 'level_1' }"},
      "level_1");
  ui::UIWidget* screen = ui::GetUIMan().GetPanel("game_screen");
  auto text = [&](const char* name) { return screen->GetWidgetByName(name)->GetRawText(); };
  // The cast is unchecked, so this may be used only for boxes 1 to 3; goal_4_check is a plain
  // widget.
  auto check = [&](int n) { return static_cast<ui::UICheckBox*>(screen->GetWidgetByName("goal_" + std::to_string(n) + "_check")); };
  EXPECT_FALSE(check(1)->GetIsVisible()) << "hidden until the first refresh";
  EXPECT_FALSE(check(1)->GetIsActive());
  goals.RefreshGoalHUD();
  EXPECT_EQ(text("goal_title"), "GOALS_LEVEL_1");
  EXPECT_EQ(text("goal_1_txt"), "GOAL_A");
  EXPECT_EQ(text("goal_2_txt"), "100% \"done\"") << "a Desc is shown as it stands";
  EXPECT_EQ(text("goal_3_txt"), "");
  EXPECT_TRUE(check(1)->GetIsVisible());
  EXPECT_FALSE(check(1)->IsChecked());
  EXPECT_FALSE(check(3)->GetIsVisible());
  // One apple is all that A asks for. The refresh comes after the Poll, so that the HUD is drawn
  // from a goal already completed.
  goals.OnItemSale("Apple", 1);
  goals.Poll(0.1f);
  goals.RefreshGoalHUD();
  EXPECT_TRUE(check(1)->IsChecked()) << "a completed goal keeps its line, ticked";
  // The wrong-kind check box 4 was logged and left out.
  EXPECT_GE(log().Count("goal_4_check"), 1);
}

TEST_F(GoalDisplayTest, CurrentGoalAndGoalListPanels) {
  // Only the first two rows have a text and a progress widget. The goal shown has two conditions,
  // so the third row must be hidden.
  ui::UIWidget* current = Panel("ui/goalcurrent.ui", R"(Panel = { Name = 'goalcurrent', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'goal_title', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'goal_desc', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_1', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'itemlist_1_text', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_1_progress', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_2', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'itemlist_2_text', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_2_progress', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_3', Pos = {0,0}, Size = {0.1,0.1} } } })");
  std::string list = "Panel = { Name = 'goallist', Pos = {0,0}, Size = {1,1}, Children = {\n";
  // Ten rows, each with a check box and a description. The comma after the last one is allowed in
  // a Lua table, and the closing braces are added when the panel is loaded.
  for (int n = 1; n <= 10; ++n) {
    const std::string r = "itemlist_" + std::to_string(n);
    list += "{ Name = '" + r + "', Pos = {0,0}, Size = {0.1,0.1} }, { Name = '" + r +
            "_checkbox', Type = 'checkbox', Pos = {0,0}, Size = {0.1,0.1} }, { Name = '" + r +
            "_desc', Pos = {0,0}, Size = {0.1,0.1} },\n";
  }
  ui::UIWidget* listPanel = Panel("ui/goallist.ui", list + "} }");
  // S has one condition that can be met and one on a resource missing from the table, so a single
  // goal shows both a finished and an open row, and both a known and an unknown label.
  std::vector<std::string> entries = {
      "{ Name = 'S', Desc = 'GOAL_S', Type = 'itemsale', Count1 = 3, Condition1 = 'Apple', Count2 = 2, Condition2 = 'Nothing', GroupID = 'g', Level = 1 }",
      "{ Name = 'T', Desc = 'GOAL_T', Type = 'buildings', Count1 = 1, GroupID = 'g', Level = 1 }"};
  // With S and T these make twelve goals for ten rows. Only X0 has a prerequisite, and as T is
  // never completed it stays locked.
  for (int i = 0; i < 10; ++i)
    entries.push_back("{ Name = 'X" + std::to_string(i) + "', Desc = 'GOAL_X', Type = 'plants', Count1 = 9, GroupID = 'g', Level = 2" +
                      (i == 0 ? ", Prerequisite = 'T'" : "") + " }");
  entries.push_back("{ Name = 'High', Desc = 'GOAL_HIGH', Type = 'plants', Count1 = 9, GroupID = 'g', Level = 7 }");
  VDAGoalManager& goals = Start(entries);

  // Five sold against three wanted: the row shows the text for a met condition and not 5/3. The
  // second condition stays at 0/2, so S remains the current goal.
  goals.OnItemSale("Apple", 5);
  goals.RefreshCurrentGoalUI();
  auto in = [](ui::UIWidget* p, const std::string& n) { return p->GetWidgetByName(n); };
  EXPECT_EQ(in(current, "goal_title")->GetRawText(), "GOAL_S");
  // The long description is looked up under the goal's Desc with LONGDESC_ in front.
  EXPECT_EQ(in(current, "goal_desc")->GetRawText(), "LONGDESC_GOAL_S");
  EXPECT_EQ(in(current, "itemlist_1_text")->GetRawText(), "APPLE_TXT");
  EXPECT_EQ(in(current, "itemlist_1_progress")->GetRawText(), "GOAL_CONDITION_MET");
  EXPECT_EQ(in(current, "itemlist_2_text")->GetRawText(), "_ERROR") << "an unknown resource";
  EXPECT_EQ(in(current, "itemlist_2_progress")->GetRawText(), "0/2");
  EXPECT_FALSE(in(current, "itemlist_3")->GetIsVisible());
  EXPECT_EQ(goals.GetCurrentGoalName(), "S");

  island_.hasLevel = true;
  // These two levels are set on the island before the list is refreshed. High, at level 7, lies
  // above the largest goal level.
  island_.level.BaseLevel = 0;
  island_.level.MaxGoalLevel = 2;
  goals.RefreshGoalListUI();
  for (int n = 1; n <= 10; ++n) {
    const std::string r = "itemlist_" + std::to_string(n);
    EXPECT_TRUE(in(listPanel, r)->GetIsVisible()) << r;
    EXPECT_FALSE(static_cast<ui::UICheckBox*>(in(listPanel, r + "_checkbox"))->IsChecked());
  }
  // Each goal the HUD lists is named, however many the stage sets at once; one whose prerequisite is
  // still open is locked.
  EXPECT_EQ(in(listPanel, "itemlist_1_desc")->GetRawText(), "GOAL_S");
  EXPECT_EQ(in(listPanel, "itemlist_2_desc")->GetRawText(), "GOAL_T");
  EXPECT_EQ(in(listPanel, "itemlist_3_desc")->GetRawText(), "LOCKED_GOAL");
  EXPECT_EQ(in(listPanel, "itemlist_4_desc")->GetRawText(), "GOAL_X");

  // No open goal at all.
  WriteGoals({});
  // This manager has no goals and is given no group, but the panels still show the last refresh.
  // The rows seen above must therefore be hidden again, not merely left unfilled.
  manager_ = std::make_unique<VDAGoalManager>(&island_);
  manager_->RefreshCurrentGoalUI();
  EXPECT_EQ(in(current, "goal_desc")->GetRawText(), "NO_CURRENT_GOAL");
  EXPECT_FALSE(in(current, "itemlist_1")->GetIsVisible());
  manager_->RefreshGoalListUI();
  EXPECT_FALSE(in(listPanel, "itemlist_1")->GetIsVisible());
}

// Every kind of goal the sample plays labels its conditions with a text, never "_ERROR": a building
// by its name, a kind of building by the kind, an island figure by the figure.
TEST_F(GoalDisplayTest, EachKindOfGoalLabelsItsConditionsByWhatTheyCount) {
  // This panel has no title and no progress widgets, so the refresh must also cope with a panel
  // that carries only some of them.
  ui::UIWidget* current = Panel("ui/goalcurrent.ui", R"(Panel = { Name = 'goalcurrent', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'goal_desc', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_1', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'itemlist_1_text', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'itemlist_2', Pos = {0,0}, Size = {0.1,0.1} }, { Name = 'itemlist_2_text', Pos = {0,0}, Size = {0.1,0.1} } } })");
  // The two conditions are always Cabin and Pool; only the goal's type decides whether they are
  // read as names, kinds or figures. In connect_type the first is a building's name and the second
  // a kind, so the two labels differ in form.
  const struct {
    const char* type;
    const char* first;
    const char* second;
  } cases[] = {
      {"connection", "CABIN", "POOL"},
      {"connect_type", "CABIN", "BUILDING_TYPE_POOL"},
      {"buildnew_name", "CABIN", "POOL"},
      {"buildnew_type", "BUILDING_TYPE_CABIN", "BUILDING_TYPE_POOL"},
      {"demolish_name", "CABIN", "POOL"},
      {"demolish_type", "BUILDING_TYPE_CABIN", "BUILDING_TYPE_POOL"},
      {"statistics", "GOAL_STAT_CABIN", "GOAL_STAT_POOL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Each pass replaces the manager but keeps the panel, so a label that was not rewritten would
    // still show the previous case. The counts of 5 are never reached, which keeps K open and
    // current.
    Start({std::string("{ Name = 'K', Desc = 'GOAL_K', Type = '") + c.type +
           "', Count1 = 5, Condition1 = 'Cabin', Count2 = 5, Condition2 = 'Pool', GroupID = 'g', Level = 1 }"})
        .RefreshCurrentGoalUI();
    EXPECT_EQ(current->GetWidgetByName("goal_desc")->GetRawText(), "LONGDESC_GOAL_K");
    EXPECT_EQ(current->GetWidgetByName("itemlist_1_text")->GetRawText(), c.first);
    EXPECT_EQ(current->GetWidgetByName("itemlist_2_text")->GetRawText(), c.second);
  }
}

TEST_F(GoalDisplayTest, DebugLinesCarryTheDescAsTextAndScriptsReachTheClass) {
  // The Desc holds what a format function would take for conversions. It has to reach the overlay
  // as plain text, never as a format string.
  VDAGoalManager& goals = Start({"{ Name = 'P', Desc = '%s%n \"x\"', Type = 'itemsale', Count1 = 4, Condition1 = 'Apple', GroupID = 'g', Level = 3 }"});
  SetPlayerLevelValue(2);
  const std::vector<std::string> lines = goals.DebugLines();
  // Stops the test here if a line is missing, since the checks below index both.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "CURRENT PLAYER LEVEL: 2");
  // The number in front is the goal's level, not its place in the list, and the four zeros are its
  // progress counters. The goal is listed although its level 3 is above the player's 2.
  EXPECT_EQ(lines[1], "3) \t%s%n \"x\"\t0 / 0 / 0 / 0");

  script::StatePtr state = script::CreateState();
  lua_State* L = state->GetCState();
  // The class must be registered before an object of it is put into the script's globals.
  VDAGoalManager::Register(L);
  // Only a plain pointer is handed over, so the manager still belongs to the fixture. The script
  // state ends with this test body, before TearDown destroys the manager.
  luabind::globals(L)["goals"] = &goals;
  // No panel is loaded in this test, so the two refresh calls also show that a missing panel is no
  // error. If the script fails, its message is on top of the stack and is printed.
  ASSERT_EQ(luaL_dostring(L, "sold = goals:OnItemSale('Apple', 2) name = goals:GetCurrentGoalName() "
                             "goals:RenderDebug(true) goals:RefreshCurrentGoalUI() goals:RefreshGoalListUI()"),
            0)
      << lua_tostring(L, -1);
  EXPECT_TRUE(goals.IsDebugOverlayOn());
  // Two of the four apples are sold, so the script's call reached this very manager, and P is
  // still open, which is why its name comes back as the current goal.
  EXPECT_EQ(goals.FindGoal("P")->progress[0], 2);
  lua_getglobal(L, "name");
  EXPECT_STREQ(lua_tostring(L, -1), "P");
}

}  // namespace

// Goal kinds and the goal manager on a fake island: counting, completion and loss, stages and the
// level's end, the player level, saved progress, faulty tables and scripts that re-enter the manager.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "tests/game/economy/progress_fixture.h"

namespace {

using progress_test::FakeBuilding;
using progress_test::FakeIsland;

// The fixture owns one fake island and one manager over it. Tests drive the manager with events
// and polls, then read the goals and the calls the island recorded. Tests that loop over cases
// reassign island_ in place, so its address stays good for the managers that hold it.
class GoalsTest : public progress_test::ProgressTest {
 protected:
  // Loads the goals and selects group g's first stage.
  VDAGoalManager& Start(const std::vector<std::string>& entries, const std::string& group = "g") {
    // The entries must be written first, because the manager and its SetGroup call work from what
    // they say.
    WriteGoals(entries);
    // Each call replaces the manager, so references to a manager or goal from an earlier Start are
    // dead afterwards. The new manager is built before the old one is destroyed, so for a moment
    // both point at island_.
    manager_ = std::make_unique<VDAGoalManager>(&island_);
    // The second argument is the stage just finished, not the one wanted: -1 selects stage 0, and
    // 0 would select stage 1.
    manager_->SetGroup(group, -1);
    return *manager_;
  }
  // The name must belong to a loaded goal. Tests that expect a goal to be missing call FindGoal
  // directly and compare with null.
  VDAGoal& Goal(const std::string& name) {
    VDAGoal* g = manager_->FindGoal(name);
    EXPECT_NE(g, nullptr) << name;
    return *g;
  }

  // Declared before manager_, so it is destroyed after it. The manager keeps a pointer to the
  // island and must not outlive it.
  FakeIsland island_;
  std::unique_ptr<VDAGoalManager> manager_;
};

TEST(GoalNames, TypesStatKindsAndPercent) {
  // A name's position in this array is its type number, so the order has to match the goal type
  // constants. A new type needs an entry here and moves the first invalid number, 18, used below.
  const char* types[] = {"itemsale",   "buildings",  "building_type", "building_name", "workers",
                         "plants",     "plant_type", "resource",      "tourists",      "statistics",
                         "blueprints", "connection", "connect_type",  "demolish_type", "demolish_name",
                         "consultant", "buildnew_name", "buildnew_type"};
  for (int i = 0; i < kGoalTypeCount; ++i) {
    EXPECT_EQ(GoalTypeToString(i), types[i]);
    // The upper-cased name must give the same number back, which shows that the lookup ignores
    // case.
    EXPECT_EQ(GoalTypeFromString(ToUpperAscii(types[i])), i);
  }
  EXPECT_EQ(GoalTypeToString(18), "invalid");
  EXPECT_EQ(GoalTypeToString(-1), "invalid");
  // An unknown name falls back to an item sale here, while GoalTypeLookup answers -1, so a caller
  // can still tell a wrong name from a real 'itemsale'.
  EXPECT_EQ(GoalTypeFromString("castle"), kGoalItemSale);
  EXPECT_EQ(GoalTypeLookup("castle"), -1);
  EXPECT_EQ(GoalStatKindFromString("Pollution"), kStatPollution);
  EXPECT_EQ(GoalStatKindFromString("JUNGLE"), kStatJungle);
  EXPECT_EQ(GoalStatKindFromString("money"), kStatNone);
  struct P {
    int a, b, percent;
  };
  // The result is cut, not rounded (2 of 3 is 66), and held within 0 to 100. A target of 0 counts
  // as reached. The last row would overflow if it were multiplied by 100 in 32 bits, and it must
  // stay at 99 because one is still lacking.
  for (const P& p : {P{0, 0, 100}, P{5, 3, 100}, P{0, 10, 0}, P{-3, 10, 0}, P{1, 3, 33}, P{2, 3, 66},
                     P{INT_MAX - 1, INT_MAX, 99}})
    EXPECT_EQ(PercentOf(p.a, p.b), p.percent) << p.a << "/" << p.b;
}

// One goal per row in group g, stage 0: what the island holds, what happens, and where it ends.
struct KindCase {
  const char* name;
  // The Lua table of the goal under test, always named 'x' so that the loop can find it.
  std::string entry;
  // Runs before the goals are loaded, so the goal meets this island from its first moment. Null
  // leaves the island as constructed.
  std::function<void(FakeIsland&)> setup;
  // Runs after the stage is selected and plays the events and polls that the goal should react to.
  std::function<void(VDAGoalManager&, VDAGoal&, FakeIsland&)> act;
  // Final progress of the first and second condition; a goal with a single condition leaves the
  // second at 0.
  int32_t progress0, progress1;
  bool completed;
  // Totals over the whole run rather than the final state: a goal met once and then lost ends with
  // completed false, one completion and one loss.
  int completions, losses;
};

TEST_F(GoalsTest, EveryKindCountsItsEventsAndPolls) {
  // The resource rows need Gold and Apple to exist as resources. The file is written once, and the
  // loop drops the loaded tables before each row.
  WriteFile("info/resources.lua", "Resources = { { Name = 'Gold' }, { Name = 'Apple' } }");
  // Closes the Lua table that each row's entry leaves open, and puts the goal in the group that
  // Start selects.
  const std::string g = ", GroupID = 'g' }";
  // In the rows with roads, the last number of a building says which ones are joined. For
  // 'connection', two huts and one well on 1 give 1 and 1, because the well is used up by the
  // first hut. For 'connect_type', one hut takes both stalls on 1 but not the one on 2, giving 1
  // and 2.
  const std::vector<KindCase> cases = {
      {"itemsale", "{ Name = 'x', Type = 'itemsale', Count1 = 3, Condition1 = 'Pie'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         m.OnItemSale("Pie", 2);
         // Names match without regard to case, so 2 + 1 reaches the target of 3; the five cakes
         // belong to no condition.
         m.OnItemSale("PIE", 1);
         m.OnItemSale("Cake", 5);
       },
       3, 0, true, 1, 0},
      {"itemsale never below zero", "{ Name = 'x', Type = 'itemsale', Count1 = 3, Condition1 = 'Pie'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnItemSale("Pie", -5); }, 0, 0, false, 0, 0},
      {"buildings", "{ Name = 'x', Type = 'buildings', Count1 = 2" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         // This kind has no Condition1, so two buildings of different name and type both count.
         m.OnAddBuilding("hut", "lodging");
         m.OnAddBuilding("pier", "jetty");
       },
       2, 0, true, 1, 0},
      {"building_type recounts", "{ Name = 'x', Type = 'building_type', Count1 = 2, Condition1 = 'hotel'" + g,
       [](FakeIsland& i) { i.buildings = {{"inn", "hotel"}, {"spa", "hotel"}, {"shed", "hotel", false}}; },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnAddBuilding("spa", "hotel"); }, 2, 0, true, 1, 0},
      {"building_name counts upgrades", "{ Name = 'x', Type = 'building_name', Count1 = 2, Condition1 = 'hut'" + g,
       [](FakeIsland& i) {
         // Makes hut2 an upgrade of hut, so a goal that asks for 'hut' counts both buildings and
         // reaches 2.
         i.upgradeOf["hut2"] = "hut";
         i.buildings = {{"hut", "lodging"}, {"hut2", "lodging"}};
       },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnAddBuilding("hut2", "lodging"); }, 2, 0, true, 1, 0},
      {"demolish_type starts from what stands", "{ Name = 'x', Type = 'demolish_type', Count1 = 3, Condition1 = 'hotel'" + g,
       [](FakeIsland& i) { i.buildings = {{"inn", "hotel"}}; },
       [](VDAGoalManager& m, VDAGoal& goal, FakeIsland&) {
         // Progress starts at the target less what stands: 3 wanted and one inn standing gives 2.
         // Removing that one inn then reaches 3, so the target means removals only as far as
         // buildings are there to remove.
         goal.Reset();
         EXPECT_EQ(goal.progress[0], 2);
         m.OnAddBuilding("inn", "hotel");  // only removals count
         m.OnRemoveBuilding("inn", "hotel");
       },
       3, 0, true, 1, 0},
      {"demolish_name", "{ Name = 'x', Type = 'demolish_name', Count1 = 1, Condition1 = 'hut'" + g,
       [](FakeIsland& i) { i.upgradeOf["hut2"] = "hut"; },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnRemoveBuilding("hut2", "lodging"); }, 1, 0, true, 1, 0},
      {"buildnew_type", "{ Name = 'x', Type = 'buildnew_type', Count1 = 2, Condition1 = 'stall'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         m.OnAddBuilding("a", "stall");
         m.OnRemoveBuilding("a", "stall");  // not offered removals
         // The differing case still matches, making 2. Had the removal above been subtracted,
         // progress would end at 1 and the goal would stay open.
         m.OnAddBuilding("b", "Stall");
       },
       2, 0, true, 1, 0},
      {"workers", "{ Name = 'x', Type = 'workers', Count1 = 2, Condition1 = 'cook'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnAddCritter("cook"); }, 1, 0, false, 0, 0},
      {"plants", "{ Name = 'x', Type = 'plants', Count1 = 2" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         // Without a condition any plant counts, unlike the 'plant_type' row below, where Palm is
         // ignored and progress stays at 1.
         m.OnAddPlant("Apple");
         m.OnAddPlant("Palm");
       },
       2, 0, true, 1, 0},
      {"plant_type", "{ Name = 'x', Type = 'plant_type', Count1 = 2, Condition1 = 'Apple'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         m.OnAddPlant("Apple");
         m.OnAddPlant("Palm");
       },
       1, 0, false, 0, 0},
      {"resource follows the store both ways",
       "{ Name = 'x', Type = 'resource', Count1 = 10, Condition1 = 'Gold', Count2 = 1, Condition2 = 'Apple'" + g,
       nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         // Both conditions must hold: 12 of 10 Gold and 1 of 1 Apple complete the goal at the
         // first poll. The second poll changes nothing and must not complete it again, and the
         // drop to 4 Gold loses it.
         GetResource().SetResourceC("Gold", 12);
         GetResource().SetResourceC("Apple", 1);
         m.Poll(0.1f);
         m.Poll(0.1f);
         GetResource().SetResourceC("Gold", 4);
         m.Poll(0.1f);
       },
       4, 1, false, 1, 1},
      {"a target of 10^12 gold is no debt met at once",
       "{ Name = 'x', Type = 'resource', Count1 = 1e12, Condition1 = 'Gold'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         // 10^12 does not fit in 32 bits; wrapped, it would become -727379968, which 12 Gold would
         // already exceed. The goal has to stay open with a progress of 12.
         GetResource().SetResourceC("Gold", 12);
         m.Poll(0.1f);
         m.Poll(0.1f);
       },
       12, 0, false, 0, 0},
      {"pollution met below its target and lost at it", "{ Name = 'x', Type = 'statistics', Count1 = 50, Condition1 = 'pollution'" + g,
       nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland& i) {
         // Pollution is the reverse of the other figures: 49 is under the target of 50 and
         // completes the goal, while 50 itself loses it.
         i.figures.pollution = 49;
         m.Poll(0.1f);
         i.figures.pollution = 50;
         m.Poll(0.1f);
       },
       50, 0, false, 1, 1},
      {"jungle share and staff", "{ Name = 'x', Type = 'statistics', Count1 = 25, Condition1 = 'jungle', Count2 = 3, Condition2 = 'kitchen'" + g,
       [](FakeIsland& i) {
         // The jungle figure is a share in percent: 30 of 100 land tiles gives 30, above the 25
         // asked for. The staff entry at index 2 is the one read for 'kitchen'.
         i.figures.jungleArea = 30;
         i.figures.landTiles = 100;
         i.figures.staff[2] = 3;
       },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.Poll(0.1f); }, 30, 3, true, 1, 0},
      {"unknown statistic is never met", "{ Name = 'x', Type = 'statistics', Count1 = 1, Condition1 = 'money'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.Poll(0.1f); }, 0, 0, false, 0, 0},
      {"tourists stay once reached", "{ Name = 'x', Type = 'tourists', Count1 = 20" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland& i) {
         i.figures.population = 25;
         m.Poll(0.1f);
         // Falling back to 3 must not undo the goal: progress stays at 25 and no loss is counted,
         // in contrast to the resource and pollution rows.
         i.figures.population = 3;
         m.Poll(0.1f);
       },
       25, 0, true, 1, 0},
      {"blueprint owned or unknown at reset", "{ Name = 'x', Type = 'blueprints', Count1 = 1, Condition1 = 'Spa', Count2 = 1, Condition2 = 'Mystery'" + g,
       [](FakeIsland& i) { i.owned = {"Mystery"}; },
       [](VDAGoalManager& m, VDAGoal& goal, FakeIsland&) {
         // No event ever names Mystery, which setup lists as owned, yet its progress ends at 1.
         // The Spa event is then all that is needed to complete the goal.
         goal.Reset();
         m.OnBlueprint("Spa");
       },
       1, 1, true, 1, 0},
      {"consultant hired then dismissed", "{ Name = 'x', Type = 'consultant', Count1 = 1, Condition1 = 'Chef'" + g, nullptr,
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) {
         m.OnConsultant("chef", true);
         // Dismissal takes back the progress that hiring gave, so the goal is completed once, lost
         // once and ends at 0.
         m.OnConsultant("Chef", false);
       },
       0, 0, false, 1, 1},
      {"connection pairs each B once", "{ Name = 'x', Type = 'connection', Count1 = 2, Condition1 = 'hut', Count2 = 2, Condition2 = 'well'" + g,
       [](FakeIsland& i) { i.buildings = {{"hut", "lodging", true, 1}, {"hut", "lodging", true, 1}, {"well", "eco", true, 1}}; },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnConnectionsChanged(); }, 1, 1, false, 0, 0},
      {"connect_type keeps scanning for one A", "{ Name = 'x', Type = 'connect_type', Count1 = 1, Condition1 = 'hut', Count2 = 2, Condition2 = 'stall'" + g,
       [](FakeIsland& i) { i.buildings = {{"hut", "lodging", true, 1}, {"a", "stall", true, 1}, {"b", "stall", true, 1}, {"c", "stall", true, 2}}; },
       [](VDAGoalManager& m, VDAGoal&, FakeIsland&) { m.OnConnectionsChanged(); }, 1, 2, true, 1, 0},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the recorded calls along with the buildings and figures, so the sound and advisor
    // counts below belong to this row alone.
    island_ = FakeIsland();
    // Amounts set by an earlier resource row would otherwise still be in the store and could meet
    // a later goal.
    DestroyResourceTables();
    if (c.setup) c.setup(island_);
    // A second goal keeps the stage open, so a completed goal is still polled and can be lost.
    VDAGoalManager& m = Start({c.entry, "{ Name = 'open', Type = 'itemsale', Count1 = 1, Condition1 = '-', GroupID = 'g' }"});
    // Fetched only after Start, since the goals belong to the manager it has just created.
    VDAGoal& goal = Goal("x");
    c.act(m, goal, island_);
    EXPECT_EQ(goal.progress[0], c.progress0);
    EXPECT_EQ(goal.progress[1], c.progress1);
    EXPECT_EQ(goal.IsCompleted(), c.completed);
    // The island records sound 5 for a completion and sound 6 for a loss, so these counts catch a
    // goal that completes twice, which the final state would not show.
    EXPECT_EQ(island_.Count("sound 5"), c.completions);
    EXPECT_EQ(island_.Count("sound 6"), c.losses);
    EXPECT_EQ(island_.Count("advisor+ x"), c.completions);
  }
}

TEST_F(GoalsTest, BuildNewDescribesWhatIsLeft) {
  ::SetLocalisedTextLookup([](std::string_view key) -> std::u16string {
    // Only this key has a text. The lookup is global, so the test clears it at the end to keep
    // later tests from seeing it.
    return key == "BUILD_N" ? u"Build %PARAM% stalls" : u"";
  });
  Start({"{ Name = 'x', Type = 'buildnew_type', Desc = 'BUILD_N', Count1 = 3, Condition1 = 'stall', GroupID = 'g' }"});
  VDAGoal& goal = Goal("x");
  // One of three is built, so the text shows the remainder, 3 - 1 = 2, in place of %PARAM%.
  goal.SetProgress(0, 1, false);
  EXPECT_EQ(goal.GetDesc(), "Build 2 stalls");
  // With nothing left to build the text names the full target of 3 instead of 0.
  goal.SetProgress(0, 3, false);
  EXPECT_EQ(goal.GetDesc(), "Build 3 stalls");
  EXPECT_EQ(goal.GetAdvisorKey(), "ADVISOR_BUILD_N");
  ::SetLocalisedTextLookup(nullptr);
}

TEST_F(GoalsTest, ReadStopsAtTheFirstTargetBelowOne) {
  // Count2 = 0 ends the reading of conditions, so the valid Count3 = 5 after it is not taken
  // either: conditions have to be filled from the first without gaps.
  Start({"{ Name = 'x', Type = 'itemsale', Count1 = 2, Condition1 = 'a', Count2 = 0, Condition2 = 'b', Count3 = 5,"
         " Condition3 = 'c', GroupID = 'g', Level = 2.9, StageID = 0 }"});
  VDAGoal& goal = Goal("x");
  EXPECT_EQ(goal.ConditionCount(), 1);
  EXPECT_EQ(goal.Condition[1], "");
  EXPECT_EQ(goal.Condition[2], "");
  EXPECT_EQ(goal.target[2], 0);
  // A fractional level is cut to a whole number, so 2.9 becomes 2.
  EXPECT_EQ(goal.Level, 2);
  EXPECT_EQ(goal.Desc, "x");  // Desc defaults to the Name
}

// A prerequisite that is re-evaluated while it stays met (a road change, a poll) neither completes
// again nor resets the goals that depend on it.
TEST_F(GoalsTest, AMetPrerequisiteReevaluatedKeepsItsDependents) {
  struct Case {
    const char* name;
    std::string prerequisite;
    // Brings the prerequisite to completion, which unlocks the goal 'd'.
    std::function<void(VDAGoalManager&, FakeIsland&)> meet;
    // Makes the manager evaluate the prerequisite anew after 'd' has gained progress.
    std::function<void(VDAGoalManager&, FakeIsland&)> again;
  };
  const std::vector<Case> cases = {
      {"connection", "{ Name = 'p', Type = 'connection', Count1 = 1, Condition1 = 'hut', Count2 = 1, Condition2 = 'well', GroupID = 'g', Level = 1 }",
       [](VDAGoalManager& m, FakeIsland& i) {
         i.buildings = {{"hut", "lodging", true, 1}, {"well", "eco", true, 1}};
         m.OnConnectionsChanged();
       },
       [](VDAGoalManager& m, FakeIsland&) {
         // Nothing on the island has changed, so both calls find the goal met as before and must
         // leave everything alone.
         m.OnConnectionsChanged();
         m.OnConnectionsChanged();
       }},
      {"statistics", "{ Name = 'p', Type = 'statistics', Count1 = 10, Condition1 = 'fun', GroupID = 'g', Level = 1 }",
       [](VDAGoalManager& m, FakeIsland& i) {
         i.figures.fun = 10;
         m.Poll(0.1f);
       },
       [](VDAGoalManager& m, FakeIsland& i) {
         // The figure moves from 10 to 14 but stays above its target, so this poll sees a change
         // without a loss.
         i.figures.fun = 14;
         m.Poll(0.1f);
         i.figures.fun = 2;  // lost and met again: counted, but the dependents keep their progress
         m.Poll(0.1f);
         i.figures.fun = 12;
         m.Poll(0.1f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    island_ = FakeIsland();
    VDAGoalManager& m = Start({c.prerequisite,
                               "{ Name = 'd', Type = 'itemsale', Count1 = 5, Condition1 = 'Pie', Prerequisite = 'p', GroupID = 'g', Level = 2 }"});
    // A sale made while 'd' is locked is dropped, not saved up: after the later sale of 3 its
    // progress is 3, not 4.
    m.OnItemSale("Pie", 1);
    EXPECT_EQ(Goal("d").progress[0], 0) << "locked behind its prerequisite";
    c.meet(m, island_);
    // Fatal, because the rest of the case only means something once 'd' is unlocked.
    ASSERT_TRUE(Goal("p").IsCompleted());
    m.OnItemSale("Pie", 3);
    EXPECT_EQ(Goal("d").progress[0], 3);
    // Taken before the repeat, so that the comparison below sees only advisor calls made by it.
    const int completions = island_.Count("advisor+ p");
    c.again(m, island_);
    EXPECT_EQ(Goal("d").progress[0], 3);
    EXPECT_TRUE(Goal("p").IsCompleted());
    // The statistics case really is lost and met again, so only the connection case can demand an
    // unchanged count. The name is wrapped in a string to compare the text, not two pointers.
    if (std::string(c.name) == "connection") {
      EXPECT_EQ(island_.Count("advisor+ p"), completions);
    }
  }
}

TEST_F(GoalsTest, APrerequisiteRingIsBrokenWhenLinked) {
  VDAGoalManager& m = Start({
      "{ Name = 'a', Type = 'itemsale', Count1 = 1, Condition1 = 'A', Prerequisite = 'b', GroupID = 'g' }",
      "{ Name = 'b', Type = 'itemsale', Count1 = 1, Condition1 = 'B', Prerequisite = 'a', GroupID = 'g' }",
      "{ Name = 'c', Type = 'itemsale', Count1 = 1, Condition1 = 'C', Prerequisite = 'a', GroupID = 'g' }",
      "{ Name = 'self', Type = 'itemsale', Count1 = 1, Condition1 = 'S', Prerequisite = 'self', GroupID = 'g' }",
      "{ Name = 'far', Type = 'itemsale', Count1 = 1, Condition1 = 'F', Prerequisite = 'a', GroupID = 'g', StageID = 1 }",
  });
  // One cut is enough to open the ring of 'a' and 'b'. Goal 'c' points into the ring without being
  // part of it and gets no message.
  EXPECT_EQ(log().Count("lead back to it"), 1);
  EXPECT_EQ(log().Count("no goal of the same group and stage"), 2);  // itself, another stage
  // The link of 'a' is the one removed; 'b' keeps its link, so 'b' still waits for 'a'.
  EXPECT_EQ(Goal("a").PrerequisiteGoal(), nullptr);
  EXPECT_EQ(Goal("b").PrerequisiteGoal(), &Goal("a"));
  EXPECT_EQ(Goal("far").PrerequisiteGoal(), nullptr);
  // The order matters: 'a' has no prerequisite left and goes first, which unlocks 'b' and 'c'.
  // Their sales would be dropped if reported before it.
  m.OnItemSale("A", 1);
  m.OnItemSale("B", 1);
  m.OnItemSale("C", 1);
  m.OnItemSale("S", 1);
  EXPECT_TRUE(Goal("a").IsCompleted());
  EXPECT_TRUE(Goal("b").IsCompleted());
  EXPECT_TRUE(Goal("c").IsCompleted());
  EXPECT_TRUE(Goal("self").IsCompleted());
}

TEST_F(GoalsTest, FaultyEntriesAreLoggedAtLoad) {
  const std::string longName(300, 'n');
  VDAGoalManager& m = Start({
      "{ Name = 'castle', Type = 'castle', Count1 = 1, Condition1 = 'Pie', GroupID = 'g' }",
      "{ Name = 'untyped', Count1 = 1, GroupID = 'g' }",
      "{ Name = 'numbered', Type = 7, GroupID = 'g' }",
      "'not a table'",
      "{ Name = '" + longName + "', Type = 'plants', Count1 = 1, GroupID = 'g' }",
      "{ Name = 's0', Type = 'plants', Count1 = 1, GroupID = 'g', StageID = 0 }",
      "{ Name = 's2', Type = 'plants', Count1 = 1, GroupID = 'g', StageID = 2 }",
      "{ Name = 'h0', Type = 'plants', Count1 = 1, GroupID = 'h', StageID = 0 }",
      "{ Name = 'h1', Type = 'plants', Count1 = 1, GroupID = 'h', StageID = 1 }",
      // Stages at the top of the range (the second read as the range's end) follow each other.
      "{ Name = 'k0', Type = 'plants', Count1 = 1, GroupID = 'k', StageID = 2^31 - 2 }",
      "{ Name = 'k1', Type = 'plants', Count1 = 1, GroupID = 'k', StageID = 2^31 }",
  });
  // The bad type is logged, and the goal still loads as an item sale, the fallback of
  // GoalTypeFromString.
  EXPECT_EQ(log().Count("unknown Type 'castle'"), 1);
  EXPECT_EQ(Goal("castle").type, kGoalItemSale);
  // A missing Type, or one that is a number, drops the entry, whereas an unknown text in Type
  // keeps it.
  EXPECT_EQ(m.FindGoal("untyped"), nullptr);
  EXPECT_EQ(m.FindGoal("numbered"), nullptr);
  // An overlong name is only reported; the goal stays and can be found under all 300 characters.
  EXPECT_EQ(log().Count("300 bytes"), 1);
  EXPECT_NE(m.FindGoal(longName), nullptr);
  EXPECT_EQ(log().Count("no stage 1"), 1);  // only group g has a gap
  // 2^31 is read as 2147483647, directly after k0's 2147483646, so group k has no gap to report.
  EXPECT_EQ(log().Count("Goals of K"), 0);
  // Eleven entries less the three dropped ones: the untyped, the numbered and the one that is no
  // table. The list holds the goals of every group, not just those of the selected one.
  EXPECT_EQ(m.Current().size(), 8u);
}

TEST_F(GoalsTest, AGoalWithoutConditionsDoesNotLockItsStage) {
  VDAGoalManager& m = Start({
      "{ Name = 'empty', Type = 'itemsale', Count1 = 0, GroupID = 'g' }",
      "{ Name = 'x', Type = 'plants', Count1 = 1, GroupID = 'g' }",
      "{ Name = 'next', Type = 'plants', Count1 = 1, GroupID = 'g', StageID = 1 }",
  });
  // With Count1 = 0 there is nothing to meet, so the goal counts as completed from the start, and
  // a reset must not reopen it.
  EXPECT_TRUE(Goal("empty").IsCompleted());
  Goal("empty").Reset();
  EXPECT_TRUE(Goal("empty").IsCompleted());
  // Completes 'x', the only goal that kept stage 0 open, so the summary is shown and stage 1
  // begins.
  m.OnAddPlant("Apple");
  EXPECT_EQ(island_.Count("summary 0"), 1);
  EXPECT_TRUE(VDAGoalManager::ListContains(&Goal("next"), m.Stage()));
}

// Two stages of level_1 played to the end, then level_2 named as the next level.
TEST_F(GoalsTest, ATwoStageLevelRunsToItsEndOnce) {
  island_.hasLevel = true;
  island_.level.Name = "level_1";
  island_.level.BaseLevel = 1;
  VDAGoalManager& m = Start(
      {
          "{ Name = 'hut', Type = 'building_name', Count1 = 1, Condition1 = 'hut', GroupID = 'level_1', Level = 2 }",
          "{ Name = 'pie', Type = 'itemsale', Count1 = 2, Condition1 = 'Pie', GroupID = 'level_1', Level = 3 }",
          "{ Name = 'fun', Type = 'statistics', Count1 = 5, Condition1 = 'fun', GroupID = 'level_1', StageID = 1, Level = 4 }",
          "{ Name = 'l2', Type = 'plants', Count1 = 1, GroupID = 'level_2', Level = 5 }",
      },
      "level_1");
  EXPECT_EQ(m.Stage().size(), 2u);
  // The player level follows the lowest Level still open in the stage: 2 for 'hut', then 3 for
  // 'pie' and 4 for 'fun' as the earlier ones are completed.
  SetPlayerLevelValue(m.RefreshGoals());
  EXPECT_EQ(GetPlayerLevelValue(), 2);

  // This kind counts what stands on the island, so the building has to be there before its event
  // is reported.
  island_.buildings = {{"hut", "lodging"}};
  EXPECT_TRUE(m.OnAddBuilding("hut", "lodging"));
  EXPECT_EQ(GetPlayerLevelValue(), 3);
  EXPECT_EQ(island_.Count("ui level 3"), 1);
  EXPECT_EQ(island_.Count("summary"), 0);
  island_.figures.fun = 9;  // met already, but stage 1 is not playing yet
  m.OnItemSale("Pie", 2);
  EXPECT_EQ(island_.Count("summary 0"), 1);
  EXPECT_EQ(m.Stage().size(), 1u);
  EXPECT_EQ(Goal("fun").progress[0], 0) << "reset when its stage began";
  EXPECT_EQ(GetPlayerLevelValue(), 4);
  EXPECT_EQ(m.NextLevel(), "level_2") << "asked before the end, the level the end will name";
  // A marker value: as long as the answer is false, LevelGoalsMet must leave the caller's text
  // untouched.
  std::string next = "unset";
  EXPECT_FALSE(m.LevelGoalsMet(next)) << "a goal of the last stage is open";
  EXPECT_EQ(next, "unset");

  // Fun is 9 against a target of 5, so this single poll completes the last goal and ends the
  // level.
  m.Poll(0.1f);
  EXPECT_EQ(island_.Count("complete "), 1);
  EXPECT_EQ(island_.calls.back(), "complete level_2");
  EXPECT_TRUE(m.Stage().empty());
  // What a restored island asks: every goal met, and the level the end named.
  EXPECT_TRUE(m.LevelGoalsMet(next));
  EXPECT_EQ(next, "level_2");
  // Further polls, events and checks after the end must not announce it a second time.
  for (int i = 0; i < 3; ++i) m.Poll(0.1f);
  m.OnItemSale("Pie", 1);
  m.CheckGoals();
  EXPECT_EQ(island_.Count("complete "), 1);
  // Only the change from stage 0 to stage 1 shows a summary; the end of the last stage reports the
  // finished level instead.
  EXPECT_EQ(island_.Count("summary"), 1);
  // Three passes completed a goal ('hut', 'pie' and 'fun'), and each refreshed the build buttons
  // and saved once.
  EXPECT_EQ(island_.Count("script RefreshSelectBuildingUI(true,true)"), 3);
  EXPECT_EQ(island_.Count("save"), 3);
}

// The level a group's end names, asked while its goals are still open (the tester's skip of a
// level): the group of the first later goal of another group, or none.
TEST_F(GoalsTest, TheNextLevelIsTheOneTheGroupsEndWouldName) {
  const std::vector<std::string> goals = {
      "{ Name = 'a1', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', GroupID = 'level_1', Level = 1 }",
      "{ Name = 'a4', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', GroupID = 'level_1', StageID = 1, Level = 4 }",
      "{ Name = 'b5', Type = 'itemsale', Count1 = 1, Condition1 = 'Cake', GroupID = 'level_2', Level = 5 }",
      "{ Name = 'b6', Type = 'itemsale', Count1 = 1, Condition1 = 'Cake', GroupID = 'level_2', Level = 6 }",
  };
  const struct {
    const char* group;
    const char* next;
  } cases[] = {
      {"level_1", "level_2"},
      {"level_2", ""},  // no goal of another group comes after it
      {"level_3", ""},  // a group with no goals of its own
  };
  for (const auto& c : cases) {
    // No event is reported here, so the answer comes from the table alone and not from any
    // completed goal.
    VDAGoalManager& m = Start(goals, c.group);
    EXPECT_EQ(m.NextLevel(), c.next) << c.group;
  }
}

TEST_F(GoalsTest, OnePassRunsOneCompletionScript) {
  VDAGoalManager& m = Start({
      "{ Name = 'two', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', Script = 'Two()', GroupID = 'g', Level = 2 }",
      "{ Name = 'five', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', Script = 'Five()', GroupID = 'g', Level = 5 }",
      "{ Name = \"it's\", Desc = 'D\\n\"x\"', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', Script = '_DEFAULT', GroupID = 'g', Level = 5 }",
      "{ Name = 'later', Type = 'itemsale', Count1 = 1, Condition1 = 'Cake', GroupID = 'g', Level = 6 }",
  });
  m.OnItemSale("Pie", 1);
  // One sale completes three goals in the same pass, while only the script of the last of them is
  // run; Two() and Five() are left out.
  EXPECT_EQ(m.Completed().size(), 3u);
  EXPECT_EQ(island_.Count("script "), 2);  // the one completion script, then the build buttons
  // '_DEFAULT' stands for a call with the goal's name and Desc. Both are quoted for Lua, so the
  // line break and the quotes in Desc have to be escaped again.
  EXPECT_EQ(island_.Count("script OnGoalComplete(\"it's\",\"D\\n\\\"x\\\"\")"), 1);
  EXPECT_EQ(log().Count("Completed Goal: "), 1);
  EXPECT_EQ(log().Count("Goals refreshed"), 1);
  // Levels 2, 5 and 5 are done, which leaves 'later' as the lowest open goal.
  EXPECT_EQ(GetPlayerLevelValue(), 6);
}

// Scripts run from a pass report events, place buildings or reload the goals while the manager is
// in the middle of its lists; each one leaves the lists whole (run under the address sanitizer).
TEST_F(GoalsTest, ScriptsThatReenterTheManagerLeaveItsListsWhole) {
  struct Case {
    const char* name;
    // Runs inside the completion script of 'first', while the manager is still handling the sale
    // of the pie.
    std::function<void(VDAGoalManager&, FakeIsland&)> action;
    // Runs once the outer event has returned, when the nested work must have taken effect.
    std::function<void(VDAGoalManager&)> check;
  };
  const std::vector<Case> cases = {
      {"reports a sale", [](VDAGoalManager& m, FakeIsland&) { m.OnItemSale("Cake", 1); },
       [](VDAGoalManager& m) {
         EXPECT_TRUE(m.FindGoal("second")->IsCompleted());
         EXPECT_TRUE(VDAGoalManager::ListContains(m.FindGoal("second"), m.Completed()));
       }},
      {"places a building",
       [](VDAGoalManager& m, FakeIsland& i) {
         // The building is put on the island before the event, because the goal recounts what
         // stands there.
         i.buildings.push_back({"hut", "lodging"});
         m.OnAddBuilding("hut", "lodging");
       },
       [](VDAGoalManager& m) { EXPECT_TRUE(VDAGoalManager::ListContains(m.FindGoal("third"), m.Completed())); }},
      {"reloads the goals", [](VDAGoalManager& m, FakeIsland&) { m.StartNewGoals(-1); },
       [](VDAGoalManager& m) { EXPECT_EQ(m.Completed().size(), 0u); }},
      {"polls from the script", [](VDAGoalManager& m, FakeIsland&) { m.Poll(0.1f); }, [](VDAGoalManager&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    island_ = FakeIsland();
    VDAGoalManager& m = Start({
        "{ Name = 'first', Type = 'itemsale', Count1 = 1, Condition1 = 'Pie', Script = 'React()', GroupID = 'g', Level = 1 }",
        "{ Name = 'second', Type = 'itemsale', Count1 = 1, Condition1 = 'Cake', Script = 'Again()', GroupID = 'g', Level = 2 }",
        "{ Name = 'third', Type = 'building_name', Count1 = 1, Condition1 = 'hut', GroupID = 'g', Level = 3 }",
    });
    // Limits the action to the first run of React(). A reload reopens 'first' and could otherwise
    // lead to the same script again without end.
    int reactions = 0;
    island_.onScript = [&](const std::string& text) {
      if (text == "React()" && reactions++ == 0) c.action(m, island_);
    };
    EXPECT_TRUE(m.OnItemSale("Pie", 1));
    c.check(m);
    // Three goals in total across both lists: none was lost and none was entered twice, even after
    // a reload.
    EXPECT_EQ(m.Current().size() + m.Completed().size(), 3u);
    // Every pointer in the stage has to be the goal that the manager owns now. A pointer kept from
    // before a reload would fail here.
    for (const VDAGoal* g : m.Stage()) EXPECT_TRUE(m.FindGoal(g->Name) == g);
    // The script holds references to m and reactions, which end with this pass of the loop, so it
    // must not stay behind on island_.
    island_.onScript = nullptr;
  }
}

TEST_F(GoalsTest, ProgressIsSavedAndRestored) {
  const std::string longName(300, 'q');
  VDAGoalManager& m = Start({
      "{ Name = 'a', Type = 'itemsale', Count1 = 5, Condition1 = 'Pie', Count2 = 2, Condition2 = 'Cake', GroupID = 'g' }",
      "{ Name = 'b', Type = 'itemsale', Count1 = 1, Condition1 = 'Tea', Script = 'B()', GroupID = 'g' }",
      "{ Name = 'untouched', Type = 'itemsale', Count1 = 1, Condition1 = 'Jam', GroupID = 'g' }",
      "{ Name = '" + longName + "', Type = 'itemsale', Count1 = 9, Condition1 = 'Rum', GroupID = 'g' }",
  });
  m.OnItemSale("Pie", 3);
  m.OnItemSale("Rum", 4);
  // Only goals with progress are saved: 'a' at 3 of 5 and the long name at 4 of 9. The goals 'b'
  // and 'untouched' are left out.
  std::vector<VDAGoalProgress> saved = m.SaveProgress();
  ASSERT_EQ(saved.size(), 2u);
  const int32_t done[4] = {1, 0, 0, 0};
  // The capital B still finds goal 'b', and its one condition is met by the first of the four
  // values.
  saved.push_back({"B", {done[0], done[1], done[2], done[3]}});
  // Progress for a goal that is not in the table is passed over without harm to the rest.
  saved.push_back({"nobody", {1, 1, 1, 1}});

  // The sales above may have recorded calls; clearing them lets the check below see only what
  // restoring does.
  island_.calls.clear();
  m.RestoreProgress(saved);
  EXPECT_EQ(Goal("a").progress[0], 3);
  EXPECT_EQ(Goal(longName).progress[0], 4);
  EXPECT_TRUE(Goal("b").IsCompleted());
  EXPECT_TRUE(VDAGoalManager::ListContains(&Goal("b"), m.Completed()));
  EXPECT_TRUE(island_.calls.empty()) << "a restored goal moves silently";
  EXPECT_FALSE(Goal("untouched").IsChanged());
  // 'b' has moved to the completed list, so the same progress is refused the second time.
  EXPECT_FALSE(m.SetGoalProgress("b", done)) << "only the current list takes saved progress";
}

TEST_F(GoalsTest, StagesNewGoalsAndSandbox) {
  VDAGoalManager& m = Start({
      "{ Name = 's0', Type = 'plants', Count1 = 1, GroupID = 'level_2', Level = 1 }",
      "{ Name = 's1', Type = 'plants', Count1 = 1, GroupID = 'level_2', StageID = 1, Level = 3 }",
      "{ Name = 'none', Type = 'plants', Count1 = 1, Level = 4 }",
  });
  EXPECT_TRUE(m.SetGroup("level_2", -1));
  EXPECT_EQ(m.Stage().front()->Name, "s0");
  // The finished stage is 0, so stage 1 is selected; the group name matches in either case.
  EXPECT_TRUE(m.SetGroup("LEVEL_2", 0));
  EXPECT_EQ(m.Stage().front()->Name, "s1");
  // No stage follows the last one, so the call reports false.
  EXPECT_FALSE(m.SetGroup("level_2", 1));
  // An empty group selects nothing, even though the goal 'none' was loaded without a group.
  EXPECT_FALSE(m.SetGroup("", -1));
  EXPECT_FALSE(Goal("none").IsActive());

  m.SetGroup("level_2", -1);
  m.OnAddPlant("x");
  m.SetGroup("level_2", 0);
  m.OnAddPlant("x");
  EXPECT_EQ(m.Completed().size(), 2u);
  // Only goals of Level 3 and above start over: 's1' is reset and reopened, while 's0' at Level 1
  // keeps its progress and stays completed.
  m.StartNewGoals(3);
  EXPECT_EQ(m.Completed().size(), 1u);
  EXPECT_EQ(Goal("s1").progress[0], 0);
  EXPECT_EQ(Goal("s0").progress[0], 1);
  // -1 lies below every level in the table, so all goals start over.
  m.StartNewGoals(-1);
  EXPECT_EQ(m.Completed().size(), 0u);

  // Has to be set before the second manager is built, which then comes up disabled.
  store().SetInt(VDAGoalManager::kSandboxValue, 1);
  VDAGoalManager sandbox(&island_);
  sandbox.SetGroup("level_2", -1);
  EXPECT_TRUE(sandbox.IsDisabled());
  EXPECT_FALSE(sandbox.OnAddPlant("x"));
  EXPECT_FALSE(sandbox.Poll(0.1f));
  // Sandbox mode switches off events and polls, not loading, so all three goals are still in the
  // list.
  EXPECT_EQ(sandbox.Current().size(), 3u) << "loaded all the same";
}

}  // namespace

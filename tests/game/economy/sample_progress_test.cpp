// The sample game's goals, levels and progress scripts: they load cleanly, level_1 can be played to
// its end on a fake island (the same way twice from one seed), and the scripts keep the day bank so
// that a day's score is that day's profit.
#include <gtest/gtest.h>

#include <random>

#include "engine/script/scripthelper.h"
#include "game/economy/resources.h"
#include "tests/game/economy/progress_fixture.h"
#include "tests/game/sample_content.h"

namespace {

using progress_test::FakeIsland;

class SampleProgressTest : public progress_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // Tables an earlier test of the run loaded from its own files are read afresh from these.
    DestroyLevelTables();
    for (const char* f : {"info/goals.lua", "info/levels_data.lua", "info/resources.lua", "info/constants.lua",
                          "info/recipies.lua", "info/buildings.lua", "info/building_sprites.lua", "info/consultant_data.lua"})
      WriteFile(f, testing_support::SampleFile(f));
  }

  // level_1 from its start: buildings go up in a seeded order between frames of sales and plants
  // that no goal of the level counts; the island's log of calls is the run's trace.
  std::vector<std::string> PlayLevel1(uint32_t seed) {
    GetResource().SetResourceC("Gold", 0);
    FakeIsland island;
    island.hasLevel = true;
    island.level = *GetLevelData().Find("level_1");
    island.upgradeOf["Cabin2"] = "Cabin";
    VDAGoalManager goals(&island);
    goals.StartNewGoals(island.level.BaseLevel);
    goals.SetGroup("level_1", -1);
    SetPlayerLevelValue(goals.RefreshGoals());
    std::mt19937 random(seed);
    auto frames = [&] {
      const int n = static_cast<int>(random() % 4);
      for (int i = 0; i < n; ++i) {
        if (random() % 2) goals.OnItemSale("Apple pie", 1);
        if (random() % 3 == 0) goals.OnAddPlant("Apple");
        goals.Poll(0.05f);
      }
    };
    auto build = [&](const char* name, const char* type, int network) {
      island.buildings.push_back({name, type, true, network});
      goals.OnAddBuilding(name, type);
      frames();
    };
    std::vector<std::pair<const char*, const char*>> first = {
        {"Cabin", "cabin"}, {"Cabin", "cabin"}, {"Workshop", "workshop"}, {"Kitchen", "housekeeping"}};
    std::shuffle(first.begin(), first.end(), random);
    for (const auto& [name, type] : first) build(name, type, 0);
    for (auto& b : island.buildings) b.network = 7;
    goals.OnConnectionsChanged();
    frames();
    build("IceStall", "stall", 0);
    build("IceStall", "stall", 0);
    GetResource().SetResourceC("Gold", 2400);
    frames();
    for (int population = 5; population <= 25; population += 5) {
      island.figures.population = population;
      goals.Poll(0.05f);
      frames();
    }
    return island.calls;
  }
};

TEST_F(SampleProgressTest, SampleGoalsLoadCleanly) {
  VDAGoalManager goals(nullptr);
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
  EXPECT_EQ(goals.Current().size(), 10u);
  ASSERT_NE(goals.FindGoal("L1_CONNECT"), nullptr);
  EXPECT_EQ(goals.FindGoal("L1_CONNECT")->PrerequisiteGoal(), goals.FindGoal("L1_CABINS"));
  for (const VDAGoal* g : goals.Current()) {
    EXPECT_NE(GetLevelData().Find(g->GroupID), nullptr) << g->Name;
    EXPECT_NE(GoalTypeToString(g->type), "invalid");
  }
  EXPECT_NE(GetLevelData().Find("level_2"), nullptr);
  EXPECT_EQ(LevelIdFromName("level_3"), 3);
  EXPECT_GE(GetConstant().GetInt("TimedModeDuration"), 1);
  EXPECT_LE(GetConstant().GetInt("TimedModeDuration"), VDAGameModeTimed::kMaxDays);
}

// Coral Bay's goal lines keep the order of the goal file on every visit, whichever of its goals of
// one Level a visit before has met (restored into the completed list).
TEST_F(SampleProgressTest, AStagesGoalsKeepTheirOrderWhateverWasMetBefore) {
  const std::vector<std::string> order = {"L2_HOTEL", "L2_POLLUTION", "L2_GOLD", "L2_HARVEST"};
  for (const char* met : {"", "L2_HOTEL", "L2_POLLUTION", "L2_HARVEST"}) {
    SCOPED_TRACE(met);
    VDAGoalManager goals(nullptr);
    const int32_t done[VDAGoal::kConditions] = {999999, 0, 0, 0};
    if (*met) {
      ASSERT_TRUE(goals.SetGoalProgress(met, done));
    }
    ASSERT_TRUE(goals.SetGroup("level_2", -1));
    std::vector<std::string> lines;
    for (const VDAGoal* g : goals.Stage()) lines.push_back(g->Name);
    EXPECT_EQ(lines, order);
  }
}

TEST_F(SampleProgressTest, Level1PlaysToItsEndTheSameWayFromOneSeed) {
  const std::vector<std::string> run = PlayLevel1(20261214);
  auto count = [&](const std::string& call) { return std::count(run.begin(), run.end(), call); };
  EXPECT_EQ(count("summary 0"), 1);
  EXPECT_EQ(count("complete level_2"), 1);
  EXPECT_EQ(std::count_if(run.begin(), run.end(), [](const std::string& c) { return c.rfind("complete", 0) == 0; }), 1);
  EXPECT_EQ(count("script OnGoalComplete(\"L1_CONNECT\",\"GOAL_L1_CONNECT\")"), 1);
  EXPECT_GE(count("ui level 3"), 1) << "stage 1's goals raised the player";
  EXPECT_EQ(run, PlayLevel1(20261214));
  EXPECT_EQ(log().Count("MSG_ERROR"), 0) << log().All();
}

TEST_F(SampleProgressTest, ScriptsKeepTheDayBankSoADayScoresItsProfit) {
  script::StatePtr state = script::CreateState();
  ASSERT_NE(state, nullptr);
  GameRMS::RegisterLua(state->GetCState());
  VDAStatistics::Register(state->GetCState());
  std::string error;
  ASSERT_EQ(state->RunString(testing_support::SampleFile("scripts/progress.lua"), &error), luakit::RunResult::Ok)
      << error;
  std::vector<int32_t> scores;
  GetStatistics().SetScoreSink([&](int32_t score, int mode, int) {
    EXPECT_EQ(mode, kScoreNormal);
    scores.push_back(score);
  });
  GetStatistics().SetLevel(GetLevelData().Find("level_1"));
  SetUploadHighScore(true);
  auto run = [&](const std::string& text) {
    ASSERT_EQ(state->RunString(text, &error), luakit::RunResult::Ok) << error;
  };
  // The island counts its buildings' income; the scripts the rest of the day.
  auto income = [](int32_t gold) { GetStatistics().AddCounter(StatisticsValue(kBankAll, kCounterIncome), gold); };
  run("GetStatistics():OnNewMap()");
  income(500);
  run("GetStatistics():ItemPurchased('Sugar', 2, 200)");
  GetStatistics().SubmitDayScore(false);
  run("OnNewDay()");
  income(120);
  GetStatistics().SubmitDayScore(false);
  run("OnNewDay() GetStatistics():CritterHired('cook', 50)");
  GetStatistics().SubmitDayScore(false);
  EXPECT_EQ(scores, (std::vector<int32_t>{300, 120}));
  EXPECT_EQ(GetStatistics().Get(kPeriodMap, kCounterIncome), 620);
  EXPECT_EQ(GetStatistics().Get(kPeriodAll, kCounterExpense), 250);
  run("OnGoalComplete('a', 'b') RefreshSelectBuildingUI(true, true) StartNextLevel('level_2') StartTimedModeSummary()");
  EXPECT_TRUE(log().Contains("OnGoalComplete a b"));
  EXPECT_TRUE(log().Contains("StartNextLevel level_2"));
}

}  // namespace

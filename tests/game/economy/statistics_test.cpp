// Statistics counters in the profile's integers: bank numbering, each operation's deltas, limits,
// refused amounts, the script class, and the day's score.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "engine/script/scripthelper.h"
#include "tests/game/economy/progress_fixture.h"

namespace {

// Drives the statistics through their C++ calls and through their Lua class, and reads the results
// back from the profile's integer store. A counter lives in three banks, day, map and all time,
// and one operation adds the same amount to each of them. Starting a day or a map clears the
// shorter banks, while the day's income and expense also give the score that is sent out. The
// tests share the global statistics object, so a row resets the banks it compares before it runs
// its operation.
class StatisticsTest : public progress_test::ProgressTest {
 protected:
  int Bank(int bank, int counter) { return store().GetInt(StatisticsValue(bank, counter)); }
};

TEST_F(StatisticsTest, PeriodsReadTheProfileIntegersOfTheirBanks) {
  struct Row {
    const char* period;
    int first, last;
  };
  // A bank is 33 slots long (1098 - 1066 + 1) and the three lie back to back from 1000, so counter
  // 7 is 1007 for all time, 1040 for the map and 1073 for the day.
  for (const Row& r : {Row{"day", 1066, 1098}, Row{"map", 1033, 1065}, Row{"all", 1000, 1032}}) {
    SCOPED_TRACE(r.period);
    const int p = StatisticsPeriodFromString(r.period);
    EXPECT_EQ(StatisticsValue(PeriodBank(p), 0), r.first);
    EXPECT_EQ(StatisticsValue(PeriodBank(p), kStatisticsCounters - 1), r.last);
    // Written straight to the store and read through Get, which shows that the statistics keep no
    // copy of their own.
    store().SetInt(r.first + 7, 11);
    EXPECT_EQ(GetStatistics().Get(p, 7), 11);
    EXPECT_EQ(StatisticsPeriodToString(p), r.period);
  }
  EXPECT_EQ(StatisticsPeriodFromString("WEEK"), kPeriodUnknown);
  EXPECT_EQ(GetStatistics().Get(kPeriodUnknown, 7), 11) << "an unknown period reads the day";
  EXPECT_EQ(StatisticsPeriodToString(4), "invalid");
}

TEST_F(StatisticsTest, EachOperationAddsToAllThreeBanks) {
  struct Row {
    const char* name;
    std::function<void(VDAStatistics&)> op;
    std::vector<std::pair<int, int>> deltas;  // counter, amount
  };
  // Spending goes to its own counter and to counter 1, the expense total: a building for 250 adds
  // 1 to counter 23 and 250 to both 6 and 1. A zero amount changes nothing, so the free building
  // touches only 23. Wood also counts its pieces in 29, whatever the case of its name; sugar does
  // not. A negative count or price refuses the whole call, including the part that was valid.
  const std::vector<Row> rows = {
      {"bought", [](VDAStatistics& s) { s.CountBuildingBought(1, 250); }, {{23, 1}, {6, 250}, {1, 250}}},
      {"bought free", [](VDAStatistics& s) { s.CountBuildingBought(1, 0); }, {{23, 1}}},
      {"upgraded", [](VDAStatistics& s) { s.CountBuildingUpgraded(1, 90); }, {{24, 1}, {6, 90}, {1, 90}}},
      {"demolished", [](VDAStatistics& s) { s.CountBuildingDemolished(3); }, {{25, 1}}},
      {"upgrade bought", [](VDAStatistics& s) { s.CountUpgradeBought(2, 40); }, {{26, 1}, {7, 40}, {1, 40}}},
      {"recipe", [](VDAStatistics& s) { s.CountRecipeResearched("Pie"); }, {{22, 1}}},
      {"wood any case", [](VDAStatistics& s) { s.ItemPurchased("wOOD", 5, 40); }, {{29, 5}, {2, 40}, {1, 40}}},
      {"wood none", [](VDAStatistics& s) { s.ItemPurchased("Wood", 0, 40); }, {{2, 40}, {1, 40}}},
      {"sugar", [](VDAStatistics& s) { s.ItemPurchased("Sugar", 5, 40); }, {{2, 40}, {1, 40}}},
      {"research", [](VDAStatistics& s) { s.RecipeSpending("Pie", 30); }, {{4, 30}, {1, 30}}},
      {"hire", [](VDAStatistics& s) { s.CritterHired("cook", 12); }, {{3, 12}, {1, 12}}},
      {"negative cost", [](VDAStatistics& s) { s.ItemPurchased("Wood", 5, -40); }, {}},
      {"negative count", [](VDAStatistics& s) { s.ItemPurchased("Wood", -5, 40); }, {}},
      {"negative price", [](VDAStatistics& s) { s.CountBuildingBought(1, -1); }, {}},
      {"negative hire", [](VDAStatistics& s) { s.CritterHired("cook", -12); }, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Brings the day and map banks to 0 but leaves the all-time bank alone, which is why the next
    // line sets that one to a known 100.
    GetStatistics().OnNewMap();
    for (int k = 0; k < kStatisticsCounters; ++k) store().SetInt(StatisticsValue(kBankAll, k), 100);
    int changes = 0;
    // Set after the resets, so that only the operation's own changes are counted.
    GetStatistics().SetChangeListener([&] { ++changes; });
    r.op(GetStatistics());
    for (int k = 0; k < kStatisticsCounters; ++k) {
      // A counter the row does not name must stay unchanged, so stray writes are caught too.
      int delta = 0;
      for (const auto& [counter, amount] : r.deltas)
        if (counter == k) delta = amount;
      EXPECT_EQ(Bank(kBankDay, k), delta) << "day " << k;
      EXPECT_EQ(Bank(kBankMap, k), delta) << "map " << k;
      EXPECT_EQ(Bank(kBankAll, k), 100 + delta) << "all " << k;
    }
    // The listener runs once per bank for each changed counter: three deltas give 9 calls, and a
    // refused operation gives none.
    EXPECT_EQ(changes, 3 * static_cast<int>(r.deltas.size()));
    // The listener holds a reference to this pass's local count, so it has to go before the count
    // does.
    GetStatistics().SetChangeListener(nullptr);
  }
  EXPECT_EQ(log().Count("a negative amount is not counted"), 4);
}

TEST_F(StatisticsTest, CountersStopAtTheirLimitsAndPeriodsClear) {
  VDAStatistics& s = GetStatistics();
  store().SetInt(StatisticsValue(kBankAll, 1), INT_MAX - 5);
  // AddCounter takes the all-time number, so 1001 means counter 1 in all three banks. Adding 1000
  // to INT_MAX - 5 stops at INT_MAX, and the next, far larger add leaves it there.
  s.AddCounter(1001, 1000);
  s.AddCounter(1001, INT64_MAX);
  EXPECT_EQ(Bank(kBankAll, 1), INT_MAX);
  s.AddCounter(1000, INT64_MIN);
  EXPECT_EQ(Bank(kBankDay, 0), INT_MIN);
  s.AddCounter(999, 5);   // outside the bank: nothing
  s.AddCounter(1033, 5);  // a map slot is no counter either
  EXPECT_EQ(store().GetInt(999), 0);
  // 1033 is the map slot of counter 0. It still holds INT_MIN, so the 5 was not added there.
  EXPECT_EQ(Bank(kBankMap, 0), INT_MIN);

  int changes = 0;
  s.SetChangeListener([&] { ++changes; });
  s.OnNewDay();
  EXPECT_EQ(Bank(kBankDay, 1), 0);
  EXPECT_NE(Bank(kBankMap, 1), 0);
  s.OnNewMap();
  EXPECT_EQ(Bank(kBankMap, 1), 0);
  EXPECT_EQ(Bank(kBankAll, 1), INT_MAX) << "all time is never cleared";
  s.OnNewProfile();
  // Three clearing calls give three notices in total, not one for each counter cleared.
  EXPECT_EQ(changes, 3);
}

TEST_F(StatisticsTest, TheDayScoreIsSentOnlyWhenItShouldBe) {
  // The score carries the level's number in this table, so level_2 is sent as 2.
  WriteFile("info/levels_data.lua", "Levels = { { Name = 'level_1' }, { Name = 'level_2' } }");
  struct Row {
    const char* name;
    bool upload, cheat, level;
    int income, expense;
    const char* sent;  // empty: nothing
  };
  // The score is the day's income less its expense, 600 - 500 = 100, and only a profit above 0 is
  // sent. In the last row INT_MAX - INT_MIN is 4294967295, too large for 32 bits, so the score
  // stops at 2147483647.
  const Row rows[] = {
      {"profit", true, false, true, 600, 500, "100 0 2"},
      {"even", true, false, true, 500, 500, ""},
      {"loss", true, false, true, 300, 500, ""},
      {"uploads off", false, false, true, 600, 500, ""},
      {"cheat", true, true, true, 600, 500, ""},
      {"no level", true, false, false, 600, 500, ""},
      {"huge", true, false, true, INT_MAX, INT_MIN, "2147483647 0 2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts empty for each row, so it stays empty exactly when the sink was not called.
    std::string sent;
    VDAStatistics& s = GetStatistics();
    s.SetScoreSink([&](int32_t score, int mode, int level) {
      sent = std::to_string(score) + " " + std::to_string(mode) + " " + std::to_string(level);
    });
    SetUploadHighScore(r.upload);
    s.SetLevel(r.level ? GetLevelData().Find("level_2") : nullptr);
    store().SetInt(StatisticsValue(kBankDay, 0), r.income);
    store().SetInt(StatisticsValue(kBankDay, 1), r.expense);
    s.SubmitDayScore(r.cheat);
    EXPECT_EQ(sent, r.sent);
  }
}

TEST_F(StatisticsTest, ScriptClassRegistersOnceAndReadsPeriods) {
  script::StatePtr state = script::CreateState();
  ASSERT_NE(state, nullptr);
  VDAStatistics::Register(state->GetCState());
  ASSERT_EQ(state->RunString("Mine = VDAStatistics", nullptr), luakit::RunResult::Ok);
  VDAStatistics::Register(state->GetCState());  // a state that has the class keeps it
  std::string error;
  // The calls build on each other after OnNewMap has cleared the day and the map. The purchase
  // with 0/0 pieces and a cost of -3 adds nothing, so supplies stay at 40. The hire for 1e12 fills
  // both workers and the total, and the smaller costs after it can't push the total past the
  // limit. The unknown period "bogus" reads the day.
  ASSERT_EQ(state->RunString(R"(
    same = rawequal(Mine, VDAStatistics)
    local s = GetStatistics()
    s:OnNewMap()
    s:ItemPurchased("wood", 5, 40)
    s:ItemPurchased("wood", 0/0, -3)
    s:CritterHired("cook", 1e12)
    s:UpgradePurchased("x", 7)
    s:BuildingUpgraded("x", 8)
    s:RecipeSpending("x", 9)
    s:RecipeResearched("x")
    s:OnGrossProfit(5)
    expense = s:GetExpenseTotal("bogus")
    supplies = s:GetExpenseSupplies("map")
    workers = s:GetExpenseWorkers("all")
    misc = s:GetExpenseMisc("day")
    research = s:GetExpenseResearch("day")
    buildings = s:GetExpenseBuildings("day")
    zero = s:GetHighscoreProfit("a", "b") + s:GetHighscoreRevenue("day")
  )",
                             &error),
            luakit::RunResult::Ok)
      << error;
  // The second Register left the class table in place, so the reference Lua took earlier is still
  // the same object.
  EXPECT_TRUE(state->GetGlobal("same").GetBoolean());
  EXPECT_EQ(state->GetGlobal("expense").GetNumber(), INT_MAX) << "a huge script cost stops at the limit";
  EXPECT_EQ(state->GetGlobal("supplies").GetNumber(), 40);
  EXPECT_EQ(state->GetGlobal("workers").GetNumber(), INT_MAX);
  EXPECT_EQ(state->GetGlobal("misc").GetNumber(), 7);
  EXPECT_EQ(state->GetGlobal("research").GetNumber(), 9);
  EXPECT_EQ(state->GetGlobal("buildings").GetNumber(), 8);
  EXPECT_EQ(state->GetGlobal("zero").GetNumber(), 0);
  // Sales come to 1 + 2 = 3 from counters 10 and 15; the 100 in counter 14 would show at once if
  // it were included. The period name is accepted in capitals.
  store().SetInt(StatisticsValue(kBankMap, 10), 1);
  store().SetInt(StatisticsValue(kBankMap, 14), 100);
  store().SetInt(StatisticsValue(kBankMap, 15), 2);
  ASSERT_EQ(state->RunString("sales = GetStatistics():GetProfitSales('MAP')", nullptr), luakit::RunResult::Ok);
  EXPECT_EQ(state->GetGlobal("sales").GetNumber(), 3);
}

}  // namespace

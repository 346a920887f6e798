// The statistics book: its sums, the period and total bookkeeping, the stage clock, and the
// saved record byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "game/world/game_stats.h"

namespace {

// Runs the statistics book against a source whose gold, island totals and level seconds each test
// sets by hand. The book goes on asking the source it was built with, so a field changed later
// shows in later calls, and the source is declared first so that it outlives the book. Figures
// added to the current cells are summed there, then move into the previous cells and the running
// totals, and the whole book passes through a fixed-size record and back.
class FakeSource : public StatsSource {
 public:
  int32_t GoldCount() const override { return gold; }
  IslandTotals Totals() const override { return totals; }
  float LevelSeconds() const override { return seconds; }
  int32_t gold = 0;
  IslandTotals totals;
  float seconds = 0.0f;
};

TEST(GameStats, RefreshSumsIncomeAndExpenseAndCopiesTheIsland) {
  FakeSource source;
  source.gold = 5000;
  source.totals = {1, 2, 3, 4, 5, 6, 7};
  source.seconds = 123.5f;
  VDAGameStats stats(&source);
  struct Row {
    int32_t in[4];
    int32_t out[3];
    int32_t income, expense, profit;
  };
  // Worked by hand for the second row: 100 + 20 + 3 + 4 = 127 in, 50 + 7 + 1 = 58 out, which
  // leaves 69.
  const Row rows[] = {
      {{0, 0, 0, 0}, {0, 0, 0}, 0, 0, 0},
      {{100, 20, 3, 4}, {50, 7, 1}, 127, 58, 69},
      {{0, 0, 0, 10}, {200, 0, 0}, 10, 200, -190},
      {{INT32_MAX, 1, 0, 0}, {0, 0, 0}, INT32_MAX, 0, INT32_MAX},  // held at the int range
  };
  for (const Row& r : rows) {
    stats.current.fill(0);
    // Relies on the four income cells standing next to each other from kStatLodgingIncome on, as
    // the next loop does for the three expense cells; a cell put between them would shift these
    // figures.
    for (int i = 0; i < 4; ++i) stats.current[static_cast<size_t>(kStatLodgingIncome + i)] = r.in[i];
    for (int i = 0; i < 3; ++i) stats.current[static_cast<size_t>(kStatBuildingExpense + i)] = r.out[i];
    stats.Refresh();
    EXPECT_EQ(stats.current[kStatIncome], r.income);
    EXPECT_EQ(stats.current[kStatExpense], r.expense);
    EXPECT_EQ(stats.current[kStatProfit], r.profit);
  }
  EXPECT_EQ(stats.current[kStatGold], 5000);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(stats.current[static_cast<size_t>(kStatOccupancy + i)], i + 1);
  EXPECT_EQ(stats.current[kStatUnused], 0);
  // Seconds lie in an integer cell as the float's bits, so a plain read of the cell would not give
  // 123.5.
  EXPECT_EQ(VDAGameStats::GetFloat(stats.current, kStatElapsed), 123.5f);
}

TEST(GameStats, DaysMovePeriodsAndTotals) {
  FakeSource source;
  VDAGameStats stats(&source);
  stats.Reset();
  EXPECT_EQ(stats.current, stats.previous);
  EXPECT_EQ(stats.current, stats.stageStart);

  stats.Add(kStatLodgingIncome, 300);
  stats.Add(kStatRoadExpense, 40);
  stats.EndDay();
  EXPECT_EQ(stats.current[kStatPeriodsEnded], 1);
  EXPECT_EQ(stats.totalIncome, 300);
  EXPECT_EQ(stats.totalExpense, 40);
  stats.NewPeriod();
  EXPECT_EQ(stats.previous[kStatProfit], 260);
  EXPECT_EQ(stats.current[kStatIncome], 0);
  EXPECT_EQ(stats.current[kStatPeriodsEnded], 0);

  stats.Add(kStatEateryIncome, 10);
  stats.Accumulate();
  // The ended day's 300 plus the new 10. NewPeriod must not add the 300 a second time.
  EXPECT_EQ(stats.totalIncome, 310);
  EXPECT_EQ(stats.totalExpense, 40);
  stats.Reset();
  EXPECT_EQ(stats.totalIncome, 0);
  EXPECT_EQ(stats.previous[kStatProfit], 0);
}

TEST(GameStats, ElapsedTimeCountsFromTheStageStart) {
  FakeSource source;
  source.seconds = 400.0f;
  VDAGameStats stats(&source);
  stats.Refresh();
  stats.SaveStageStart();
  EXPECT_EQ(stats.ElapsedTime(), 0.0f);
  // No Refresh follows, so ElapsedTime has to ask the source itself: 432.25 - 400 = 32.25, exact
  // in binary and compared without a tolerance.
  source.seconds = 432.25f;
  EXPECT_EQ(stats.ElapsedTime(), 32.25f);
}

TEST(GameStats, RecordIsLittleEndianAndReadsBackByteForByte) {
  FakeSource source;
  source.gold = 0x01020304;
  source.seconds = 1.5f;
  VDAGameStats stats(&source);
  stats.Reset();
  stats.Add(kStatLodgingIncome, -2);
  stats.previous[kStatFun] = 77;
  stats.stageStart[kStatPollution] = 9;
  stats.totalIncome = 0x11223344;
  stats.totalExpense = -1;
  VDAGameStats::Record record;
  // Filled with a non-zero byte so that the check of the tail proves saving writes those zeros
  // itself.
  record.fill(0xAB);
  stats.SaveToRecord(record);

  const uint8_t head[] = {1, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01};  // flag, periods, gold
  EXPECT_EQ(std::memcmp(record.data(), head, sizeof head), 0);
  const size_t lodging = 4 + 4 * kStatLodgingIncome;
  EXPECT_EQ(record[lodging], 0xFE);
  EXPECT_EQ(record[lodging + 3], 0xFF);
  uint32_t bits;
  const float seconds = 1.5f;
  std::memcpy(&bits, &seconds, 4);
  const size_t elapsed = 4 + 4 * kStatElapsed;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record[elapsed + static_cast<size_t>(i)], (bits >> (8 * i)) & 0xFF);
  // Four flag bytes and three blocks of 21 four-byte cells put the sums at 4 + 252 = 256; two
  // four-byte sums then end at 264, which is kFilledBytes.
  const size_t totals = 4 + 3 * 84;
  EXPECT_EQ(record[totals], 0x44);
  EXPECT_EQ(record[totals + 3], 0x11);
  EXPECT_EQ(record[totals + 4], 0xFF);
  EXPECT_EQ(VDAGameStats::kFilledBytes, 264u);
  for (size_t i = VDAGameStats::kFilledBytes; i < record.size(); ++i) ASSERT_EQ(record[i], 0) << i;

  VDAGameStats again(&source);
  again.LoadFromRecord(record);
  EXPECT_EQ(again.current, stats.current);
  EXPECT_EQ(again.previous, stats.previous);
  EXPECT_EQ(again.stageStart, stats.stageStart);
  EXPECT_EQ(again.totalIncome, stats.totalIncome);
  EXPECT_EQ(again.totalExpense, stats.totalExpense);
  VDAGameStats::Record second;
  source.seconds = 1.5f;
  again.SaveToRecord(second);
  EXPECT_EQ(second, record);

  // Any flag but 1 is an empty record: everything zero.
  for (uint8_t flag : {0, 2, 0xFF}) {
    // Only the flag changes. The old figures still lie behind it, so a load that ignored the flag
    // would bring them back.
    record[0] = flag;
    again.LoadFromRecord(record);
    EXPECT_EQ(again.current, VDAGameStats::Values{});
    EXPECT_EQ(again.totalIncome, 0);
    EXPECT_EQ(again.totalExpense, 0);
  }
}

}  // namespace

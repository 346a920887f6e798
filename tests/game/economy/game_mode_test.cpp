// Game modes on a fake island clock: day counting and profits, the end of a timed run, the summary,
// the day scores under each score mode, and the saved form of a mode.
#include <gtest/gtest.h>

#include <climits>

#include "tests/game/economy/progress_fixture.h"

namespace {

using progress_test::FakeIsland;

// Each test gets an island standing on level_2, the second of the two levels written here, which
// is why the recorded scores end in "level 2". Constants must run before a timed mode is created,
// since the mode takes its number of days from that file.
class GameModeTest : public progress_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    WriteFile("info/levels_data.lua", "Levels = { { Name = 'level_1' }, { Name = 'level_2' } }");
    island_.hasLevel = true;
    island_.level.Name = "level_2";
  }
  void Constants(int duration) {
    WriteFile("info/constants.lua",
              "Constants = { { Name = 'TimedModeDuration', Value = " + std::to_string(duration) + " } }");
    // Drops the constants already loaded, so that the duration just written is the one read next
    // and not that of an earlier row.
    DestroyConstants();
  }
  // One day of the island: the scripts' income and expense, then the day end.
  bool Day(VDAGameMode& mode, int income, int expense) {
    // Slot 0 of the day's bank figures is the income and slot 1 the expense. Both must be set
    // before OnDayEnd, which takes the profit from them, and OnNewDay must follow it, because it
    // closes the day being measured.
    store().SetInt(StatisticsValue(kBankDay, 0), income);
    store().SetInt(StatisticsValue(kBankDay, 1), expense);
    const bool handled = mode.OnDayEnd();
    GetStatistics().OnNewDay();
    return handled;
  }

  FakeIsland island_;
};

TEST_F(GameModeTest, Names) {
  EXPECT_EQ(GameModeFromString("TIMED"), kModeTimed);
  EXPECT_EQ(GameModeFromString("Normal"), kModeNormal);
  EXPECT_EQ(GameModeFromString("timeless"), kModeTimeless);
  EXPECT_EQ(GameModeFromString("sandbox"), -1);
  EXPECT_EQ(GameModeToString(7), "invalid");
  EXPECT_EQ(GameModeToString(-1), "invalid");
  EXPECT_EQ(GameModeToString(kModeTimed), "timed");
  // An unknown kind yields no mode at all here, while a saved record with an unknown kind is
  // restored as a normal mode.
  EXPECT_EQ(CreateGameMode(5, &island_), nullptr);
  std::unique_ptr<VDAGameMode> normal = CreateGameMode(kModeNormal, &island_);
  // The normal mode takes part in nothing: it reports the day end, the summary and the HUD refresh
  // as not handled.
  EXPECT_FALSE(normal->OnDayEnd());
  EXPECT_FALSE(normal->ShowSummary());
  EXPECT_FALSE(normal->RefreshHUD(nullptr));
}

// Durations outside 1..9 run the nearest number of days the mode can keep.
TEST_F(GameModeTest, TimedRunsItsDaysAndEndsOnce) {
  struct Row {
    int duration, days;
    bool warned;
  };
  SetUploadHighScore(true);
  for (const Row& r : {Row{0, 1, true}, Row{5, 5, false}, Row{9, 9, false}, Row{12, 9, true}}) {
    SCOPED_TRACE(r.duration);
    Constants(r.duration);
    island_.calls.clear();
    log().Clear();
    std::unique_ptr<VDAGameMode> mode = CreateGameMode(kModeTimed, &island_);
    auto& timed = static_cast<VDAGameModeTimed&>(*mode);
    EXPECT_EQ(timed.Days(), r.days);
    EXPECT_EQ(log().Count("TimedModeDuration"), r.warned ? 1 : 0);
    // Three days more than the run has are played, with 0.5 seconds of updates after each. The
    // second needed to end the run therefore passes during the extra days, which must neither add
    // a profit nor complete the run again.
    for (int d = 0; d < r.days + 3; ++d) {
      EXPECT_TRUE(Day(*mode, 100 * (d + 1), d == 0 ? 300 : 50));
      for (int f = 0; f < 5; ++f) mode->Update(0.1f);
    }
    EXPECT_EQ(timed.DaysDone(), r.days);
    // The first day earns 100 and spends 300. Its loss is kept as a negative profit but sends no
    // score, so a run of five days sends four.
    EXPECT_EQ(timed.DayProfit(0), -200);
    for (int d = 1; d < r.days; ++d) EXPECT_EQ(timed.DayProfit(d), 100 * (d + 1) - 50);
    // Days past the run record nothing and send nothing.
    EXPECT_EQ(island_.Count("score "), r.days - 1);
    // The second day earns 200 and spends 50, hence the score of 150. A run of one day has no such
    // day to look for.
    if (r.days > 1) {
      EXPECT_EQ(island_.Count("score 150 mode 1 level 2"), 1);
    }
    EXPECT_EQ(island_.Count("complete "), 1);
    EXPECT_TRUE(mode->IsFinished());
    // Three more seconds on a finished run must not report the completion a second time.
    for (int f = 0; f < 30; ++f) mode->Update(0.1f);
    EXPECT_EQ(island_.Count("complete "), 1);
    EXPECT_TRUE(mode->RefreshHUD(nullptr));
    EXPECT_TRUE(mode->ShowSummary());
    EXPECT_EQ(island_.Count("script StartTimedModeSummary()"), 1);
  }
}

TEST_F(GameModeTest, TheRunEndsOneSecondAfterItsLastDay) {
  Constants(2);
  std::unique_ptr<VDAGameMode> mode = CreateGameMode(kModeTimed, &island_);
  Day(*mode, 10, 0);
  // Five seconds are far more than the closing delay, but the delay does not run while a day is
  // left.
  mode->Update(5.0f);
  EXPECT_EQ(island_.Count("complete "), 0) << "days are still left";
  Day(*mode, 10, 0);
  // The two steps make 0.6 and then 1.2 seconds, one on each side of the one second limit.
  mode->Update(0.6f);
  EXPECT_EQ(island_.Count("complete "), 0);
  mode->Update(0.6f);
  EXPECT_EQ(island_.Count("complete "), 1);
  EXPECT_EQ(island_.calls.back(), "complete ");
}

TEST_F(GameModeTest, DayScoresFollowUploadsCheatAndProfit) {
  Constants(9);
  struct Row {
    const char* name;
    int kind;
    bool upload, cheat;
    int income, expense;
    const char* sent;
  };
  // An empty sent means no score may go out. In the last row the profit would be 4294967295, which
  // does not fit an int, so the score is held at 2147483647 instead of wrapping to a negative
  // number.
  const Row rows[] = {
      {"timed", kModeTimed, true, false, 600, 500, "score 100 mode 1 level 2"},
      {"timeless", kModeTimeless, true, false, 600, 500, "score 100 mode 2 level 2"},
      {"timeless loss", kModeTimeless, true, false, 400, 500, ""},
      {"uploads off", kModeTimed, false, false, 600, 500, ""},
      {"cheat", kModeTimeless, true, true, 600, 500, ""},
      {"huge", kModeTimeless, true, false, INT_MAX, INT_MIN, "score 2147483647 mode 2 level 2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    island_.calls.clear();
    island_.cheating = r.cheat;
    SetUploadHighScore(r.upload);
    // A new mode for each row, built after the cheat and upload flags are set, keeps the days of
    // one row out of the next.
    std::unique_ptr<VDAGameMode> mode = CreateGameMode(r.kind, &island_);
    EXPECT_TRUE(Day(*mode, r.income, r.expense));
    EXPECT_EQ(island_.Count("score "), *r.sent ? 1 : 0);
    if (*r.sent) {
      EXPECT_EQ(island_.calls.back(), r.sent);
    }
  }
  std::unique_ptr<VDAGameMode> timeless = CreateGameMode(kModeTimeless, &island_);
  // A hundred seconds without a day end: the timeless mode never finishes by the clock, and it has
  // a HUD but no summary.
  for (int f = 0; f < 100; ++f) timeless->Update(1.0f);
  EXPECT_FALSE(timeless->IsFinished());
  EXPECT_TRUE(timeless->RefreshHUD(nullptr));
  EXPECT_FALSE(timeless->ShowSummary());
}

// The saved form is the number of days done followed by one profit for each day of the run, so
// nine days need ten values. The count goes in as the room available and comes back as the number
// written.
TEST_F(GameModeTest, SavedStateFitsItsRoom) {
  Constants(9);
  std::unique_ptr<VDAGameMode> mode = CreateGameMode(kModeTimed, &island_);
  for (int d = 0; d < 4; ++d) Day(*mode, 10 * (d + 1), 0);
  struct Row {
    int capacity, used;
  };
  for (const Row& r : {Row{0, 0}, Row{1, 1}, Row{4, 4}, Row{10, 10}, Row{12, 10}}) {
    SCOPED_TRACE(r.capacity);
    // The -99 filling shows any write past the reported count. With room for 4 the result is 4,
    // 10, 20, 30 and then -99 to the end.
    std::vector<int32_t> values(16, -99);
    int count = r.capacity;
    mode->SaveState(values.data(), count);
    EXPECT_EQ(count, r.used);
    if (r.used > 0) {
      EXPECT_EQ(values[0], 4);
    }
    // Four days were played, so slots 1 to 4 hold 10 to 40 and the slots of days not yet played
    // hold 0.
    for (int i = 1; i < r.used; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], i <= 4 ? 10 * i : 0);
    for (size_t i = static_cast<size_t>(r.used); i < values.size(); ++i) EXPECT_EQ(values[i], -99) << i;
  }
  int none = 5;
  // With no buffer the count must come back as 0, even though it claimed room for five.
  mode->SaveState(nullptr, none);
  EXPECT_EQ(none, 0);
}

TEST_F(GameModeTest, ARestoredTimedLevelStaysTimed) {
  Constants(5);
  std::unique_ptr<VDAGameMode> mode = CreateGameMode(kModeTimed, &island_);
  for (int d = 0; d < 3; ++d) Day(*mode, 10 * (d + 1), 5);
  const VDAGameModeRecord record = SaveGameMode(mode.get());
  EXPECT_EQ(record.kind, kModeTimed);
  // Three days done, their profits of 10 - 5, 20 - 5 and 30 - 5, then zeros for the two days left:
  // six values for a run of five days.
  EXPECT_EQ(record.block, (std::vector<int32_t>{3, 5, 15, 25, 0, 0}));

  std::unique_ptr<VDAGameMode> back = RestoreGameMode(record, &island_);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Kind(), kModeTimed);
  auto& timed = static_cast<VDAGameModeTimed&>(*back);
  EXPECT_EQ(timed.DaysDone(), 3);
  EXPECT_EQ(timed.DayProfit(2), 25);
  // Two more days fill the run of five only if the three restored ones count. The original mode
  // shares the island but is never updated, so the single completion comes from the restored one.
  Day(*back, 50, 0);
  Day(*back, 50, 0);
  back->Update(1.5f);
  EXPECT_EQ(island_.Count("complete "), 1);

  // A missing mode is saved as kind -1 and comes back as no mode, unlike an unknown kind such as
  // 42, which is logged and becomes a normal mode.
  EXPECT_EQ(SaveGameMode(nullptr).kind, -1);
  EXPECT_EQ(RestoreGameMode(SaveGameMode(nullptr), &island_), nullptr);
  VDAGameModeRecord broken{42, {1, 2, 3}};
  std::unique_ptr<VDAGameMode> normal = RestoreGameMode(broken, &island_);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(normal->Kind(), kModeNormal);
  EXPECT_EQ(log().Count("game mode 42"), 1);
  VDAGameModeRecord odd{kModeTimed, {99, 1}};  // more days done than the run has
  // The 99 days are cut to the five of the run set at the top of this test.
  std::unique_ptr<VDAGameMode> clamped = RestoreGameMode(odd, &island_);
  EXPECT_EQ(static_cast<VDAGameModeTimed&>(*clamped).DaysDone(), 5);
}

}  // namespace

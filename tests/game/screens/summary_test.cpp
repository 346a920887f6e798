// The level and stage summaries: the grade of a won level, the count-up with and without a skip,
// closing, the trophy check, and the stage summary's times and unlock lines.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/base/text/text_util.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_mover.h"
#include "game/screens/summary.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/game/screens/win_host_fixture.h"

namespace screens_test {
namespace {

// Checks the end-of-level arithmetic by itself and then the two popups that present it. The
// LevelResult tests call the pure functions with tables of figures. SummaryTest opens the level
// summary on a counting island and a recording host, steps it frame by frame through its phases,
// and reads the outcome back from the widgets and from what the host recorded. StageSummaryTest
// reuses that setup for the stage popup. In both popups a click starts the closing, IsDone reports
// its end, and the hand-over to the host waits for Close.
TEST(LevelResult, GradesDaysAndPollutionAndDividesProfitOverTheDays) {
  // The rows work out as two stars, less one for each day limit passed, plus one for low
  // pollution, less one at the pollution maximum, then held to 0..2. Day 121 at pollution 99 gives
  // 2 - 2 - 1 = -1, so 0.
  VDA_LEVEL_DATA defaults;
  VDA_LEVEL_DATA shortSecond;  // second limit below the first
  shortSecond.TimeBonus1 = 10;
  shortSecond.TimeBonus2 = 5;
  VDA_LEVEL_DATA crossed;  // the plus and the minus bounds overlap
  crossed.PollutionLow = 50;
  crossed.PollutionMax = 20;
  const struct {
    const VDA_LEVEL_DATA* level;
    int32_t dayCount, pollution;
    int64_t revenue, expense;
    int32_t bonus;
    int32_t rating;
    // The score per day is the daily profit plus the bonus, not below 0, and the total is that
    // times rating + 1. In the last row 600 over 2 days is 300, plus 100 is 400, times 3 is 1200;
    // with a loss of 1400 the day's -700 + 500 stays negative and scores 0.
    int64_t profitPerDay, scorePerDay, total;
  } cases[] = {
      {&defaults, 59, 0, 1000, 0, 0, 2, 16, 16, 48},        // day 60, clean: 3 clamped to 2
      {&defaults, 60, 50, 0, 0, 0, 1, 0, 0, 0},             // day 61: one limit passed
      {&defaults, 120, 99, 0, 0, 0, 0, 0, 0, 0},            // day 121 at the maximum: -1 clamped to 0
      {&shortSecond, 7, 50, 0, 0, 0, 2, 0, 0, 0},           // between 5 and 10: the first limit holds
      {&defaults, 0, 99, 0, 0, 0, 1, 0, 0, 0},              // equal to the maximum costs a star
      {&crossed, 0, 30, 0, 0, 0, 2, 0, 0, 0},               // below the low bound: the plus alone
      {&defaults, 1, 50, 0, 1400, 500, 2, -700, 0, 0},      // losses outweigh the bonus
      {&defaults, 1, 50, 0, 7, 0, 2, -3, 0, 0},             // truncates toward zero
      {&defaults, 1, 50, 600, 0, 100, 2, 300, 400, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "day count " << c.dayCount << ", pollution " << c.pollution << ", profit "
                                    << (c.revenue - c.expense));
    const VDALevelResult r = ComputeLevelResult(*c.level, c.dayCount, c.pollution, c.revenue, c.expense, c.bonus);
    EXPECT_EQ(r.rating, c.rating);
    // The day count starts at zero, so a count of 59 is day 60, and the divisor for the daily
    // figures is at least 1 on the first day.
    EXPECT_EQ(r.days, c.dayCount + 1);
    EXPECT_EQ(r.idealDays, c.level->TimeBonus1);
    EXPECT_EQ(r.profitPerDay, c.profitPerDay);
    EXPECT_EQ(r.scorePerDay, c.scorePerDay);
    EXPECT_EQ(r.totalScore, c.total);
  }
}

TEST(LevelResult, AHugeTotalStaysExactAndIsClampedOnlyWhereStored) {
  const int32_t big = std::numeric_limits<int32_t>::max();
  const VDALevelResult r = ComputeLevelResult(VDA_LEVEL_DATA(), 0, 0, big, 0, big);
  // One day's profit and the bonus are each the 32-bit maximum, and a clean first day earns the
  // factor 3, so the total is six times that maximum. The cast comes before the multiplication
  // because 2 * big would already overflow an int32_t.
  EXPECT_EQ(r.totalScore, 3 * (2 * static_cast<int64_t>(big)));
  EXPECT_EQ(StoredScore(r.totalScore), big);
  EXPECT_EQ(StoredScore(-5), 0);
  EXPECT_EQ(StoredScore(1234), 1234);
}

TEST(LevelResult, GroupsDigitsInThrees) {
  const struct {
    int64_t value;
    // The edges are 999, which takes no comma, 1000, the first that does, a negative value whose
    // sign stays outside the grouping, and a value too large for 32 bits.
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {-1234567, "-1,234,567"}, {6442450941, "6,442,450,941"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedDigits(c.value), c.text);
}

const char* const kSummaryMap = R"(Panel = { Name = 'summary_map', Pos = {0,0}, Size = {1,1}, Children = {
  { Name = 'summary_bg', Pos = {0,0}, Size = {1,1} },
  { Name = 'summary_popup', Pos = {0.2,0.2}, Size = {0.6,0.6}, Children = {
    { Name = 'revenue_box', Pos = {0,0}, Size = {0.2,0.03} },
    { Name = 'expense_box', Pos = {0,0.04}, Size = {0.2,0.03} },
    { Name = 'profit_box', Pos = {0,0.08}, Size = {0.2,0.03} },
    { Name = 'time_box', Pos = {0,0.12}, Size = {0.2,0.03} },
    { Name = 'idealtime_box', Pos = {0,0.16}, Size = {0.2,0.03} },
    { Name = 'starteco_box', Pos = {0,0.2}, Size = {0.2,0.03} },
    { Name = 'finaleco_box', Pos = {0,0.24}, Size = {0.2,0.03} },
    { Name = 'bonus_star', Pos = {0.3,0.24}, Size = {0.03,0.03} },
    { Name = 'star_1', Pos = {0,0.3}, Size = {0.05,0.05} },
    { Name = 'star_2', Pos = {0.1,0.3}, Size = {0.05,0.05} },
    { Name = 'star_3', Pos = {0.2,0.3}, Size = {0.05,0.05} },
    { Name = 'totalscore_box', Pos = {0,0.4}, Size = {0.2,0.03} },
    { Name = 'level_text', Pos = {0,0.45}, Size = {0.2,0.03} },
    { Name = 'btn_close', Pos = {0.4,0.5}, Size = {0.1,0.05} } } } } })";

// Fixture for the level summary: a level, an island and a host with figures that give round
// results, plus helpers that open the popup, advance it and read widgets by name. Its default
// figures make day 2, a profit of 600 and a bonus of 100, hence a score of 1200.
class SummaryTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    for (const char* image : {"perfstar_empty", "perfstar_plus", "perfstar_minus", "perfstar_1", "perfstar_2",
                              "perfstar_3", "level_1_goal_bg"})
      gfx->AddImageFile(image, 8, 8);
    level.Name = "level_1";
    level.Desc = "LEVEL_1_NAME";
    island.level = &level;
    // A count of 1 is the second day, so the profit of 600 is divided by 2.
    island.days = 1;
    host.revenue = 600;
    host.expense = 0;
    host.pollution = 0;
    host.startPollution = 5;
    host.gold = 100;
  }
  void TearDown() override {
    // The popup holds pointers to the island and the host and has handlers on the widgets, so it
    // goes before the base class takes the UI down.
    summary.reset();
    ScreensTest::TearDown();
  }
  VDAMapSummaryUI& OpenSummary(const char* panel = kSummaryMap) {
    if (panel) Write("ui/summary_map.ui", panel);
    // The new popup is constructed before the assignment deletes an earlier one, so a test that
    // opens twice resets the pointer in between; otherwise both would exist at once on the same
    // panel names.
    summary = std::make_unique<VDAMapSummaryUI>(&island, &host);
    summary->Open();
    return *summary;
  }
  // One frame as the HUD runs it: the widgets' movers, then the popup.
  void Frame(float dt = 0.05f) {
    ui::GetUIMan().Tick(dt);
    summary->Update(dt);
  }
  // Frames until the phase is reached; the number of frames it took.
  int RunTo(int32_t phase, int limit = 2000) {
    // Phases are compared with "less than", so one that is already reached costs no frames. The
    // limit of 2000 frames at 0.05 seconds is 100 seconds of play, and it ends the loop if the
    // phase does not come; the caller's own checks then show the difference.
    int n = 0;
    while (summary->Phase() < phase && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }
  std::string Text(const char* name) {
    ui::UIWidget* w = ui::GetUIMan().GetWidget(name);
    return w ? w->GetRawText() : "<none>";
  }
  std::string Image(const char* name) {
    ui::UIWidget* w = ui::GetUIMan().GetWidget(name);
    return w ? w->images[0].fileName : "<none>";
  }
  // Unlike Text and Image this has no answer for a missing widget, so the name must exist in the
  // open panel.
  uint32_t TextColor(const char* name) { return ui::GetUIMan().GetWidget(name)->GetTextColor(); }

  VDA_LEVEL_DATA level;
  CountingIsland island{&journal, 1};
  RecordingWinHost host;
  // Declared after the island and the host it points to, so that it is also destroyed before them.
  std::unique_ptr<VDAMapSummaryUI> summary;
};

TEST_F(SummaryTest, CountsEveryFigureUpThenLightsTheStarsAndRecordsTheScore) {
  OpenSummary();
  EXPECT_EQ(Text("level_text"), "LEVEL_1_NAME");
  EXPECT_EQ(Image("star_2"), "perfstar_empty");
  EXPECT_FALSE(ui::GetUIMan().GetWidget("bonus_star")->GetIsVisible());
  // The score is already with the host when phase 1 begins, before any figure has finished
  // counting, so leaving the count-up early does not lose it.
  RunTo(1);
  ASSERT_EQ(host.scores.size(), 1u);
  EXPECT_EQ(host.scores[0], 1200);  // (600 / 2 + 100) x 3
  // Halfway through the second of counting the revenue shows a figure on its way.
  for (int i = 0; i < 10; ++i) Frame();
  const std::string partial = Text("revenue_box");
  EXPECT_NE(partial, "$600");
  EXPECT_EQ(partial.substr(0, 1), "$");
  const int frames = RunTo(VDAMapSummaryUI::kPhaseTrophies);
  // Four one-second counts with one-second pauses, then three stars: several seconds of frames.
  EXPECT_GT(frames, 100);
  EXPECT_EQ(Text("revenue_box"), "$600");
  EXPECT_EQ(Text("expense_box"), "$0");
  EXPECT_EQ(Text("profit_box"), "$600");
  // The box shows the day, which is the island's count of 1 plus one.
  EXPECT_EQ(Text("time_box"), "2");
  EXPECT_EQ(Text("idealtime_box"), "60");
  EXPECT_EQ(Text("finaleco_box"), "0");
  EXPECT_EQ(TextColor("finaleco_box"), 0xFF00FF00u);
  EXPECT_EQ(Text("starteco_box"), "5");
  EXPECT_TRUE(ui::GetUIMan().GetWidget("bonus_star")->GetIsVisible());
  EXPECT_EQ(Image("bonus_star"), "perfstar_plus");
  // Each step redraws all the stars lit so far with the image of that step, so after the third
  // step the three share perfstar_3. That is 1 + 2 + 3 = 6 star sounds, the 6 in the sound check
  // below.
  for (const char* star : {"star_1", "star_2", "star_3"}) EXPECT_EQ(Image(star), "perfstar_3");
  EXPECT_EQ(Text("totalscore_box"), "1,200");
  EXPECT_GT(host.loopsStarted, 0);
  EXPECT_GE(host.sounds, 4 + 6);  // one per finished phase, one per lit star per step
}

TEST_F(SummaryTest, LossesShowInRedBracketsAndLateDaysInRed) {
  host.revenue = 100;
  host.expense = 1500;
  host.pollution = 120;
  // Day 71 is past the first limit of 60 but not the second, and pollution of 120 is above the
  // maximum, so the rating is 2 - 1 - 1 = 0.
  island.days = 70;
  OpenSummary();
  RunTo(VDAMapSummaryUI::kPhaseTrophies);
  EXPECT_EQ(Text("profit_box"), "($1,400)");
  EXPECT_EQ(TextColor("profit_box"), 0xFFFF0000u);
  EXPECT_EQ(TextColor("time_box"), 0xFFFF0000u);
  EXPECT_EQ(TextColor("finaleco_box"), 0xFFFF0000u);
  EXPECT_EQ(Image("bonus_star"), "perfstar_minus");
  EXPECT_EQ(summary->Result().rating, 0);
  // A rating of 0 still lights one star, as the stars shown are the rating plus one; the score's
  // factor is therefore 1 and the 81 below is not multiplied up.
  EXPECT_EQ(Image("star_1"), "perfstar_1");
  EXPECT_EQ(Image("star_2"), "perfstar_empty");
  EXPECT_EQ(Text("totalscore_box"), "81");  // (-1400 / 71, truncated to -19) + 100 gold
}

TEST_F(SummaryTest, ASkipRunsOnePhasePerFrameButTheLaterStarsPlayAtNormalSpeed) {
  OpenSummary();
  RunTo(2);
  // The counting before the click has started loops of its own, so the later check compares with
  // this figure and not with zero.
  const int loopsBefore = host.loopsStarted;
  // A release on the popup's body asks for the skip; the running loop sounds stop within the event
  // itself, before the next frame.
  ui::GetUIMan().GetWidget("summary_popup")->FireEvent(ui::kEventLmbRelease);
  EXPECT_TRUE(summary->Skipping());
  EXPECT_GE(host.loopStopsAll, 1);
  Frame();
  EXPECT_EQ(summary->Phase(), 3);
  // The skipped phase still writes its final figure, so the box holds the full profit and not the
  // value the count had reached.
  EXPECT_EQ(Text("profit_box"), "$600");
  Frame();
  EXPECT_EQ(summary->Phase(), 4);
  Frame();
  EXPECT_EQ(summary->Phase(), 5);
  Frame();  // the first star at once; the skip ends there
  EXPECT_EQ(summary->StarStep(), 1);
  EXPECT_FALSE(summary->Skipping());
  EXPECT_EQ(Image("star_1"), "perfstar_1");
  EXPECT_EQ(host.loopsStarted, loopsBefore);  // no score loop while skipping
  // The close button only skips until the last star.
  ui::GetUIMan().GetWidget("btn_close")->FireEvent(ui::kEventLmbRelease);
  EXPECT_FALSE(summary->closing);
  const int frames = RunTo(VDAMapSummaryUI::kPhaseTrophies);
  // Two stars are still to come, so the last phase cannot be reached in a single frame, even
  // though the close button was pressed.
  EXPECT_GT(frames, 1);
  EXPECT_EQ(Text("totalscore_box"), "1,200");
}

TEST_F(SummaryTest, CloseAfterTheLastStarFadesOutAndHandsOverToTheIsland) {
  OpenSummary();
  RunTo(VDAMapSummaryUI::kPhaseTrophies);
  ui::GetUIMan().GetWidget("btn_close")->FireEvent(ui::kEventLmbRelease);
  EXPECT_TRUE(summary->closing);
  EXPECT_FALSE(summary->IsDone());  // the fade is still running
  // At most 40 frames, 2 seconds, are given to the fade; IsDone is asked before each frame so that
  // the loop ends as soon as it is over.
  for (int i = 0; i < 40 && !summary->IsDone(); ++i) Frame();
  ASSERT_TRUE(summary->IsDone());
  // The end of the fade hands nothing over by itself. The owner has to call Close, which tells the
  // host and hides the panel.
  EXPECT_EQ(host.summariesCompleted, 0);
  summary->Close();
  EXPECT_EQ(host.summariesCompleted, 1);
  EXPECT_FALSE(ui::GetUIMan().GetPanel("summary_map")->GetIsVisible());
}

TEST_F(SummaryTest, TheTrophyCheckRunsUntilItAwardsOnceAndAnnouncesAPendingTrophy) {
  OpenSummary();
  RunTo(VDAMapSummaryUI::kPhaseTrophies);
  // Set once the trophy phase is reached. Ten frames follow but three checks are expected, so the
  // checking has to stop at the award.
  host.awardAfter = 3;
  host.pending = 7;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(host.scoreChecks, 3);
  EXPECT_TRUE(summary->TrophyDone());
  // Trophy numbers start at 1 and the values at index 0, so trophy 7 is kept at index 6. The 2 is
  // written when the popup script is run.
  EXPECT_EQ(host.trophyValues[6], 2);
  EXPECT_EQ(host.winChecks, 1);
  ASSERT_EQ(host.scripts.size(), 1u);
  EXPECT_EQ(host.scripts[0], "ShowTrophyPopup(7)");
}

TEST_F(SummaryTest, AnAnnouncedTrophyIsNotAnnouncedAgain) {
  OpenSummary();
  RunTo(VDAMapSummaryUI::kPhaseTrophies);
  host.awardAfter = 1;
  host.pending = 2;
  // Pending trophy 2 is at index 1, and its value of 3 marks it as announced already: no script
  // may run, and the value must not fall back to 2.
  host.trophyValues[1] = 3;
  Frame();
  EXPECT_TRUE(summary->TrophyDone());
  EXPECT_TRUE(host.scripts.empty());
  EXPECT_EQ(host.trophyValues[1], 3);
}

TEST_F(SummaryTest, WithoutAPanelItIsDoneAtOnceAndStillHandsOver) {
  summary = std::make_unique<VDAMapSummaryUI>(&island, &host);
  // No panel file was written, so there is nothing to fade. The popup must report itself done at
  // once, or whoever waits on IsDone would wait for good, and Close must still reach the host so
  // that the game goes on.
  summary->Open();
  EXPECT_TRUE(summary->IsDone());
  summary->Close();
  EXPECT_EQ(host.summariesCompleted, 1);
}

TEST_F(SummaryTest, MissingWidgetsAreSkippedAndWithoutALevelNothingIsRecorded) {
  island.level = nullptr;
  OpenSummary(R"(Panel = { Name = 'summary_map', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'btn_close', Pos = {0.4,0.5}, Size = {0.1,0.05} } } })");
  // With every figure box and star absent the phases still have to run through to the end, each
  // skipping the widgets it does not find.
  RunTo(VDAMapSummaryUI::kPhaseTrophies);
  EXPECT_TRUE(host.scores.empty());
  EXPECT_EQ(summary->Result().totalScore, 0);
}

TEST_F(SummaryTest, TheHandlersGoWithThePopup) {
  OpenSummary();
  summary.reset();
  // A late click reaches no deleted popup.
  EXPECT_FALSE(ui::GetUIMan().GetWidget("btn_close")->FireEvent(ui::kEventLmbRelease));
  EXPECT_FALSE(ui::GetUIMan().GetWidget("summary_popup")->FireEvent(ui::kEventLmbRelease));
}

// The title is the level's string key, not its file name; a level without one still shows a title.
TEST_F(SummaryTest, TheTitleIsTheLevelsDescAndItsNameOnlyWithoutOne) {
  const struct {
    const char* desc;
    const char* shown;
  } cases[] = {{"LEVEL_1_NAME", "LEVEL_1_NAME"}, {"", "level_1"}};
  for (const auto& c : cases) {
    level.Desc = c.desc;
    OpenSummary();
    EXPECT_EQ(Text("level_text"), c.shown) << "desc '" << c.desc << "'";
    // The popup is deleted before the next turn opens another, so its handlers are gone from the
    // widgets by then.
    summary.reset();
  }
}

TEST_F(SummaryTest, TheSamplePanelsHaveEveryWidgetThePopupsUse) {
  const struct {
    const char* file;
    const char* panel;
    std::vector<const char*> widgets;
  } panels[] = {
      {"ui/summary_map.ui", "summary_map",
       {"summary_bg", "summary_popup", "revenue_box", "expense_box", "profit_box", "time_box", "idealtime_box",
        "starteco_box", "finaleco_box", "bonus_star", "star_1", "star_2", "star_3", "totalscore_box", "level_text",
        "btn_close"}},
      {"ui/summary_stage.ui", "summary_stage",
       {"summary_bg", "results_bg", "stage_time", "elapsed_time", "target_time", "remaining_time", "summary1",
        "summary2", "new_txt", "unlock_1", "unlock_10", "btn_close"}},
      {"ui/victory.ui", "victory", {"victory_bg", "victorytextcontainer", "victory_text", "btn_close"}},
  };
  for (const auto& p : panels) {
    SCOPED_TRACE(p.file);
    Write(p.file, testing_support::SampleFile(p.file));
    ui::UIWidget* panel = ui::GetUIMan().AddPanel(p.file);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), p.panel);
    // The search stays inside the panel just added, because names such as btn_close and summary_bg
    // occur in more than one of these panels and a search of the whole manager could find another
    // panel's widget.
    for (const char* name : p.widgets) EXPECT_NE(FindInPanel(panel, name), nullptr) << name;
  }
}

// ---- stage summary

const char* const kSummaryStage = R"(Panel = { Name = 'summary_stage', Pos = {0,0}, Size = {1,1}, Children = {
  { Name = 'summary_bg', Pos = {0,0}, Size = {1,1} },
  { Name = 'results_bg', Pos = {0.2,0.2}, Size = {0.6,0.6}, Children = {
    { Name = 'stage_time', Pos = {0,0}, Size = {0.2,0.03} },
    { Name = 'elapsed_time', Pos = {0,0.04}, Size = {0.2,0.03} },
    { Name = 'target_time', Pos = {0,0.08}, Size = {0.2,0.03} },
    { Name = 'remaining_time', Pos = {0,0.12}, Size = {0.2,0.03} },
    { Name = 'summary1', Pos = {0,0.16}, Size = {0.2,0.03} },
    { Name = 'summary2', Pos = {0,0.2}, Size = {0.2,0.03} },
    { Name = 'new_txt', Pos = {0,0.24}, Size = {0.2,0.03} },
    UNLOCKS
    { Name = 'btn_close', Pos = {0.4,0.5}, Size = {0.1,0.05} } } } } })";

// Adds the stage popup to the level summary's fixture and keeps the same island, host and readers.
// The popup is reset ahead of the base class's teardown, since it points at members that live
// there.
class StageSummaryTest : public SummaryTest {
 protected:
  void OpenStage(int32_t stage) {
    std::string unlocks;
    for (int i = 1; i <= 10; ++i)
      unlocks += "{ Name = 'unlock_" + std::to_string(i) + "', Pos = {0.3," + std::to_string(i * 0.03) +
                 "}, Size = {0.2,0.03} },\n";
    std::string panel = kSummaryStage;
    // The 7 is the length of the placeholder word. Each generated row ends in a comma, so the
    // btn_close entry after it continues the Lua table correctly.
    panel.replace(panel.find("UNLOCKS"), 7, unlocks);
    Write("ui/summary_stage.ui", panel);
    stageUi = std::make_unique<VDAStageSummaryUI>(&island, &host, stage);
    stageUi->Open();
  }
  void TearDown() override {
    stageUi.reset();
    SummaryTest::TearDown();
  }
  std::unique_ptr<VDAStageSummaryUI> stageUi;
};

TEST_F(StageSummaryTest, ShowsTheTimesTheTextsAndTheFirstTenUnlocks) {
  // The target is the second time limit, 2 days. One full day and 30.5 seconds have passed, so the
  // time left is 2 * day - (day + 30) = day - 30.
  level.TimeBonus2 = 2;
  island.days = 1;
  island.timeOfDay = 30.5f;
  // The fraction is dropped: 3725 seconds are 1 hour, 2 minutes and 5 seconds.
  host.elapsed = 3725.9f;
  // One more than the ten rows the panel has, so the popup must stop at the tenth and not look for
  // an eleventh.
  for (int i = 1; i <= 11; ++i) host.unlocks.push_back("Building " + std::to_string(i));
  OpenStage(1);
  // The length of a day comes from the constants, so the expected times follow them; the cast
  // makes the product 64-bit.
  const int64_t day = static_cast<int64_t>(GetConstant().Int(kTimeUnit)) * GetConstant().Int(kDayUnits);
  EXPECT_EQ(Text("stage_time"), "1:02:05");
  EXPECT_EQ(Text("elapsed_time"), FormatTimeHMS(static_cast<int32_t>(day + 30)));
  EXPECT_EQ(Text("target_time"), FormatTimeHMS(static_cast<int32_t>(2 * day)));
  EXPECT_EQ(Text("remaining_time"), FormatTimeHMS(static_cast<int32_t>(day > 30 ? day - 30 : 0)));
  EXPECT_EQ(Text("summary1"), MakeTextKey("level_1_STAGE_1_SUMMARY", true));
  EXPECT_EQ(Text("summary2"), MakeTextKey("level_1_STAGE_1_WHATSNEXT", true));
  EXPECT_EQ(Image("summary_bg"), "level_1_goal_bg");
  EXPECT_EQ(stageUi->nextStage, 2);
  // The unlocks asked for are those of the stage about to start, not of the one just finished.
  EXPECT_EQ(host.unlockStage, 2);
  EXPECT_TRUE(ui::GetUIMan().GetWidget("new_txt")->GetIsVisible());
  EXPECT_EQ(Text("unlock_1"), "Building 1");
  EXPECT_EQ(Text("unlock_10"), "Building 10");
}

TEST_F(StageSummaryTest, NoUnlocksHideTheHeadingAndAPastTargetLeavesNoTime) {
  level.TimeBonus2 = 1;
  island.days = 3;
  OpenStage(2);
  EXPECT_FALSE(ui::GetUIMan().GetWidget("new_txt")->GetIsVisible());
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Text(("unlock_" + std::to_string(i)).c_str()), "");
  // Three days against a target of one would leave a negative time, which is shown as zero.
  EXPECT_EQ(Text("remaining_time"), "0:00:00");
}

TEST_F(StageSummaryTest, CloseStartsTheNextStageOnceTheAnimationsHaveEnded) {
  OpenStage(1);
  ui::UIWidget* close = ui::GetUIMan().GetWidget("btn_close");
  close->FireEvent(ui::kEventLmbRelease);
  close->FireEvent(ui::kEventLmbRelease);  // a second click changes nothing
  EXPECT_TRUE(stageUi->closing);
  // Ticking the UI manager is enough here: unlike the level summary, the stage popup gets no
  // Update of its own while it closes. The limit is 60 ticks, or 3 seconds.
  for (int i = 0; i < 60 && !stageUi->IsDone(); ++i) ui::GetUIMan().Tick(0.05f);
  ASSERT_TRUE(stageUi->IsDone());
  EXPECT_TRUE(host.stagesStarted.empty());
  stageUi->Close();
  // Two clicks and one Close give a single start, and the stage started is the finished one plus
  // one.
  ASSERT_EQ(host.stagesStarted.size(), 1u);
  EXPECT_EQ(host.stagesStarted[0], 2);
}

}  // namespace
}  // namespace screens_test

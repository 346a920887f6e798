// The calendar widget: the weeks it shows around a fixed "today", the month-parity cells, today's
// highlight as the date moves, the day numbers and headers, the cell hook, odd week counts, and
// saving.
#include <string>
#include <vector>

#include "engine/ui/widgets/ui_calendar.h"
#include "tests/engine/ui/controls/controls_fixture.h"

namespace {

using testing_support::RecordedDraw;
using ui::UICalendar;

// Wednesday 17 January 2024; its week starts on Monday 15 January (day 19737).
constexpr int32_t kToday = 19739;
// Monday 25 December 2023: three weeks before the current week's Monday.
constexpr int32_t kFirstShown = 19716;

// The date source below is a lambda that captures nothing, so the day it returns has to live
// outside the fixture. Tests assign to it to move the date.
int32_t g_today = kToday;

class CalendarTest : public ui_test::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    g_today = kToday;
    // Set before a calendar is loaded, because the first shown day does not follow later changes
    // of the date; only the highlight does.
    UICalendar::SetTodaySource([] { return g_today; });
    for (const char* name : {"ui_img/head.png", "ui_img/even.png", "ui_img/odd.png", "ui_img/today.png"})
      graphics.AddImageFile(name, 4, 4);
  }
  void TearDown() override {
    // The source belongs to the class and not to one calendar, so it is taken out here or it would
    // carry over into the next test.
    UICalendar::SetTodaySource(nullptr);
    ControlsTest::TearDown();
  }
  // Seven columns of 0.1 over 0.7 of the width; rows of 0.1 with four weeks.
  UICalendar* Calendar(const std::string& keys) {
    // On the 800x600 screen a cell is 0.7 * 800 / 7 = 80 pixels wide, and with one header row and
    // four weeks 0.5 * 600 / 5 = 60 pixels high. The cast gives null for another widget type, so
    // callers assert on the result.
    return dynamic_cast<UICalendar*>(Panel("cal.ui", "Panel = { Name = 'C', Type = 'calendar', Pos = { 0, 0 }, "
                                                     "Size = { 0.7, 0.5 }, " +
                                                         keys + " }\n"));
  }
  static constexpr const char* kImages =
      "WeekDayCellImage = 'ui_img/head.png', EvenMonthCellImage = 'ui_img/even.png', "
      "OddMonthCellImage = 'ui_img/odd.png', CurDayHightlightImage = 'ui_img/today.png'";
  void DrawCalendar(UICalendar* c) {
    graphics.ClearRecords();
    // Text is recorded by the font and not by the graphics device, so both records are emptied to
    // hold one frame only.
    font->draws.clear();
    c->Render(false);
  }
  std::vector<RecordedDraw> DrawsOf(const TrSprite& sprite) const {
    std::vector<RecordedDraw> out;
    // A sprite without an image matches nothing; comparing null with null would otherwise count
    // the untextured draws.
    for (const auto& d : graphics.draws)
      if (sprite.GetImage() && d.texture == sprite.GetImage()) out.push_back(d);
    return out;
  }
  // The cell (column, row) whose centre a draw covers.
  static std::pair<int, int> CellOf(const RecordedDraw& d, float cellW, float cellH) {
    float l, t, r, b;
    d.Bounds(l, t, r, b);
    // The centre keeps clear of rounding at the cell edges: a cell from 80 to 160 gives 120 / 80 =
    // 1.5, column 1. This holds only while the calendar sits at the screen's origin, and row 0 is
    // the header.
    return {static_cast<int>((l + r) / 2.0f / cellW), static_cast<int>((t + b) / 2.0f / cellH)};
  }
};

TEST_F(CalendarTest, FourWeeksEndingWithTheCurrentOne) {
  UICalendar* c = Calendar(kImages);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetTypeNumber(), ui::kTypeCalendar);
  // Today's Monday is 19737, and three weeks earlier is 19737 - 21 = 19716.
  EXPECT_EQ(c->FirstShownDay(), kFirstShown);
  DrawCalendar(c);
  // 25..31 December is in an odd month (11), the three January weeks in an even one (0).
  EXPECT_EQ(DrawsOf(c->oddMonthCell).size(), 7u);
  EXPECT_EQ(DrawsOf(c->evenMonthCell).size(), 21u);
  EXPECT_EQ(DrawsOf(c->weekDayCell).size(), 7u);
  const auto odd = DrawsOf(c->oddMonthCell);
  EXPECT_EQ(CellOf(odd.front(), 80.0f, 60.0f), std::make_pair(0, 1));
  const auto today = DrawsOf(c->todayHighlight);
  // Today is 19739 - 19716 = 23 days in, which is 3 * 7 + 2: column 2 of the fourth week, and the
  // header row makes that row 4.
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(CellOf(today[0], 80.0f, 60.0f), std::make_pair(2, 4));  // Wednesday, fourth week
  // The cells first, the highlight over them, the header row last.
  ptrdiff_t lastCell = -1, highlight = -1, firstHeader = -1;
  // Keeping the last cell but the first header makes the two comparisons cover the whole groups.
  // An index left at -1 by a missing draw fails them too.
  for (size_t i = 0; i < graphics.draws.size(); ++i) {
    Image* t = graphics.draws[i].texture;
    if (t == c->evenMonthCell.GetImage() || t == c->oddMonthCell.GetImage()) lastCell = static_cast<ptrdiff_t>(i);
    if (t == c->todayHighlight.GetImage()) highlight = static_cast<ptrdiff_t>(i);
    if (t == c->weekDayCell.GetImage() && firstHeader < 0) firstHeader = static_cast<ptrdiff_t>(i);
  }
  EXPECT_LT(lastCell, highlight);
  EXPECT_LT(highlight, firstHeader);
}

TEST_F(CalendarTest, MoreWeeksKeepTheStartAndTheCurrentWeekInRowFour) {
  UICalendar* c = Calendar(std::string("WeeksCount = 6, ") + kImages);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->weekCount, 6);
  EXPECT_EQ(c->FirstShownDay(), kFirstShown);
  DrawCalendar(c);
  // December's last week and 1..4 February are odd; January's 31 days even.
  EXPECT_EQ(DrawsOf(c->oddMonthCell).size(), 11u);
  EXPECT_EQ(DrawsOf(c->evenMonthCell).size(), 31u);
  const auto today = DrawsOf(c->todayHighlight);
  ASSERT_EQ(today.size(), 1u);
  // Seven rows now share the 300 pixels, about 42.9 each. The two extra weeks come after the
  // current one, so today's row number stays the same.
  EXPECT_EQ(CellOf(today[0], 80.0f, 600.0f * 0.5f / 7.0f), std::make_pair(2, 4));
}

TEST_F(CalendarTest, TheHighlightFollowsTheDateUntilItLeavesTheGrid) {
  UICalendar* c = Calendar(kImages);
  ASSERT_NE(c, nullptr);
  // Offset 23 + 4 = 27, the last of the 28 cells; one day more is already outside.
  g_today = kToday + 4;  // Sunday 21 January
  DrawCalendar(c);
  auto today = DrawsOf(c->todayHighlight);
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(CellOf(today[0], 80.0f, 60.0f), std::make_pair(6, 4));
  EXPECT_EQ(c->FirstShownDay(), kFirstShown) << "the shown days do not move";
  g_today = kToday + 5;  // past the last cell
  DrawCalendar(c);
  EXPECT_TRUE(DrawsOf(c->todayHighlight).empty());
  g_today = kFirstShown - 1;  // before the first cell
  DrawCalendar(c);
  EXPECT_TRUE(DrawsOf(c->todayHighlight).empty());
}

TEST_F(CalendarTest, WithoutImagesOnlyDayNumbersAndHeadersAreDrawn) {
  UICalendar* c = Calendar("");
  ASSERT_NE(c, nullptr);
  DrawCalendar(c);
  EXPECT_TRUE(graphics.draws.empty());
  std::vector<std::u16string> texts;
  for (const auto& d : font->draws) texts.push_back(d.text);
  ASSERT_EQ(texts.size(), 28u + 7u);
  // The numbers come week by week, so index 7 follows 25..31 December and is 1 January. The
  // headers start at 28 because their row is drawn last.
  EXPECT_EQ(texts[0], u"25");
  EXPECT_EQ(texts[7], u"1");
  EXPECT_EQ(texts[27], u"21");
  EXPECT_EQ(texts[28], u"WEEKDAY_MONDAY");
  EXPECT_EQ(texts[34], u"WEEKDAY_SUNDAY");
  EXPECT_EQ(font->draws[0].color, 0xAFFFFFFFu);
}

TEST_F(CalendarTest, TheCellHookSeesEveryCellWithItsDay) {
  UICalendar* c = Calendar("");
  ASSERT_NE(c, nullptr);
  std::vector<int32_t> days;
  std::vector<math::Vec2> corners;
  // The hook runs during Render and writes to locals by reference, so it may only be called while
  // this test body runs.
  c->SetCellHook([&](const math::Vec2& pos, const math::Vec2& size, int32_t day) {
    days.push_back(day);
    corners.push_back(pos);
    EXPECT_NEAR(size.x, 0.1f, 1e-6f);
    EXPECT_NEAR(size.y, 0.1f, 1e-6f);
  });
  DrawCalendar(c);
  ASSERT_EQ(days.size(), 28u);
  EXPECT_EQ(days.front(), kFirstShown);
  EXPECT_EQ(days.back(), kFirstShown + 27);
  // Cell 8 is the second column of the second week: x = 1 * 0.1, and y = 2 * 0.1 because the
  // header takes the first row.
  EXPECT_NEAR(corners[8].x, 0.1f, 1e-6f);
  EXPECT_NEAR(corners[8].y, 0.2f, 1e-6f);
}

TEST_F(CalendarTest, WeekCountsOutOfReasonAreClamped) {
  struct Case {
    int weeks;
    int used;
  };
  for (const Case& k : {Case{-1, 1}, Case{0, 1}, Case{1000000, UICalendar::kMaxWeeks}, Case{12, 12}}) {
    SCOPED_TRACE(k.weeks);
    // Emptied each round, so a message from an earlier case cannot count for this one.
    log->Clear();
    UICalendar* c = Calendar("WeeksCount = " + std::to_string(k.weeks) + ", EvenMonthCellImage = 'ui_img/even.png'");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->weekCount, k.used);
    // The key is named in the log exactly when its value had to be changed; 12 is accepted
    // silently.
    EXPECT_EQ(log->Contains("WeeksCount"), k.weeks != k.used);
    DrawCalendar(c);
    // An upper bound only, since cells of odd months have no image here and draw nothing.
    EXPECT_LE(graphics.draws.size(), static_cast<size_t>(k.used * 7));
    // Each round loads a panel with the same name, so the old one is removed and flushed first.
    ASSERT_TRUE(ui::GetUIMan().RemovePanel(c));
    ui::GetUIMan().FlushDeleted();
  }
}

TEST_F(CalendarTest, SavingKeepsTheSettings) {
  UICalendar* c = Calendar(std::string("WeeksCount = 5, ") + kImages);
  ASSERT_NE(c, nullptr);
  ExpectRoundTrip(c);
  // Looked up by name because the checks are meant for the reloaded calendar, not for the pointer
  // held from before the round trip.
  auto* again = dynamic_cast<UICalendar*>(ui::GetUIMan().GetPanel("C"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->weekCount, 5);
  EXPECT_EQ(again->todayHighlight.fileName, "ui_img/today.png");
  EXPECT_EQ(again->oddMonthCell.fileName, "ui_img/odd.png");
}

}  // namespace

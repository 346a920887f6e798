// ui::UICalendar: the range of days around today, the grid of cells and its drawing.
#include "engine/ui/widgets/ui_calendar.h"

#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/date.h"
#include "engine/render/font/font_manager.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Draws a seven-column grid of days with a header row on top, whose names come from this table.
// The constructor picks the first day shown; Load later reads the number of weeks, the cell images
// and the header style, and does not move that first day. Render walks the cells by day number,
// asks CellRect for each place, then adds the highlight, the optional hook and the headers. The
// source of the current day is shared by all calendars. The table starts on Monday, so the week
// starts used for the range must be Mondays for names and days to line up.
const char16_t* const kWeekDayKeys[7] = {u"WEEKDAY_MONDAY", u"WEEKDAY_TUESDAY",  u"WEEKDAY_WEDNESDAY",
                                         u"WEEKDAY_THURSDAY", u"WEEKDAY_FRIDAY", u"WEEKDAY_SATURDAY",
                                         u"WEEKDAY_SUNDAY"};
constexpr uint32_t kDayNumberColour = 0xAFFFFFFFu;

// Made on first use and returned by reference, so the setter and Today work on the same object
// whichever runs first.
UICalendar::TodaySource& TodaySourceSlot() {
  static UICalendar::TodaySource source;
  return source;
}

void SetupCell(TrSprite& sprite, const std::string& name) {
  // An empty name leaves the sprite as it was, so a key missing from the panel does not clear an
  // image set before.
  if (name.empty()) return;
  sprite.Setup(name, false, false, true, false, 0xFFFFFFFFu, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
}

// Passes half the size and the centre: a cell at (0.25, 0.5) sized (0.5, 0.25) gives (0.25, 0.125)
// and (0.5, 0.625). It also turns the sprite visible, which Render relies on after switching it
// off.
void DrawCentred(TrSprite& sprite, const math::Vec2& position, const math::Vec2& size, uint32_t colour) {
  sprite.visible = true;
  sprite.SetCentered(size * 0.5f, position + size * 0.5f);
  for (uint32_t& c : sprite.colours) c = colour;
  sprite.Render();
}

}  // namespace

void UICalendar::SetTodaySource(TodaySource source) { TodaySourceSlot() = std::move(source); }

int32_t UICalendar::Today() {
  const TodaySource& source = TodaySourceSlot();
  // Calling an empty std::function throws, so it is tested first; setting an empty source
  // therefore restores the local date.
  return source ? source() : TimeAndDate::Today();
}

UICalendar::UICalendar(UIWidget* parent, const std::string& name) : UIWidget(parent, name) {
  type = kTypeCalendar;
  SetupRange();
}

UICalendar::~UICalendar() = default;

void UICalendar::SetupRange() {
  const int32_t today = Today();
  // Starts 60 days back and then goes to the start of that week, so the range begins on a week
  // boundary.
  firstDay_ = TimeAndDate::WeekStart(today - 60, false);
  // Makes the current week the last row. For a Wednesday T, its week starts at T-2 and firstDay_
  // is T-65; with 4 weeks the offset is 5 + 65 - 28 = 42, so the first cell is T-23, three weeks
  // before this week's start.
  shownOffset_ = TimeAndDate::WeekStart(today, false) + 7 - weekCount * 7 - firstDay_;
  if (shownOffset_ < 0) shownOffset_ = 0;
  SetupHeaders();
}

// Runs at construction and again after loading, so it sets every property afresh and can be
// repeated.
void UICalendar::SetupHeaders() {
  for (int32_t c = 0; c < 7; ++c) {
    UIText& header = headers_[c];
    header.SetOwner(this);
    header.color = text.color;
    header.SetFont(text.fontName);
    header.hAlign = 0;
    header.vAlign = 0;
    header.editable = false;
    header.wordFilter = false;
    // These are string keys, not finished words; the header's literal flag stays false so that
    // they can be localised.
    header.SetText(kWeekDayKeys[c]);
  }
}

bool UICalendar::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  UIWidget::Create(name, position, size);
  return true;
}

bool UICalendar::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  const int32_t weeks = script::GetInt(table, "WeeksCount", 4);
  // 0 gives 1 and 60 gives 53. At least one week also keeps the row count that CellRect divides by
  // above zero.
  weekCount = weeks < 1 ? 1 : (weeks > kMaxWeeks ? kMaxWeeks : weeks);
  if (weekCount != weeks)
    LOG_WARNING("UICalendar " << GetName() << ": WeeksCount " << weeks << " out of 1.." << kMaxWeeks << ", "
                              << weekCount << " used");
  SetupCell(weekDayCell, script::GetString(table, "WeekDayCellImage", ""));
  SetupCell(evenMonthCell, script::GetString(table, "EvenMonthCellImage", ""));
  SetupCell(oddMonthCell, script::GetString(table, "OddMonthCellImage", ""));
  SetupCell(todayHighlight, script::GetString(table, "CurDayHightlightImage", ""));
  // The headers take the font and colour the panel gave the widget's own text.
  SetupHeaders();
  return true;
}

// The keys must match those in Load letter for letter. A cell without an image writes no key,
// which Load reads back as an empty name and skips.
bool UICalendar::SaveSpecific(WriteLua& w) {
  w.WriteInt("WeeksCount", weekCount);
  if (weekDayCell.GetImage()) w.WriteString("WeekDayCellImage", weekDayCell.fileName);
  if (evenMonthCell.GetImage()) w.WriteString("EvenMonthCellImage", evenMonthCell.fileName);
  if (oddMonthCell.GetImage()) w.WriteString("OddMonthCellImage", oddMonthCell.fileName);
  if (todayHighlight.GetImage()) w.WriteString("CurDayHightlightImage", todayHighlight.fileName);
  return true;
}

bool UICalendar::Tick(float dt) {
  UIWidget::Tick(dt);
  return true;
}

void UICalendar::CellRect(int32_t column, int32_t row, math::Vec2& position, math::Vec2& size) const {
  const math::Vec2& p = GetPosition();
  const math::Vec2& s = GetSize();
  // One row more than the weeks, for the header. With 4 weeks, a widget at (0.1, 0.2) sized (0.7,
  // 0.5) has cells of 0.1 by 0.1, and column 2, row 3 starts at (0.3, 0.5).
  size = math::Vec2(s.x * (1.0f / 7.0f), s.y / static_cast<float>(weekCount + 1));
  position = math::Vec2(p.x + static_cast<float>(column) * size.x, p.y + static_cast<float>(row) * size.y);
}

bool UICalendar::Render(bool force) {
  if (!UIWidget::Render(force)) return false;
  FontManager& fonts = FontManager::Instance();
  const int32_t cells = weekCount * 7;
  math::Vec2 pos, size;
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t day = FirstShownDay() + i;
    CellRect(i % 7, i / 7 + 1, pos, size);
    evenMonthCell.visible = false;
    oddMonthCell.visible = false;
    // Neighbouring months differ in parity, December and January included, so the cell image
    // changes at each month boundary.
    TrSprite& cell = TimeAndDate::MonthOfDay(day) % 2 == 0 ? evenMonthCell : oddMonthCell;
    DrawCentred(cell, pos, size, colour);
    fonts.printColor = kDayNumberColour;
    fonts.PrintCenteredWithFont(text.GetFont(), pos + size * 0.5f, "%d", TimeAndDate::DayOfMonth(day));
  }
  todayHighlight.visible = false;
  const int32_t d = Today() - FirstShownDay();
  // Today is read at each drawing, so the highlight moves on by itself and disappears once the day
  // leaves the grid. An offset of 23 falls in column 2, row 4.
  if (d >= 0 && d < cells) {
    CellRect(d % 7, d / 7 + 1, pos, size);
    DrawCentred(todayHighlight, pos, size, colour);
  }
  // Runs after the highlight, so whatever the hook draws directly comes later than both cells and
  // highlight.
  if (cellHook_) {
    for (int32_t i = 0; i < cells; ++i) {
      CellRect(i % 7, i / 7 + 1, pos, size);
      cellHook_(pos, size, FirstShownDay() + i);
    }
  }
  fonts.DrawPrints();
  for (int32_t c = 0; c < 7; ++c) {
    CellRect(c, 0, pos, size);
    DrawCentred(weekDayCell, pos, size, colour);
    // Laid out at each drawing, so the headers follow the widget when it moves or its size
    // changes.
    headers_[c].SetLayoutRect(pos, size);
    headers_[c].Draw();
  }
  fonts.DrawPrints();
  return true;
}

void UICalendar::RefreshFont() {
  UIWidget::RefreshFont();
  // The headers are this class's own texts, so they are refreshed here besides what the base class
  // does.
  for (UIText& header : headers_) header.SetFont(header.fontName);
}

void UICalendar::RefreshText() {
  UIWidget::RefreshText();
  for (UIText& header : headers_) header.Refresh();
}

}  // namespace ui

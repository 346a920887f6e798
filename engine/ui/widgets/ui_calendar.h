// ui::UICalendar: a month-style grid of weeks around today: a header row of week-day names, day
// numbers on cells that alternate with the month's parity, and today's cell highlighted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_trsprite.h"
#include "engine/ui/text/ui_text.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

// The days shown are fixed when the widget is made; the highlight follows the current day.
class UICalendar : public UIWidget {
 public:
  // Weeks a panel may ask for; other counts are clamped with a log line.
  static constexpr int32_t kMaxWeeks = 53;

  // Called for every cell after the cells are drawn: cell position, cell size, day number.
  using CalendarCellHook = std::function<void(const math::Vec2&, const math::Vec2&, int32_t)>;
  // Where the current day comes from (the local date when none is set; tests set one).
  using TodaySource = std::function<int32_t()>;
  static void SetTodaySource(TodaySource source);
  static int32_t Today();

  UICalendar(UIWidget* parent, const std::string& name);
  ~UICalendar() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  void RefreshFont() override;
  void RefreshText() override;

  void SetCellHook(CalendarCellHook hook) { cellHook_ = std::move(hook); }
  // The top-left corner and size of a cell; row 0 is the header.
  void CellRect(int32_t column, int32_t row, math::Vec2& position, math::Vec2& size) const;
  int32_t GetFirstDay() const { return firstDay_; }
  int32_t GetShownOffset() const { return shownOffset_; }
  // The day of the first cell shown.
  int32_t FirstShownDay() const { return firstDay_ + shownOffset_; }
  const UIText& HeaderText(int32_t column) const { return headers_[column]; }

  int32_t weekCount = 4;
  TrSprite weekDayCell;
  TrSprite evenMonthCell;
  TrSprite oddMonthCell;
  TrSprite todayHighlight;

 private:
  void SetupRange();
  void SetupHeaders();

  int32_t firstDay_ = 0;
  int32_t shownOffset_ = 0;
  UIText headers_[7];
  CalendarCellHook cellHook_;
};

}  // namespace ui

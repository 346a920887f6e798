// ui::UIListWidget: measuring and layout, scroll bars, drawing with the row hooks, and the
// pointer, wheel and keys. Drawing and hit testing walk the same entries with the same cells per
// grid line, so a click always lands on the cell drawn under it.
#include <algorithm>
#include <cmath>

#include "engine/core/base/timer/profiler.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_slider.h"

namespace ui {
namespace {

// Part of a row, and a height, by which float rounding may miss a whole row.
constexpr float kRowSlack = 1e-3f;
constexpr float kHeightSlack = 1e-6f;

bool Inside(const math::Vec2& p, float left, float top, float w, float h) {
  return p.x >= left && p.x <= left + w && p.y >= top && p.y <= top + h;
}

}  // namespace

void UIListWidget::SetupCell(ListCell& cell, int32_t column) {
  const ListRow* owner = cell.row ? cell.row : static_cast<ListRow*>(&cell);
  cell.textElement.SetFont(owner->header ? columnFont : dataFont);
  const Column record =
      column >= 0 && column < static_cast<int32_t>(columns.size()) ? columns[static_cast<size_t>(column)] : Column();
  cell.textElement.hAlign = cell.alignH >= 0 ? cell.alignH : record.alignH;
  cell.textElement.Align();
  cell.textElement.vAlign = cell.alignV >= 0 ? cell.alignV : record.alignV;
  cell.textElement.Align();
}

void UIListWidget::MeasureCell(ListCell& cell, Column& record, float& height) {
  const bool fixedRow = Has(kFixedRowHeight) && height > 0.0f;
  const bool fixedColumn = Has(kFixedColumnWidth) && record.width > 0.0f;
  if (fixedRow && fixedColumn) return;
  float w = 0.0f, h = 0.0f;
  if (cell.icon.HasImage()) {
    w = cell.icon.size.x;
    h = cell.icon.size.y;
  }
  if (!cell.text.empty() && (IsTable() || !Has(kDisableText))) {
    UIText& t = cell.textElement;
    t.SetLayoutRect(math::Vec2(0.0f, 0.0f),
                    math::Vec2(fixedColumn ? record.width : GetSize().x, fixedRow ? height : GetSize().y));
    t.Refresh();
    w = std::max(w, t.textSize.x + 2.0f * t.border.x);
    const float line = t.GetFont() ? t.GetFont()->GetLineHeight() : 0.0f;
    h += std::max(line, t.textSize.y + 2.0f * t.border.y);
  }
  if (!fixedColumn) record.width = std::max(record.width, w);
  if (!fixedRow) height = std::max(height, h);
}

void UIListWidget::Layout(bool force) {
  if (!force && !dirty) return;
  dirty = false;
  if (IsTable() && Has(kColumnHeaders)) {
    if (rows_.empty() || !rows_.front()->header) {
      std::unique_ptr<ListRow> header = MakeRow(true);
      header->colour = columnColour;
      SetupCell(*header, 0);
      header->cells.reserve(static_cast<size_t>(std::max(columnCount - 1, 0)));
      for (int32_t c = 1; c < columnCount; ++c) AddFurtherCell(*header, c, columnColour);
      rows_.insert(rows_.begin(), std::move(header));
    }
  } else if (HasHeaderRow()) {
    std::unique_ptr<ListRow> gone = std::move(rows_.front());
    rows_.erase(rows_.begin());
    FreeRow(std::move(gone));
  }
  if (!Has(kFixedRowHeight)) rowHeight = 0.0f;
  if (!Has(kFixedColumnWidth))
    for (Column& c : columns) c.width = 0.0f;
  if (!columns.empty()) {
    const bool variable = IsTable() && Has(kVariableHeight);
    for (auto& row : rows_) {
      float& height = variable ? row->height : rowHeight;
      if (variable) row->height = 0.0f;
      MeasureCell(*row, columns[0], height);
      if (!IsTable()) continue;
      for (size_t j = 0; j < row->cells.size() && j + 1 < columns.size(); ++j)
        MeasureCell(row->cells[j], columns[j + 1], height);
    }
  }
  const float width = GetSize().x;
  if (!Has(kFixedColumnWidth) && !columns.empty()) {
    float sum = 0.0f;
    for (size_t i = 0; i < columns.size(); ++i) sum += columns[i].width + (i > 0 ? columnSpacing : 0.0f);
    if (sum > 0.0f && sum < width) {
      const float scale = width / sum;
      for (Column& c : columns) c.width *= scale;
    }
  }
  if (IsTable()) {
    for (auto& row : rows_) {
      row->width = columns.empty() ? 0.0f : columns[0].width;
      for (size_t j = 0; j < row->cells.size(); ++j)
        row->cells[j].width = j + 1 < columns.size() ? columns[j + 1].width : 0.0f;
    }
    rowCount = static_cast<int32_t>(rows_.size()) - HeaderCount();
  } else {
    const float cell = g_screenAspectInv * rowHeight;
    for (auto& row : rows_) row->width = cell;
    // As many whole cells as fit on a line, the count drawing wraps by too; at least one, which
    // also bounds a grid whose cells and spacing have no width.
    const float pitch = cell + columnSpacing;
    columnCount = 1;
    if (pitch > 0.0f && cell > 0.0f) {
      const float fit = std::floor((width - cell) / pitch + 1e-4f);
      if (fit > 0.0f) columnCount = 1 + static_cast<int32_t>(std::min(fit, 100000.0f));
    }
    const int32_t cells = static_cast<int32_t>(rows_.size());
    rowCount = (cells + columnCount - 1) / columnCount;
  }
  // A grid's first row is a cell index: it stays within the cells, on the first cell of a line.
  if (IsTable())
    firstRow = std::clamp(firstRow, 0, std::max(rowCount - 1, 0));
  else
    firstRow = std::clamp(firstRow / columnCount * columnCount, 0, std::max(rowCount - 1, 0) * columnCount);
  firstColumn = std::clamp(firstColumn, 0, std::max(columnCount - 1, 0));
}

// ---- entries ----

ListRow* UIListWidget::EntryRow(int32_t from, int32_t i) const {
  const bool pinned = IsTable() && HasHeaderRow() && from > 0;
  if (pinned) {
    if (i == from) return rows_.front().get();
    const int32_t at = i - 1;
    return at >= 0 && at < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(at)].get() : nullptr;
  }
  return i >= 0 && i < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(i)].get() : nullptr;
}

float UIListWidget::EntryHeight(const ListRow& row) const {
  return IsTable() && Has(kVariableHeight) ? row.height : rowHeight;
}

int32_t UIListWidget::GetMaxVisibleRows(int32_t from) {
  Layout(false);
  if (!Has(kVariableHeight)) {
    const float pitch = rowHeight + rowSpacing;
    // A height of a whole number of rows must count all of them although the quotient of two
    // floats may land a hair below that number; drawing and hit testing take this count too.
    return rowHeight > 0.0f && pitch > 0.0f ? static_cast<int32_t>(std::min(GetSize().y / pitch + kRowSlack, 1e6f)) : 0;
  }
  float rem = GetSize().y;
  int32_t count = 0;
  for (int32_t i = std::max(from, 0);; ++i) {
    const ListRow* row = EntryRow(from, i);
    if (!row) break;
    rem -= row->height + rowSpacing;
    if (rem < -kHeightSlack) break;
    ++count;
  }
  return count;
}

int32_t UIListWidget::GetMaxVisibleCols(int32_t from) {
  Layout(false);
  if (from < 0 || from >= static_cast<int32_t>(columns.size())) return 0;
  float used = 0.0f;
  int32_t count = 0;
  for (size_t i = static_cast<size_t>(from); i < columns.size(); ++i) {
    used += columns[i].width + columnSpacing;
    if (used > GetSize().x) break;
    ++count;
  }
  return count;
}

// ---- scroll bars ----

UISliderBase* UIListWidget::GetHScrollBar() const { return dynamic_cast<UISliderBase*>(ResolveWidget(hScrollBar_)); }
UISliderBase* UIListWidget::GetVScrollBar() const { return dynamic_cast<UISliderBase*>(ResolveWidget(vScrollBar_)); }

void UIListWidget::SetScrollBars(UIWidget* horizontal, UIWidget* vertical) {
  hScrollBar_ = horizontal && horizontal->GetTypeNumber() == kTypeSlider ? horizontal->GetHandle() : WidgetHandle();
  vScrollBar_ = vertical && vertical->GetTypeNumber() == kTypeVerSlider ? vertical->GetHandle() : WidgetHandle();
  ResetSliders();
}

// Vertical scroll positions as steps of the scroll bar: a table's data rows (a header row takes a
// line but never scrolls) or a grid's lines.
int32_t UIListWidget::VerticalSteps() {
  const int32_t visible = GetMaxVisibleRows(firstRow);
  if (!IsTable()) return std::max(GetRowC() - visible, 0);
  const int32_t header = HasHeaderRow() ? 1 : 0;
  return std::max(GetItemC() - (visible - header), 0);
}

int32_t UIListWidget::StepOfFirstRow() const {
  if (!IsTable()) return columnCount > 0 ? firstRow / columnCount : firstRow;
  // With a header row, entry 0 and entry 1 both show the first data row under the header.
  return HasHeaderRow() && firstRow > 0 ? firstRow - 1 : firstRow;
}

void UIListWidget::ScrollToStep(int32_t step) {
  step = std::clamp(step, 0, VerticalSteps());
  if (!IsTable())
    SetVScroll(step * columnCount, true);
  else
    SetVScroll(HasHeaderRow() && step > 0 ? step + 1 : step, true);
}

void UIListWidget::SyncScrollBars() {
  if (UISliderBase* bar = GetVScrollBar(); bar && Has(kCanScrollVert)) {
    const float v = bar->GetSlider();
    if (v != lastVScroll) {
      const int32_t range = VerticalSteps();
      if (lastVScroll < 0.0f) {
        bar->SetSlider(range > 0 ? static_cast<float>(StepOfFirstRow()) / static_cast<float>(range) : 0.0f);
        lastVScroll = bar->GetSlider();
      } else {
        ScrollToStep(static_cast<int32_t>(std::floor(v * static_cast<float>(range) + 0.5f)));
        lastVScroll = v;
      }
    }
  }
  if (UISliderBase* bar = GetHScrollBar(); bar && Has(kCanScrollHorz) && IsTable()) {
    const float v = bar->GetSlider();
    if (v != lastHScroll) {
      const int32_t range = GetColumnC() - GetMaxVisibleCols(firstColumn);
      if (lastHScroll < 0.0f) {
        bar->SetSlider(range > 0 ? static_cast<float>(firstColumn) / static_cast<float>(range) : 0.0f);
        lastHScroll = bar->GetSlider();
      } else {
        SetHScroll(static_cast<int32_t>(std::floor(v * static_cast<float>(range) + 0.5f)), true);
        lastHScroll = v;
      }
    }
  }
}

bool UIListWidget::Tick(float dt) {
  ProfileScope profile("UIListWidget_Tick");
  if (scrollBarsPending) {
    UIWidget* root = GetRoot();
    if (!hScrollBarName.empty() && Has(kCanScrollHorz)) {
      UIWidget* bar = root->GetWidgetOfType(hScrollBarName, kTypeSlider);
      hScrollBar_ = bar ? bar->GetHandle() : WidgetHandle();
    }
    if (!vScrollBarName.empty() && Has(kCanScrollVert)) {
      if (UIWidget* bar = root->GetWidgetOfType(vScrollBarName, kTypeVerSlider)) vScrollBar_ = bar->GetHandle();
    }
    scrollBarsPending = false;
    ResetSliders();
  }
  if (!UIWidget::Tick(dt)) return false;
  for (auto& row : rows_) {
    row->icon.Animate(dt);
    if (IsTable())
      for (ListCell& cell : row->cells) cell.icon.Animate(dt);
  }
  SyncScrollBars();
  return true;
}

// ---- drawing ----

void UIListWidget::DrawCell(const Column& record, ListCell& cell, const math::Vec2& pen, const math::Vec2& extent) {
  float lineHeight = 0.0f;
  Font* font = nullptr;
  if (!cell.text.empty() && (IsTable() || !Has(kDisableText))) {
    font = cell.textElement.GetFont();
    if (font) lineHeight = font->GetLineHeight();
  }
  const bool hasIcon = cell.icon.HasImage();
  float iconHeight = 0.0f;
  if (hasIcon) {
    const math::Vec2 size = cell.icon.size;
    iconHeight = size.y;
    float ix, iy;
    if (record.alignH == 1)
      ix = pen.x;
    else if (record.alignH == 2)
      ix = pen.x + extent.x - size.x;
    else
      ix = pen.x + (extent.x - size.x) * 0.5f;
    if (record.alignV == 1)
      iy = pen.y;
    else if (record.alignV == 2)
      iy = pen.y + extent.y - size.y - lineHeight;
    else
      iy = pen.y + (extent.y - size.y - lineHeight) * 0.5f;
    cell.icon.SetRect(math::Vec2(ix, iy), size, 0.0f, 1.0f, cell.icon.colour);
    cell.icon.Render();
  }
  if (!font) return;
  cell.textElement.color = cell.colour;
  if (hasIcon)
    cell.textElement.SetLayoutRect(math::Vec2(pen.x, pen.y + iconHeight), math::Vec2(extent.x, lineHeight));
  else
    cell.textElement.SetLayoutRect(pen, extent);
  cell.textElement.Draw();
}

bool UIListWidget::Render(bool force) {
  ProfileScope profile("UIListWidget_Render");
  if (!UIWidget::Render(force)) return false;
  const math::Vec2 origin = GetPosition();
  const float x = origin.x, y = origin.y;
  const float right = x + GetSize().x;
  if (dirty) Layout(true);
  firstRow = std::clamp(firstRow, 0, static_cast<int32_t>(rows_.size()));
  math::Vec2 pen(x, y);
  // Only whole rows are drawn: as many as GetMaxVisibleRows counts, never a sum of floats that may
  // fall one short of it.
  const int32_t inView = GetMaxVisibleRows(firstRow);
  if (!IsTable()) {
    const Column record = columns.empty() ? Column() : columns[0];
    int32_t onLine = 0, line = 0;
    for (size_t i = static_cast<size_t>(firstRow); i < rows_.size(); ++i) {
      ListRow& row = *rows_[i];
      const math::Vec2 extent(row.width, rowHeight);
      if (line >= inView) break;
      if (onDrawRowBefore) onDrawRowBefore(&row, pen, extent, this, onDrawRowBeforeUser);
      if (beforeRowHandler) beforeRowHandler(&row, pen, extent, this);
      DrawCell(record, row, pen, extent);
      const math::Vec2 corner(pen.x + extent.x, pen.y + extent.y);
      if (onDrawRowAfter) onDrawRowAfter(&row, pen, corner, this, onDrawRowAfterUser);
      if (afterRowHandler) afterRowHandler(&row, pen, corner, this);
      pen.x += columnSpacing + extent.x;
      if (++onLine >= columnCount) {
        onLine = 0;
        ++line;
        pen.x = x;
        pen.y += rowSpacing + extent.y;
      }
    }
    return true;
  }
  const int32_t last =
      HasHeaderRow() && firstRow > 0 ? static_cast<int32_t>(rows_.size()) : static_cast<int32_t>(rows_.size()) - 1;
  for (int32_t i = firstRow; i <= last && i - firstRow < inView; ++i) {
    ListRow* row = EntryRow(firstRow, i);
    if (!row) break;
    const float height = EntryHeight(*row);
    firstColumn = std::clamp(firstColumn, 0, static_cast<int32_t>(row->cells.size()));
    const math::Vec2 third(right, pen.y + height);
    if (onDrawRowBefore) onDrawRowBefore(row, pen, third, this, onDrawRowBeforeUser);
    if (beforeRowHandler) beforeRowHandler(row, pen, third, this);
    // Drawing starts at the first scrolled-to column; each further cell is drawn only whole.
    float cellX = x;
    for (int32_t c = firstColumn; c < row->CellCount(); ++c) {
      ListCell& cell = *row->Column(c);
      if (c > firstColumn) {
        const ListCell& previous = *row->Column(c - 1);
        cellX += columnSpacing + previous.width;
        if (right - cell.width < cellX) break;
      }
      const Column record = c < static_cast<int32_t>(columns.size()) ? columns[static_cast<size_t>(c)] : Column();
      DrawCell(record, cell, math::Vec2(cellX, pen.y), math::Vec2(cell.width, height));
    }
    const math::Vec2 left(x, pen.y), corner(right, pen.y + height);
    if (onDrawRowAfter) onDrawRowAfter(row, left, corner, this, onDrawRowAfterUser);
    if (afterRowHandler) afterRowHandler(row, left, corner, this);
    pen.y += rowSpacing + height;
  }
  return true;
}

// ---- pointer ----

ListRow* UIListWidget::RowAt(const math::Vec2& point, bool includeHeader) {
  const math::Vec2 origin = GetPosition(), size = GetSize();
  if (!Inside(point, origin.x, origin.y, size.x, size.y)) return nullptr;
  Layout(false);
  // Only whole rows are drawn, so only they take clicks.
  if (IsTable()) {
    const int32_t from = std::clamp(firstRow, 0, static_cast<int32_t>(rows_.size()));
    const int32_t inView = GetMaxVisibleRows(from);
    float t = origin.y;
    for (int32_t i = from; i - from < inView; ++i) {
      ListRow* row = EntryRow(from, i);
      if (!row) return nullptr;
      const float e = EntryHeight(*row);
      if (point.y >= t && point.y <= t + e) return row->header && !includeHeader ? nullptr : row;
      t += e + rowSpacing;
    }
    return nullptr;
  }
  const float cell = rows_.empty() ? 0.0f : rows_.front()->width;
  const int32_t lines = std::min(rowCount, GetMaxVisibleRows(firstRow));
  for (int32_t line = 0; line < lines; ++line) {
    const float top = origin.y + (rowHeight + rowSpacing) * static_cast<float>(line);
    for (int32_t j = 0; j < columnCount; ++j) {
      const int64_t index = static_cast<int64_t>(firstRow) + static_cast<int64_t>(line) * columnCount + j;
      if (index >= static_cast<int64_t>(rows_.size())) return nullptr;
      const float left = origin.x + (columnSpacing + cell) * static_cast<float>(j);
      if (Inside(point, left, top, cell, rowHeight)) {
        ListRow* row = rows_[static_cast<size_t>(index)].get();
        return row->header && !includeHeader ? nullptr : row;
      }
    }
  }
  return nullptr;
}

bool UIListWidget::OnMouseMove(const math::Vec2& oldPoint, const math::Vec2& newPoint) {
  const bool result = UIWidget::OnMouseMove(oldPoint, newPoint);
  ListRow* row = active && visible ? RowAt(newPoint, false) : nullptr;
  hoverRow_ = row ? row->GetHandle() : ListRow::Handle();
  return result;
}

bool UIListWidget::OnButtonDown(const math::Vec2& point, bool right) {
  const bool result = UIWidget::OnButtonDown(point, right);
  if (!right && active && visible) {
    ListRow* row = RowAt(point, false);
    hoverRow_ = row ? row->GetHandle() : ListRow::Handle();
  }
  return result;
}

void UIListWidget::Select(ListRow& row) {
  // In single selection the clicked row is cleared too, so the toggle below always selects it.
  if (!Has(kMultiSelect))
    for (auto& r : rows_) r->selection = -1;
  row.selection = row.selection == -1 ? 0 : -1;
  const bool selected = row.selection >= 0;
  const ListRow::Handle handle = row.GetHandle();
  if (onSelect) onSelect(&row, selected, this, onSelectUser);
  // The hook may have deleted the row.
  if (ListRow* still = rowPool_.Resolve(handle); still && selectHandler) selectHandler(still, selected, this);
}

bool UIListWidget::OnButtonUp(const math::Vec2& point, bool right) {
  const bool result = UIWidget::OnButtonUp(point, right);
  // A hidden or inactive list takes no choice, even when its panel passes the release on.
  if (!active || !visible || IsDying()) return result;
  ListRow* row = RowAt(point, false);
  if (!row) return result;
  Select(*row);
  // The choice took the release: it goes no further, and the list keeps the focus for its keys.
  GetUIMan().SetFocus(this);
  return true;
}

// ---- wheel and keys ----

bool UIListWidget::OnWheel(const math::Vec2& point, int32_t direction) {
  if (UIWidget::OnWheel(point, direction)) return true;
  if (!active || !visible || !HitTest(point) || !Has(kCanScrollVert)) return false;
  Layout(false);
  ScrollToStep(StepOfFirstRow() - direction * std::max(wheelStep, 1));
  lastVScroll = -1.0f;
  return true;
}

bool UIListWidget::OnKey(int32_t keyCode) {
  if (!active || !visible || !Has(kCanScrollVert)) return false;
  Layout(false);
  const int32_t page = std::max(GetMaxVisibleRows(firstRow) - (IsTable() && HasHeaderRow() ? 1 : 0), 1);
  const int32_t step = StepOfFirstRow();
  switch (keyCode) {
    case input::key::Up: ScrollToStep(step - 1); break;
    case input::key::Down: ScrollToStep(step + 1); break;
    case input::key::Prior: ScrollToStep(step - page); break;
    case input::key::Next: ScrollToStep(step + page); break;
    case input::key::Home: ScrollToStep(0); break;
    case input::key::End: ScrollToStep(VerticalSteps()); break;
    default: return false;
  }
  lastVScroll = -1.0f;
  return true;
}

}  // namespace ui

// ui::UIListWidget: rows of text and icons, as a table (columns, an optional header row) or as a
// grid of square cells; sorted, selectable, scrolled by two sliders of its panel, and drawn with
// hooks that code sets for the selection marking and the row decoration.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/ui/text/ui_text.h"
#include "engine/ui/widgets/ui_widget.h"

namespace ui {

class ListRow;
class UIListWidget;
class UISliderBase;

// One cell: a text, an icon and an item datum wide enough for a pointer.
class ListCell {
 public:
  std::u16string text;
  std::string iconName;
  uint64_t data = 0;
  int32_t alignH = -1;  // -1: the column's alignment
  int32_t alignV = -1;
  uint32_t colour = 0xFFFFFFFFu;
  // The row a further cell of a table row belongs to; null for a row's own first cell.
  ListRow* row = nullptr;
  UISprite icon;
  UIText textElement;
  float width = 0.0f;
};

// A row is its first cell (column 0) plus the further cells of a table row.
class ListRow : public ListCell {
 public:
  using Handle = util::Handle<ListRow>;

  bool header = false;
  int32_t selection = -1;  // -1 not selected, else the column it was selected by
  std::vector<ListCell> cells;
  float height = 0.0f;

  // What holders keep across frames: it resolves to null once the row is deleted.
  Handle GetHandle() const { return handle_; }
  // The cell of a column: 0 the row itself, c >= 1 cells[c - 1]; null beyond.
  ListCell* Column(int32_t column);
  int32_t CellCount() const { return 1 + static_cast<int32_t>(cells.size()); }

 private:
  friend class UIListWidget;
  Handle handle_;
};

class UIListWidget : public UIWidget {
 public:
  enum ListType : int32_t { kTable = 0, kGrid = 1 };
  enum Flags : uint32_t {
    kCanScrollVert = 0x001,
    kCanScrollHorz = 0x002,
    kColumnHeaders = 0x004,
    kCanSort = 0x008,
    kFixedColumnWidth = 0x010,
    kFixedRowHeight = 0x020,
    kDisableText = 0x100,
    kMultiSelect = 0x200,
    kVariableHeight = 0x400,
  };
  // The flags a list made by the panel factory starts with.
  static constexpr uint32_t kFactoryFlags = kCanScrollVert | kCanSort;
  // "ColumnC" beyond this is refused: each column costs a cell in every row.
  static constexpr int32_t kMaxColumns = 256;

  struct Column {
    float width = 0.0f;
    int32_t alignH = 0;
    int32_t alignV = 0;
  };

  // Hooks: plain functions whose last argument is the user value given with them.
  using CompareHook = int32_t (*)(const ListRow* a, const ListRow* b, UIListWidget* list, void* user);
  using SelectHook = void (*)(ListRow* row, bool selected, UIListWidget* list, void* user);
  using DrawRowHook = void (*)(ListRow* row, const math::Vec2& topLeft, const math::Vec2& other,
                               UIListWidget* list, void* user);
  // Bound handlers: called right after the matching hook, without the user value.
  using SelectHandler = std::function<void(ListRow* row, bool selected, UIListWidget* list)>;
  using DrawRowHandler = std::function<void(ListRow* row, const math::Vec2& topLeft, const math::Vec2& other,
                                            UIListWidget* list)>;

  UIListWidget(UIWidget* parent, const std::string& name, int32_t listType = kTable,
               uint32_t flags = kFactoryFlags);
  ~UIListWidget() override;

  bool Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) override;
  bool Load(const luakit::Object& table) override;
  bool SaveSpecific(WriteLua& writer) override;
  bool Tick(float dt) override;
  bool Render(bool force) override;
  bool OnMouseMove(const math::Vec2& oldPoint, const math::Vec2& newPoint) override;
  bool OnButtonDown(const math::Vec2& point, bool right) override;
  bool OnButtonUp(const math::Vec2& point, bool right) override;
  bool OnWheel(const math::Vec2& point, int32_t direction) override;
  bool OnKey(int32_t keyCode) override;
  void RefreshText() override;
  std::unique_ptr<UIWidget> Clone() override;
  void ReloadImages() override;
  void RefreshFont() override;

  // ---- content ----
  int32_t InsertRow(std::u16string_view text, const std::string& iconName, const math::Vec2& iconSize, int32_t index);
  int32_t InsertItemText(const std::string& utf8, int32_t index);
  void DeleteItem(int32_t row);
  void DeleteAllItems();
  void ClearList();
  bool AddColumn(const std::string& title);
  void ReSortList(bool relayout);
  ListCell* CellAt(int32_t row, int32_t column, bool countHeader = false);
  void SetCellText(int32_t row, int32_t column, std::u16string_view text);
  void SetItemText(const std::string& utf8, int32_t row, int32_t column);
  std::string GetItemText(int32_t row, int32_t column);
  void SetItemIcon(const std::string& image, const math::Vec2& size, int32_t row, int32_t column);
  std::string GetItemIcon(int32_t row, int32_t column);
  void SetItemData(uint64_t data, int32_t row, int32_t column);
  uint64_t GetItemData(int32_t row, int32_t column);
  bool FindItemByData(uint64_t key, int32_t* outRow, int32_t* outColumn);
  void SetItemSelected(int32_t row, int32_t column, bool selected);
  void ClearAllSelectedItems();
  std::string GetColumnText(int32_t column);
  void SetColumnText(const std::string& title, int32_t column);
  void SetColumnFont(const std::string& name);
  void SetDataFont(const std::string& name);
  void SetAlignment(const std::string& h, const std::string& v, int32_t column);
  void SetCellAlignment(const std::string& h, const std::string& v, int32_t row, int32_t column);

  // ---- counts and measures ----
  int32_t GetItemC() const;
  int32_t GetRowC();
  int32_t GetColumnC();
  int32_t GetMaxVisibleRows(int32_t from);
  int32_t GetMaxVisibleCols(int32_t from);
  void SetRowHeight(float value);
  float GetRowHeight(int32_t row, bool countHeader);
  void SetColumnWidth(float width, int32_t column);
  float GetColumnWidth(int32_t column);
  void SetRowSpacing(float value);
  float GetRowSpacing() const { return rowSpacing; }
  void SetColumnSpacing(float value);
  float GetColumnSpacing() const { return columnSpacing; }

  // ---- scrolling ----
  void SetHScroll(int32_t amount, bool absolute);
  void SetVScroll(int32_t amount, bool absolute);
  // The next tick sets both scroll bars from the list.
  void ResetSliders() { lastHScroll = lastVScroll = -1.0f; }
  // Binds a scroll bar at once (null unbinds): a slider horizontally, a vertical slider vertically.
  void SetScrollBars(UIWidget* horizontal, UIWidget* vertical);
  UISliderBase* GetHScrollBar() const;
  UISliderBase* GetVScrollBar() const;

  // ---- layout, drawing, pointer ----
  void Layout(bool force);
  // The row drawn at a point: null outside the list, on no row, or on the header row unless asked.
  ListRow* RowAt(const math::Vec2& point, bool includeHeader);
  ListRow* GetHoverRow() const { return rowPool_.Resolve(hoverRow_); }

  // ---- rows for code ----
  size_t RowCount() const { return rows_.size(); }
  ListRow* RowAtIndex(size_t i) const { return i < rows_.size() ? rows_[i].get() : nullptr; }
  // The data row index of a row (the header not counted); -1 for none.
  int32_t IndexOf(const ListRow* row) const;
  bool HasHeaderRow() const { return !rows_.empty() && rows_.front()->header; }
  bool IsTable() const { return listType != kGrid; }
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }

  static int32_t CompareText(const ListRow* a, const ListRow* b, UIListWidget* list, void* user);
  static const char* ListTypeName(int32_t type) { return type == kGrid ? "grid" : "table"; }

  int32_t listType = kTable;
  std::string columnFont;
  std::string dataFont;
  uint32_t columnColour = 0xFFFFFFFFu;
  uint32_t dataColour = 0xFFFFFFFFu;
  std::vector<Column> columns;
  float columnSpacing = 0.0f;
  float rowSpacing = 0.0f;
  float rowHeight = 0.0f;
  uint32_t flags = kFactoryFlags;
  int32_t columnCount = 1;
  int32_t rowCount = 0;
  int32_t firstRow = 0;
  int32_t firstColumn = 0;

  CompareHook compare = &UIListWidget::CompareText;
  void* compareUser = nullptr;
  SelectHook onSelect = nullptr;
  void* onSelectUser = nullptr;
  DrawRowHook onDrawRowBefore = nullptr;
  void* onDrawRowBeforeUser = nullptr;
  DrawRowHook onDrawRowAfter = nullptr;
  void* onDrawRowAfterUser = nullptr;
  SelectHandler selectHandler;
  DrawRowHandler beforeRowHandler;
  DrawRowHandler afterRowHandler;

  bool dirty = true;
  float lastHScroll = -1.0f;
  float lastVScroll = -1.0f;
  bool scrollBarsPending = false;
  std::string hScrollBarName;
  std::string vScrollBarName;
  // Rows the wheel moves per notch, and Page Up and Page Down per press when no rows are visible.
  int32_t wheelStep = 1;

 private:
  std::unique_ptr<ListRow> MakeRow(bool header);
  void FreeRow(std::unique_ptr<ListRow> row);
  void AddFurtherCell(ListRow& row, int32_t column, uint32_t colour);
  void SetupCell(ListCell& cell, int32_t column);
  void SetupRow(ListRow& row);
  void MeasureCell(ListCell& cell, Column& column, float& height);
  void DrawCell(const Column& column, ListCell& cell, const math::Vec2& pen, const math::Vec2& extent);
  // Where a row goes by the compare hook, among the data rows of rows_.
  size_t SortedPosition(const ListRow& row) const;
  int32_t HeaderCount() const { return HasHeaderRow() ? 1 : 0; }
  // The row of entry i when drawing from `from` (the pinned header first in a scrolled table).
  ListRow* EntryRow(int32_t from, int32_t i) const;
  float EntryHeight(const ListRow& row) const;
  void SyncScrollBars();
  // Vertical scroll positions as steps of the scroll bar, and the step shown now.
  int32_t VerticalSteps();
  int32_t StepOfFirstRow() const;
  void ScrollToStep(int32_t step);
  void Select(ListRow& row);
  void CopyRowInto(const ListRow& source, ListRow& copy);

  std::vector<std::unique_ptr<ListRow>> rows_;
  util::HandlePool<ListRow> rowPool_;
  ListRow::Handle hoverRow_;
  WidgetHandle hScrollBar_;
  WidgetHandle vScrollBar_;
};

}  // namespace ui

// ui::UIListWidget: rows and cells, their addressing, sorting and selection, and the panel keys.
#include "engine/ui/widgets/ui_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/control_keys.h"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Stores a list's rows and cells and translates between outside indices and storage. A row is
// itself the cell of column 0, and its further cells live in a vector with pointers back to it; a
// table may keep a header row in front, which outside indices normally leave out. Insertion,
// sorting, text, icon and selection calls find their cell through CellAt or walk the rows. Many
// changes only set dirty, and methods that report measured values call Layout first. Loading fills
// the flags and column records before the layout, and cloning rebuilds each row inside the new
// list.
float PixelsWide(float pixels) {
  const float w = g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f;
  return w > 0.0f ? pixels / w : 0.0f;
}
float PixelsHigh(float pixels) {
  const float h = g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f;
  return h > 0.0f ? pixels / h : 0.0f;
}

// A colour byte as a fraction that packs back to the same byte (packing truncates).
float ByteFraction(uint32_t byte) {
  // Rounded up at the sixth decimal: byte 128 becomes 0.501961, and 0.501961 * 255 is 128.00006,
  // which truncates to 128. Rounded down, 0.50196 would come back as 127.
  return static_cast<float>(std::ceil(static_cast<double>(byte) * 1e6 / 255.0) / 1e6);
}
math::Vec4 UnpackColour(uint32_t argb) {
  return math::Vec4(ByteFraction((argb >> 16) & 0xFF), ByteFraction((argb >> 8) & 0xFF), ByteFraction(argb & 0xFF),
                    ByteFraction((argb >> 24) & 0xFF));
}
uint32_t PackVec4(const math::Vec4& c) { return PackColor(c.x, c.y, c.z, c.w); }

// Panel keys for columns carry a number: "ColumnWidth" and 2 give "ColumnWidth2".
std::string NumberedKey(const char* key, size_t n) { return key + std::to_string(n); }

}  // namespace

// Since the row is column 0, the vector starts at column 1. In a row of three columns it has two
// cells: column 2 is cells[1], and column 3 gives null.
ListCell* ListRow::Column(int32_t column) {
  if (column == 0) return this;
  if (column < 0 || column > static_cast<int32_t>(cells.size())) return nullptr;
  return &cells[static_cast<size_t>(column - 1)];
}

// A type other than kGrid is taken as a table.
UIListWidget::UIListWidget(UIWidget* parent, const std::string& name, int32_t type, uint32_t listFlags)
    : UIWidget(parent, name), listType(type == kGrid ? kGrid : kTable), flags(listFlags) {
  // Qualified because the constructor's parameter hides the base member of the same name.
  UIWidget::type = kTypeList;
  columnFont = dataFont = text.fontName;
  // The record of column 0, which is there from the start; AddColumn appends the others.
  columns.push_back(Column());
  columnSpacing = PixelsWide(5.0f);
  rowSpacing = PixelsHigh(5.0f);
}

UIListWidget::~UIListWidget() {
  // Each row leaves rows_ before it is freed, so the list does not hold a row whose handle is
  // already released.
  while (!rows_.empty()) {
    std::unique_ptr<ListRow> row = std::move(rows_.back());
    rows_.pop_back();
    FreeRow(std::move(row));
  }
}

bool UIListWidget::Create(const std::string& name, const math::Vec2& position, const math::Vec2& size) {
  if (!UIWidget::Create(name, position, size)) return false;
  ClearList();
  Layout(true);
  return true;
}

// ---- rows ----

std::unique_ptr<ListRow> UIListWidget::MakeRow(bool header) {
  auto row = std::make_unique<ListRow>();
  row->header = header;
  // The pool keeps the bare address. That works because rows_ holds pointers: inserting, erasing
  // and sorting move the pointers, not the rows. The handle has to be given back through FreeRow.
  row->handle_ = rowPool_.Add(row.get());
  row->textElement.SetOwner(this);
  return row;
}

// Takes ownership: the handle is released first, and the row itself is destroyed when the call
// ends. Rows removed in any other way would leave a handle to freed memory in the pool.
void UIListWidget::FreeRow(std::unique_ptr<ListRow> row) {
  if (!row) return;
  rowPool_.Release(row->handle_);
}

// The caller passes the index the new cell will have, which is one more than the number of further
// cells before the call.
void UIListWidget::AddFurtherCell(ListRow& row, int32_t column, uint32_t colour) {
  row.cells.emplace_back();
  // Further cells point at their row; growing the vector moved the earlier ones, not their row.
  for (ListCell& cell : row.cells) cell.row = &row;
  ListCell& cell = row.cells.back();
  cell.colour = colour;
  cell.textElement.SetOwner(this);
  SetupCell(cell, column);
}

void UIListWidget::SetupRow(ListRow& row) {
  SetupCell(row, 0);
  // The cell at position j belongs to column j + 1, as column 0 is the row itself.
  for (size_t j = 0; j < row.cells.size(); ++j) SetupCell(row.cells[j], static_cast<int32_t>(j) + 1);
}

// Counts without the header: with one, the row stored at position 3 has index 2. The header itself
// gives -1, the same answer as a row that is not in the list.
int32_t UIListWidget::IndexOf(const ListRow* row) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == row) return static_cast<int32_t>(i) - HeaderCount();
  return -1;
}

// With countHeader false, row 0 is the first data row; with it true, row 0 is the header where
// there is one. The pointer stays good only until cells or rows are added or removed.
ListCell* UIListWidget::CellAt(int32_t row, int32_t column, bool countHeader) {
  if (IsTable()) {
    if (!countHeader && HasHeaderRow()) ++row;
    if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return nullptr;
    ListRow& r = *rows_[static_cast<size_t>(row)];
    if (column >= 1 && column <= static_cast<int32_t>(r.cells.size())) return &r.cells[static_cast<size_t>(column - 1)];
    // A table column that does not exist gives the row's own cell instead of null. GetRowHeight
    // relies on this when it passes -1 to reach the row.
    return &r;
  }
  // Grid items are single rows in one run, and a negative column makes row the plain item index.
  // The sum is made in 64 bits so that large arguments fail the range check instead of
  // overflowing.
  const int64_t index = column >= 0 ? static_cast<int64_t>(row) + static_cast<int64_t>(column) * columnCount : row;
  if (index < 0 || index >= static_cast<int64_t>(rows_.size())) return nullptr;
  return rows_[static_cast<size_t>(index)].get();
}

size_t UIListWidget::SortedPosition(const ListRow& row) const {
  // Stops at the first row the new one sorts before, so an equal row goes behind those already
  // there: 2 inserted into 1, 2, 2, 3 lands just before the 3. The search starts below the header.
  for (size_t p = static_cast<size_t>(HeaderCount()); p < rows_.size(); ++p)
    if (compare(&row, rows_[p].get(), const_cast<UIListWidget*>(this), compareUser) < 0) return p;
  return rows_.size();
}

int32_t UIListWidget::InsertRow(std::u16string_view rowText, const std::string& iconName, const math::Vec2& iconSize,
                                int32_t index) {
  const bool hasHeader = IsTable() && Has(kColumnHeaders) && HasHeaderRow();
  std::unique_ptr<ListRow> row = MakeRow(false);
  // The text is in place before the sorted search, which compares it.
  row->text = std::u16string(rowText);
  row->iconName = iconName;
  row->colour = dataColour;
  SetupCell(*row, 0);
  if (IsTable()) {
    // Reserved up front so that adding cells one by one does not move the earlier ones.
    row->cells.reserve(static_cast<size_t>(std::max(columnCount - 1, 0)));
    for (int32_t c = 1; c < columnCount; ++c) AddFurtherCell(*row, c, dataColour);
  }
  size_t p;
  // An explicit index wins over sorting. With a header, index 2 becomes position 3, and an index
  // past the end appends.
  if (index >= 0) {
    p = static_cast<size_t>(index) + (hasHeader ? 1 : 0);
    if (p > rows_.size()) p = rows_.size();
  } else if (compare && Has(kCanSort)) {
    p = SortedPosition(*row);
  } else {
    // With neither an index nor sorting, the new row goes to the top, just under the header.
    p = hasHeader ? 1 : 0;
    if (p > rows_.size()) p = rows_.size();
  }
  rows_.insert(rows_.begin() + static_cast<ptrdiff_t>(p), std::move(row));
  // Back to an index without the header, for the caller and for the two calls below, in which
  // CellAt adds the header again.
  const int32_t n = static_cast<int32_t>(p) - (hasHeader ? 1 : 0);
  // Done once the row is stored, since SetCellText finds the cell by index. It also passes the
  // text to the text element, which the assignment above did not.
  if (!rowText.empty()) SetCellText(n, 0, rowText);
  if (!iconName.empty()) SetItemIcon(iconName, iconSize, n, 0);
  lastVScroll = -1.0f;
  dirty = true;
  return n;
}

int32_t UIListWidget::InsertItemText(const std::string& utf8, int32_t index) {
  return InsertRow(Utf8ToWide(utf8), "", math::Vec2(0.0f, 0.0f), index);
}

void UIListWidget::DeleteItem(int32_t row) {
  if (HasHeaderRow()) ++row;
  if (row < 0 || row >= static_cast<int32_t>(rows_.size())) return;
  // Moved out before the erase, which would otherwise destroy the row while its handle is still in
  // the pool.
  std::unique_ptr<ListRow> gone = std::move(rows_[static_cast<size_t>(row)]);
  rows_.erase(rows_.begin() + row);
  FreeRow(std::move(gone));
  lastVScroll = -1.0f;
  dirty = true;
}

void UIListWidget::DeleteAllItems() {
  // Stops when only the header is left, so titles survive; a list without one is emptied
  // completely.
  while (!rows_.empty() && !(rows_.size() == 1 && rows_.front()->header)) {
    std::unique_ptr<ListRow> gone = std::move(rows_.back());
    rows_.pop_back();
    FreeRow(std::move(gone));
  }
  lastVScroll = -1.0f;
  dirty = true;
}

// Goes further than DeleteAllItems: the header goes too, the column count returns to 1 and
// scrolling starts from the top left.
void UIListWidget::ClearList() {
  while (!rows_.empty()) {
    std::unique_ptr<ListRow> gone = std::move(rows_.back());
    rows_.pop_back();
    FreeRow(std::move(gone));
  }
  columnCount = 1;
  rowCount = firstRow = firstColumn = 0;
  dirty = true;
}

bool UIListWidget::AddColumn(const std::string& title) {
  if (!IsTable()) return false;
  columns.push_back(Column());
  // columnCount is still the old count here, which is exactly the index of the new column: with
  // two columns, the new one is column 2. That is why it is raised only after the cells exist.
  for (auto& row : rows_) AddFurtherCell(*row, columnCount, dataColour);
  if (HasHeaderRow() && !title.empty())
    SetColumnText(title, static_cast<int32_t>(rows_.front()->cells.size()));
  ++columnCount;
  lastHScroll = -1.0f;
  dirty = true;
  return true;
}

void UIListWidget::ReSortList(bool relayout) {
  // The comparison must be a consistent strict order: if it called both a before b and b before a,
  // the sort's result would be undefined.
  if (!compare || !Has(kCanSort)) return;
  const size_t header = static_cast<size_t>(HeaderCount());
  // Fewer than two data rows have no order to change.
  if (rows_.size() < 2 + header) return;
  // A stable sort puts every row where inserting them one by one in their old order would.
  std::stable_sort(rows_.begin() + static_cast<ptrdiff_t>(header), rows_.end(),
                   [this](const std::unique_ptr<ListRow>& a, const std::unique_ptr<ListRow>& b) {
                     return compare(a.get(), b.get(), this, compareUser) < 0;
                   });
  // With relayout false the rows are reordered but not marked for layout, which is then up to the
  // caller.
  if (relayout) dirty = true;
}

// Compares the text of column 0 by code unit, so "Z" comes before "a". The list and the user value
// are not used.
int32_t UIListWidget::CompareText(const ListRow* a, const ListRow* b, UIListWidget*, void*) {
  return a->text.compare(b->text);
}

// ---- cells ----

void UIListWidget::SetCellText(int32_t row, int32_t column, std::u16string_view value) {
  ListCell* cell = CellAt(row, column);
  if (!cell) return;
  cell->text = std::u16string(value);
  cell->textElement.SetOwner(this);
  // A further cell points at its row; a cell without that pointer is the row itself, which makes
  // the cast valid.
  const ListRow* owner = cell->row ? cell->row : static_cast<ListRow*>(cell);
  const float height = Has(kVariableHeight) ? owner->height : rowHeight;
  cell->textElement.SetLayoutRect(cell->textElement.rectPos, math::Vec2(cell->width, height));
  cell->textElement.SetText(value);
}

void UIListWidget::SetItemText(const std::string& utf8, int32_t row, int32_t column) {
  SetCellText(row, column, Utf8ToWide(utf8));
}

std::string UIListWidget::GetItemText(int32_t row, int32_t column) {
  ListCell* cell = CellAt(row, column);
  return cell ? WideToUtf8(cell->text) : std::string();
}

void UIListWidget::SetItemIcon(const std::string& image, const math::Vec2& size, int32_t row, int32_t column) {
  if (ListCell* cell = CellAt(row, column)) {
    cell->iconName = image;
    if (!image.empty()) {
      // The icon is created with a size of 1 by 1, and a given size replaces that only when both
      // sides are positive.
      cell->icon.Create(image, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
      if (size.x > 0.0f && size.y > 0.0f) cell->icon.size = size;
    } else {
      // An empty name takes the old icon away.
      cell->icon.Release();
    }
  }
  dirty = true;
}

std::string UIListWidget::GetItemIcon(int32_t row, int32_t column) {
  ListCell* cell = CellAt(row, column);
  return cell ? cell->iconName : std::string();
}

void UIListWidget::SetItemData(uint64_t data, int32_t row, int32_t column) {
  if (ListCell* cell = CellAt(row, column)) cell->data = data;
}

uint64_t UIListWidget::GetItemData(int32_t row, int32_t column) {
  ListCell* cell = CellAt(row, column);
  return cell ? cell->data : 0;
}

// Compares only the data of the rows themselves, so data set on a further column is not found, and
// the column reported is 0. The first match wins. Either output may be null, and both stay
// untouched when nothing matches.
bool UIListWidget::FindItemByData(uint64_t key, int32_t* outRow, int32_t* outColumn) {
  int32_t headers = 0;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const ListRow& row = *rows_[i];
    if (row.header) {
      ++headers;
      continue;
    }
    if (row.data != key) continue;
    if (outRow) *outRow = static_cast<int32_t>(i) - headers;
    if (outColumn) *outColumn = 0;
    return true;
  }
  return false;
}

// Selection belongs to the row: it holds the selected column, or -1 for none. Selecting one cell
// therefore selects its row.
void UIListWidget::SetItemSelected(int32_t row, int32_t column, bool selected) {
  ListCell* cell = CellAt(row, column);
  if (!cell) return;
  ListRow* target = cell->row ? cell->row : static_cast<ListRow*>(cell);
  // A row already in the wanted state is left alone, so selecting another column of a selected row
  // keeps the column stored first.
  if (selected == (target->selection >= 0)) return;
  if (selected) {
    if (!Has(kMultiSelect))
      for (auto& r : rows_) r->selection = -1;
    // A column of -1, meaning the row as a whole, is stored as 0, since -1 would read as not
    // selected.
    target->selection = std::max(column, 0);
  } else {
    target->selection = -1;
  }
}

void UIListWidget::ClearAllSelectedItems() {
  for (auto& r : rows_) r->selection = -1;
}

std::string UIListWidget::GetColumnText(int32_t column) {
  if (!HasHeaderRow()) return std::string();
  ListRow& header = *rows_.front();
  if (column <= 0) return WideToUtf8(header.text);
  // Unlike CellAt, a missing column gives an empty text and does not fall back to column 0.
  if (static_cast<int32_t>(header.cells.size()) < column) return std::string();
  return WideToUtf8(header.cells[static_cast<size_t>(column - 1)].text);
}

void UIListWidget::SetColumnText(const std::string& title, int32_t column) {
  if (!HasHeaderRow()) return;
  ListRow& header = *rows_.front();
  ListCell* cell = &header;
  if (column >= 1) {
    if (static_cast<int32_t>(header.cells.size()) < column) return;
    cell = &header.cells[static_cast<size_t>(column - 1)];
  }
  const std::u16string wide = Utf8ToWide(title);
  cell->text = wide;
  cell->textElement.SetOwner(this);
  const float height = Has(kVariableHeight) ? header.height : rowHeight;
  // Before its first layout a cell has no width. It then gets a 1 by 1 rectangle for the time
  // being, and dirty asks for a layout to give the real one.
  if (cell->width > 0.0f && height > 0.0f) {
    cell->textElement.SetLayoutRect(cell->textElement.rectPos, math::Vec2(cell->width, height));
  } else {
    cell->textElement.SetLayoutRect(math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f));
    dirty = true;
  }
  cell->textElement.SetText(wide);
}

void UIListWidget::SetColumnFont(const std::string& name) {
  columnFont = name;
  if (HasHeaderRow()) SetupRow(*rows_.front());
  dirty = true;
}

void UIListWidget::SetDataFont(const std::string& name) {
  dataFont = name;
  for (auto& row : rows_)
    if (!row->header) SetupRow(*row);
  dirty = true;
}

void UIListWidget::SetAlignment(const std::string& h, const std::string& v, int32_t column) {
  if (!IsTable() || column < 0 || column >= columnCount || column >= static_cast<int32_t>(columns.size())) return;
  columns[static_cast<size_t>(column)].alignH = UIText::HAlignFromName(h);
  columns[static_cast<size_t>(column)].alignV = UIText::VAlignFromName(v);
  // The record only holds the setting; the existing rows, header included, are set up again to
  // take it over.
  for (auto& row : rows_) SetupRow(*row);
  dirty = true;
}

void UIListWidget::SetCellAlignment(const std::string& h, const std::string& v, int32_t row, int32_t column) {
  if (!IsTable()) return;
  Layout(false);
  // Rows count the header here: in a table with titles, row 0 is the title row and row 1 the first
  // data row.
  if (ListCell* cell = CellAt(row, column, true)) {
    cell->alignH = UIText::HAlignFromName(h);
    cell->alignV = UIText::VAlignFromName(v);
    SetupCell(*cell, column < 0 ? 0 : column);
  }
  dirty = true;
}

// ---- counts and measures ----

int32_t UIListWidget::GetItemC() const {
  // Read straight from the stored rows, so it is up to date without a layout.
  return static_cast<int32_t>(rows_.size()) - (IsTable() ? HeaderCount() : 0);
}

// The layout's count already leaves the header row out.
int32_t UIListWidget::GetRowC() {
  Layout(false);
  return rowCount;
}

int32_t UIListWidget::GetColumnC() {
  Layout(false);
  return columnCount;
}

void UIListWidget::SetRowHeight(float value) {
  // The value is ignored while heights are automatic or vary from row to row.
  if (Has(kFixedRowHeight) && !Has(kVariableHeight)) rowHeight = value;
}

float UIListWidget::GetRowHeight(int32_t row, bool countHeader) {
  Layout(false);
  if (!Has(kVariableHeight)) return rowHeight;
  // Column -1 reaches the row itself, which holds the height shared by its cells.
  ListCell* cell = CellAt(row, -1, countHeader);
  if (!cell) return 0.0f;
  const ListRow* owner = cell->row ? cell->row : static_cast<ListRow*>(cell);
  return owner->height;
}

void UIListWidget::SetColumnWidth(float width, int32_t column) {
  if (!Has(kFixedColumnWidth)) return;
  if (column >= 0 && column < static_cast<int32_t>(columns.size())) {
    columns[static_cast<size_t>(column)].width = width;
    dirty = true;
  }
}

float UIListWidget::GetColumnWidth(int32_t column) {
  // Fixed widths come from the column record, so they are known even for a list without rows.
  // Automatic widths are read from the first stored row after a layout, the header if there is
  // one, and are 0 without rows.
  if (Has(kFixedColumnWidth))
    return column >= 0 && column < static_cast<int32_t>(columns.size()) ? columns[static_cast<size_t>(column)].width
                                                                          : 0.0f;
  Layout(false);
  if (rows_.empty()) return 0.0f;
  ListRow& first = *rows_.front();
  if (column < 1 || !IsTable()) return first.width;
  return column <= static_cast<int32_t>(first.cells.size()) ? first.cells[static_cast<size_t>(column - 1)].width
                                                            : 0.0f;
}

void UIListWidget::SetRowSpacing(float value) {
  rowSpacing = value;
  dirty = true;
}

void UIListWidget::SetColumnSpacing(float value) {
  columnSpacing = value;
  dirty = true;
}

// ---- scrolling ----

void UIListWidget::SetHScroll(int32_t amount, bool absolute) {
  if (!IsTable() || !Has(kCanScrollHorz)) return;
  // Added in 64 bits and then clamped: column 3 moved by -5 gives 0, and a step up from the
  // largest int stays there instead of wrapping round.
  const int64_t next = absolute ? amount : static_cast<int64_t>(firstColumn) + amount;
  firstColumn = static_cast<int32_t>(std::clamp<int64_t>(next, 0, INT32_MAX));
}

void UIListWidget::SetVScroll(int32_t amount, bool absolute) {
  if (!Has(kCanScrollVert)) return;
  const int64_t next = absolute ? amount : static_cast<int64_t>(firstRow) + amount;
  firstRow = static_cast<int32_t>(std::clamp<int64_t>(next, 0, INT32_MAX));
}

// ---- text and images ----

void UIListWidget::RefreshText() {
  UIWidget::RefreshText();
  for (auto& row : rows_) {
    row->textElement.Refresh();
    for (ListCell& cell : row->cells) cell.textElement.Refresh();
  }
}

void UIListWidget::ReloadImages() {
  UIWidget::ReloadImages();
  for (auto& row : rows_) {
    row->icon.ReloadImage();
    for (ListCell& cell : row->cells) cell.icon.ReloadImage();
  }
  dirty = true;
}

void UIListWidget::RefreshFont() {
  UIWidget::RefreshFont();
  for (auto& row : rows_) {
    // Each element is given the font name it already holds, so cells with different fonts keep
    // them.
    row->textElement.SetFont(row->textElement.fontName);
    for (ListCell& cell : row->cells) cell.textElement.SetFont(cell.textElement.fontName);
  }
}

// ---- panel keys ----

bool UIListWidget::Load(const luakit::Object& table) {
  if (!UIWidget::Load(table)) return false;
  using script::GetFloat;
  using script::GetString;
  const std::string typeName = ToLowerAscii(GetString(table, "ListType", "table"));
  listType = typeName == "grid" ? kGrid : kTable;
  rowSpacing = GetFloat(table, "RowSpacing", PixelsHigh(5.0f));
  columnSpacing = GetFloat(table, "ColumnSpacing", PixelsWide(5.0f));
  dataFont = GetString(table, "DataFont", text.fontName);
  dataColour = PackVec4(script::GetVec4(table, "DataColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f)));
  // Flags given to the constructor are dropped; from here they come from the panel's keys alone.
  flags = 0;
  auto set = [this](uint32_t bit, bool on) {
    if (on) flags |= bit;
  };
  set(kCanScrollVert, ReadSwitch(table, "CanScrollVert", true));
  set(kCanSort, ReadSwitch(table, "CanSort", true));
  // The bit means a fixed row height: it is set when automatic heights are switched off.
  set(kFixedRowHeight, !ReadSwitch(table, "AutoRowHeight", true));
  set(kMultiSelect, ReadSwitch(table, "EnableMultiSelect", false));
  int32_t columnC = 1;
  if (IsTable()) {
    columnFont = GetString(table, "ColumnFont", text.fontName);
    columnColour = PackVec4(script::GetVec4(table, "ColumnColor", math::Vec4(1.0f, 1.0f, 1.0f, 1.0f)));
    set(kColumnHeaders, ReadSwitch(table, "ColumnHeaders", false));
    set(kCanScrollHorz, ReadSwitch(table, "CanScrollHorz", false));
    set(kFixedColumnWidth, !ReadSwitch(table, "AutoColumnWidth", true));
    set(kVariableHeight, ReadSwitch(table, "VariableHeight", false));
    columnC = script::GetInt(table, "ColumnC", 1);
    if (columnC > kMaxColumns) {
      LOG_ERROR("List " << GetName() << " asks for " << columnC << " columns; " << kMaxColumns << " are made");
      columnC = kMaxColumns;
    }
    // Counting starts at 1 because column 0 exists already. Titles are left empty at this point
    // and set after the layout.
    for (int32_t n = 1; n < columnC; ++n) AddColumn("");
  } else {
    set(kDisableText, ReadSwitch(table, "DisableText", false));
  }
  if (Has(kCanScrollVert)) {
    // Only the name is noted here; scrollBarsPending records that the bar itself still has to be
    // found.
    vScrollBarName = GetString(table, "VertScrollBar", "");
    if (!vScrollBarName.empty()) scrollBarsPending = true;
  }
  if (Has(kCanScrollHorz)) {
    hScrollBarName = GetString(table, "HorzScrollBar", "");
    if (!hScrollBarName.empty()) scrollBarsPending = true;
  }
  if (Has(kFixedRowHeight)) rowHeight = GetFloat(table, "RowHeight", 0.0f);
  if (IsTable()) {
    // Keys count from 1, records from 0: columns[0] reads "ColumnWidth1", "ColumnAlignH1" and
    // "ColumnAlignV1".
    for (size_t n = 1; n <= columns.size(); ++n) {
      Column& record = columns[n - 1];
      if (Has(kFixedColumnWidth)) record.width = GetFloat(table, NumberedKey("ColumnWidth", n), 0.0f);
      const std::string h = GetString(table, NumberedKey("ColumnAlignH", n), "");
      const std::string v = GetString(table, NumberedKey("ColumnAlignV", n), "");
      // A missing key leaves the record's own alignment in place.
      if (!h.empty()) record.alignH = UIText::HAlignFromName(h);
      if (!v.empty()) record.alignV = UIText::VAlignFromName(v);
    }
  }
  // Runs once the flags, widths and alignments are known, and before the titles, because
  // SetColumnText ignores a title while there is no header row.
  Layout(true);
  if (IsTable() && Has(kColumnHeaders)) {
    for (int32_t n = 1; n <= columnCount; ++n) {
      const std::string title = GetString(table, NumberedKey("ColumnTitle", static_cast<size_t>(n)), "");
      if (!title.empty()) SetColumnText(title, n - 1);
    }
  }
  return true;
}

bool UIListWidget::SaveSpecific(WriteLua& w) {
  // Brings the column count and the header up to date before they are written. The rows' contents
  // are not saved.
  Layout(false);
  auto flag = [this](uint32_t bit) { return Has(bit) ? 1 : 0; };
  w.WriteString("ListType", ListTypeName(listType));
  w.WriteFloat("RowSpacing", rowSpacing);
  w.WriteFloat("ColumnSpacing", columnSpacing);
  w.WriteString("DataFont", dataFont);
  w.WriteVec4("DataColor", UnpackColour(dataColour));
  w.WriteInt("CanScrollVert", flag(kCanScrollVert));
  w.WriteInt("CanSort", flag(kCanSort));
  // The flag means the opposite of the key, so it is turned over here as Load turns it over when
  // reading: a fixed height writes 0.
  w.WriteInt("AutoRowHeight", 1 - flag(kFixedRowHeight));
  w.WriteInt("EnableMultiSelect", flag(kMultiSelect));
  if (IsTable()) {
    w.WriteString("ColumnFont", columnFont);
    w.WriteVec4("ColumnColor", UnpackColour(columnColour));
    w.WriteInt("ColumnHeaders", flag(kColumnHeaders));
    w.WriteInt("CanScrollHorz", flag(kCanScrollHorz));
    w.WriteInt("AutoColumnWidth", 1 - flag(kFixedColumnWidth));
    w.WriteInt("VariableHeight", flag(kVariableHeight));
    w.WriteInt("ColumnC", columnCount);
  } else {
    w.WriteInt("DisableText", flag(kDisableText));
  }
  if (Has(kCanScrollVert)) {
    UIWidget* bar = ResolveWidget(vScrollBar_);
    // A bar that cannot be resolved is saved under the name the panel gave, so the link is not
    // lost.
    w.WriteString("VertScrollBar", bar ? bar->GetName() : vScrollBarName);
  }
  if (Has(kCanScrollHorz)) {
    UIWidget* bar = ResolveWidget(hScrollBar_);
    w.WriteString("HorzScrollBar", bar ? bar->GetName() : hScrollBarName);
  }
  if (Has(kFixedRowHeight)) w.WriteFloat("RowHeight", rowHeight);
  if (IsTable()) {
    for (size_t n = 1; n <= columns.size(); ++n) {
      const Column& record = columns[n - 1];
      if (Has(kColumnHeaders)) w.WriteString(NumberedKey("ColumnTitle", n), GetColumnText(static_cast<int32_t>(n) - 1));
      if (Has(kFixedColumnWidth)) w.WriteFloat(NumberedKey("ColumnWidth", n), record.width);
      w.WriteString(NumberedKey("ColumnAlignH", n), UIText::HAlignName(record.alignH));
      w.WriteString(NumberedKey("ColumnAlignV", n), UIText::VAlignName(record.alignV));
    }
  }
  return true;
}

// ---- cloning ----

void UIListWidget::CopyRowInto(const ListRow& source, ListRow& copy) {
  auto copyCell = [this](const ListCell& from, ListCell& to, int32_t column) {
    to.iconName = from.iconName;
    to.data = from.data;
    to.alignH = from.alignH;
    to.alignV = from.alignV;
    to.textElement.SetOwner(this);
    // The cell is set up before the text goes in, so the text element already has its owner and
    // column settings.
    SetupCell(to, column);
    to.text = from.text;
    to.textElement.SetText(from.text);
    if (!from.iconName.empty()) {
      to.icon.Create(from.iconName, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
      // Create was given a size of 1 by 1; the source's size is put back so that icons do not
      // change size in the clone.
      to.icon.size = from.icon.size;
    }
  };
  copy.header = source.header;
  copyCell(source, copy, 0);
  // Room for all the cells is reserved first, so they stay in place while being filled. Each one
  // points at the copy, not at the source row.
  copy.cells.reserve(source.cells.size());
  for (size_t j = 0; j < source.cells.size(); ++j) {
    copy.cells.emplace_back();
    copy.cells.back().row = &copy;
    copyCell(source.cells[j], copy.cells.back(), static_cast<int32_t>(j) + 1);
  }
}

std::unique_ptr<UIWidget> UIListWidget::Clone() {
  auto copy = std::make_unique<UIListWidget>(GetParent(), NextCloneName(), listType, flags);
  CopyTo(*copy);
  copy->dirty = true;
  copy->columnFont = columnFont;
  copy->dataFont = dataFont;
  copy->columnColour = columnColour;
  copy->dataColour = dataColour;
  copy->columnSpacing = columnSpacing;
  copy->rowSpacing = rowSpacing;
  copy->rowHeight = rowHeight;
  copy->firstRow = firstRow;
  copy->firstColumn = firstColumn;
  copy->rowCount = rowCount;
  copy->columnCount = columnCount;
  // The handles are copied, so the clone refers to the same scroll bars as the original.
  copy->hScrollBar_ = hScrollBar_;
  copy->vScrollBar_ = vScrollBar_;
  copy->hScrollBarName = hScrollBarName;
  copy->vScrollBarName = vScrollBarName;
  copy->scrollBarsPending = scrollBarsPending;
  copy->lastHScroll = lastHScroll;
  copy->lastVScroll = lastVScroll;
  copy->compare = compare;
  // User values are copied as they are, so whatever they refer to is now shared by two lists.
  copy->compareUser = compareUser;
  copy->onSelect = onSelect;
  copy->onSelectUser = onSelectUser;
  copy->onDrawRowBefore = onDrawRowBefore;
  copy->onDrawRowBeforeUser = onDrawRowBeforeUser;
  copy->onDrawRowAfter = onDrawRowAfter;
  copy->onDrawRowAfterUser = onDrawRowAfterUser;
  copy->selectHandler = selectHandler;
  copy->beforeRowHandler = beforeRowHandler;
  copy->afterRowHandler = afterRowHandler;
  copy->wheelStep = wheelStep;
  // Replaces the single record made by the constructor and must come before the rows, whose cells
  // are set up by column.
  copy->columns = columns;
  for (const auto& row : rows_) {
    // Made by the clone itself, so handles come from its own pool and text elements belong to it.
    // Rows shared between two lists would be freed twice.
    std::unique_ptr<ListRow> made = copy->MakeRow(row->header);
    copy->CopyRowInto(*row, *made);
    copy->rows_.push_back(std::move(made));
  }
  copy->Layout(true);
  return copy;
}

}  // namespace ui

// The list widget's content: panel defaults, insertion order and sorting, the header row, cell
// addressing, item data, selection, and the references it keeps to rows and scroll bars.
#include <cstdint>

#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_verslider.h"
#include "tests/engine/ui/lists/lists_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using ui::UIListWidget;
using ui_test::ListsTest;

// The flags most cases start from. kFixedRowHeight makes the height set in Table() count instead
// of one measured from the text, which the cases that click or hover at fixed points rely on.
// Header and multiple selection are left out, so a case that wants them ORs them in.
constexpr uint32_t kTable = UIListWidget::kCanScrollVert | UIListWidget::kCanSort | UIListWidget::kFixedRowHeight;

class ListTest : public ListsTest {
 protected:
  // Rows end up at known places: the list starts at y 0.1 and rows are 0.1 high with no gap, so
  // without a header row 0 covers 0.1 to 0.2 and row 1 covers 0.2 to 0.3. Each call puts the list
  // in a new full-screen panel, so lists from earlier passes of a loop stay alive unless their
  // panel is removed.
  UIListWidget* Table(uint32_t flags = kTable) {
    UIListWidget* list = MakeList(UIListWidget::kTable, flags, Vec2(0.1f, 0.1f), Vec2(0.6f, 0.5f));
    list->rowHeight = 0.1f;
    list->rowSpacing = 0.0f;
    return list;
  }
};

TEST_F(ListTest, APanelListWithoutKeysIsASortedScrollingTableOfOneColumn) {
  ui::UIWidget* panel = Panel("plain.ui", "Panel = { Name = 'P', Size = { 1, 1 }, Children = { "
                                          "{ Name = 'L', Type = 'list' } } }");
  ASSERT_NE(panel, nullptr);
  auto* list = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("L"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetTypeNumber(), ui::kTypeList);
  EXPECT_EQ(list->listType, UIListWidget::kTable);
  EXPECT_EQ(list->flags, UIListWidget::kCanScrollVert | UIListWidget::kCanSort);
  EXPECT_EQ(list->GetColumnC(), 1);
  EXPECT_FALSE(list->HasHeaderRow());
  // Sizes are fractions of an 800 by 600 screen, so the default gap of 5 pixels differs between
  // the two axes.
  EXPECT_FLOAT_EQ(list->GetRowSpacing(), 5.0f / 600.0f);
  EXPECT_FLOAT_EQ(list->GetColumnSpacing(), 5.0f / 800.0f);
  list->InsertItemText("one line", -1);
  // Measured: the font's 20-pixel line plus the text's border above and below.
  EXPECT_FLOAT_EQ(list->GetRowHeight(0, false), 20.0f / 600.0f + 0.01f);
}

TEST_F(ListTest, InsertionFollowsTheIndexTheCompareHookOrTheTop) {
  struct Case {
    const char* what;
    bool sort;
    std::vector<std::pair<const char*, int32_t>> inserts;
    std::vector<std::string> expected;
  };
  // Index -1 leaves the place to the list: sorted position with kCanSort, otherwise the top, so b,
  // c, a gives a, c, b. An explicit index wins even in a sorting list: x; then y, x; then z at 9
  // goes last; then w at 1 gives y, w, x, z. Comparison is by character code, which puts "B"
  // before "a".
  const Case cases[] = {
      {"sorted by text", true, {{"b", -1}, {"a", -1}}, {"a", "b"}},
      {"sorted, three", true, {{"b", -1}, {"c", -1}, {"a", -1}}, {"a", "b", "c"}},
      {"unsorted: the last on top", false, {{"b", -1}, {"c", -1}, {"a", -1}}, {"a", "c", "b"}},
      {"by index, beyond the end appends", true, {{"x", 0}, {"y", 0}, {"z", 9}, {"w", 1}}, {"y", "w", "x", "z"}},
      {"upper case before lower", true, {{"b", -1}, {"B", -1}, {"a", -1}}, {"B", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIListWidget* list = Table(c.sort ? kTable : kTable & ~UIListWidget::kCanSort);
    for (const auto& [text, index] : c.inserts) list->InsertItemText(text, index);
    EXPECT_EQ(Texts(list), c.expected);
  }
}

TEST_F(ListTest, ReSortingKeepsEqualRowsInTheirOrderAndLeavesTheHeaderFirst) {
  UIListWidget* list = Table(kTable | UIListWidget::kColumnHeaders);
  // The layout creates the header row, so it has to run before the header can be checked for
  // staying first.
  list->Layout(true);
  const char* texts[] = {"b", "a", "b", "a", "c"};
  for (int32_t i = 0; i < 5; ++i) {
    list->InsertItemText(texts[i], i);
    // Each row is tagged with its original index, since equal texts could not otherwise be told
    // apart after the sort.
    list->SetItemData(static_cast<uint64_t>(i), i, 0);
  }
  list->ReSortList(true);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "a", "b", "b", "c"}));
  // Tagged input is b0 a1 b2 a3 c4; a stable sort gives a1 a3 b0 b2 c4.
  const uint64_t order[] = {1, 3, 0, 2, 4};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list->GetItemData(i, 0), order[i]);
  // RowAtIndex counts the header as row 0, while the item calls such as GetItemData start at the
  // first row below it.
  EXPECT_TRUE(list->RowAtIndex(0)->header);
  // A hook of the game's own: longest first.
  list->compare = [](const ui::ListRow* a, const ui::ListRow* b, UIListWidget*, void* user) {
    ++*static_cast<int*>(user);
    // A negative result puts a first, so the longer text wins. The sizes are cast before
    // subtracting because an unsigned difference would wrap instead of going negative.
    return static_cast<int32_t>(b->text.size()) - static_cast<int32_t>(a->text.size());
  };
  int calls = 0;
  // The lambda captures nothing, so the counter reaches it through compareUser.
  list->compareUser = &calls;
  // Row 4 held "c"; at three characters against one for the others it must move to the top.
  list->SetItemText("ccc", 4, 0);
  list->ReSortList(false);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(list->GetItemText(0, 0), "ccc");
}

TEST_F(ListTest, DeletingAllItemsKeepsTheHeaderWhichClearingRemoves) {
  UIListWidget* list = Table(kTable | UIListWidget::kColumnHeaders);
  list->AddColumn("Score");
  list->Layout(true);
  list->SetColumnText("Name", 0);
  for (const char* t : {"x", "y", "z"}) list->InsertItemText(t, -1);
  // Neither count includes the header row.
  EXPECT_EQ(list->GetItemC(), 3);
  EXPECT_EQ(list->GetRowC(), 3);
  list->DeleteAllItems();
  EXPECT_EQ(list->GetItemC(), 0);
  ASSERT_TRUE(list->HasHeaderRow());
  EXPECT_EQ(list->GetColumnText(0), "Name");
  EXPECT_EQ(list->GetColumnText(1), "Score");
  // Only columns 0 and 1 exist; asking past them gives an empty text.
  EXPECT_EQ(list->GetColumnText(2), "");
  list->ClearList();
  EXPECT_FALSE(list->HasHeaderRow());
  // GetColumnC lays the list out, and with kColumnHeaders still set that creates a new header. The
  // check that the header is gone must therefore come before this call.
  EXPECT_EQ(list->GetColumnC(), 1);
  ASSERT_TRUE(list->HasHeaderRow());  // the layout above made it again
  // The added "Score" column went with the clear, so the new header has one blank cell.
  EXPECT_EQ(list->RowAtIndex(0)->CellCount(), 1);
  EXPECT_EQ(list->GetColumnText(0), "");
}

TEST_F(ListTest, CellsAreAddressedByRowAndColumnInBothLayouts) {
  UIListWidget* table = Table(kTable | UIListWidget::kColumnHeaders);
  table->AddColumn("B");
  table->AddColumn("C");
  table->Layout(true);
  // Index 9 is past the end, so each text is appended and r0 stays above r1 despite kCanSort.
  for (const char* t : {"r0", "r1"}) table->InsertItemText(t, 9);
  table->SetItemText("r1c2", 1, 2);
  // A bad row gives an empty text, but a bad column on a good row falls back to the row's own
  // text: (1, 9) and (1, -1) both read "r1".
  struct Case {
    int32_t row, column;
    const char* text;
  } tableCases[] = {
      {0, 0, "r0"}, {1, 2, "r1c2"}, {1, 9, "r1"}, {1, -1, "r1"}, {2, 0, ""}, {-1, 0, ""}, {-5, 1, ""},
  };
  for (const auto& c : tableCases) {
    SCOPED_TRACE(testing::Message() << "table " << c.row << "," << c.column);
    EXPECT_EQ(table->GetItemText(c.row, c.column), c.text);
  }
  EXPECT_EQ(table->GetItemData(7, 0), 0u);
  EXPECT_EQ(table->GetItemIcon(7, 0), "");
  table->SetItemData(5, 7, 0);  // no cell: nothing happens

  UIListWidget* grid = MakeList(UIListWidget::kGrid, kTable, Vec2(0, 0), Vec2(0.41f, 0.5f));
  grid->rowHeight = 0.1f;
  grid->columnSpacing = 0.00625f;
  for (int i = 0; i < 9; ++i) grid->InsertItemText(std::string(1, static_cast<char>('a' + i)), i);
  // The cell cases below are worked out for five cells to a row, so another count stops the test
  // here.
  ASSERT_EQ(grid->GetColumnC(), 5);
  // In a grid the first number is the place across and the second the line down: the item is
  // column * 5 + row. (2, 1) is item 7, "h"; (4, 1) is item 9, one past the last. Column -1 makes
  // the first number a plain item index, so (7, -1) is "h" too.
  struct GridCase {
    int32_t row, column;
    const char* text;
  } gridCases[] = {{0, 0, "a"}, {3, 0, "d"}, {2, 1, "h"}, {4, 1, ""}, {7, -1, "h"}, {0, 2, ""}};
  for (const auto& c : gridCases) {
    SCOPED_TRACE(testing::Message() << "grid " << c.row << "," << c.column);
    EXPECT_EQ(grid->GetItemText(c.row, c.column), c.text);
  }
  EXPECT_FALSE(grid->AddColumn("no"));
  EXPECT_EQ(grid->GetItemC(), 9);
  // Nine items at five to a line fill one line and part of a second.
  EXPECT_EQ(grid->GetRowC(), 2);
}

TEST_F(ListTest, AnItemDatumHoldsAWholePointerOrSixtyFourBitNumber) {
  UIListWidget* list = Table();
  int object = 0;
  const uint64_t pointer = reinterpret_cast<uintptr_t>(&object);
  // Both 32-bit halves are non-zero and differ, so losing either one would show.
  const uint64_t wide = 0xFEDCBA9876543210ull;
  list->InsertItemText("p", 0);
  list->InsertItemText("w", 1);
  list->SetItemData(pointer, 0, 0);
  list->SetItemData(wide, 1, 0);
  EXPECT_EQ(reinterpret_cast<int*>(static_cast<uintptr_t>(list->GetItemData(0, 0))), &object);
  EXPECT_EQ(list->GetItemData(1, 0), wide);
  // Started at -1 so that the checks below prove the search wrote both results.
  int32_t row = -1, column = -1;
  ASSERT_TRUE(list->FindItemByData(wide, &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  // The low 32 bits alone are another key.
  EXPECT_FALSE(list->FindItemByData(wide & 0xFFFFFFFFu, nullptr, nullptr));
}

TEST_F(ListTest, AReleaseSelectsAsTheSelectionModeSays) {
  struct Seen {
    ui::ListRow* row;
    bool selected;
  };
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multiple" : "single");
    UIListWidget* list = Table(multi ? kTable | UIListWidget::kMultiSelect : kTable);
    for (int i = 0; i < 3; ++i) list->InsertItemText("row" + std::to_string(i), i);
    std::vector<Seen> seen;
    // Both kinds of hook are set: this one gets its context through onSelectUser, while
    // selectHandler carries its own capture. A click must reach both.
    list->onSelect = [](ui::ListRow* row, bool selected, UIListWidget*, void* user) {
      static_cast<std::vector<Seen>*>(user)->push_back({row, selected});
    };
    list->onSelectUser = &seen;
    int handled = 0;
    list->selectHandler = [&handled](ui::ListRow*, bool, UIListWidget*) { ++handled; };
    // The middles of row 0 (0.1 to 0.2) and row 1 (0.2 to 0.3).
    const Vec2 first(0.3f, 0.15f), second(0.3f, 0.25f);
    testing_support::Click(first);
    testing_support::Click(second);
    // selection holds the chosen column, with -1 for an unselected row. In single mode the click
    // on row 1 has cleared row 0.
    EXPECT_EQ(list->RowAtIndex(0)->selection, multi ? 0 : -1);
    EXPECT_EQ(list->RowAtIndex(1)->selection, 0);
    testing_support::Click(second);
    // Single selection: a second click keeps the row selected; multiple: it deselects.
    EXPECT_EQ(list->RowAtIndex(1)->selection, multi ? -1 : 0);
    // Three clicks give three reports, so in single mode row 0 losing its selection is not
    // reported separately.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].row, list->RowAtIndex(0));
    EXPECT_TRUE(seen[0].selected);
    EXPECT_EQ(seen[2].selected, !multi);
    EXPECT_EQ(handled, 3);
    // Chosen by code: the column is stored, no hook runs, the same state changes nothing.
    list->SetItemSelected(2, 3, true);
    EXPECT_EQ(list->RowAtIndex(2)->selection, 3);
    list->SetItemSelected(2, 1, true);
    EXPECT_EQ(list->RowAtIndex(2)->selection, 3);
    EXPECT_EQ(seen.size(), 3u);
    list->ClearAllSelectedItems();
    for (size_t i = 0; i < list->RowCount(); ++i) EXPECT_EQ(list->RowAtIndex(i)->selection, -1);
    // A hidden list takes no choice, even when its panel passes the release on.
    list->SetIsVisible(false);
    list->OnButtonUp(first, false);
    EXPECT_EQ(list->RowAtIndex(0)->selection, -1);
    // Otherwise this full-screen panel would still be there in the next pass, with a list in the
    // same place as the new one and hooks pointing at this pass's locals.
    ui::GetUIMan().RemovePanel(list->GetParent());
  }
}

TEST_F(ListTest, TheHoverRowGoesEmptyWhenItsRowIsDeletedByAnyPath) {
  struct Case {
    const char* what;
    void (*remove)(UIListWidget*);
  } cases[] = {
      {"DeleteItem", [](UIListWidget* l) { l->DeleteItem(1); }},
      {"DeleteAllItems", [](UIListWidget* l) { l->DeleteAllItems(); }},
      {"ClearList", [](UIListWidget* l) { l->ClearList(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIListWidget* list = Table();
    for (int i = 0; i < 3; ++i) list->InsertItemText("r" + std::to_string(i), i);
    // The second argument is the pointer position, inside row 1, the row DeleteItem(1) removes.
    list->OnMouseMove(Vec2(0, 0), Vec2(0.3f, 0.25f));
    ASSERT_EQ(list->GetHoverRow(), list->RowAtIndex(1));
    c.remove(list);
    EXPECT_EQ(list->GetHoverRow(), nullptr);
    // A new row in the freed place is not taken for the old one.
    list->InsertItemText("new", 1);
    EXPECT_EQ(list->GetHoverRow(), nullptr);
  }
}

TEST_F(ListTest, ScrollBarsAreFoundByNameAndForgottenWhenTheyGo) {
  ui::UIWidget* panel = Panel("bars.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'L', Type = 'list', Pos = { 0.1, 0.1 }, Size = { 0.5, 0.5 }, AutoRowHeight = 0, RowHeight = 0.1,
    RowSpacing = 0, VertScrollBar = 'V', CanScrollHorz = 1, HorzScrollBar = 'H' },
  { Name = 'V', Type = 'verslider', Pos = { 0.6, 0.1 }, Size = { 0.02, 0.5 } },
  { Name = 'H', Type = 'slider', Pos = { 0.1, 0.6 }, Size = { 0.5, 0.02 } },
  { Name = 'NotASlider', Pos = { 0.8, 0.1 }, Size = { 0.02, 0.5 } },
} }
)");
  ASSERT_NE(panel, nullptr);
  auto* list = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("L"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetVScrollBar(), nullptr);  // bound on the first tick, once the panel exists
  ui::GetUIMan().Tick(0.016f);
  ASSERT_NE(list->GetVScrollBar(), nullptr);
  ASSERT_NE(list->GetHScrollBar(), nullptr);
  // Only the vertical bar goes, so the list must drop that reference and keep the horizontal one.
  panel->DeleteChild(panel->GetWidgetByName("V"));
  ui::GetUIMan().Tick(0.016f);
  EXPECT_EQ(list->GetVScrollBar(), nullptr);
  EXPECT_NE(list->GetHScrollBar(), nullptr);

  // A name of the wrong kind binds nothing.
  list->vScrollBarName = "NotASlider";
  // Names are looked up only while this is set, so changing the name alone would not bind again.
  list->scrollBarsPending = true;
  ui::GetUIMan().Tick(0.016f);
  EXPECT_EQ(list->GetVScrollBar(), nullptr);
}

TEST_F(ListTest, AHugeColumnCountFromAPanelIsCapped) {
  ui::UIWidget* panel = Panel("wide.ui", "Panel = { Name = 'P', Children = { { Name = 'L', Type = 'list', "
                                         "ColumnC = 2000000000 } } }");
  ASSERT_NE(panel, nullptr);
  auto* list = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("L"));
  ASSERT_NE(list, nullptr);
  // Two billion still fits in an int32_t, so it is the cap that limits the count, not an overflow.
  EXPECT_EQ(list->GetColumnC(), UIListWidget::kMaxColumns);
  EXPECT_TRUE(log->Contains("columns"));
}

TEST_F(ListTest, AClonedListHasTheRowsButNeitherColoursNorSelections) {
  UIListWidget* list = Table(kTable | UIListWidget::kColumnHeaders);
  list->AddColumn("Two");
  list->Layout(true);
  list->dataColour = 0xFF00FF00u;
  list->InsertItemText("a", 0);
  list->SetItemText("a2", 0, 1);
  list->SetItemData(77, 0, 0);
  list->SetItemSelected(0, 0, true);
  std::unique_ptr<ui::UIWidget> copy = list->Clone();
  auto* clone = dynamic_cast<UIListWidget*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetItemText(0, 1), "a2");
  EXPECT_EQ(clone->GetItemData(0, 0), 77u);
  EXPECT_EQ(clone->GetColumnText(1), "Two");
  // Index 1 because the header, made by the layout before cloning, is row 0.
  EXPECT_EQ(clone->RowAtIndex(1)->selection, -1);
  EXPECT_EQ(clone->RowAtIndex(1)->colour, 0xFFFFFFFFu);
  // The manager takes ownership and deletes the clone later, instead of it being destroyed when
  // the test returns.
  ui::GetUIMan().DeleteLater(std::move(copy));
}

}  // namespace

// The list widget's layout, drawing, pointer mapping and scrolling: every drawn cell takes the
// clicks on it in both layouts, the scroll bars, wheel and keys move the list and the bars follow,
// only whole rows and cells are drawn, and the drawing cost follows the rows in view.
#include <cmath>

#include "engine/core/services/input/key_codes.h"
#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_slider.h"
#include "engine/ui/widgets/ui_verslider.h"
#include "tests/engine/ui/lists/lists_fixture.h"
#include "tests/support/synthetic_input.h"

namespace {

using math::Vec2;
using ui::UIListWidget;
using ui_test::DrawnRow;
using ui_test::ListsTest;

constexpr uint32_t kFixed = UIListWidget::kCanScrollVert | UIListWidget::kCanSort | UIListWidget::kFixedRowHeight;

class ListLayoutTest : public ListsTest {
 protected:
  UIListWidget* Rows(int count, uint32_t flags = kFixed, const Vec2& size = Vec2(0.6f, 0.5f)) {
    UIListWidget* list = MakeList(UIListWidget::kTable, flags, Vec2(0.1f, 0.1f), size);
    list->rowHeight = 0.1f;
    list->rowSpacing = 0.0f;
    for (int i = 0; i < count; ++i) list->InsertItemText("row" + std::to_string(100 + i), i);
    return list;
  }
  UIListWidget* Grid(int cells) {
    UIListWidget* grid = MakeList(UIListWidget::kGrid, kFixed, Vec2(0.0f, 0.0f), Vec2(0.41f, 0.5f));
    grid->rowHeight = 0.1f;
    grid->columnSpacing = 0.00625f;
    grid->rowSpacing = 0.01f;
    for (int i = 0; i < cells; ++i) grid->InsertItemText("c" + std::to_string(100 + i), i);
    return grid;
  }
  // Every drawn entry's centre maps back to that entry's row (none for a header).
  void ExpectClicksHitWhatWasDrawn(UIListWidget* list, const std::vector<DrawnRow>& drawn) {
    for (const DrawnRow& d : drawn) {
      SCOPED_TRACE(testing::Message() << "drawn at " << d.topLeft.x << "," << d.topLeft.y);
      EXPECT_EQ(list->RowAt(d.Centre(), true), d.row);
      EXPECT_EQ(list->RowAt(d.Centre(), false), d.row->header ? nullptr : d.row);
    }
  }
};

TEST_F(ListLayoutTest, AutomaticColumnWidthsGrowToTheListsWidth) {
  UIListWidget* list = MakeList(UIListWidget::kTable, kFixed, Vec2(0, 0), Vec2(0.62f, 0.5f));
  graphics.AddImageFile("ui_img/icon.png", 8, 8);
  list->rowHeight = 0.1f;
  list->columnSpacing = 0.01f;
  list->AddColumn("");
  list->InsertItemText("", 0);
  list->SetItemIcon("ui_img/icon.png", Vec2(0.1f, 0.05f), 0, 0);
  list->SetItemIcon("ui_img/icon.png", Vec2(0.2f, 0.05f), 0, 1);
  EXPECT_NEAR(list->GetColumnWidth(0), 0.2f, 1e-6f);
  EXPECT_NEAR(list->GetColumnWidth(1), 0.4f, 1e-6f);
  EXPECT_EQ(list->GetMaxVisibleCols(1), 1);
  EXPECT_EQ(list->GetMaxVisibleCols(2), 0);  // no such column
}

TEST_F(ListLayoutTest, AGridCountsTheCellsItDrawsOnALine) {
  UIListWidget* grid = Grid(9);
  // Cells 0.075 wide (square on a 4:3 screen): five fit in 0.41 with their spacing, a sixth would
  // end past the right edge.
  EXPECT_EQ(grid->GetColumnC(), 5);
  EXPECT_EQ(grid->GetRowC(), 2);
  const std::vector<DrawnRow> drawn = DrawList(grid);
  ASSERT_EQ(drawn.size(), 9u);
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(drawn[i].topLeft.x, 0.08125f * static_cast<float>(i % 5), 1e-5f);
    EXPECT_NEAR(drawn[i].topLeft.y, 0.11f * static_cast<float>(i / 5), 1e-5f);
    EXPECT_LE(drawn[i].bottomRight.x, 0.41f + 1e-6f);
    EXPECT_EQ(drawn[i].row, grid->RowAtIndex(i));
  }
  ExpectClicksHitWhatWasDrawn(grid, drawn);
  // Between cells and below the last line: nothing.
  EXPECT_EQ(grid->RowAt(Vec2(0.078f, 0.05f), false), nullptr);
  EXPECT_EQ(grid->RowAt(Vec2(0.35f, 0.15f), false), nullptr);  // the second line has four cells
  EXPECT_EQ(grid->RowAt(Vec2(0.02f, 0.3f), false), nullptr);
}

TEST_F(ListLayoutTest, ClicksMapToTheCellDrawnUnderThem) {
  struct Case {
    const char* what;
    bool grid;
    bool headers;
    int32_t scroll;
  } cases[] = {
      {"table", false, false, 0},
      {"table scrolled", false, false, 3},
      {"table with header", false, true, 0},
      {"header pinned", false, true, 4},
      {"grid", true, false, 0},
      {"grid scrolled a line", true, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIListWidget* list = c.grid ? Grid(23) : Rows(12, c.headers ? kFixed | UIListWidget::kColumnHeaders : kFixed);
    list->SetVScroll(c.scroll, true);
    const std::vector<DrawnRow> drawn = DrawList(list);
    ASSERT_FALSE(drawn.empty());
    if (c.headers) {
      EXPECT_TRUE(drawn.front().row->header);
    }
    ExpectClicksHitWhatWasDrawn(list, drawn);
    // Through the UI manager: a click on the last drawn data entry selects exactly it.
    const DrawnRow& last = drawn.back();
    testing_support::Click(last.Centre());
    EXPECT_EQ(last.row->selection, 0);
    ui::GetUIMan().RemovePanel(list->GetParent());
  }
}

TEST_F(ListLayoutTest, OnlyWholeRowsAndWholeCellsAreDrawn) {
  UIListWidget* list = Rows(10, kFixed | UIListWidget::kFixedColumnWidth, Vec2(0.6f, 0.35f));
  list->AddColumn("");
  list->AddColumn("");
  list->SetColumnWidth(0.25f, 0);
  list->SetColumnWidth(0.25f, 1);
  list->SetColumnWidth(0.25f, 2);
  list->columnSpacing = 0.0f;
  for (int r = 0; r < 10; ++r)
    for (int c = 1; c <= 2; ++c) list->SetItemText("cell", r, c);
  font->draws.clear();
  const std::vector<DrawnRow> drawn = DrawList(list);
  // 0.35 high: three rows of 0.1; the fourth would end below the list.
  ASSERT_EQ(drawn.size(), 3u);
  // Two cells of 0.25 fit in 0.6, the third does not: two texts per row.
  EXPECT_EQ(font->draws.size(), 6u);
  for (const auto& d : font->draws) EXPECT_LE(d.position.x, 0.1f + 0.5f);
  EXPECT_EQ(list->RowAt(Vec2(0.3f, 0.43f), false), nullptr);  // under the last whole row
}

TEST_F(ListLayoutTest, DrawingFollowsTheRowsInViewNotTheRowCount) {
  for (int count : {40, 4000}) {
    SCOPED_TRACE(count);
    UIListWidget* list = Rows(count, kFixed | UIListWidget::kFixedColumnWidth);
    list->SetColumnWidth(0.6f, 0);
    list->SetVScroll(count / 2, true);
    list->Layout(true);
    font->draws.clear();
    EXPECT_EQ(DrawList(list).size(), 5u);
    EXPECT_EQ(font->draws.size(), 5u);
    EXPECT_EQ(font->draws.front().text, u"row" + Utf8ToWide(std::to_string(100 + count / 2)));
    ui::GetUIMan().RemovePanel(list->GetParent());
  }
}

// Rows summed in floats used to stop one short of the rows counted in view, so the last of a long
// list could be selected by the keys but was never drawn.
TEST_F(ListLayoutTest, AHeightOfWholeRowsDrawsEveryRowItCounts) {
  struct Case {
    float top, height, row, spacing;
    int32_t inView;
  };
  const Case cases[] = {
      {0.1f, 0.5f, 0.1f, 0.0f, 5},    {0.13f, 0.3f, 0.1f, 0.0f, 3},   {0.2f, 0.7f, 0.1f, 0.0f, 7},
      {0.05f, 0.45f, 0.05f, 0.0f, 9}, {0.3f, 0.6f, 0.1f, 0.02f, 5},   {0.07f, 0.9f, 0.03f, 0.0f, 30},
      {0.0f, 0.36f, 0.12f, 0.0f, 3},  {0.25f, 0.7f, 0.07f, 0.0f, 10},
  };
  constexpr int kCount = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "top " << c.top << ", height " << c.height << ", row " << c.row);
    UIListWidget* list = MakeList(UIListWidget::kTable, kFixed | UIListWidget::kFixedColumnWidth, Vec2(0.1f, c.top),
                                  Vec2(0.6f, c.height));
    list->rowHeight = c.row;
    list->rowSpacing = c.spacing;
    list->SetColumnWidth(0.6f, 0);
    for (int i = 0; i < kCount; ++i) list->InsertItemText("row" + std::to_string(i), i);
    EXPECT_EQ(list->GetMaxVisibleRows(0), c.inView);
    std::vector<DrawnRow> drawn = DrawList(list);
    EXPECT_EQ(static_cast<int32_t>(drawn.size()), c.inView);
    ExpectClicksHitWhatWasDrawn(list, drawn);
    // The last page ends with the last row.
    list->SetVScroll(kCount - c.inView, true);
    drawn = DrawList(list);
    ASSERT_EQ(static_cast<int32_t>(drawn.size()), c.inView);
    EXPECT_EQ(drawn.back().row, list->RowAtIndex(kCount - 1));
    ui::GetUIMan().RemovePanel(list->GetParent());
  }
}

TEST_F(ListLayoutTest, TheScrollBarsMoveTheListAndFollowIt) {
  ui::UIWidget* panel = Panel("scroll.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'L', Type = 'list', Pos = { 0.1, 0.1 }, Size = { 0.5, 0.5 }, AutoRowHeight = 0, RowHeight = 0.1,
    RowSpacing = 0, VertScrollBar = 'V' },
  { Name = 'V', Type = 'verslider', Pos = { 0.6, 0.1 }, Size = { 0.02, 0.5 } },
} }
)");
  ASSERT_NE(panel, nullptr);
  auto* list = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("L"));
  auto* bar = dynamic_cast<ui::UIVerSlider*>(panel->GetWidgetByName("V"));
  ASSERT_TRUE(list && bar);
  for (int i = 0; i < 20; ++i) list->InsertItemText("r" + std::to_string(100 + i), i);
  list->SetVScroll(6, true);
  ui::UIManager& m = ui::GetUIMan();
  m.Tick(0.016f);  // binds the bar and pushes the list's place into it
  EXPECT_FLOAT_EQ(bar->GetSlider(), 6.0f / 15.0f);
  m.Tick(0.016f);
  EXPECT_EQ(list->firstRow, 6);
  bar->SetSlider(1.0f);
  m.Tick(0.016f);
  EXPECT_EQ(list->firstRow, 15);
  bar->SetSlider(0.5f);
  m.Tick(0.016f);
  EXPECT_EQ(list->firstRow, 8);  // 7.5 rounds up
  // The pointer held at the bar's top moves the list there on the next tick.
  MoveTo(Vec2(0.61f, 0.1f));
  Press();
  Frame();
  Release();
  m.Tick(0.016f);
  EXPECT_EQ(list->firstRow, 0);
  // New rows send the list's place back into the bar.
  list->InsertItemText("more", 20);
  m.Tick(0.016f);
  EXPECT_FLOAT_EQ(bar->GetSlider(), 0.0f);
}

TEST_F(ListLayoutTest, AScrolledTableWithHeadersReachesItsLastRow) {
  UIListWidget* list = Rows(10, kFixed | UIListWidget::kColumnHeaders);
  auto bar = std::make_unique<ui::UIVerSlider>(list->GetParent(), "Bar");
  bar->Create("Bar", Vec2(0.7f, 0.1f), Vec2(0.02f, 0.5f));
  ui::UIVerSlider* raw = bar.get();
  ASSERT_TRUE(list->GetParent()->AddChild(std::move(bar)));
  list->SetScrollBars(nullptr, raw);
  ui::UIManager& m = ui::GetUIMan();
  m.Tick(0.016f);
  raw->SetSlider(1.0f);
  m.Tick(0.016f);
  const std::vector<DrawnRow> drawn = DrawList(list);
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_TRUE(drawn.front().row->header);
  EXPECT_EQ(drawn[1].row, list->RowAtIndex(7));
  EXPECT_EQ(drawn.back().row, list->RowAtIndex(10));  // the last data row
  EXPECT_EQ(list->RowAt(drawn.front().Centre(), false), nullptr);
}

TEST_F(ListLayoutTest, TheWheelAndKeysScrollWithinTheRows) {
  struct Step {
    const char* what;
    int wheel;  // notches; 0 for a key
    int key;
    int32_t first;
  };
  const Step steps[] = {
      {"wheel towards the user", -1, 0, 1}, {"two more", -2, 0, 3},
      {"down key", 0, input::key::Down, 4}, {"page down", 0, input::key::Next, 9},
      {"past the end", -9, 0, 15},          {"up key", 0, input::key::Up, 14},
      {"home", 0, input::key::Home, 0},     {"wheel away at the top", 1, 0, 0},
      {"end", 0, input::key::End, 15},
  };
  UIListWidget* list = Rows(20);
  ui::UIManager& m = ui::GetUIMan();
  testing_support::Click(Vec2(0.3f, 0.15f));  // gives the list the focus
  ASSERT_EQ(m.GetFocus(), list);
  input::MouseManager::Instance().OnMove(Vec2(0.3f, 0.3f));
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (int n = 0; n < std::abs(s.wheel); ++n) input::MouseManager::Instance().OnWheel(s.wheel > 0 ? 120 : -120);
    if (s.key) testing_support::PressKey(s.key);
    EXPECT_EQ(list->firstRow, s.first);
  }
  // Off the list the wheel does nothing to it.
  input::MouseManager::Instance().OnMove(Vec2(0.9f, 0.9f));
  input::MouseManager::Instance().OnWheel(120);
  EXPECT_EQ(list->firstRow, 15);

  // A grid moves by whole lines.
  UIListWidget* grid = Grid(23);
  input::MouseManager::Instance().OnMove(Vec2(0.05f, 0.05f));
  input::MouseManager::Instance().OnWheel(-120);
  EXPECT_EQ(grid->firstRow, 5);
  for (int n = 0; n < 5; ++n) input::MouseManager::Instance().OnWheel(-120);
  EXPECT_EQ(grid->firstRow, 5);  // five lines, four in view
}

TEST_F(ListLayoutTest, VariableHeightRowsAreDrawnAndHitAtTheirOwnHeights) {
  UIListWidget* list = MakeList(UIListWidget::kTable, UIListWidget::kCanScrollVert | UIListWidget::kVariableHeight,
                                Vec2(0, 0), Vec2(0.5f, 0.5f));
  list->rowSpacing = 0.0f;
  list->InsertItemText("one", 0);
  list->InsertItemText("two\nlines", 1);
  list->InsertItemText("three", 2);
  const float line = 20.0f / 600.0f + 0.01f;
  EXPECT_NEAR(list->GetRowHeight(0, false), line, 1e-6f);
  EXPECT_NEAR(list->GetRowHeight(1, false), 40.0f / 600.0f + 0.01f, 1e-6f);
  const std::vector<DrawnRow> drawn = DrawList(list);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_NEAR(drawn[2].topLeft.y, line + 40.0f / 600.0f + 0.01f, 1e-6f);
  ExpectClicksHitWhatWasDrawn(list, drawn);
  EXPECT_EQ(list->GetMaxVisibleRows(0), 3);
}

TEST_F(ListLayoutTest, PanelsWithTablesAndGridsSurviveASaveAndLoad) {
  graphics.AddImageFile("ui_img/bar.png", 8, 8);
  ui::UIWidget* panel = Panel("lists.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'T', Type = 'list', Pos = { 0.1, 0.1 }, Size = { 0.5, 0.4 }, ListType = 'table', ColumnHeaders = 1,
    ColumnC = 3, ColumnTitle1 = 'Name', ColumnTitle2 = 'Score "best"', ColumnTitle3 = 'Day',
    AutoColumnWidth = 0, ColumnWidth1 = 0.2, ColumnWidth2 = 0.15, ColumnWidth3 = 0.1,
    ColumnAlignH2 = 'right', ColumnAlignV3 = 'top', AutoRowHeight = 0, RowHeight = 0.05,
    EnableMultiSelect = 1, CanScrollHorz = 1, HorzScrollBar = 'H', VertScrollBar = 'V', VariableHeight = 0,
    DataColor = { 1, 0.5, 0, 1 }, ColumnColor = { 0, 0, 1, 1 }, RowSpacing = 0.01, ColumnSpacing = 0.02 },
  { Name = 'G', Type = 'list', Pos = { 0.1, 0.6 }, Size = { 0.4, 0.3 }, ListType = 'GRID', DisableText = 1,
    CanSort = 0, CanScrollVert = 0 },
  { Name = 'V', Type = 'verslider', Pos = { 0.6, 0.1 }, Size = { 0.02, 0.4 } },
  { Name = 'H', Type = 'slider', Pos = { 0.1, 0.5 }, Size = { 0.5, 0.02 } },
} }
)");
  ASSERT_NE(panel, nullptr);
  auto* table = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("T"));
  auto* grid = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("G"));
  ASSERT_TRUE(table && grid);
  EXPECT_EQ(table->GetColumnC(), 3);
  EXPECT_EQ(table->GetColumnText(1), "Score \"best\"");
  EXPECT_EQ(table->columns[1].alignH, 2);
  EXPECT_EQ(table->columns[2].alignV, 1);
  EXPECT_FLOAT_EQ(table->GetColumnWidth(2), 0.1f);
  EXPECT_TRUE(table->Has(UIListWidget::kMultiSelect));
  EXPECT_EQ(table->dataColour, 0xFFFF7F00u);
  EXPECT_EQ(grid->listType, UIListWidget::kGrid);
  EXPECT_EQ(grid->flags, UIListWidget::kDisableText);
  ExpectRoundTrip(panel);
  const std::string text = ReadFile("ui/first.ui");
  EXPECT_NE(text.find("AutoColumnWidth = 0"), std::string::npos);
  EXPECT_NE(text.find("AutoRowHeight = 1"), std::string::npos);  // the grid's heights are measured
  EXPECT_NE(text.find("HorzScrollBar = \"H\""), std::string::npos);
}

}  // namespace

// The list, drop-down, multi-line and drag widgets from scripts: found by the typed lookups,
// answering their own and the Widget methods, and failing softly once their widget is gone.
#include "engine/ui/widgets/ui_list.h"
#include "tests/engine/ui/lists/lists_fixture.h"

namespace {

using ui::UIListWidget;
using ui_test::ListsTest;

// Runs the list widgets from scripts and checks the results from both sides. SetUp loads one panel
// and leaves the script globals p (the panel) and l (the 'Scores' list) for later Run calls, while
// the members panel and list point at the same widgets from C++. Tests run a script that stores
// its answers in globals, then read those globals or the widget itself.
class ListScriptTest : public ListsTest {
 protected:
  void SetUp() override {
    // The base fixture has to be set up before Panel and Run are used.
    ListsTest::SetUp();
    panel = Panel("scripted.ui", R"(
Panel = { Name = 'P', Size = { 1, 1 }, Children = {
  { Name = 'Scores', Type = 'list', Pos = { 0.1, 0.1 }, Size = { 0.6, 0.5 }, ColumnHeaders = 1,
    AutoRowHeight = 0, RowHeight = 0.1, RowSpacing = 0 },
  { Name = 'Tiles', Type = 'list', ListType = 'grid', Pos = { 0.1, 0.6 }, Size = { 0.4, 0.3 } },
  { Name = 'Grip', Type = 'drag', Size = { 0.1, 0.1 } },
  { Name = 'Plain' },
} }
)");
    ASSERT_NE(panel, nullptr);
    Run("p = GetUIMan():GetPanel('P')\nl = p:GetListWidgetByName('Scores')");
    list = dynamic_cast<UIListWidget*>(panel->GetWidgetByName("Scores"));
    ASSERT_NE(list, nullptr);
  }

  ui::UIWidget* panel = nullptr;
  UIListWidget* list = nullptr;
};

TEST_F(ListScriptTest, ScriptsFillSortAndReadATable) {
  // The names are sorted as they go in, giving ash, kole, mira. Row 0 is therefore ash, which gets
  // the 120, and row 2 is mira, which gets the large number.
  Run("ok = l:AddColumn('Points')\n"
      "l:SetColumnText('Player', 0)\n"
      "for _, name in ipairs({ 'mira', 'ash', 'kole' }) do l:InsertItem(name, -1) end\n"
      "l:SetItemText('120', 0, 1)\n"
      "l:SetItemData(4503599627370496, 2, 0)\n"
      "items = l:GetItemC(); rows = l:GetRowC(); cols = l:GetColumnC()\n"
      "first = l:GetItemText(0, 0); points = l:GetItemText(0, 1); title = l:GetColumnText(1)\n"
      "datum = l:GetItemData(2, 0); none = l:GetItemData(9, 0); missing = l:GetItemText(9, 0)\n"
      "visible = l:GetMaxVisibleRows(0); height = l:GetRowHeight(0, false)\n"
      "l:SetItemData(-5, 1, 0); negative = l:GetItemData(1, 0)\n"
      "l:SetVScroll(2, true); l:SetVScroll(-10, false)\n"
      "name = l:GetName(); l:SetIsVisible(false); shown = l:GetIsVisible()\n");
  EXPECT_TRUE(console->GetState()->GetGlobal("ok").GetBoolean());
  EXPECT_EQ(Number("items"), 3);
  EXPECT_EQ(Number("rows"), 3);
  EXPECT_EQ(Number("cols"), 2);
  EXPECT_EQ(String("first"), "ash");
  EXPECT_EQ(String("points"), "120");
  EXPECT_EQ(String("title"), "Points");
  EXPECT_EQ(Number("datum"), 4503599627370496.0);  // 2^52: more than 32 bits
  // Read from C++ as well, to show the full value was stored and not just echoed back to the
  // script.
  EXPECT_EQ(list->GetItemData(2, 0), 1ull << 52);
  // Row 9 does not exist: a script gets 0 or an empty text, not an error.
  EXPECT_EQ(Number("none"), 0);
  EXPECT_EQ(String("missing"), "");
  // The box is 0.5 high and rows are 0.1 with no spacing, so five fit.
  EXPECT_EQ(Number("visible"), 5);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("height")), 0.1f);
  // The datum is unsigned; -5 is stored as 0 and does not wrap to a huge number.
  EXPECT_EQ(Number("negative"), 0);
  // Three rows fit in view, so neither scrolling by 2 nor by -10 leaves the first row anywhere but
  // 0.
  EXPECT_EQ(list->firstRow, 0);
  EXPECT_EQ(String("name"), "Scores");
  EXPECT_FALSE(console->GetState()->GetGlobal("shown").GetBoolean());
  EXPECT_EQ(list->GetColumnText(0), "Player");
}

TEST_F(ListScriptTest, GridsRefuseColumnsAndTablesKeepTheirLayoutCalls) {
  // Grid indexes start at 0, hence i - 1. In the table, 'a' goes in at index 0 above 'b' and the
  // sort keeps it there; deleting row 0 then leaves 'b'.
  Run("g = p:GetListWidgetByName('Tiles')\n"
      "refused = g:AddColumn('x')\n"
      "for i = 1, 7 do g:InsertItem('t' .. i, i - 1) end\n"
      "cells = g:GetItemC()\n"
      "g:SetRowSpacing(0.02); spacing = g:GetRowSpacing()\n"
      "l:SetColumnSpacing(0.03); cspacing = l:GetColumnSpacing()\n"
      "l:InsertItem('b', -1); l:InsertItem('a', 0); l:ReSortList(true); sorted = l:GetItemText(0, 0)\n"
      "l:DeleteItem(0); left = l:GetItemText(0, 0)\n"
      "l:DeleteAllItems(); emptied = l:GetItemC()\n"
      "l:ClearList(); l:ResetSliders(); l:ClearAllSelectedItems()\n");
  EXPECT_FALSE(console->GetState()->GetGlobal("refused").GetBoolean());
  EXPECT_EQ(Number("cells"), 7);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("spacing")), 0.02f);
  EXPECT_FLOAT_EQ(static_cast<float>(Number("cspacing")), 0.03f);
  EXPECT_EQ(String("sorted"), "a");
  EXPECT_EQ(String("left"), "b");
  EXPECT_EQ(Number("emptied"), 0);
  // ClearList removed the header, and the two calls after it do not bring it back.
  EXPECT_FALSE(list->HasHeaderRow());
}

TEST_F(ListScriptTest, LookupsGiveNilForOtherKindsAndDragWidgetsComeAsWidgets) {
  // 'Plain' has no Type and 'Scores' is a list, not a drop-down, so both lookups find a name of
  // the wrong kind.
  Run("wrong = p:GetListWidgetByName('Plain')\n"
      "nodrop = p:GetDropDownByName('Scores')\n"
      "grip = p:GetDragWidgetByName('Grip'); gripName = grip:GetName()\n"
      "count = p:GetWidgetByName('Scores'):GetItemC()\n");
  EXPECT_TRUE(IsNil("wrong"));
  EXPECT_TRUE(IsNil("nodrop"));
  EXPECT_EQ(String("gripName"), "Grip");
  EXPECT_EQ(Number("count"), 0);  // found by plain name, a list still comes as a ListWidget
}

TEST_F(ListScriptTest, CallsOnAGoneListFailSoftly) {
  // Shows that l works while the widget lives, so the results below come from its removal.
  Run("l:InsertItem('x', 0)");
  panel->DeleteChild(list);
  // Frees the deleted widget while the script still holds l. The member list dangles from here on,
  // so the rest goes through l only.
  ui::GetUIMan().FlushDeleted();
  Run("n = l:InsertItem('y', 0); c = l:GetItemC(); t = l:GetItemText(0, 0); l:ClearList()");
  // Each call has its own answer for a missing widget: -1 for an insert, 0 for a count, an empty
  // string for a text.
  EXPECT_EQ(Number("n"), -1);
  EXPECT_EQ(Number("c"), 0);
  EXPECT_EQ(String("t"), "");
  EXPECT_TRUE(log->Contains("no longer exists"));
}

}  // namespace

// Script bindings of the list, drop-down and multi-line text widgets, through widget handles.
// Script numbers arrive as doubles and are made integers here, so no value a script gives is
// out of an integer's range when it is converted.
#include "engine/ui/widgets/ui_list_lua.h"

#include <cmath>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/table_readers.h"
#include "engine/ui/widgets/ui_dropdown.h"
#include "engine/ui/widgets/ui_list.h"
#include "engine/ui/widgets/ui_multiline.h"
#include "engine/ui/widgets/widget_kind_lua.h"

namespace ui {
namespace {

// Lets scripts drive list, drop-down and multi-line text widgets through handles instead of
// pointers. A bound call resolves its handle with Live, makes the script's doubles into the types
// the widget takes, and forwards to the widget; a handle that resolves to nothing gives a neutral
// result such as 0, -1, false or an empty string. The register functions bind these free functions
// as methods, with the handle as the object they are called on. RegisterListWidgetsLua binds the
// classes first and then sets, for each of the three widget types, the function that pushes it as
// its own class. The lookups on "Widget" are added by a separate call.
struct ListRef : WidgetRef {};
// Adds no data to WidgetRef. Being a distinct C++ type is what lets luabind give it its own script
// class and method set.
struct DropDownRef : WidgetRef {};
struct MultiLineRef : WidgetRef {};

// Resolves a handle for the length of one call. Callers must test for null, and they resolve again
// on each call rather than keep the pointer. The call name is passed along so that a message can
// say which script method was used.
template <typename Kind>
Kind* Live(const WidgetRef& ref, const char* call) {
  return LiveKind<Kind>(ref, "Widget", call);
}

// Rows, columns, indexes and scroll amounts pass through here. A plain cast of a double outside
// the int32 range would be undefined behaviour.
int32_t Int(double value) { return script::NumberToInt32(value); }
// A NaN or infinite argument counts as 0, so it does not reach the widths, heights and spacings
// set below.
float Float(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

// An item datum from a script: whole numbers from 0 up; anything else is 0.
uint64_t Datum(double value) {
  // Written as a negated test so that NaN is caught too: each comparison with NaN is false. Both
  // -3 and NaN give 0.
  if (!(value >= 0.0)) return 0;
  // As a double this constant rounds up to 2^64, the first value that does not fit in 64 bits. The
  // largest double below it does fit, so the cast that follows is defined for what gets past this
  // line.
  if (value >= 18446744073709551615.0) return UINT64_MAX;
  // The cast drops a fraction: 7.9 becomes 7.
  return static_cast<uint64_t>(value);
}

// The handle type and the widget type constant must belong together: the list methods are bound to
// ListRef, so a ListRef has to stand for a widget of type kTypeList.
luabind::object GetListWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<ListRef>(L, ref, name, kTypeList, "GetListWidgetByName");
}
luabind::object GetDropDownByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<DropDownRef>(L, ref, name, kTypeDropDown, "GetDropDownByName");
}
luabind::object GetMultiLineByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<MultiLineRef>(L, ref, name, kTypeMultiLine, "GetMultiLineByName");
}
// The handle is the plain WidgetRef, so the result offers the base methods, while the lookup still
// asks for kTypeDrag.
luabind::object GetDragWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<WidgetRef>(L, ref, name, kTypeDrag, "GetDragWidgetByName");
}

// ---- ListWidget ----

#define LIST_OR(call, fallback)                    \
  UIListWidget* w = Live<UIListWidget>(ref, call); \
  if (!w) return fallback

void SetColumnFont(const ListRef& ref, const std::string& name) {
  // LIST_OR declares w in this scope and returns from the function when the handle resolves to
  // nothing. It expects a parameter named ref, and it expands to several statements, so it cannot
  // be the body of an if without braces. The empty second argument turns its return into a plain
  // "return;" for void functions.
  LIST_OR("SetColumnFont", );
  w->SetColumnFont(name);
}
void SetDataFont(const ListRef& ref, const std::string& name) {
  LIST_OR("SetDataFont", );
  w->SetDataFont(name);
}
void SetAlignment(const ListRef& ref, const std::string& h, const std::string& v, double column) {
  LIST_OR("SetAlignment", );
  w->SetAlignment(h, v, Int(column));
}
void SetCellAlignment(const ListRef& ref, const std::string& h, const std::string& v, double row, double column) {
  LIST_OR("SetCellAlignment", );
  w->SetCellAlignment(h, v, Int(row), Int(column));
}
// The value comes before the row and the column, as in the other cell setters. Scripts pass
// arguments by position, so changing this order would break them.
void SetItemText(const ListRef& ref, const std::string& value, double row, double column) {
  LIST_OR("SetItemText", );
  w->SetItemText(value, Int(row), Int(column));
}
std::string GetItemText(const ListRef& ref, double row, double column) {
  // A script cannot tell this empty string from the text of an empty cell.
  LIST_OR("GetItemText", std::string());
  return w->GetItemText(Int(row), Int(column));
}
void SetItemIcon(const ListRef& ref, const std::string& image, const math::Vec2& size, double row, double column) {
  LIST_OR("SetItemIcon", );
  w->SetItemIcon(image, size, Int(row), Int(column));
}
std::string GetItemIcon(const ListRef& ref, double row, double column) {
  LIST_OR("GetItemIcon", std::string());
  return w->GetItemIcon(Int(row), Int(column));
}
// All three arguments are plain numbers, so a script that swaps them gets no type error from
// luabind.
void SetItemData(const ListRef& ref, double data, double row, double column) {
  LIST_OR("SetItemData", );
  // Datum, not Int, is used for the value, as an item datum has 64 bits: 5000000000 is kept, while
  // -5 becomes 0.
  w->SetItemData(Datum(data), Int(row), Int(column));
}
double GetItemData(const ListRef& ref, double row, double column) {
  LIST_OR("GetItemData", 0.0);
  // A double holds whole numbers exactly up to 2^53. A larger datum may come back rounded:
  // 9007199254740993 reaches the script as 9007199254740992.
  return static_cast<double>(w->GetItemData(Int(row), Int(column)));
}
void ClearAllSelectedItems(const ListRef& ref) {
  LIST_OR("ClearAllSelectedItems", );
  w->ClearAllSelectedItems();
}
int32_t InsertItem(const ListRef& ref, const std::string& value, double index) {
  // The answer for a dead handle is -1 because 0 would read as the first index.
  LIST_OR("InsertItem", -1);
  return w->InsertItemText(value, Int(index));
}
void DeleteItem(const ListRef& ref, double row) {
  LIST_OR("DeleteItem", );
  w->DeleteItem(Int(row));
}
void DeleteAllItems(const ListRef& ref) {
  LIST_OR("DeleteAllItems", );
  w->DeleteAllItems();
}
bool AddColumn(const ListRef& ref, const std::string& title) {
  LIST_OR("AddColumn", false);
  // Checked before the widget is asked, so the refusal can be logged with the script's call name
  // and the list's name. A list that already holds kMaxColumns is refused. The script gets false
  // here just as it does for a dead handle.
  if (w->columnCount >= UIListWidget::kMaxColumns) {
    LOG_WARNING("ListWidget:AddColumn refused: list " << w->GetName() << " has " << w->columnCount << " columns");
    return false;
  }
  return w->AddColumn(title);
}
std::string GetColumnText(const ListRef& ref, double column) {
  LIST_OR("GetColumnText", std::string());
  return w->GetColumnText(Int(column));
}
void SetColumnText(const ListRef& ref, const std::string& title, double column) {
  LIST_OR("SetColumnText", );
  w->SetColumnText(title, Int(column));
}
int32_t GetItemC(const ListRef& ref) {
  // With 0 for a dead handle, a script loop over the count runs no rounds. The row and column
  // counts below do the same.
  LIST_OR("GetItemC", 0);
  return w->GetItemC();
}
int32_t GetRowC(const ListRef& ref) {
  LIST_OR("GetRowC", 0);
  return w->GetRowC();
}
int32_t GetColumnC(const ListRef& ref) {
  LIST_OR("GetColumnC", 0);
  return w->GetColumnC();
}
int32_t GetMaxVisibleRows(const ListRef& ref, double from) {
  LIST_OR("GetMaxVisibleRows", 0);
  return w->GetMaxVisibleRows(Int(from));
}
int32_t GetMaxVisibleCols(const ListRef& ref, double from) {
  LIST_OR("GetMaxVisibleCols", 0);
  return w->GetMaxVisibleCols(Int(from));
}
void SetHScroll(const ListRef& ref, double amount, bool absolute) {
  LIST_OR("SetHScroll", );
  // The widget scrolls by whole amounts, so the script's number goes through Int; the absolute
  // flag is passed on as given.
  w->SetHScroll(Int(amount), absolute);
}
void SetVScroll(const ListRef& ref, double amount, bool absolute) {
  LIST_OR("SetVScroll", );
  w->SetVScroll(Int(amount), absolute);
}
void ClearList(const ListRef& ref) {
  LIST_OR("ClearList", );
  w->ClearList();
}
void ReSortList(const ListRef& ref, bool relayout) {
  LIST_OR("ReSortList", );
  w->ReSortList(relayout);
}
void SetRowHeight(const ListRef& ref, double value) {
  LIST_OR("SetRowHeight", );
  w->SetRowHeight(Float(value));
}
float GetRowHeight(const ListRef& ref, double row, bool countHeader) {
  LIST_OR("GetRowHeight", 0.0f);
  return w->GetRowHeight(Int(row), countHeader);
}
// Width first, then column. Both are numbers, so swapped arguments are not caught: a width of NaN
// is set as 0, while the column goes through Int.
void SetColumnWidth(const ListRef& ref, double width, double column) {
  LIST_OR("SetColumnWidth", );
  w->SetColumnWidth(Float(width), Int(column));
}
float GetColumnWidth(const ListRef& ref, double column) {
  LIST_OR("GetColumnWidth", 0.0f);
  return w->GetColumnWidth(Int(column));
}
void SetRowSpacing(const ListRef& ref, double value) {
  LIST_OR("SetRowSpacing", );
  w->SetRowSpacing(Float(value));
}
float GetRowSpacing(const ListRef& ref) {
  LIST_OR("GetRowSpacing", 0.0f);
  return w->GetRowSpacing();
}
void SetColumnSpacing(const ListRef& ref, double value) {
  LIST_OR("SetColumnSpacing", );
  w->SetColumnSpacing(Float(value));
}
float GetColumnSpacing(const ListRef& ref) {
  LIST_OR("GetColumnSpacing", 0.0f);
  return w->GetColumnSpacing();
}
void ResetSliders(const ListRef& ref) {
  LIST_OR("ResetSliders", );
  w->ResetSliders();
}

#undef LIST_OR

// ---- DropDownWidget ----

int32_t GetSelected(const DropDownRef& ref) {
  UIDropDown* w = Live<UIDropDown>(ref, "GetSelected");
  // The answer for a dead handle is -1, since 0 could be taken for the first option.
  return w ? w->GetSelected() : -1;
}
std::string GetSelectedText(const DropDownRef& ref) {
  UIDropDown* w = Live<UIDropDown>(ref, "GetSelectedText");
  return w ? w->GetSelectedText() : std::string();
}
void SetCurrentOptionFromText(const DropDownRef& ref, const std::string& value) {
  if (UIDropDown* w = Live<UIDropDown>(ref, "SetCurrentOptionFromText")) w->SetCurrentOptionFromText(value);
}
std::string GetOriginalSelectedText(const DropDownRef& ref) {
  UIDropDown* w = Live<UIDropDown>(ref, "GetOriginalSelectedText");
  return w ? w->GetOriginalSelectedText() : std::string();
}
bool IsOpen(const DropDownRef& ref) {
  UIDropDown* w = Live<UIDropDown>(ref, "IsOpen");
  // A dead handle reads as closed. The && also keeps IsOpen from being called on a null pointer.
  return w && w->IsOpen();
}
void SetOpen(const DropDownRef& ref, bool flag) {
  if (UIDropDown* w = Live<UIDropDown>(ref, "SetOpen")) w->SetOpen(flag);
}
bool AddOption(const DropDownRef& ref, const std::string& value) {
  UIDropDown* w = Live<UIDropDown>(ref, "AddOption");
  // False means either that the handle is dead or that the drop-down did not take the option.
  return w && w->AddOption(value);
}
void ClearOptions(const DropDownRef& ref) {
  // The call name given is "Clear", the name scripts use, not the name of this C++ function, so a
  // message matches what the script's author wrote.
  if (UIDropDown* w = Live<UIDropDown>(ref, "Clear")) w->Clear();
}
void SetCurrentOption(const DropDownRef& ref, double index) {
  if (UIDropDown* w = Live<UIDropDown>(ref, "SetCurrentOption")) w->SetCurrentOption(Int(index));
}

// ---- MultiLineWidget ----

void ScrollUp(const MultiLineRef& ref) {
  // There is no result to give back, so a dead handle makes the call do nothing further.
  if (UIMultiLine* w = Live<UIMultiLine>(ref, "ScrollUp")) w->ScrollUp();
}
void ScrollDown(const MultiLineRef& ref) {
  if (UIMultiLine* w = Live<UIMultiLine>(ref, "ScrollDown")) w->ScrollDown();
}

}  // namespace

// Can also be called on its own, which is why it tests the state itself although
// RegisterListWidgetsLua has done so.
void RegisterListWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  // luabind needs the base class registered before a class that names it in bases, so "Widget"
  // must be there already. The bound functions are free functions whose first parameter is the
  // handle: list:SetItemText("a", 0, 1) calls SetItemText(ref, "a", 0, 1). The quoted names are
  // what scripts depend on; the C++ names can change freely.
  luabind::module(state->GetCState())[class_<ListRef, luabind::bases<WidgetRef>>("ListWidget")
                                          .def("SetColumnFont", &SetColumnFont)
                                          .def("SetDataFont", &SetDataFont)
                                          .def("SetAlignment", &SetAlignment)
                                          .def("SetCellAlignment", &SetCellAlignment)
                                          .def("SetItemText", &SetItemText)
                                          .def("GetItemText", &GetItemText)
                                          .def("SetItemIcon", &SetItemIcon)
                                          .def("GetItemIcon", &GetItemIcon)
                                          .def("SetItemData", &SetItemData)
                                          .def("GetItemData", &GetItemData)
                                          .def("ClearAllSelectedItems", &ClearAllSelectedItems)
                                          .def("InsertItem", &InsertItem)
                                          .def("DeleteItem", &DeleteItem)
                                          .def("DeleteAllItems", &DeleteAllItems)
                                          .def("AddColumn", &AddColumn)
                                          .def("GetColumnText", &GetColumnText)
                                          .def("SetColumnText", &SetColumnText)
                                          .def("GetItemC", &GetItemC)
                                          .def("GetRowC", &GetRowC)
                                          .def("GetColumnC", &GetColumnC)
                                          .def("GetMaxVisibleRows", &GetMaxVisibleRows)
                                          .def("GetMaxVisibleCols", &GetMaxVisibleCols)
                                          .def("SetHScroll", &SetHScroll)
                                          .def("SetVScroll", &SetVScroll)
                                          .def("ClearList", &ClearList)
                                          .def("ReSortList", &ReSortList)
                                          .def("SetRowHeight", &SetRowHeight)
                                          .def("GetRowHeight", &GetRowHeight)
                                          .def("SetColumnWidth", &SetColumnWidth)
                                          .def("GetColumnWidth", &GetColumnWidth)
                                          .def("SetRowSpacing", &SetRowSpacing)
                                          .def("GetRowSpacing", &GetRowSpacing)
                                          .def("SetColumnSpacing", &SetColumnSpacing)
                                          .def("GetColumnSpacing", &GetColumnSpacing)
                                          .def("ResetSliders", &ResetSliders)];
}

void RegisterDropDownWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  // Same scheme as the list's class: DropDownRef is the first parameter of each bound function,
  // and "Widget" must be registered first.
  luabind::module(state->GetCState())[class_<DropDownRef, luabind::bases<WidgetRef>>("DropDownWidget")
                                          .def("GetSelected", &GetSelected)
                                          .def("GetSelectedText", &GetSelectedText)
                                          .def("SetCurrentOptionFromText", &SetCurrentOptionFromText)
                                          .def("GetOriginalSelectedText", &GetOriginalSelectedText)
                                          .def("IsOpen", &IsOpen)
                                          .def("SetOpen", &SetOpen)
                                          .def("AddOption", &AddOption)
                                          .def("Clear", &ClearOptions)
                                          .def("SetCurrentOption", &SetCurrentOption)];
}

void RegisterMultiLineWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<MultiLineRef, luabind::bases<WidgetRef>>("MultiLineWidget")
                                          .def("ScrollUp", &ScrollUp)
                                          .def("ScrollDown", &ScrollDown)];
}

void AddListWidgetLookups(luakit::State* state) {
  // Names and functions go in pairs, each name followed by its own function, and must stay in that
  // order.
  AddWidgetLookups(state, "The list widgets' lookups", "GetListWidgetByName", &GetListWidgetByName,
                   "GetDropDownByName", &GetDropDownByName, "GetMultiLineByName", &GetMultiLineByName,
                   "GetDragWidgetByName", &GetDragWidgetByName);
}

void RegisterListWidgetsLua(luakit::State* state) {
  // A null state leaves the pushers below unset as well as the classes.
  if (!state) return;
  RegisterDropDownWidget(state);
  RegisterMultiLineWidget(state);
  RegisterListWidget(state);
  // Ties a widget type to the handle class it is pushed as. This comes after the class
  // registrations, because luabind cannot push an object of a class it does not know yet.
  SetWidgetPusher(kTypeList, &PushAs<ListRef>);
  SetWidgetPusher(kTypeDropDown, &PushAs<DropDownRef>);
  SetWidgetPusher(kTypeMultiLine, &PushAs<MultiLineRef>);
}

}  // namespace ui

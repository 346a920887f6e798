// Script classes of the list, drop-down and multi-line text widgets, kept out of the class headers
// so they need neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// The lookups "GetListWidgetByName", "GetDropDownByName", "GetMultiLineByName" and
// "GetDragWidgetByName" on "Widget" (a drag widget has no class of its own: it comes as a Widget).
// Called before any class derives from "Widget": a derived class takes the base's methods when it
// is registered.
void AddListWidgetLookups(luakit::State* state);
// "ListWidget", "DropDownWidget" and "MultiLineWidget", each with "Widget" as its base.
void RegisterListWidgetsLua(luakit::State* state);

void RegisterListWidget(luakit::State* state);
void RegisterDropDownWidget(luakit::State* state);
void RegisterMultiLineWidget(luakit::State* state);

}  // namespace ui

// Script classes of the list, drop-down and multi-line text widgets, kept out of the class headers
// so they need neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// "ListWidget", "DropDownWidget" and "MultiLineWidget", each with "Widget" as its base, and the
// lookups "GetListWidgetByName", "GetDropDownByName", "GetMultiLineByName" and
// "GetDragWidgetByName" on "Widget" (a drag widget has no class of its own: it comes as a Widget).
// Called once "Widget" is registered.
void RegisterListWidgetsLua(luakit::State* state);

void RegisterListWidget(luakit::State* state);
void RegisterDropDownWidget(luakit::State* state);
void RegisterMultiLineWidget(luakit::State* state);

}  // namespace ui

// Script bindings of the widget tree, the movers and the UI manager, kept out of the class headers
// so they need neither Lua nor luabind.
#pragma once

#include <cstdint>

#include "engine/ui/widgets/ui_widget.h"

struct lua_State;

namespace luakit {
class State;
}

namespace ui {

// A script's widget object: it holds a handle, so once the widget is gone each call on it logs
// one line and does nothing. The script classes of the widget kinds derive their objects from it.
struct WidgetRef {
  WidgetHandle handle;
};

// The widget behind a script object, or null with one log line naming the call.
UIWidget* LiveWidget(const WidgetRef& ref, const char* call);

// Pushes a script object of the widget kind's own class for the widget.
using WidgetPusher = void (*)(lua_State* L, UIWidget* widget);
// The script class that objects of that widget type get wherever a script is given a widget.
void SetWidgetPusher(int32_t type, WidgetPusher pusher);
// Pushes the script object of a widget (nil for null), of its kind's class when it has one.
void PushWidget(lua_State* L, UIWidget* widget);

// Registers, in order, the class "Widget", the classes of the widget kinds, "UIMover" with the
// mover functions, "UIManager" and the global GetUIMan.
void RegisterUIManager(luakit::State* state);

}  // namespace ui

// What a script holds for a widget: a handle, resolved at each call, so a widget that has gone
// makes the call fail softly instead of touching freed memory.
#pragma once

#include <cstdint>

#include "engine/ui/widgets/ui_widget.h"

struct lua_State;

namespace ui {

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

}  // namespace ui

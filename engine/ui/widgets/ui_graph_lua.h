// Script class of the graph widget, kept out of the class header so it needs neither Lua nor
// luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// "GraphWidget" with "Widget" as its base; graphs reach scripts in that class wherever a script is
// given a widget. Called once "Widget" is registered.
void RegisterGraphWidgetLua(luakit::State* state);

}  // namespace ui

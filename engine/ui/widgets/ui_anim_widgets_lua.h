// The particle and biped widgets' script classes, kept out of the class headers so they need
// neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// Adds the typed lookups "GetPartWidgetByName" and "GetBipedWidgetByName" to "Widget" (nil when
// no widget of that kind has the name). Called before any class derives from "Widget": a derived
// class takes the base's methods when it is registered.
void AddAnimWidgetLookups(luakit::State* state);

// Registers "Part2DWidget" followed by the particle system's own classes (unless the state has
// them already), then "BipedWidget", both derived from "Widget"; scripts handed a widget of
// either kind get its class.
void RegisterAnimWidgetsLua(luakit::State* state);

}  // namespace ui

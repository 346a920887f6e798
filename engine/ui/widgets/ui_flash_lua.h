// The flash widget's script class, kept out of the class header so it needs neither Lua nor
// luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// Adds the typed lookup "GetFlashWidgetByName" to "Widget" (nil when no flash widget has the
// name). Called before any class derives from "Widget": a derived class takes the base's
// methods when it is registered.
void AddFlashWidgetLookup(luakit::State* state);

// Registers "FlashWidget", derived from "Widget"; scripts handed a flash widget get this class.
void RegisterFlashWidgetLua(luakit::State* state);

}  // namespace ui

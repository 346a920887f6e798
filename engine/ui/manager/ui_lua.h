// Script bindings of the widget tree and the UI manager, kept out of the class headers so they need
// neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// Registers the classes "Widget" and "UIManager", the widget kinds' classes and the global GetUIMan.
// A script's widget object holds a handle: once the widget is gone, each call on it logs one line
// and does nothing.
void RegisterUILua(luakit::State* state);

}  // namespace ui

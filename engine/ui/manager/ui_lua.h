// Script bindings of the widget tree, the movers and the UI manager, kept out of the class headers
// so they need neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// Registers, in order, the class "Widget", the classes of the widget kinds, "UIMover" with the
// mover functions, "UIManager" and the global GetUIMan.
void RegisterUIManager(luakit::State* state);

}  // namespace ui

// Script bindings of the console, kept out of its header so the console needs neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace console {

class Console;

// Registers the class "Console" (method "do") and the global GetConsole, which
// gives scripts on this state the console that owns it.
void RegisterConsoleLua(Console& console, luakit::State* state);

}  // namespace console

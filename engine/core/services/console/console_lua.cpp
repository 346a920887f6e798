// Script bindings of the console: the class "Console" and the global GetConsole.
#include <luabind/luabind.hpp>

#include "engine/core/services/console/console.h"
#include "engine/core/services/console/console_lua.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace console {
namespace {

void BindDo(Console& console, const std::string& text) { console.Do(text); }

// GetConsole(): the console kept as the closure's upvalue, so each state
// answers with the console that owns it.
int GetConsoleOfState(lua_State* L) {
  auto* owner = static_cast<Console*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!owner) return 0;
  try {
    luabind::object(L, owner).push(L);
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // namespace

void RegisterConsoleLua(Console& console, luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  // "do" is a Lua keyword: scripts call it as GetConsole()["do"](GetConsole(), text).
  luabind::module(L)[luabind::class_<Console>("Console").def("do", &BindDo)];
  lua_pushlightuserdata(L, &console);
  lua_pushcclosure(L, &GetConsoleOfState, 1);
  lua_setglobal(L, "GetConsole");
}

}  // namespace console

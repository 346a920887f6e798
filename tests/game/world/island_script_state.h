// Test helper: a script state with the island's script class and the island as the global
// "glade"; the caller closes it.
#pragma once

#include <luabind/luabind.hpp>

#include "game/world/glade.h"
#include "lua.hpp"

namespace island_test {

inline lua_State* IslandScriptState(VDAGlade* island) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  VDAGlade::RegisterScript(L);
  VDAGlade::PushScriptObject(L, island);
  lua_setglobal(L, "glade");
  return L;
}

}  // namespace island_test

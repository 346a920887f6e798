// The identity of a panel table, so the loader can tell a table that contains itself.
#include "engine/ui/widgets/widget_factory.h"

#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {

const void* ScriptTableIdentity(const luakit::Object& table) {
  if (!table.IsTable()) return nullptr;
  lua_State* L = table.GetCState();
  if (!L) return nullptr;
  table.Push(L);
  const void* identity = lua_topointer(L, -1);
  lua_pop(L, 1);
  return identity;
}

}  // namespace ui

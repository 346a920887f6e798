// The running island's goal manager as the scripts' "GetGoals" answers it.
#include <luabind/luabind.hpp>

#include "game/economy/goals.h"
#include "game/screens/glade_island.h"
#include "lua.hpp"

void GladeIsland::PushGoals(lua_State* L) {
  VDAGoalManager* goals = glade_.Goals();
  if (!goals) {
    lua_pushnil(L);
    return;
  }
  // Pushing an object of a class the state does not know throws.
  VDAGoalManager::Register(L);
  luabind::object(L, goals).push(L);
}

// The high-score screen's script class and its global.
#include <luabind/luabind.hpp>

#include "engine/gameflow/game_flow_manager.h"
#include "game/screens/highscore_state.h"

namespace {
// Lets Lua refresh the high-score screen through an empty token object: each call finds the state
// again by name, so a token kept after the state has gone does nothing instead of reaching a
// deleted object.
struct HighscoreStateScript {};

VDAHighscoreState* LiveHighscore() {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow ? dynamic_cast<VDAHighscoreState*>(flow->FindState("highscore")) : nullptr;
}

void RefreshHighscoreScript(const HighscoreStateScript&, const std::string& mode, bool local) {
  if (VDAHighscoreState* state = LiveHighscore()) state->RefreshHighscore(mode, local);
}

int GetHighscoreState(lua_State* L) {
  if (!LiveHighscore()) {
    lua_pushnil(L);
    return 1;
  }
  luabind::object(L, HighscoreStateScript()).push(L);
  return 1;
}
}  // namespace

void RegisterHighscoreState(lua_State* L) {
  if (!L) return;
  // The class is registered once per Lua state, while the global function is simply set again.
  if (luabind::type(luabind::globals(L)["VDAHighscoreState"]) == LUA_TNIL)
    luabind::module(L)[luabind::class_<HighscoreStateScript>("VDAHighscoreState")
                           .def("RefreshHighscore", &RefreshHighscoreScript)];
  lua_register(L, "GetHighscoreState", &GetHighscoreState);
}

// The script class "VDABuilding": what panels, goals and the tutorial ask of a building. Scripts
// hold a building by its island and handle, looked up on every call, so a building that has gone
// answers nothing (with a log line) instead of being touched.
#pragma once

#include "engine/core/base/lifetime/handle_pool.h"

struct lua_State;
class VDABuilding;
class VDAGlade;

struct VDAScriptBuilding {
  VDAGlade* island = nullptr;
  util::Handle<VDABuilding> handle;
  // The building, or null (logged) when it or its island has gone.
  VDABuilding* Get(const char* method) const;
};

VDAScriptBuilding MakeScriptBuilding(VDABuilding& building);
// Registers the class; a state that has it already is left as it is.
void RegisterBuildingScript(lua_State* L);
// Islands announce themselves so that script handles never reach one that has gone.
void AddScriptIsland(VDAGlade* island);
void RemoveScriptIsland(VDAGlade* island);
// The island is still one a script may reach.
bool IsScriptIsland(const VDAGlade* island);

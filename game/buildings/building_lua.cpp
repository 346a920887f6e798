/*
 * Lets Lua scripts query and demolish buildings through the class VDABuilding. Each bound function
 * passes the script's island-and-handle pair to VDAScriptBuilding::Get and answers with an empty,
 * zero or false value when no building comes back. Get follows an island pointer only while it
 * stands in the shared list, so an island has to be added before its buildings can answer, and
 * removed before it is destroyed.
 */
#include "game/buildings/building_lua.h"

#include <luabind/luabind.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/world/glade.h"
#include "lua.hpp"

namespace {

// The list is built on the first call, so an island may register at any point of start-up. It
// holds plain pointers and owns none of them.
std::vector<VDAGlade*>& Islands() {
  static std::vector<VDAGlade*> islands;
  return islands;
}

std::string Name(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("GetName");
  return b ? b->name : std::string();
}
std::string Desc(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("GetDesc");
  return b ? b->descKey : std::string();
}
// A building that has gone also answers 0, so a script cannot tell that from a cost of 0; only the
// log shows the difference.
int Cost(const VDAScriptBuilding& s, const std::string& resource) {
  const VDABuilding* b = s.Get("GetCost");
  return b ? b->GetCost(resource) : 0;
}
// The upgrade the player's level offers for the building, as its panel offers it; empty for none.
std::string UpgradeName(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("GetUpgradeName");
  if (!b || !b->IsOperational() || !b->HasUpgradeAtLevel()) return std::string();
  // Reading s.island without a check is fine here: Get returns a building only after finding the
  // island non-null and listed.
  return GetBuildingData().GetUpgradeName(b->name, s.island->PlayerLevel());
}
std::string Type(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("GetType");
  return b ? b->TypeName() : std::string();
}
bool Complete(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("IsComplete");
  return b && b->IsComplete();
}
bool Destroying(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("IsDestroying");
  return b && b->demolishing;
}
bool Working(const VDAScriptBuilding& s) {
  const VDABuilding* b = s.Get("IsWorking");
  return b && b->working;
}
bool Destroy(const VDAScriptBuilding& s) {
  VDABuilding* b = s.Get("Destroy");
  return b && b->Destroy();
}
bool WorkshopConnection(const VDAScriptBuilding& s) {
  VDABuilding* b = s.Get("CheckWorkshopConnection");
  return b && b->connectionCount > 0 && s.island->IsBuildingConnected(*b, true, false);
}
// The question covers the building's full maxWorkers, not just the places still open.
bool Workforce(const VDAScriptBuilding& s, bool freeOnly) {
  VDABuilding* b = s.Get("CheckWorkforceAvailable");
  return b && s.island->CheckAvailableWorkers(b->maxWorkers, freeOnly);
}

}  // namespace

VDABuilding* VDAScriptBuilding::Get(const char* method) const {
  const std::vector<VDAGlade*>& islands = Islands();
  VDABuilding* b = nullptr;
  // The pointer is compared with the list before it is followed, so a stale island is never
  // dereferenced.
  if (island && std::find(islands.begin(), islands.end(), island) != islands.end()) b = island->Resolve(handle);
  if (!b) LOG_WARNING("VDABuilding:" << method << "() -- the building is gone; nothing done");
  return b;
}

VDAScriptBuilding MakeScriptBuilding(VDABuilding& building) {
  return VDAScriptBuilding{building.Island(), building.handle};
}

void AddScriptIsland(VDAGlade* island) { Islands().push_back(island); }

void RemoveScriptIsland(VDAGlade* island) {
  std::vector<VDAGlade*>& islands = Islands();
  // Takes out every copy of the pointer, so one removal is enough even if the island was added
  // twice.
  islands.erase(std::remove(islands.begin(), islands.end(), island), islands.end());
}

bool IsScriptIsland(const VDAGlade* island) {
  const std::vector<VDAGlade*>& islands = Islands();
  return island && std::find(islands.begin(), islands.end(), island) != islands.end();
}

void RegisterBuildingScript(lua_State* L) {
  if (!L) return;
  // Registering twice would replace the class under scripts that already hold its objects.
  lua_getglobal(L, "VDABuilding");
  const bool present = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (present) return;
  // The free functions act as methods because luabind passes the object as their first argument.
  // No constructor is registered, so scripts only get objects handed to them from C++.
  luabind::module(L)[luabind::class_<VDAScriptBuilding>("VDABuilding")
                         .def("GetName", &Name)
                         .def("GetDesc", &Desc)
                         .def("GetCost", &Cost)
                         .def("GetType", &Type)
                         .def("GetUpgradeName", &UpgradeName)
                         .def("IsComplete", &Complete)
                         .def("IsDestroying", &Destroying)
                         .def("IsWorking", &Working)
                         .def("Destroy", &Destroy)
                         .def("CheckWorkshopConnection", &WorkshopConnection)
                         .def("CheckWorkforceAvailable", &Workforce)];
}

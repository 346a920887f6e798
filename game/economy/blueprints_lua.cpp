// Script bindings of the blueprint table: the class "VDABlueprints" and the global "GetBlueprints".
#include <luabind/luabind.hpp>

#include "engine/script/table_readers.h"
#include "game/economy/blueprints.h"
#include "lua.hpp"

namespace {

// Scripts pass levels as numbers; NaN and out-of-range values reach the table through the engine's
// range-checked conversion.
bool BindIsOwned(const VDABlueprints& b, const std::string& name, double level) {
  return b.IsOwned(name, script::NumberToInt32(level));
}
void BindSetOwned(VDABlueprints& b, const std::string& name) { b.SetOwned(name); }
int BindGetCost(const VDABlueprints& b, const std::string& name) { return b.GetCost(name); }
int BindGetLevel(const VDABlueprints& b, const std::string& name) { return b.GetLevel(name); }
bool BindIsResearching(const VDABlueprints& b, const std::string& name) { return b.IsResearching(name); }
void BindSetResearching(VDABlueprints& b, const std::string& name) { b.SetResearching(name); }
VDABlueprints* Table() { return &GetBlueprints(); }

}  // namespace

void VDABlueprints::Register(lua_State* L) {
  if (!L || luabind::type(luabind::globals(L)["VDABlueprints"]) != LUA_TNIL) return;
  // No constructor: scripts reach the one table.
  luabind::module(L)[luabind::class_<VDABlueprints>("VDABlueprints")
                         .def("IsOwned", &BindIsOwned)
                         .def("SetOwned", &BindSetOwned)
                         .def("ResetAll", &VDABlueprints::ResetAll)
                         .def("GetCost", &BindGetCost)
                         .def("GetLevel", &BindGetLevel)
                         .def("IsResearching", &BindIsResearching)
                         .def("SetResearching", &BindSetResearching),
                     luabind::def("GetBlueprints", &Table)];
}

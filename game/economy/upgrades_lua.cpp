// Script bindings of the upgrades: the class "VDAUpgrades" and the global "GetUpgrades".
#include <luabind/luabind.hpp>

#include "game/economy/upgrades.h"
#include "lua.hpp"

namespace {
// Gives scripts the shared upgrades object and two of its methods. The wrappers take std::string,
// which luabind converts from a script string, and pass it on as a string_view.
bool IsAvailable(const VDAUpgrades& u, const std::string& name) { return u.IsUpgradeAvailable(name); }
bool Add(VDAUpgrades& u, const std::string& name) { return u.AddUpgrade(name); }
VDAUpgrades* Table() { return &GetUpgrades(); }
}  // namespace

void VDAUpgrades::Register(lua_State* L) {
  // The null test comes first, since the lookup needs a state.
  if (!L || luabind::type(luabind::globals(L)["VDAUpgrades"]) != LUA_TNIL) return;
  luabind::module(L)[luabind::class_<VDAUpgrades>("VDAUpgrades")
                         .def("IsUpgradeAvailable", &IsAvailable)
                         .def("AddUpgrade", &Add),
                     luabind::def("GetUpgrades", &Table)];
}

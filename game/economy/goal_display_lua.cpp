// Script bindings of the goal manager: the class "VDAGoalManager". The game's registration adds the
// global "GetGoals", which answers the running island's manager or nil.
#include <luabind/luabind.hpp>

#include <cmath>
#include <limits>

#include "game/economy/goals.h"
#include "lua.hpp"

namespace {

bool BindItemSale(VDAGoalManager& m, const std::string& name, double count) {
  if (std::isnan(count)) count = 0.0;
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  return m.OnItemSale(name, static_cast<int32_t>(count > kMax ? kMax : count < kMin ? kMin : count));
}

}  // namespace

// Can be called again on the same state: once the global exists, a further call returns before the
// class is registered a second time. A null state is ignored.
void VDAGoalManager::Register(lua_State* L) {
  if (!L) return;
  lua_getglobal(L, "VDAGoalManager");
  const bool present = !lua_isnil(L, -1);
  // Popped before the early return, so the Lua stack is left as it was found on both paths.
  lua_pop(L, 1);
  if (present) return;
  luabind::module(L)[luabind::class_<VDAGoalManager>("VDAGoalManager")
                         .def("OnItemSale", &BindItemSale)
                         .def("OnAddBuilding", &VDAGoalManager::OnAddBuilding)
                         .def("OnAddCritter", &VDAGoalManager::OnAddCritter)
                         .def("OnAddPlant", &VDAGoalManager::OnAddPlant)
                         .def("GetCurrentGoalName", &VDAGoalManager::GetCurrentGoalName)
                         .def("GetCurrentGoalDesc", &VDAGoalManager::GetCurrentGoalDesc)
                         .def("GetNextLevel", &VDAGoalManager::NextLevel)
                         .def("RenderDebug", &VDAGoalManager::RenderDebug)
                         .def("RefreshCurrentGoalUI", &VDAGoalManager::RefreshCurrentGoalUI)
                         .def("RefreshGoalListUI", &VDAGoalManager::RefreshGoalListUI)];
}

// Script bindings of the resource store: the class "VDAResource" and the global "GetResource".
#include <luabind/luabind.hpp>

#include <cmath>
#include <limits>

#include "game/economy/resources.h"
#include "lua.hpp"

namespace {

// Script numbers reach the counts saturated: NaN is 0 and nothing wraps.
int64_t Amount(double value) {
  // NaN fails both comparisons below and would reach the cast, whose result is then undefined, so
  // it is caught first.
  if (std::isnan(value)) return 0;
  constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
  // 1e12 becomes 2147483647 here, and a count set from it is then clamped to kMaxResourceCount.
  if (value > kLimit) return std::numeric_limits<int32_t>::max();
  if (value < -kLimit) return -std::numeric_limits<int32_t>::max();
  // The cast drops the fraction toward zero: 2.9 gives 2, and -0.5 gives 0, which no longer counts
  // as negative.
  return static_cast<int64_t>(value);
}

// These free functions take the store as first argument, so luabind binds them like methods. They
// turn script strings and numbers into the types the store expects.
int GetC(const VDAResource& s, const std::string& name) { return s.GetResourceC(name); }
void SetC(VDAResource& s, const std::string& name, double n) { s.SetResourceC(name, Amount(n)); }
bool Decrease(VDAResource& s, const std::string& name, double n) { return s.DecreaseResource(name, Amount(n)); }
bool Increase(VDAResource& s, const std::string& name, double n) { return s.IncreaseResource(name, Amount(n)); }
double IncreaseToMax(VDAResource& s, const std::string& name, double n) {
  // The part not added is at most 32 bits wide in size, so a double holds it exactly.
  return static_cast<double>(s.IncreaseResourceToMax(name, Amount(n)));
}
int MaxCapacity(const VDAResource& s) { return s.GetMaxCapacity(); }
int CurrentCapacity(const VDAResource& s) { return s.GetCurrentCapacity(); }
int Produce(const VDAResource& s, const std::string& building) { return s.HasProduceGoods(building); }
// Calling the short form here uses the current player level and spares the binding a choice
// between two overloads.
bool Plant(const VDAResource& s, const std::string& name) { return s.CanPlant(name); }
bool ProduceFlag(const VDAResource& s, const std::string& name) { return s.CanProduce(name); }
bool Research(const VDAResource& s, const std::string& name) { return s.CanResearch(name); }
// Builds the store if needed and hands out a plain pointer. A script must not keep it across
// DestroyResourceTables.
VDAResource* Store() { return &GetResource(); }

}  // namespace

void VDAResource::Register(lua_State* L) {
  // With no state there is nothing to bind to, so the call does nothing.
  if (!L) return;
  // No constructor: scripts reach the one store and cannot make their own.
  luabind::module(L)[luabind::class_<VDAResource>("VDAResource")
                         .def("GetResourceC", &GetC)
                         .def("SetResourceC", &SetC)
                         .def("DecreaseResource", &Decrease)
                         .def("IncreaseResource", &Increase)
                         .def("IncreaseResourceToMax", &IncreaseToMax)
                         .def("GetMaxCapacity", &MaxCapacity)
                         .def("GetCurrentCapacity", &CurrentCapacity)
                         .def("RefreshCapacity", &VDAResource::RefreshCapacity)
                         .def("HasProduceGoods", &Produce)
                         .def("CanPlant", &Plant)
                         .def("CanProduce", &ProduceFlag)
                         .def("CanResearch", &Research)
                         .def("ResetAll", &VDAResource::ResetAll),
                     luabind::def("GetResource", &Store)];
}

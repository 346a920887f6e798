// Script bindings of the tuning constants: the class "VDAConstants" and the global "GetConstant".
#include <luabind/luabind.hpp>

#include "game/shell/constants.h"
#include "lua.hpp"

namespace {
int32_t BindGetInt(const VDAConstants& c, const std::string& name) { return c.GetInt(name); }
float BindGetFloat(const VDAConstants& c, const std::string& name) { return c.GetFloat(name); }
VDAConstants* BindGetConstant() { return &GetConstant(); }
}  // namespace

void VDAConstants::Register(lua_State* L) {
  if (!L) return;
  // No constructor: scripts reach the one set of constants and never own it.
  luabind::module(L)[luabind::class_<VDAConstants>("VDAConstants")
                         .def("GetInt", &BindGetInt)
                         .def("GetFloat", &BindGetFloat),
                     luabind::def("GetConstant", &BindGetConstant)];
}

// Script bindings of the bone-animation library: the global ConvertAnimations.
#include "engine/anim/bones/bones_lua.h"

#include <luabind/luabind.hpp>

#include "engine/anim/bones/biped_animation.h"
#include "lua.hpp"

namespace bones {

namespace {
void ConvertAnimations() { GetBipedAnimations().ExportAllToBinary(); }
}  // namespace

void RegisterBonesLua(lua_State* state) {
  if (!state) return;
  luabind::module(state)[luabind::def("ConvertAnimations", &ConvertAnimations)];
}

}  // namespace bones

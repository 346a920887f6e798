// Script bindings of the bone-animation library, kept out of its header so the library
// needs neither Lua nor luabind.
#pragma once

struct lua_State;

namespace bones {
// Registers the global ConvertAnimations, which loads every "anim" and "bganim" script
// animation and writes every animation held in the binary form.
void RegisterBonesLua(lua_State* state);
}  // namespace bones

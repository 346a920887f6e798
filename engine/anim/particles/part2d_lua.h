// Registration of the script classes "Part2D" and "PartGroup".
#pragma once

struct lua_State;

namespace part2d {

// Vectors cross as arrays of two numbers, the form the particle files use.
void RegisterPartGroupScript(lua_State* L);
void RegisterPart2DScript(lua_State* L);

}  // namespace part2d

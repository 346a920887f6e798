// The game's script classes and globals on the console's state, registered once while the game
// loads.
#pragma once

struct lua_State;

void RegisterGameScript(lua_State* L);

// Data files read for code: the file runs in a data state of its own, and the code's state gets
// a copy of what it set, so that a data file never runs with the code's libraries.
#pragma once

#include <string_view>

struct lua_State;

namespace script {

// How deep a copied table may nest; deeper tables arrive as nil (a data file's records nest a
// few levels).
constexpr int kMaxCopyDepth = 64;

// Runs the file in a data state and copies into `into` every global it set: booleans, numbers,
// strings and tables of them (shared and self-holding tables keep their shape). Functions and
// other values are left out. False when the file does not run (logged by the loader); nothing
// is copied then.
bool ReadDataFileInto(lua_State* into, std::string_view path);

// The script function "ReadDataFile(file)" → true when the file ran: ReadDataFileInto on the
// calling state. Never raises.
int ReadDataFileFunction(lua_State* L);

}  // namespace script

// Data files read for code: the file runs in a data state of its own, and the code's state gets
// a copy of what it set, so that a data file never runs with the code's libraries.
#pragma once

#include <cstddef>
#include <string_view>

struct lua_State;

namespace script {

// How deep a copied table may nest; deeper tables arrive as nil (a data file's records nest a
// few levels).
constexpr int kMaxCopyDepth = 64;
// The most one data file may hand to the code's state, which has no memory cap of its own: the
// game's largest table is a few thousand values. A file that sets more is not copied at all.
constexpr size_t kMaxCopyValues = 200'000;
constexpr size_t kMaxCopyTextBytes = size_t{4} << 20;

// Runs the file in a data state and copies into `into` every global it set: booleans, numbers,
// strings and tables of them (shared and self-holding tables keep their shape), read raw.
// Functions and other values are left out, and so are names with a NUL. False when the file
// does not run (logged by the loader) or sets more than the bounds above; nothing is copied then.
bool ReadDataFileInto(lua_State* into, std::string_view path);

// The script function "ReadDataFile(file)" → true when the file ran: ReadDataFileInto on the
// calling state. Never raises.
int ReadDataFileFunction(lua_State* L);

}  // namespace script

// Script bindings of the archive, kept out of the archive's own header so the
// file layer needs neither Lua nor luabind.
#pragma once

struct lua_State;

namespace vfs {
// Registers the script class "Archive" and the global CreateArchive, which
// gives scripts an empty archive of their own to fill and save.
void RegisterArchiveLua(lua_State* state);
}  // namespace vfs

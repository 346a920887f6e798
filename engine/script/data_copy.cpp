// Data files read for code: run in a data state, their globals copied over.
#include "engine/script/data_copy.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"

namespace script {
namespace {

// What one copy works with; it lives outside the protected call, which Lua may unwind.
struct CopyJob {
  lua_State* from = nullptr;
  const std::vector<std::string>* names = nullptr;
  int seen = 0;  // index in `to` of the table: source table -> its copy
  int leftOut = 0;
  std::vector<std::string> kept;  // names of the code's own that a data file may not replace
};

// Whether the global at the top of `to` belongs to the code: a function, an object of a bound
// class or a library table. A data file naming one of them (os = {}, ReloadGame = 1) would
// break the code's state, not feed it.
bool IsCodeValue(lua_State* to) {
  switch (lua_type(to, -1)) {
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
    case LUA_TTHREAD: return true;
    case LUA_TTABLE: break;
    default: return false;
  }
  lua_getfield(to, LUA_REGISTRYINDEX, "_LOADED");
  bool library = false;
  if (lua_istable(to, -1)) {
    lua_pushnil(to);
    while (!library && lua_next(to, -2) != 0) {
      library = lua_rawequal(to, -1, -4) != 0;
      lua_pop(to, 1);
    }
    if (library) lua_pop(to, 1);  // the key the walk stopped at
  }
  lua_pop(to, 1);
  return library;
}

// Pushes onto `to` the copy of the value at the absolute index `at` of `from`; nil for what a
// copy cannot carry.
void PushCopy(CopyJob& job, int at, lua_State* to, int depth) {
  lua_State* from = job.from;
  switch (lua_type(from, at)) {
    case LUA_TBOOLEAN: lua_pushboolean(to, lua_toboolean(from, at)); return;
    case LUA_TNUMBER: lua_pushnumber(to, lua_tonumber(from, at)); return;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(from, at, &length);
      lua_pushlstring(to, text, length);
      return;
    }
    case LUA_TTABLE: break;
    case LUA_TNIL: lua_pushnil(to); return;
    default:
      ++job.leftOut;
      lua_pushnil(to);
      return;
  }
  if (depth >= kMaxCopyDepth) {
    ++job.leftOut;
    lua_pushnil(to);
    return;
  }
  luaL_checkstack(to, 4, "copying a data table");
  lua_pushlightuserdata(to, const_cast<void*>(lua_topointer(from, at)));
  lua_rawget(to, job.seen);
  if (!lua_isnil(to, -1)) return;
  lua_pop(to, 1);
  lua_newtable(to);
  lua_pushlightuserdata(to, const_cast<void*>(lua_topointer(from, at)));
  lua_pushvalue(to, -2);
  lua_rawset(to, job.seen);
  if (!lua_checkstack(from, 3)) {
    ++job.leftOut;
    return;
  }
  // Raw reads only: a data file's metatables run nothing here.
  lua_pushnil(from);
  while (lua_next(from, at) != 0) {
    const int key = lua_gettop(from) - 1;
    PushCopy(job, key, to, depth + 1);
    if (lua_isnil(to, -1)) {
      lua_pop(to, 1);
    } else {
      PushCopy(job, key + 1, to, depth + 1);
      if (lua_isnil(to, -1))
        lua_pop(to, 2);
      else
        lua_rawset(to, -3);
    }
    lua_pop(from, 1);
  }
}

// Runs in `to` under lua_cpcall: a memory error there unwinds to the caller, not over it.
int CopyGlobals(lua_State* to) {
  CopyJob& job = *static_cast<CopyJob*>(lua_touserdata(to, 1));
  lua_newtable(to);
  job.seen = lua_gettop(to);
  for (const std::string& name : *job.names) {
    lua_pushlstring(to, name.data(), name.size());
    lua_rawget(to, LUA_GLOBALSINDEX);
    const bool code = IsCodeValue(to);
    lua_pop(to, 1);
    if (code) {
      job.kept.push_back(name);
      continue;
    }
    lua_getfield(job.from, LUA_GLOBALSINDEX, name.c_str());
    PushCopy(job, lua_gettop(job.from), to, 0);
    lua_pop(job.from, 1);
    lua_setfield(to, LUA_GLOBALSINDEX, name.c_str());
  }
  return 0;
}

// The names of the global table's string keys.
std::vector<std::string> GlobalNames(lua_State* L) {
  std::vector<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* name = lua_tolstring(L, -2, &length);
      names.emplace_back(name, length);
    }
    lua_pop(L, 1);
  }
  return names;
}

}  // namespace

bool ReadDataFileInto(lua_State* into, std::string_view path) {
  StatePtr data = CreateDataState();
  if (!data || !into) return false;
  lua_State* from = data->GetCState();
  const std::vector<std::string> before = GlobalNames(from);
  if (!LoadScriptFile(data.get(), path)) return false;
  // What the file set: the names a fresh data state does not have.
  const std::unordered_set<std::string> libraries(before.begin(), before.end());
  std::vector<std::string> set;
  for (std::string& name : GlobalNames(from))
    if (!libraries.count(name)) set.push_back(std::move(name));
  CopyJob job;
  job.from = from;
  job.names = &set;
  if (lua_cpcall(into, CopyGlobals, &job) != 0) {
    LOG_ERROR("The data of " << path
                             << " could not be copied: " << (lua_tostring(into, -1) ? lua_tostring(into, -1) : ""));
    lua_pop(into, 1);
    return false;
  }
  if (!job.kept.empty()) {
    std::string names;
    for (const std::string& name : job.kept) names += (names.empty() ? "" : ", ") + name;
    LOG_WARNING("Data file " << path << " sets names of the code, which keep their values: " << names);
  }
  if (job.leftOut > 0)
    LOG_WARNING("Data file " << path << ": " << job.leftOut
                             << " values that are no data (functions, or tables nested past " << kMaxCopyDepth
                             << " levels) are left out");
  return true;
}

int ReadDataFileFunction(lua_State* L) {
  bool ran = false;
  if (lua_type(L, 1) != LUA_TSTRING) {
    LOG_SCRIPT("ReadDataFile: the file name must be a string");
  } else {
    try {
      size_t length = 0;
      const char* name = lua_tolstring(L, 1, &length);
      ran = ReadDataFileInto(L, std::string_view(name, length));
    } catch (...) {
      ran = false;
    }
  }
  lua_pushboolean(L, ran ? 1 : 0);
  return 1;
}

}  // namespace script

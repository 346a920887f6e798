// Data files read for code: run in a data state, their globals copied over.
#include "engine/script/data_copy.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"

namespace script {
namespace {

// What one copy works with; it lives outside the protected call, which Lua may unwind.
struct CopyJob {
  lua_State* from = nullptr;
  const std::unordered_set<std::string>* libraries = nullptr;  // names a fresh data state has
  int seen = 0;  // index in `to` of the table: source table -> its copy
  int leftOut = 0;
  size_t values = 0;       // values copied so far
  size_t textBytes = 0;    // bytes of the strings copied so far
  bool tooLarge = false;
  std::vector<std::string> kept;     // names of the code's own that a data file may not replace
  std::vector<std::string> odd;      // names with a NUL, which the code's state would read cut short
  std::string name;                  // the global being copied
};

// The slots of `from`'s stack the copy may use: a key and a value for each level of nesting.
constexpr int kFromSlots = 2 * kMaxCopyDepth + 8;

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

// Counts one value (and its text) against what one copy may carry; past it the copy stops.
void Count(CopyJob& job, lua_State* to, size_t textBytes) {
  ++job.values;
  job.textBytes += textBytes;
  if (job.values <= kMaxCopyValues && job.textBytes <= kMaxCopyTextBytes) return;
  job.tooLarge = true;
  luaL_error(to, "the data is larger than a data file may hand to the code");
}

// Pushes onto `to` the copy of the value at the absolute index `at` of `from`; nil for what a
// copy cannot carry. Only raw reads of `from`, which neither allocate nor run anything there:
// the data state's metatables stay out of the copy, and nothing of it can raise outside its own
// protected calls.
void PushCopy(CopyJob& job, int at, lua_State* to, int depth) {
  lua_State* from = job.from;
  switch (lua_type(from, at)) {
    case LUA_TBOOLEAN: Count(job, to, 0); lua_pushboolean(to, lua_toboolean(from, at)); return;
    case LUA_TNUMBER: Count(job, to, 0); lua_pushnumber(to, lua_tonumber(from, at)); return;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(from, at, &length);
      Count(job, to, length);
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
  Count(job, to, 0);
  lua_newtable(to);
  lua_pushlightuserdata(to, const_cast<void*>(lua_topointer(from, at)));
  lua_pushvalue(to, -2);
  lua_rawset(to, job.seen);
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

// Runs in `to` under lua_cpcall: a memory error or a copy too large unwinds to the caller, not
// over it. The values are gathered first and set only once all of them are copied, so that a
// copy that stops leaves the code's globals as they were.
int CopyGlobals(lua_State* to) {
  CopyJob& job = *static_cast<CopyJob*>(lua_touserdata(to, 1));
  lua_State* from = job.from;
  lua_newtable(to);
  job.seen = lua_gettop(to);
  lua_newtable(to);
  const int gathered = lua_gettop(to);
  lua_pushnil(from);
  while (lua_next(from, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(from, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* chars = lua_tolstring(from, -2, &length);
      // Kept in the job: an error here unwinds without running destructors.
      std::string& name = job.name;
      name.assign(chars, length);
      if (job.libraries->count(name) == 0) {
        if (name.find('\0') != std::string::npos) {
          job.odd.push_back(name);
        } else {
          lua_pushlstring(to, name.data(), name.size());
          lua_rawget(to, LUA_GLOBALSINDEX);
          const bool code = IsCodeValue(to);
          lua_pop(to, 1);
          if (code) {
            job.kept.push_back(name);
          } else {
            lua_pushlstring(to, name.data(), name.size());
            PushCopy(job, lua_gettop(from), to, 0);
            lua_rawset(to, gathered);
          }
        }
      }
    }
    lua_pop(from, 1);
  }
  lua_pushnil(to);
  while (lua_next(to, gathered) != 0) {
    lua_pushvalue(to, -2);
    lua_insert(to, -2);
    lua_rawset(to, LUA_GLOBALSINDEX);
  }
  return 0;
}

// Grows `from`'s stack for the copy under its own protected call: growing may fail for memory.
int ReserveSlots(lua_State* from) {
  luaL_checkstack(from, kFromSlots + 4, "copying a data table");
  return 0;
}

// The names of the global table's string keys.
std::unordered_set<std::string> GlobalNames(lua_State* L) {
  std::unordered_set<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      size_t length = 0;
      const char* name = lua_tolstring(L, -2, &length);
      names.emplace(name, length);
    }
    lua_pop(L, 1);
  }
  return names;
}

// A name for the log: its NULs shown as \0, a long one cut.
std::string Printable(const std::string& name) {
  std::string shown;
  for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return util::LoggedName(shown);
}

// Names for one log line: as many as fit well inside the log's line buffer (a longer piece would
// be dropped whole), then how many more there are.
constexpr size_t kListedBytes = 2048;
std::string Listed(const std::vector<std::string>& names) {
  std::string list;
  size_t shown = 0;
  for (const std::string& name : names) {
    const std::string next = Printable(name);
    if (shown > 0 && list.size() + 2 + next.size() > kListedBytes) break;
    list += (shown > 0 ? ", " : "") + next;
    ++shown;
  }
  if (shown < names.size()) list += " and " + std::to_string(names.size() - shown) + " more";
  return list;
}

}  // namespace

bool ReadDataFileInto(lua_State* into, std::string_view path) {
  StatePtr data = CreateDataState();
  if (!data || !into) return false;
  lua_State* from = data->GetCState();
  const std::unordered_set<std::string> libraries = GlobalNames(from);
  if (!LoadScriptFile(data.get(), path)) return false;
  if (lua_cpcall(from, ReserveSlots, nullptr) != 0 || !lua_checkstack(from, kFromSlots)) {
    LOG_ERROR("The data of " << path << " could not be copied: out of memory");
    return false;
  }
  CopyJob job;
  job.from = from;
  job.libraries = &libraries;
  if (lua_cpcall(into, CopyGlobals, &job) != 0) {
    if (job.tooLarge) {
      LOG_ERROR("The data of " << path << " is not copied: it holds more than " << kMaxCopyValues << " values or "
                               << kMaxCopyTextBytes << " bytes of text");
    } else {
      LOG_ERROR("The data of " << path << " could not be copied: "
                               << (lua_tostring(into, -1) ? lua_tostring(into, -1) : ""));
    }
    lua_pop(into, 1);
    return false;
  }
  if (!job.kept.empty())
    LOG_WARNING("Data file " << util::LoggedName(path)
                             << " sets names of the code, which keep their values: " << Listed(job.kept));
  if (!job.odd.empty())
    LOG_WARNING("Data file " << util::LoggedName(path) << " sets names with a NUL, which are left out: "
                             << Listed(job.odd));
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

// Script states with the engine's print and dofile, and the script file loader.
#include "engine/script/scripthelper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "lua.hpp"
#include <luabind/luabind.hpp>

namespace script {
namespace {

// Called by Lua itself, in the middle of raising an error: must not throw.
void LanguageErrorHook(const char* message) noexcept {
  try {
    LogScriptError(message);
  } catch (...) {
  }
}

// The log drops a piece longer than its line buffer whole: a longer text is
// cut (at a character boundary) so that it, its mark and the level tag fit.
std::string FitLogLine(const std::string& text) {
  constexpr size_t kTagRoom = 32;
  const std::string mark = "... [cut, " + std::to_string(text.size()) + " bytes in all]";
  const size_t room = util::Log::kCapacity - 1 - kTagRoom - mark.size();
  if (text.size() <= room + mark.size()) return text;
  size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut) + mark;
}

// print, LOG and _ALERT: strings as they are, numbers as tostring writes
// them, everything else skipped, nothing in between; one script line.
int EnginePrint(lua_State* L) {
  // Only non-raising Lua calls below: a Lua error here would longjmp over
  // the std::string.
  try {
    std::string text;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      const int type = lua_type(L, i);
      if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* piece = lua_tolstring(L, i, &length);
        text.append(piece, length);
      } else if (type == LUA_TNUMBER) {
        char number[64];
        std::snprintf(number, sizeof(number), LUA_NUMBER_FMT, lua_tonumber(L, i));
        text += number;
      }
    }
    if (!text.empty()) LOG_SCRIPT(FitLogLine(text));
  } catch (...) {
  }
  return 0;
}

// dofile through the virtual file system; never raises, returns nothing.
int EngineDofile(lua_State* L) {
  try {
    if (lua_type(L, 1) != LUA_TSTRING) {
      LOG_SCRIPT("Unable to load file!");
      return 0;
    }
    size_t length = 0;
    const char* chars = lua_tolstring(L, 1, &length);
    const std::string name(chars, length);
    util::FileData file;
    if (!vfs::FileSystem::Instance().LoadFile(name, file)) {
      LOG_SCRIPT("Unable to load script file " << name);
      return 0;
    }
    std::string error;
    const auto* data = reinterpret_cast<const char*>(file.buffer);
    if (luakit::RunBuffer(L, data, static_cast<size_t>(file.size), nullptr, &error) != luakit::RunResult::Ok) {
      LOG_SCRIPT("Error executing block from " << name);
    }
  } catch (...) {
  }
  return 0;
}

// Runs inside lua_cpcall, so a failure while opening luabind becomes a
// result instead of an unprotected error.
int OpenLuabind(lua_State* L) {
  luabind::open(L);
  return 0;
}

}  // namespace

void* ScriptAlloc(void*, void* block, size_t, size_t newSize) {
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  if (!block) return std::calloc(1, newSize);
  // A failed reallocation returns null and leaves the block to Lua, which
  // raises its memory error.
  return std::realloc(block, newSize);
}

namespace {
NewStateHook g_newStateHook = nullptr;
}  // namespace

void SetNewStateHook(NewStateHook hook) { g_newStateHook = hook; }

StatePtr CreateState() {
  lua_setlogerror(LanguageErrorHook);
  luakit::SetAllocFunction(ScriptAlloc, nullptr);
  StatePtr state = luakit::State::Create(true);
  if (!state) return nullptr;
  if (lua_cpcall(state->GetCState(), OpenLuabind, nullptr) != 0) {
    LOG_ERROR("Unable to open the class binding layer on a script state");
    return nullptr;
  }
  for (const char* name : {"LOG", "_ALERT", "print"}) state->RegisterFunction(name, EnginePrint);
  state->RegisterFunction("dofile", EngineDofile);
  if (g_newStateHook) g_newStateHook(state->GetCState());
  return state;
}

bool LoadScriptFile(luakit::State* state, std::string_view path) {
  if (path.empty()) {
    LOG_ERROR("Failed to load script file " << path << ". Program may become unstable.");
    return false;
  }
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(path, file)) {
    LOG_SCRIPT("Unable to load script file " << path);
    return false;
  }
  return RunScriptBuffer(state, file);
}

bool RunScriptBuffer(luakit::State* state, const util::FileData& file) {
  std::string error;
  const auto* data = reinterpret_cast<const char*>(file.buffer);
  if (!state || state->RunBuffer(data, static_cast<size_t>(file.size), nullptr, &error) != luakit::RunResult::Ok) {
    LOG_SCRIPT("Unable to parse script file " << file.name);
    return false;
  }
  LOG_INIT("LUA Script loaded from " << file.name);
  return true;
}

void LogScriptError(const char* text) {
  if (!text) return;
  LOG_SCRIPT(text);
}

}  // namespace script

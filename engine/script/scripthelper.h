// Creation of the engine's script states and loading of script files into them.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/lua/script_kit.h"

namespace util {
class FileData;
}

namespace script {

using StatePtr = std::unique_ptr<luakit::State>;

// The allocation function of every engine state: realloc/free, with fresh
// blocks zero-filled.
void* ScriptAlloc(void* user, void* block, size_t oldSize, size_t newSize);

// A new engine state: standard libraries, the log-writing print/LOG/_ALERT and
// the archive-aware dofile. Null when Lua cannot make a state.
StatePtr CreateState();

// A state for data files (levels, scenes, the editors' files): the base
// library without dofile and loadfile, whose load and loadstring take source
// text only; string, table and math; the log-writing print/LOG/_ALERT. No
// os, io, package, debug or class bindings: a data file reaches nothing
// beyond its own state. Its files must be source text. Null when Lua cannot
// make a state.
StatePtr CreateDataState();

// Called with every state CreateState and CreateDataState make, last; null (the default) for
// none. Fuzz targets limit and sandbox through it the states that the readers they drive make
// for themselves.
using NewStateHook = void (*)(lua_State* L);
void SetNewStateHook(NewStateHook hook);

// Reads path through the virtual file system and runs it; true when it ran.
bool LoadScriptFile(luakit::State* state, std::string_view path);

// Compiles and runs a loaded file, named after it in error messages; true on
// success. Precompiled chunks are refused.
bool RunScriptBuffer(luakit::State* state, const util::FileData& file);

// One script-level log line; null writes nothing. Errors of the script
// language reach the log through this.
void LogScriptError(const char* text);

}  // namespace script

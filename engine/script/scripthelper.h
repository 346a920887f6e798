// Creation of the engine's script states and loading of script files into them.
#pragma once

#include <cstddef>
#include <cstdint>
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

// A new engine state for code: the base library, string, table, math, os with
// only clock, date, difftime and time, io with only type and open; io.open and
// loadfile take names inside the game folder (the working folder) only; no package and
// no debug; the class bindings, the log-writing print/LOG/_ALERT, the
// archive-aware dofile and ReadDataFile(file) for data files (data_copy.h).
// Script text of content (handlers, goal scripts) runs here, so nothing in it
// runs a command, loads native code or touches files elsewhere. Null when Lua
// cannot make a state.
StatePtr CreateState();

// A state for data files (levels, scenes, tables, the editors' files): the
// base library without dofile, loadfile and newproxy, whose load and loadstring take source
// text only; string, table and math; the log-writing print/LOG/_ALERT. No
// os, io, package, debug or class bindings: a data file reaches nothing
// beyond its own state. Its files must be source text. Null when Lua cannot
// make a state.
//
// A data state runs under limits: its instructions and its memory are
// counted for the state's whole life, and a
// script that goes past them stops with an error. The defaults lie far above
// what any of the game's data files needs.
//
// The library's work inside one instruction (matching a pattern, shifting
// table elements, sorting, copying long strings, collecting garbage) counts
// against the steps as well, and a pattern may nest its items only so deep.
// So does every instruction a coroutine runs, however short it is, and the
// collector cannot be tuned: collectgarbage "setpause" and "setstepmul" raise.
// What the state's print/LOG/_ALERT and its errors write to the log is
// bounded per state and, for all data states together, per run: later lines
// are dropped, the first time with one line that says so.
struct DataLimits {
  int64_t steps = 20'000'000;      // virtual-machine instructions
  size_t memoryBytes = 64u << 20;  // the state's whole memory
  size_t logBytes = 64u << 10;     // what it may write to the log
};
DataLimits DefaultDataLimits();
StatePtr CreateDataState(const DataLimits& limits = DefaultDataLimits());

// What all data states together may write to the log in one run. Setting it
// starts the run's count afresh.
constexpr size_t kDataLogBytesPerRun = 4u << 20;
void SetDataLogRunLimit(size_t bytes = kDataLogBytesPerRun);

// Closes a state, its finalisers under a step budget when it is a code state (a data state's run
// under what is left of its own): Lua runs the finalisers left at the close, and one that content
// made (newproxy's __gc, a script class's __finalize) and that never returns would keep the
// process alive after the game has ended. Past the budget every finaliser still to run stops at
// its first instruction, and one line says so.
void CloseState(StatePtr state);

// Which limit a data state went past, if any (None for any other state).
enum class DataOverrun { None, Steps, Memory };
DataOverrun GetDataOverrun(luakit::State* state);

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

// Whether a file name a script gives stays in the game folder (the working folder of the running
// game): a relative name without a NUL or a ".." component whose file, once links are followed,
// still lies below that folder. io.open and loadfile of the code state go further: they open the
// file once, walking down from the folder, so no link swapped in after a look is followed out.
bool InsideGameFolder(std::string_view name);

// Whether a name a script gives may stand for a place in the game folder at all, before the disk
// is asked: relative, without a NUL, a drive or a ".." component.
bool IsGameFolderName(std::string_view name);

// For the script functions that write a file under a name the script gives (a panel handler or a
// goal script of a mod reaches them): whether `name` lies inside the game folder; otherwise one
// log line, starting with `what`, and false, and the caller writes nothing. With
// `developerFolderToo`, a name inside a mounted developer folder is also written.
bool MayWriteFromScript(std::string_view name, const char* what, bool developerFolderToo = false);
// The same for the script functions that read a file from disk under a name the script gives
// (outside the file system's own confinement): only a name inside the game folder is read.
bool MayReadFromScript(std::string_view name, const char* what);

// One script-level log line; null writes nothing. Errors of the script
// language reach the log through this.
void LogScriptError(const char* text);

}  // namespace script

// Script states with the engine's print and dofile, and the script file loader.
#include "engine/script/scripthelper.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "engine/core/base/vfs/beneath.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/script/data_copy.h"
#include "lua.hpp"
#include <luabind/luabind.hpp>

namespace script {
namespace {

bool AllowedToLog(lua_State* L, size_t bytes);

// Messages then start with the file's own name ("panels/x.lua:3: ..."), so
// an error in a content callback points at the file it came from.
std::string ChunkName(const std::string& fileName) { return "@" + fileName; }

// Called by Lua itself, in the middle of raising an error: must not throw.
void LanguageErrorHook(lua_State* L, const char* message) noexcept {
  try {
    if (message && AllowedToLog(L, std::strlen(message))) LogScriptError(message);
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
    if (text.empty()) return 0;
    text = FitLogLine(text);
    if (AllowedToLog(L, text.size())) LOG_SCRIPT(text);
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
    const std::string chunk = ChunkName(name);
    if (luakit::RunBuffer(L, data, static_cast<size_t>(file.size), chunk.c_str(), &error) != luakit::RunResult::Ok) {
      LOG_SCRIPT("Error executing block from " << name);
    }
  } catch (...) {
  }
  return 0;
}

// Marks the states made by CreateDataState in their registry.
char g_dataStateKey;

// A compiled chunk can break the virtual machine's invariants, which the
// compiler alone guarantees: data states run only source text.
bool IsBinaryChunk(const char* data, size_t size) { return size > 0 && data[0] == LUA_SIGNATURE[0]; }

// Compiling source text costs about one instruction's worth for every few bytes.
constexpr size_t kSourceBytesPerStep = 4;

int RefuseBinary(lua_State* L) {
  lua_pushnil(L);
  lua_pushliteral(L, "binary chunks are not loaded here");
  return 2;
}

// loadstring of source text only; otherwise as the base library's.
int TextOnlyLoadString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  if (IsBinaryChunk(text, size)) return RefuseBinary(L);
  lua_charge(L, size / kSourceBytesPerStep);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (luaL_loadbuffer(L, text, size, chunkName) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

struct PieceReader {
  bool first = true;
  bool binary = false;
};

// The base library's reader for load(function), stopping at a binary first piece.
const char* TextOnlyPieces(lua_State* L, void* user, size_t* size) {
  auto* reader = static_cast<PieceReader*>(user);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 3);
  const char* piece = lua_tolstring(L, 3, size);
  lua_charge(L, *size / kSourceBytesPerStep);
  if (reader->first && *size > 0) {
    reader->first = false;
    if (IsBinaryChunk(piece, *size)) {
      reader->binary = true;
      *size = 0;
      return nullptr;
    }
  }
  return piece;
}

int TextOnlyLoad(lua_State* L) {
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  PieceReader reader;
  const int status = lua_load(L, TextOnlyPieces, &reader, chunkName);
  if (reader.binary) return RefuseBinary(L);
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// The libraries a data file may use. The base library's file loaders go
// (its dofile and loadfile read the disk directly), and so does newproxy, the
// one way a data file could make a finaliser: Lua runs finalisers with hooks
// off, out of reach of the step budget. Its chunk loaders take source text
// only; os, io, package (require, module, loadlib) and debug are never opened.
int OpenDataLibraries(lua_State* L) {
  const lua_CFunction openers[] = {luaopen_base, luaopen_string, luaopen_table, luaopen_math};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  for (const char* name : {"dofile", "loadfile", "newproxy"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  lua_pushcfunction(L, TextOnlyLoadString);
  lua_setglobal(L, "loadstring");
  lua_pushcfunction(L, TextOnlyLoad);
  lua_setglobal(L, "load");
  lua_pushlightuserdata(L, &g_dataStateKey);
  lua_pushboolean(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 0;
}

bool IsDataState(lua_State* L) {
  lua_pushlightuserdata(L, &g_dataStateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  const bool marked = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return marked;
}

constexpr const char* kOutsideGameFolder = "files outside the game folder are not opened";

// Opens a file of the game folder for io.open and loadfile: once, from the folder's descriptor,
// links followed only while they stay inside it, so a folder exchanged for a link out between a
// look and the open is never followed. Only a plain file is kept: stdio would wait forever on a
// named pipe with no writer (or reader), and neither it nor a folder or a device is a file of the
// game; its kind is read from what was opened, and it is emptied ("w") only once known. -1 with
// errno set: EXDEV for a name that leads out, ENODEV for what is no plain file.
int OpenGameFile(std::string_view name, int flags) {
  if (!IsGameFolderName(name)) {
    errno = EXDEV;
    return -1;
  }
  const bool emptied = (flags & O_TRUNC) != 0;
  const int fd = vfs::OpenBeneathWorkingFolder(name, (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    if (errno == EISDIR || errno == ENXIO) errno = ENODEV;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  if ((emptied && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The open(2) flags of a C stream mode; false for a mode that is none.
bool FlagsOfMode(const char* mode, int& flags) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; return true;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; return true;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; return true;
    default: return false;
  }
}

// The nil and message a failed open gives the script.
int OpenFailed(lua_State* L, const char* name, int error, const char* format) {
  lua_pushnil(L);
  if (error == EXDEV)
    lua_pushstring(L, kOutsideGameFolder);
  else if (error == ENODEV)
    lua_pushfstring(L, "%s: not a plain file", name);
  else
    lua_pushfstring(L, format, name, std::strerror(error));
  return 2;
}

// io.open for content, for files of the game folder only. The upvalue is the library's own
// io.open, whose environment tells a file handle how it closes.
int ConfinedIoOpen(lua_State* L) {
  size_t length = 0;
  const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
  const char* mode = luaL_optstring(L, 2, "r");
  if (!name) {
    lua_pushnil(L);
    lua_pushstring(L, kOutsideGameFolder);
    return 2;
  }
  int flags = 0;
  if (!FlagsOfMode(mode, flags)) return OpenFailed(L, name, EINVAL, "%s: %s");
  // The handle first: a memory error raised here leaves no file open.
  FILE** handle = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
  *handle = nullptr;
  luaL_getmetatable(L, LUA_FILEHANDLE);
  lua_setmetatable(L, -2);
  lua_getfenv(L, lua_upvalueindex(1));
  lua_setfenv(L, -2);
  const int fd = OpenGameFile(std::string_view(name, length), flags);
  if (fd < 0) return OpenFailed(L, name, errno, "%s: %s");
  *handle = ::fdopen(fd, mode);
  if (!*handle) {
    const int error = errno;
    ::close(fd);
    return OpenFailed(L, name, error, "%s: %s");
  }
  return 1;
}

struct FileReader {
  FILE* file;
  bool extraLine;  // a skipped first line still counts, so line numbers stay the file's
  char buffer[4096];
};

const char* ReadFilePiece(lua_State*, void* data, size_t* size) {
  auto* reader = static_cast<FileReader*>(data);
  if (reader->extraLine) {
    reader->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (std::feof(reader->file)) return nullptr;
  *size = std::fread(reader->buffer, 1, sizeof(reader->buffer), reader->file);
  return *size > 0 ? reader->buffer : nullptr;
}

// loadfile for content, for files of the game folder only, read from the one descriptor opened:
// a first line starting with '#' or '@' is skipped, as the library's loadfile does.
int ConfinedLoadFile(lua_State* L) {
  size_t length = 0;
  const char* name = lua_type(L, 1) == LUA_TSTRING ? lua_tolstring(L, 1, &length) : nullptr;
  if (!name) {
    lua_pushnil(L);
    lua_pushstring(L, kOutsideGameFolder);
    return 2;
  }
  lua_settop(L, 1);
  lua_pushfstring(L, "@%s", name);
  const int fd = OpenGameFile(std::string_view(name, length), O_RDONLY);
  if (fd < 0) return OpenFailed(L, name, errno, "cannot open %s: %s");
  FileReader reader{::fdopen(fd, "r"), false, {}};
  if (!reader.file) {
    const int error = errno;
    ::close(fd);
    return OpenFailed(L, name, error, "cannot open %s: %s");
  }
  int c = std::getc(reader.file);
  if (c == '#' || c == '@') {
    reader.extraLine = true;
    while ((c = std::getc(reader.file)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(reader.file);
  }
  if (c == LUA_SIGNATURE[0]) {
    // A compiled chunk starts at its signature, wherever a first line put it.
    std::rewind(reader.file);
    while ((c = std::getc(reader.file)) != EOF && c != LUA_SIGNATURE[0]) {
    }
    reader.extraLine = false;
  }
  if (c != EOF) std::ungetc(c, reader.file);
  const int status = lua_load(L, ReadFilePiece, &reader, lua_tostring(L, 2));
  const bool failedRead = std::ferror(reader.file) != 0;
  std::fclose(reader.file);
  if (failedRead) return OpenFailed(L, name, EIO, "cannot read %s: %s");
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// Keeps only `keep` of the library table at the top of the stack.
void KeepOnly(lua_State* L, std::initializer_list<const char*> keep) {
  lua_newtable(L);
  for (const char* name : keep) {
    lua_getfield(L, -2, name);
    lua_setfield(L, -2, name);
  }
  lua_replace(L, -2);
}

// Replaces the global library `name` (and its entry among the loaded ones) by the table on top.
void SetLibrary(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
  lua_setglobal(L, name);
}

// The libraries of the state on which the game's code and every script text of content run: a
// mod's panel handler, goal script or start script reaches this state, so nothing here runs a
// command, loads native code, removes, renames or makes files, ends the process, opens a file
// outside the game folder or looks into the virtual machine. The game's scripts need no more than
// the base library, string, table, math, the clock and date of os, and io.open and loadfile inside
// the game folder. No package, no debug.
// Runs inside lua_cpcall, so a failure while opening luabind becomes a result instead of an
// unprotected error.
int OpenEngineLibraries(lua_State* L) {
  const lua_CFunction openers[] = {luaopen_base, luaopen_string, luaopen_table, luaopen_math, luaopen_os, luaopen_io};
  for (lua_CFunction open : openers) {
    lua_pushcfunction(L, open);
    lua_call(L, 0, 0);
  }
  lua_pushcfunction(L, ConfinedLoadFile);
  lua_setglobal(L, "loadfile");
  lua_getglobal(L, "os");
  KeepOnly(L, {"clock", "date", "difftime", "time"});
  SetLibrary(L, "os");
  lua_getglobal(L, "io");
  KeepOnly(L, {"open", "type"});
  lua_getfield(L, -1, "open");
  lua_pushcclosure(L, ConfinedIoOpen, 1);
  lua_setfield(L, -2, "open");
  SetLibrary(L, "io");
  luabind::open(L);
  return 0;
}

// A state on the engine's allocator and error hook, its libraries opened by
// `open` under protection, with the log-writing print/LOG/_ALERT.
StatePtr NewState(lua_CFunction open, const char* failure) {
  lua_setlogerror(LanguageErrorHook);
  luakit::SetAllocFunction(ScriptAlloc, nullptr);
  StatePtr state = luakit::State::Create(false);
  if (!state) return nullptr;
  if (lua_cpcall(state->GetCState(), open, nullptr) != 0) {
    LOG_ERROR(failure);
    return nullptr;
  }
  for (const char* name : {"LOG", "_ALERT", "print"}) state->RegisterFunction(name, EnginePrint);
  return state;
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
  StatePtr state = NewState(OpenEngineLibraries, "Unable to open the class binding layer on a script state");
  if (state) state->RegisterFunction("dofile", EngineDofile);
  if (state) state->RegisterFunction("ReadDataFile", ReadDataFileFunction);
  if (state && g_newStateHook) g_newStateHook(state->GetCState());
  return state;
}

namespace {

// What a data state may still spend. Kept by the state until it has closed:
// finalisers run under the same budget while it closes.
struct DataBudget {
  DataLimits limits;
  size_t inUse = 0;
  int64_t stepsLeft = 0;
  bool outOfSteps = false;
  bool outOfMemory = false;
  // Set while the refusal's message is built: building it charges work too.
  bool raising = false;
  std::string fileName;  // the first file run in the state, for the log
  size_t logged = 0;     // bytes its print and its errors wrote to the log
  bool logCut = false;
};

char g_dataBudgetKey;

// What every data state together wrote to the log in this run.
struct DataLogRun {
  size_t limit = kDataLogBytesPerRun;
  size_t written = 0;
  bool cut = false;
};
DataLogRun g_dataLogRun;

constexpr const char* kOutOfSteps = "the data file ran past its step budget";

// The instructions between two looks at the budget.
constexpr int kStepSlice = 1000;

void* BudgetAlloc(void* user, void* block, size_t oldSize, size_t newSize) {
  auto* budget = static_cast<DataBudget*>(user);
  const size_t before = block ? oldSize : 0;
  if (newSize > before && budget->inUse - before + newSize > budget->limits.memoryBytes) {
    // Lua raises its memory error; shrinking and freeing never fail.
    budget->outOfMemory = true;
    return nullptr;
  }
  void* result = ScriptAlloc(nullptr, block, oldSize, newSize);
  if (newSize == 0 || result) budget->inUse = budget->inUse - before + newSize;
  return result;
}

DataBudget* BudgetOf(lua_State* L) {
  lua_pushlightuserdata(L, &g_dataBudgetKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* budget = static_cast<DataBudget*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return budget;
}

void BudgetHook(lua_State* L, lua_Debug*);

// Once the steps are spent every instruction raises, in whatever thread
// runs, and so does every piece of library work: a pcall or a coroutine that
// catches the error gets back no more than one instruction before its caller
// raises in turn.
[[noreturn]] void RaiseOutOfSteps(lua_State* L, DataBudget* budget) {
  budget->outOfSteps = true;
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  budget->raising = true;
  luaL_where(L, 1);
  lua_pushstring(L, kOutOfSteps);
  lua_concat(L, 2);
  budget->raising = false;
  lua_error(L);
  std::abort();  // lua_error never returns
}

void BudgetHook(lua_State* L, lua_Debug*) {
  DataBudget* budget = BudgetOf(L);
  if (!budget || budget->raising) return;
  budget->stepsLeft -= kStepSlice;
  if (budget->stepsLeft >= 0 && !budget->outOfSteps) return;
  RaiseOutOfSteps(L, budget);
}

// The library's own work (matching, shifting, sorting, copying) inside one
// instruction, charged to the same budget.
void BudgetCharge(lua_State* L, void* user, size_t steps) {
  auto* budget = static_cast<DataBudget*>(user);
  if (budget->raising) return;
  if (!budget->outOfSteps && budget->stepsLeft >= 0 && static_cast<uint64_t>(budget->stepsLeft) >= steps) {
    budget->stepsLeft -= static_cast<int64_t>(steps);
    return;
  }
  budget->stepsLeft = -1;
  RaiseOutOfSteps(L, budget);
}

DataBudget* ChargedBudgetOf(lua_State* L) {
  if (!L) return nullptr;
  void* user = nullptr;
  return lua_getcharge(L, &user) == BudgetCharge ? static_cast<DataBudget*>(user) : nullptr;
}

// A data state's lines count against its own share of the log and against
// what all data states may write in one run; past either, lines are dropped,
// the first time with one line that says so. Other states log freely.
bool AllowedToLog(lua_State* L, size_t bytes) {
  DataBudget* budget = ChargedBudgetOf(L);
  if (!budget) return true;
  if (budget->logCut || g_dataLogRun.cut) return false;
  const size_t cost = bytes + 1;
  if (budget->logged + cost > budget->limits.logBytes) {
    budget->logCut = true;
    LOG_SCRIPT("Dropped the further log lines of the data file "
               << (budget->fileName.empty() ? std::string("?") : budget->fileName) << ": it wrote more than "
               << budget->limits.logBytes << " bytes to the log");
    return false;
  }
  if (g_dataLogRun.written + cost > g_dataLogRun.limit) {
    g_dataLogRun.cut = true;
    LOG_SCRIPT("Dropped the further log lines of every data file: together they wrote more than "
               << g_dataLogRun.limit << " bytes to the log in this run");
    return false;
  }
  budget->logged += cost;
  g_dataLogRun.written += cost;
  return true;
}

// string.rep's loop runs inside one instruction: a count beyond what memory
// allows (an empty string repeated 2^31 times costs no memory) is refused.
int BoundedRep(lua_State* L) {
  size_t length = 0;
  luaL_checklstring(L, 1, &length);
  const lua_Number count = luaL_checknumber(L, 2);
  DataBudget* budget = BudgetOf(L);
  const double room = budget ? static_cast<double>(budget->limits.memoryBytes) : 0.0;
  if (budget && (count > room || count * static_cast<double>(length) > room)) {
    budget->outOfMemory = true;
    return luaL_error(L, "string.rep: the result would exceed the memory of a data file");
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall with the handler called once the error has unwound, as pcall's caller would: Lua
// calls a handler while the error is raised, and when the step budget raised it that happens
// with hooks off, where a handler that loops would never be stopped. Data states have no debug
// library, so a handler learns nothing more from the unwound stack than from the message.
int UnwoundXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
    lua_pushboolean(L, 1);
    lua_replace(L, 1);
    lua_remove(L, 2);
    return lua_gettop(L);
  }
  lua_pushvalue(L, 2);
  lua_insert(L, -2);
  lua_call(L, 1, 1);
  lua_pushboolean(L, 0);
  lua_insert(L, -2);
  return 2;
}

// collectgarbage without the tuning: a pause or step multiplier of 0 makes every allocation a
// whole collection of everything alive, work that no instruction is charged for.
int UntunedCollect(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  if (std::strcmp(option, "setpause") == 0 || std::strcmp(option, "setstepmul") == 0)
    return luaL_error(L, "collectgarbage: a data file may not tune the collector ('%s')", option);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

int InstallDataGuards(lua_State* L) {
  lua_pushcfunction(L, UnwoundXpcall);
  lua_setglobal(L, "xpcall");
  lua_getglobal(L, "collectgarbage");
  lua_pushcclosure(L, UntunedCollect, 1);
  lua_setglobal(L, "collectgarbage");
  lua_getglobal(L, "string");
  if (!lua_istable(L, -1)) return 0;
  lua_getfield(L, -1, "rep");
  lua_pushcclosure(L, BoundedRep, 1);
  lua_setfield(L, -2, "rep");
  return 0;
}

}  // namespace

DataLimits DefaultDataLimits() { return DataLimits{}; }

void SetDataLogRunLimit(size_t bytes) { g_dataLogRun = DataLogRun{bytes, 0, false}; }

StatePtr CreateDataState(const DataLimits& limits) {
  StatePtr state = NewState(OpenDataLibraries, "Unable to open the data libraries on a script state");
  if (!state) return nullptr;
  lua_State* L = state->GetCState();
  auto budget = std::make_shared<DataBudget>();
  budget->limits = limits;
  budget->stepsLeft = limits.steps;
  budget->inUse =
      static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
  state->KeepUntilClosed(budget);
  lua_setallocf(L, BudgetAlloc, budget.get());
  lua_pushlightuserdata(L, &g_dataBudgetKey);
  lua_pushlightuserdata(L, budget.get());
  lua_rawset(L, LUA_REGISTRYINDEX);
  if (lua_cpcall(L, InstallDataGuards, nullptr) != 0) {
    LOG_ERROR("Unable to open the data libraries on a script state");
    return nullptr;
  }
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kStepSlice);
  lua_setcharge(L, BudgetCharge, budget.get());
  if (g_newStateHook) g_newStateHook(L);
  return state;
}

namespace {

// What the finalisers of a code state may run while it closes: far beyond any that finishes.
constexpr int64_t kCloseSteps = 20'000'000;
int64_t g_closeStepsLeft = 0;
bool g_closeCut = false;

void CloseHook(lua_State* L, lua_Debug*) {
  g_closeStepsLeft -= kStepSlice;
  if (g_closeStepsLeft >= 0) return;
  g_closeCut = true;
  // Every further instruction raises: a finaliser that catches the error gets no further.
  lua_sethook(L, CloseHook, LUA_MASKCOUNT, 1);
  lua_pushstring(L, "a finaliser ran past the step budget of the close");
  lua_error(L);
}

}  // namespace

void CloseState(StatePtr state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  // A data state closes under what is left of its own budget.
  const bool code = L && !ChargedBudgetOf(L);
  if (code) {
    g_closeStepsLeft = kCloseSteps;
    g_closeCut = false;
    lua_sethook(L, CloseHook, LUA_MASKCOUNT, kStepSlice);
  }
  state.reset();
  if (code && g_closeCut)
    LOG_SCRIPT("The script state's finalisers ran past their step budget while it closed: they were cut short");
}

DataOverrun GetDataOverrun(luakit::State* state) {
  const DataBudget* budget = state ? BudgetOf(state->GetCState()) : nullptr;
  if (!budget) return DataOverrun::None;
  if (budget->outOfSteps) return DataOverrun::Steps;
  if (budget->outOfMemory) return DataOverrun::Memory;
  return DataOverrun::None;
}

bool LoadScriptFile(luakit::State* state, std::string_view path) {
  if (path.empty()) {
    LOG_ERROR("Failed to load script file " << path << ". Program may become unstable.");
    return false;
  }
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(path, file, vfs::FileSystem::kMaxScriptBytes)) {
    LOG_SCRIPT("Unable to load script file " << path);
    return false;
  }
  return RunScriptBuffer(state, file);
}

bool RunScriptBuffer(luakit::State* state, const util::FileData& file) {
  std::string error;
  const auto* data = reinterpret_cast<const char*>(file.buffer);
  if (state && IsDataState(state->GetCState()) && IsBinaryChunk(data, static_cast<size_t>(file.size))) {
    LOG_SCRIPT("Refused the compiled script file " << file.name << ": data files are read as source text only");
    return false;
  }
  if (state) {
    DataBudget* budget = BudgetOf(state->GetCState());
    if (budget && budget->fileName.empty()) budget->fileName = file.name;
  }
  const std::string chunk = ChunkName(file.name);
  if (!state ||
      state->RunBuffer(data, static_cast<size_t>(file.size), chunk.c_str(), &error) != luakit::RunResult::Ok) {
    switch (GetDataOverrun(state)) {
      case DataOverrun::Steps:
        LOG_SCRIPT("Refused the data file " << file.name << ": it ran past its step budget (an endless loop?)");
        break;
      case DataOverrun::Memory:
        LOG_SCRIPT("Refused the data file " << file.name << ": it asked for more than its memory cap");
        break;
      case DataOverrun::None:
        LOG_SCRIPT("Unable to parse script file " << file.name);
        break;
    }
    return false;
  }
  LOG_INIT("LUA Script loaded from " << file.name);
  return true;
}

bool IsGameFolderName(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string_view::npos) return false;
  return !vfs::FileSystem::HasParentStep(name);
}

namespace {

// Where a file written under `path` would be made. A dangling link names the place its target
// would take, which canonical forms do not follow (they stop at what is missing): that place is
// looked at instead. Empty when the links go round.
std::string WhereWritten(std::filesystem::path path) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (int links = 0; fs::is_symlink(fs::symlink_status(path, error)) && !fs::exists(path, error); ++links) {
    if (links == 40) return std::string();
    const fs::path target = fs::read_symlink(path, error);
    if (error) return std::string();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path.string();
}

}  // namespace

bool InsideGameFolder(std::string_view name) {
  if (!IsGameFolderName(name)) return false;
  const std::string text(name);
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return false;
  const std::string path = WhereWritten(folder / text);
  return !path.empty() && vfs::FileSystem::LiesInside(path, folder.string());
}

namespace {

void RefuseScriptName(std::string_view name, const char* what, const char* outcome) {
  // The name is the script's: only its start, up to a NUL, goes into the line.
  const std::string_view shown = name.substr(0, std::min(name.find('\0'), size_t{120}));
  LOG_ERROR(what << ": \"" << shown << (shown.size() < name.size() ? "...\"" : "\"")
                 << " is not a file inside the game folder; " << outcome);
}

}  // namespace

bool MayWriteFromScript(std::string_view name, const char* what, bool developerFolderToo) {
  if (InsideGameFolder(name)) return true;
  // The level editor saves into the developer folder (mounted, in the app-data folder) by its
  // whole path; a link there still counts where it leads.
  if (developerFolderToo && name.find('\0') == std::string_view::npos && !vfs::FileSystem::HasParentStep(name))
    for (const std::string& folder : vfs::FileSystem::Instance().MountedFolders()) {
      const std::string path = WhereWritten(std::string(name));
      if (!path.empty() && vfs::FileSystem::LiesInside(path, folder)) return true;
    }
  RefuseScriptName(name, what, "nothing written");
  return false;
}

bool MayReadFromScript(std::string_view name, const char* what) {
  if (InsideGameFolder(name)) return true;
  RefuseScriptName(name, what, "nothing read");
  return false;
}

void LogScriptError(const char* text) {
  if (!text) return;
  LOG_SCRIPT(text);
}

}  // namespace script

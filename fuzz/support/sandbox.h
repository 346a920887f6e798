// Fuzz helpers for readers that take a file name and make script states of their own: a
// scratch folder of the process's own that goes when the process exits, and every new engine
// state limited (memory, running time) and kept away from files and processes.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/script/scripthelper.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "lua.hpp"

namespace fuzz_support {

inline void SandboxNewState(lua_State* L) {
  luaL_dostring(L,
                "os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil; "
                "module = nil");
  lua_settop(L, 0);
  CapState(L, 2000);
}

// Every later engine state is sandboxed; the log is silenced (a reader's lines cost time and
// tell the fuzzer nothing).
inline void SandboxEveryState() {
  SilenceLog();
  script::SetNewStateHook(&SandboxNewState);
}

// A folder of the process's own in the temporary folder, removed at exit; empty when none can
// be made.
inline const std::string& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static objects made
  // before it are gone.
  static const std::string* folder = [] {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return new std::string();
    const std::filesystem::path path = base / ("velandra_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, error);
    if (error) return new std::string();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return new std::string(path.string());
  }();
  return *folder;
}

// Writes the bytes to `name` under the scratch folder and gives its full path (empty on failure).
inline std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  if (ScratchFolder().empty()) return std::string();
  const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / name;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return out ? path.string() : std::string();
}

// The scratch folder of this process, with an "info" folder, made the working folder once: data
// tables read relative names such as "info/tutorial.lua". False when that cannot be done.
inline bool EnterScratchFolder() {
  static const bool entered = [] {
    const std::string& dir = ScratchFolder();
    if (dir.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir) / "info", error);
    if (error) return false;
    std::filesystem::current_path(dir, error);
    return !error;
  }();
  return entered;
}

}  // namespace fuzz_support

// Fuzz target: data files through an engine state and the typed readers, and
// texts through the Lua data writer and back.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "lua.hpp"

namespace {

void ReadEveryField(const luakit::Object& table) {
  int fields = 0;
  table.ForEach([&](const luakit::Object& key, const luakit::Object&) {
    if (!key.IsString()) return ++fields < 64;
    const std::string k = key.GetString();
    (void)script::GetInt(table, k, 0);
    (void)script::GetBool(table, k, false);
    (void)script::GetFloat(table, k, 0);
    (void)script::GetString(table, k, "");
    (void)script::GetVec2(table, k, math::Vec2());
    (void)script::GetVec4(table, k, math::Vec4());
    return ++fields < 64;
  });
  for (int i = 1; i <= 8; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    (void)script::GetString(entry, "Name", "");
    (void)script::ObjectToVec4(entry, math::Vec4());
  }
}

void RunDataFile(const uint8_t* data, size_t size) {
  script::StatePtr state = script::CreateState();
  if (!state) return;
  lua_State* L = state->GetCState();
  fuzz_support::CapState(L, 2000);
  // Data files need none of these; a fuzzer must not reach files or processes.
  std::string error;
  state->RunString(
      "os = nil; io = nil; package = nil; require = nil; loadfile = nil; dofile = nil; debug = nil; "
      "module = nil; string.find = nil; string.match = nil; string.gmatch = nil; string.gsub = nil",
      &error);
  state->RunBuffer(reinterpret_cast<const char*>(data), size, nullptr, &error);
  fuzz_support::StopCountingSteps(L);
  int tables = 0;
  state->GetGlobals().ForEach([&](const luakit::Object&, const luakit::Object& value) {
    if (value.IsTable()) ReadEveryField(value);
    return ++tables < 16;
  });
  (void)script::GetFloatFrom("Config", state.get(), "Value", 0);
}

// In the folder the environment names (TMPDIR); empty when there is none to use.
std::string TempPath() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    return (folder / ("velandra_fuzz_write_lua_" + std::to_string(getpid()) + ".lua")).string();
  }();
  return path;
}

void RoundTrip(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  float number = 0;
  if (size >= 4) std::memcpy(&number, data, 4);
  {
    WriteLua w;
    if (TempPath().empty() || !w.Open(TempPath())) return;
    w.BeginTable("Data");
    w.WriteString("text", text);
    w.WriteFloat("number", number);
    // The text as a key has a table of its own: in "Data" a text such as
    // "text" would be the same key as a field above.
    w.BeginTable("Keys");
    w.WriteString(text, "as key");
    w.EndTable(true);
    w.EndTable(false);
  }
  script::StatePtr state = script::CreateState();
  if (!state || !script::LoadScriptFile(state.get(), TempPath())) std::abort();
  const luakit::Object table = state->GetGlobal("Data");
  if (script::GetString(table, "text", "<missing>") != text) std::abort();
  if (!text.empty() && script::GetString(script::GetField(table, "Keys"), text, "<missing>") != "as key") std::abort();
  const float back = script::GetFloat(table, "number", 0);
  if (std::isnan(number) ? !std::isnan(back) : std::fabs(back - number) > 1e-6f + std::fabs(number) * 1e-6f)
    std::abort();
  std::remove(TempPath().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  if (data[0] & 1) {
    RoundTrip(data + 1, size - 1);
  } else {
    RunDataFile(data + 1, size - 1);
  }
  return 0;
}

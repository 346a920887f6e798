// "dev.lua": the developer's switches, read as data.
#include "game/shell/dev_settings.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

std::string g_developerFolder;

// The developer folder's own copy, read from the disk: that folder is mounted only once the
// switch is found on, so the switch cannot be read through the file system.
bool RunDeveloperCopy(luakit::State* state, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // A switch file is a few lines: anything past a megabyte is not one.
  constexpr std::uintmax_t kMaxBytes = 1u << 20;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxBytes) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  util::FileData file;
  file.name = path;
  std::memcpy(file.Allocate(static_cast<int32_t>(bytes.size())), bytes.data(), bytes.size());
  return script::RunScriptBuffer(state, file);
}

}  // namespace

void SetDeveloperFolder(const std::string& folder) { g_developerFolder = folder; }

DevSettings LoadDevSettings() {
  DevSettings settings;
  const std::string own = g_developerFolder.empty() ? std::string() : g_developerFolder + "/dev.lua";
  std::error_code ec;
  const bool hasOwn = !own.empty() && std::filesystem::is_regular_file(own, ec);
  if (!hasOwn && !vfs::FileSystem::Instance().FileExists("dev.lua")) {
    LOG_COMMENT("No dev.lua: developer tools are off");
    return settings;
  }
  script::StatePtr state = script::CreateDataState();
  const bool ran = state && (hasOwn ? RunDeveloperCopy(state.get(), own) : script::LoadScriptFile(state.get(), "dev.lua"));
  if (!ran) {
    LOG_WARNING("dev.lua could not be read: developer tools are off");
    return settings;
  }
  const luakit::Object data = script::GetGlobal(state.get(), "DEV_DATA");
  if (!data.IsTable()) {
    LOG_WARNING("dev.lua sets no DEV_DATA table: developer tools are off");
    return settings;
  }
  settings.enableEditor = script::GetBool(data, "EnableEditor", false);
  LOG_COMMENT("Developer editors " << (settings.enableEditor ? "on" : "off"));
  return settings;
}

// "dev.lua": the developer's switches, read as data.
#include "game/shell/dev_settings.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/vfs/own_file.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

std::string g_developerFolder;
DevSettings g_lastRead;

// The developer folder's own copy, read from the disk: that folder is mounted only once the
// switch is found on, so the switch cannot be read through the file system.
bool RunDeveloperCopy(luakit::State* state, const std::string& path, const std::string& bytes) {
  util::FileData file;
  file.name = path;
  std::memcpy(file.Allocate(static_cast<int32_t>(bytes.size())), bytes.data(), bytes.size());
  return script::RunScriptBuffer(state, file);
}

// The developer folder's copy: true with its bytes when there is one to run. What is no plain
// file there is set aside (and the player told), as it could hold the start forever.
bool ReadDeveloperCopy(const std::string& path, std::string& bytes, bool& unreadable) {
  // A switch file is a few lines: anything past a megabyte is not one.
  constexpr std::size_t kMaxBytes = 1u << 20;
  std::string why;
  switch (vfs::ReadOwnFile(path, kMaxBytes, bytes, why)) {
    case vfs::ReadOutcome::Ok: return true;
    case vfs::ReadOutcome::Missing: return false;
    case vfs::ReadOutcome::NotAFile: {
      std::string problem;
      const std::string kept = vfs::SetFileAside(path, problem);
      if (kept.empty()) {
        LOG_WARNING(path << " " << why << "; " << problem);
      } else {
        LOG_WARNING(path << " " << why << "; kept as " << kept);
        vfs::NoteSetAside(kept);
      }
      return false;
    }
    case vfs::ReadOutcome::TooLarge:
    case vfs::ReadOutcome::Failed: break;
  }
  LOG_WARNING(path << " " << why);
  unreadable = true;
  return false;
}

}  // namespace

void SetDeveloperFolder(const std::string& folder) { g_developerFolder = folder; }

const DevSettings& LastDevSettings() { return g_lastRead; }

namespace {

DevSettings ReadDevSettings() {
  DevSettings settings;
  const std::string own = g_developerFolder.empty() ? std::string() : g_developerFolder + "/dev.lua";
  std::string ownBytes;
  bool unreadable = false;
  // A link there that leads out of the folder is refused as the folder's other files are.
  vfs::FileSystem& files = vfs::FileSystem::Instance();
  std::error_code ignored;
  if (!own.empty() && files.IsConfined() && std::filesystem::exists(own, ignored) &&
      !vfs::FileSystem::LiesInside(own, g_developerFolder)) {
    LOG_ERROR("Refused the file " << own << ": it leads out of " << g_developerFolder);
    LOG_WARNING("dev.lua could not be read: developer tools are off");
    return settings;
  }
  const bool hasOwn = !own.empty() && ReadDeveloperCopy(own, ownBytes, unreadable);
  if (unreadable) {
    LOG_WARNING("dev.lua could not be read: developer tools are off");
    return settings;
  }
  if (!hasOwn && !vfs::FileSystem::Instance().FileExists("dev.lua")) {
    LOG_COMMENT("No dev.lua: developer tools are off");
    return settings;
  }
  script::StatePtr state = script::CreateDataState();
  const bool ran =
      state && (hasOwn ? RunDeveloperCopy(state.get(), own, ownBytes) : script::LoadScriptFile(state.get(), "dev.lua"));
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

}  // namespace

DevSettings LoadDevSettings() {
  g_lastRead = ReadDevSettings();
  return g_lastRead;
}

// The developer switch in front of the background editor.
#include "tools/editors/editor_setup.h"

#include <filesystem>
#include <system_error>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/anim/scenes/scene_links.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "game/shell/dev_settings.h"
#include "tools/editors/bg_scene_editor.h"

namespace editor {

void InstallBackgroundEditor(const std::string& devFolder) {
  Settings().devFolder = devFolder;
  background::Hooks().createEditor = [](background::BGScene& scene) -> background::BGEditor* {
    return new background::BackgroundEditor(&scene, scene.FileName);
  };
}

bool EnableBackgroundEditor(const std::string& appDataFolder) {
  const std::filesystem::path dev =
      appDataFolder.empty() ? std::filesystem::path() : std::filesystem::path(appDataFolder) / "dev";
  std::error_code ec;
  // Nothing of the editors is written until their folder is ready: the working folder they would
  // write into otherwise is the game's own, whose content the archive hides.
  Settings().devFolder.clear();
  // The developer folder's own "dev.lua" is read before the archive's, so the switch can be
  // turned on without repacking the content; the folder's other files are read as content
  // only once it is on, so a file dropped into the app-data folder changes nothing otherwise.
  SetDeveloperFolder(dev.empty() ? std::string() : dev.string());
  if (!LoadDevSettings().enableEditor) return false;
  if (dev.empty()) {
    LOG_WARNING("The background editor stays off: there is no application-data folder to save into");
    return false;
  }
  std::filesystem::create_directories(dev / "autosave", ec);
  if (ec) {
    LOG_WARNING("The background editor stays off: " << (dev / "autosave").string() << " cannot be made: "
                                                     << ec.message());
    return false;
  }
  // What the editors save there wins over the archive on the next start.
  if (!vfs::FileSystem::Instance().MountFolder(dev.string())) return false;
  InstallBackgroundEditor(dev.string());
  LOG_COMMENT("Background editor on; files are saved below " << dev.string());
  return true;
}

}  // namespace editor

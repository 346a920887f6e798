// Entry point of Velandra: the window handler, the application, and the frame loop until the player quits.
#include <memory>
#include <string>

#include "engine/core/archive.h"
#include "engine/core/file_system.h"
#include "engine/core/game_app.h"
#include "engine/core/game_rms.h"
#include "engine/core/log.h"
#include "engine/core/window_handler.h"

namespace {

// The game's application as far as the game's subsystems exist: its fonts, sound
// catalogue, console set-up and screens arrive with them.
class VelandraApp : public GameApp {
 public:
  using GameApp::GameApp;

  void InitFonts() override {}
  void InitAudioAndBoot() override {}
  void SetupConsole() override {}
  void LoadGame() override {}
  std::string GetSaveFileName() override { return "velandra_" + saveFile + ".rms"; }
  void MountArchive() override {
    // The game runs from loose files on disk when the archive is missing.
    if (vfs::Archive* archive = vfs::FileSystem::Instance().MountArchive("velandra.arc")) {
      LOG_INIT("Mounted velandra.arc with " << archive->Entries().Count() << " files");
    } else {
      LOG_WARNING("velandra.arc not mounted, reading content from disk only");
    }
  }
};

}  // namespace

int main() {
  // The base folder is the working folder: the game folder with the archive, config.ini and the log.
  WindowHandlerSDL handler;
  auto app = std::make_unique<VelandraApp>(&handler, "velandra.lua", "velandra.log");
  int result = 1;
  if (handler.Create("Velandra", "Velandra", 0, 0, 1024, 768)) {
    // After a failed Init (its message already shown) no frame may run.
    if (app->Init()) {
      while (app->Tick()) {
      }
      if (app->GetRMS()) app->GetRMS()->Save();
      app->Shutdown();
      result = 0;
    }
  }
  app.reset();
  LOG_INIT("Shutting down");
  return result;
}

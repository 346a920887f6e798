// Entry point of Velandra: the window handler, the application, and the frame loop until the player quits.
#include <memory>
#include <string>

#include "engine/audio/bass_audio.h"
#include "engine/core/bindings/archive_lua.h"
#include "engine/core/console/console.h"
#include "engine/core/vfs/archive.h"
#include "engine/core/vfs/file_system.h"
#include "engine/core/services/frame_services.h"
#include "engine/core/timer/frame_timer.h"
#include "engine/core/app/game_app.h"
#include "engine/core/profile/game_rms.h"
#include "engine/core/log/log.h"
#include "engine/core/window/window_handler.h"
#include "engine/render/font/font_manager.h"
#include "engine/core/app/render_service.h"
#include "engine/script/file_list.h"
#include "engine/ui/text/ui_text.h"
#include "platform/lua/script_kit.h"

namespace {

// The bitmap fonts the game's screens and debug prints use, from "fonts/<name>.lua".
const char* const kBitmapFonts[] = {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"};

// The game's application as far as the game's subsystems exist: its sound
// catalogue, boot pages, console set-up and screens arrive with them.
class VelandraApp : public GameApp {
 public:
  using GameApp::GameApp;

  void InitFonts() override {
    FontManager& fonts = FontManager::Instance();
    fonts.Init("times new roman", 6, 12);
    for (const char* name : kBitmapFonts) fonts.LoadBitmapFont(name, std::string("fonts/") + name + ".lua");
    StartConsole();
  }
  // The main script state comes up after the fonts and before the first script text
  // runs; every engine class and global is registered on it.
  void StartConsole() {
    console::Console& console = console::Console::Instance();
    console.LoadSettings("scripts/console.lua");
    if (luakit::State* state = console.GetState()) {
      lua_State* L = state->GetCState();
      GameRMS::RegisterLua(L);
      script::RegisterFileList(state);
      audio::Audio::RegisterLua(L);
      vfs::RegisterArchiveLua(L);
    }
    ui::UIText::SetAudio(&audio::BassAudio::Instance());
  }
  void InitAudioAndBoot() override { audio::BassAudio::Instance().Init("sounds/soundbank.lua"); }
  bool Tick() override {
    // With no screens yet, the frame shows that the game runs and how fast.
    const util::FrameTimer& timer = util::FrameTimer::Instance();
    FontManager::Instance().Print(math::Vec2(0.01f, 0.01f), "Velandra  %.0f fps", static_cast<double>(timer.fps));
    return GameApp::Tick();
  }
  bool Shutdown() override {
    const bool ok = GameApp::Shutdown();
    FontManager::Instance().UnregisterTTFs();
    console::Console::Instance().Shutdown();
    LOG_INIT("Console shutdown");
    ui::UIText::SetAudio(nullptr);
    audio::BassAudio::Instance().Shutdown();
    return ok;
  }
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
  RenderService renderer;
  FrameServices::graphics = &renderer;
  // From here on the log also reaches the console; script text runs once its state exists.
  FrameServices::console = &console::Console::Instance();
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
  console::Console::Instance().Shutdown();  // its backdrop goes before the device
  renderer.Shutdown();
  FrameServices::graphics = nullptr;
  FrameServices::console = nullptr;
  LOG_INIT("Shutting down");
  return result;
}

// Entry point of Velandra: the window handler, the application, and the frame loop until the player quits.
#include <string>

#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/bones_lua.h"
#include "engine/anim/particles/part2d_lua.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/anim_hooks.h"
#include "engine/core/app/app_flow_host.h"
#include "engine/audio/audio_manager.h"
#include "engine/audio/bass_audio.h"
#include "engine/audio/flash_sound_handler.h"
#include "engine/core/bindings/archive_lua.h"
#include "engine/core/console/console.h"
#include "engine/core/vfs/archive.h"
#include "engine/core/vfs/file_system.h"
#include "engine/core/services/frame_services.h"
#include "engine/core/timer/frame_timer.h"
#include "engine/core/app/boot_loader.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/game_script.h"
#include "engine/core/debug_draw/debug_draw.h"
#include "engine/core/input/input.h"
#include "engine/core/profile/game_rms.h"
#include "engine/core/log/log.h"
#include "engine/core/window/window_handler.h"
#include "engine/render/flash_movie.h"
#include "engine/gameflow/credit_state.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/render/font/font_manager.h"
#include "engine/core/app/render_service.h"
#include "engine/render/graphics.h"
#include "engine/script/file_list.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/sprites/sprite_set.h"
#include "engine/ui/sprites/ui_skin.h"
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
    // Its first use loads the animation library and this loads it again, writing each one
    // back as ".bpp" beside the game; particles, bones and scenes draw their debug shapes
    // into the debug-draw queue.
    bones::GetBipedAnimations().LoadAll();
    InstallAnimationDebugHooks();
  }
  // The main script state comes up after the fonts and before the first script text
  // runs; every engine class and global is registered on it.
  void StartConsole() {
    console::Console& console = console::Console::Instance();
    console.LoadSettings("scripts/console.lua");
    if (luakit::State* state = console.GetState()) {
      lua_State* L = state->GetCState();
      GameScript::RegisterScript(state);
      bones::RegisterBonesLua(L);
      part2d::RegisterPart2DScript(L);
      background::RegisterBGSceneScript(L);
      gameflow::RegisterGameFlowScript(L);
      ui::RegisterUILua(state);
    }
    ui::GetUIMan().SetAudio(&audio::BassAudio::Instance());
  }
  void InitAudioAndBoot() override {
    // A backend without a device has nothing for the window to pause.
    audio::BassAudio& backend = audio::BassAudio::Instance();
    if (backend.Init("sounds/soundbank.lua")) audioService_ = Services().RegisterAudio(backend);
    // The panels' SWF movies sound through the backend and follow the mouse.
    SetFlashSoundHandlerFactory(audio::CreateFlashSoundHandler);
    SetFlashMouseSource([] {
      const input::MouseManager& mouse = input::MouseManager::Instance();
      return FlashMouseState{mouse.position.x, mouse.position.y, mouse.buttons[0].down, mouse.buttons[1].down};
    });
    BootLoader boot(true, GetHandler(), &backend);
    boot.Load("distro/distro.lua");
    boot.Run();
  }
  bool Tick() override {
    // With no screens yet, the frame shows that the game runs and how fast.
    const util::FrameTimer& timer = util::FrameTimer::Instance();
    FontManager::Instance().Print(math::Vec2(0.01f, 0.01f), "Velandra  %.0f fps", static_cast<double>(timer.fps));
    return GameApp::Tick();
  }
  // Sound, the console and fonts go here, in this order, while the renderer and SDL are still up; the
  // singletons' destructors at exit then find nothing to free. Safe after a failed start and more than once.
  void ReleaseResources() {
    flowService_.Reset();
    // States and popups hold images and panels: they go while the renderer is up.
    gameflow::GameFlowManager::Instance().Shutdown();
    gameflow::UIPopupManager::Instance().Clear();
    ui::GetUIMan().Clear();  // the panels' images go while the renderer is up
    ui::GetUIMan().SetAudio(nullptr);
    audioService_.Reset();
    audio::AudioManager::Instance().Shutdown();
    audio::BassAudio::Instance().Shutdown();
    console::Console::Instance().Shutdown();  // its backdrop image goes before the device
    LOG_INIT("Console shutdown");
    FontManager::Instance().UnregisterTTFs();
    ReleaseAnimationResources();  // the particle cache's images
  }
  void SetupConsole() override {}
  void LoadGame() override {
    ui::SpriteSet::Get().Load("ui_img/sprites.lua");
    ui::LoadSkins("ui/skins.skin");
    ui::UIManager& ui = ui::GetUIMan();
    ui.defaultFontName = "smallfont";
    // The game's screens show their particle widgets; tools that load panels may keep them off.
    ui.renderParticleWidgets = 1;
    ui.AddPanel("ui/tips.ui");
    // The flow: its camera and host, the engine's popups and credits screen, then the content's
    // screens from "OnInitUI()", and the first screen.
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    camera_.clearColor = 0xFF1E4A5Au;
    flow.camera = &camera_;
    flow.host = &flowHost_;
    flow.audio = &audio::BassAudio::Instance();
    gameflow::UIPopupManager::Instance().AddPopup("ui/yesno.ui", "");
    gameflow::UIPopupManager::Instance().AddPopup("ui/prompt.ui", "");
    flow.AddState("credits", std::make_unique<gameflow::CreditState>(&camera_));
    if (ConsoleService* console = Services().Console()) console->Run("OnInitUI()");
    flow.GoState("MainMenu", 0.0f);
    flowService_ = Services().RegisterGameFlow(flowFrame_);
  }
  std::string GetSaveFileName() override { return "velandra_" + saveFile + ".rms"; }
  void MountArchive() override {
    // The game runs from loose files on disk when the archive is missing.
    if (vfs::Archive* archive = vfs::FileSystem::Instance().MountArchive("velandra.arc")) {
      LOG_INIT("Mounted velandra.arc with " << archive->Entries().Count() << " files");
    } else {
      LOG_WARNING("velandra.arc not mounted, reading content from disk only");
    }
  }

 private:
  ServiceRegistration audioService_;
  gameflow::GraphicsCamera camera_;
  AppFlowHost flowHost_{*this};
  gameflow::GameFlowFrame flowFrame_{gameflow::GameFlowManager::Instance()};
  ServiceRegistration flowService_;
};

}  // namespace

int main() {
  // The base folder is the working folder: the game folder with the archive, config.ini and the log.
  // Torn down in reverse: the application and its resources, then the renderer, then the window and SDL.
  WindowHandlerSDL handler;
  RenderService renderer;
  int result = 1;
  {
    VelandraApp app(&handler, "velandra.lua", "velandra.log");
    const ServiceRegistration graphicsService = app.Services().RegisterGraphics(renderer);
    // From here on the log also reaches the console; script text runs once its state exists.
    const ServiceRegistration consoleService = app.Services().RegisterConsole(console::Console::Instance());
    if (handler.Create("Velandra", "Velandra", 1024, 768)) {
      // After a failed Init (its message already shown) no frame may run.
      if (app.Init()) {
        while (app.Tick()) {
        }
        if (app.GetRMS()) app.GetRMS()->Save();
        app.Shutdown();
        result = 0;
      }
    }
    app.ReleaseResources();
  }
  renderer.Shutdown();
  LOG_INIT("Shutting down");
  return result;
}

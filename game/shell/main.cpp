// Entry point of Velandra: the window handler, the application, and the frame loop until the player quits.
#include <cstdlib>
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
#include "engine/core/app/bindings/archive_lua.h"
#include "engine/core/services/console/console.h"
#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/boot_loader.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/game_script.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/services/input/input.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/log/startup_trace.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/flash_movie.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_state.h"
#include "engine/render/font/font_manager.h"
#include "engine/core/app/render_service.h"
#include "engine/render/graphics.h"
#include "engine/script/file_list.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/sprites/sprite_set.h"
#include "engine/ui/sprites/ui_skin.h"
#include "platform/lua/script_kit.h"
#include "platform/sdl/event_push.h"

namespace {

// The bitmap fonts the game's screens and debug prints use, from "fonts/<name>.lua".
const char* const kBitmapFonts[] = {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"};

// The sprite files of the game's image folders, loaded in this order while the loading bar runs.
const char* const kSpriteFiles[] = {"img/sprites.lua",     "tiles/sprites.lua",   "ui_img/sprites.lua",
                                    "decals/sprites.lua",  "sprites/sprites.lua", "effects/sprites.lua",
                                    "story/sprites.lua",   "trophies/sprites.lua", "bganim/sprites.lua"};

// Loading units of a whole load; what the loaders count is shown against it.
constexpr int kLoadingTotal = 1700;

// Test and benchmark seams, read from the environment: the boot pages left out as if the player
// had skipped them all, and a quit pushed after that many frames.
struct RunSettings {
  bool skipBootPages = false;
  long quitAfterFrames = -1;

  static RunSettings FromEnvironment() {
    RunSettings s;
    const char* skip = std::getenv("VELANDRA_SKIP_BOOT_PAGES");
    s.skipBootPages = skip && *skip && std::string(skip) != "0";
    if (const char* frames = std::getenv("VELANDRA_QUIT_AFTER_FRAMES")) {
      char* end = nullptr;
      const long n = std::strtol(frames, &end, 10);
      if (end != frames && *end == '\0' && n >= 0) s.quitAfterFrames = n;
    }
    return s;
  }
};

// The game's application as far as the game's subsystems exist: its sound
// catalogue, console set-up and screens arrive with them.
class VelandraApp : public GameApp {
 public:
  VelandraApp(WindowHandler* handler, const std::string& script, const std::string& log, const RunSettings& run)
      : GameApp(handler, script, log), run_(run) {}

  void InitFonts() override {
    FontManager& fonts = FontManager::Instance();
    fonts.Init("times new roman", 6, 12);
    for (const char* name : kBitmapFonts) fonts.LoadBitmapFont(name, std::string("fonts/") + name + ".lua");
    LOG_INIT("Font manager initialized");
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
    ui::GetUIMan().SetAudio(&backend);
    if (run_.skipBootPages) return;
    BootLoader boot(true, GetHandler(), &backend);
    boot.Load("distro/distro.lua");
    boot.Run();
  }
  bool Tick() override {
    const bool running = GameApp::Tick();
    if (!firstFrameTraced_) util::TraceStep("first frame");
    firstFrameTraced_ = true;
    if (run_.quitAfterFrames >= 0 && ++frames_ >= run_.quitAfterFrames) platform::PushQuit();
    return running;
  }
  void SetupConsole() override {}
  void LoadGame() override {
    if (IsQuitting()) return;
    // The game's own script classes, on the state the engine's are on.
    if (luakit::State* state = console::Console::Instance().GetState()) {
      lua_State* L = state->GetCState();
      bones::RegisterBonesLua(L);
      part2d::RegisterPart2DScript(L);
      background::RegisterBGSceneScript(L);
    }
    progressTotal = kLoadingTotal;
    LoadingStep(1);
    for (const char* file : kSpriteFiles) {
      ui::SpriteSet::Get().Load(file);
      GetHandler()->IdleSleep();
      GetHandler()->PumpMessages(0.0f);
      if (IsQuitting()) return;
    }
    util::TraceStep("sprite sets");
    ui::LoadSkins("ui/skins.skin");
    util::TraceStep("skins");
    if (IsQuitting()) return;
    // Particles, bones and scenes draw their debug shapes into the debug-draw queue. The
    // animation library's first use loads it and this loads it again, writing each one back
    // as ".bpp" beside the game.
    InstallAnimationDebugHooks();
    bones::GetBipedAnimations().LoadAll();
    util::TraceStep("animations");
    if (IsQuitting()) return;
    ui::UIManager& ui = ui::GetUIMan();
    ui.defaultFontName = "smallfont";
    // The game's screens show their particle widgets; tools that load panels may keep them off.
    ui.renderParticleWidgets = 1;
    ui.AddPanel("ui/tips.ui");
    util::TraceStep("tips panel");
    // The flow: the application's camera and host, the engine's popups, main menu and credits
    // screen, then the content's screens from "OnInitUI()", and the first screen.
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.camera = GetScreenCamera();
    flow.host = &flowHost_;
    flow.audio = &audio::BassAudio::Instance();
    SetupUI();
    util::TraceStep("popups and engine screens");
    if (ConsoleService* console = Services().Console()) console->Run("OnInitUI()");
    util::TraceStep("content screens");
    flow.GoState("MainMenu", 0.0f);
    util::TraceStep("main menu entered");
    LoadingStep(4);
    LOG_COMMENT("Loading units : " << progress << ", total units " << progressTotal);
    // Whatever the loaders counted, the bar ends full.
    progress = progressTotal - 1;
    LoadingStep(1);
    flowService_ = Services().RegisterGameFlow(flowFrame_);
  }
  void SetupUI() override {
    GameApp::SetupUI();
    // The content's own doings while the main menu is up.
    if (auto* menu = dynamic_cast<gameflow::UIState*>(gameflow::GameFlowManager::Instance().FindState("MainMenu"))) {
      menu->enterScript = "OnEnterMenu()";
      menu->exitScript = "OnExitMenu()";
    }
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
  bool Shutdown() override {
    const bool done = GameApp::Shutdown();
    // The flow outlives the application: it keeps nothing of it.
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    if (flow.host == &flowHost_) flow.host = nullptr;
    if (flow.camera == GetScreenCamera()) flow.camera = nullptr;
    // The backend stays registered until its sound is shut down; after that the window has none to pause.
    audioService_.Reset();
    flowService_.Reset();
    return done;
  }

 private:
  RunSettings run_;
  long frames_ = 0;
  bool firstFrameTraced_ = false;
  ServiceRegistration audioService_;
  AppFlowHost flowHost_{*this};
  gameflow::GameFlowFrame flowFrame_{gameflow::GameFlowManager::Instance()};
  ServiceRegistration flowService_;
};

}  // namespace

int main() {
  // The base folder is the working folder: the game folder with the archive, config.ini and the log.
  // The application stops what it started in order (Shutdown), also after a failed start; the
  // window and SDL go last.
  util::TraceStep("main entered");
  WindowHandlerSDL handler;
  RenderService renderer;
  int result = 1;
  {
    VelandraApp app(&handler, "velandra.lua", "velandra.log", RunSettings::FromEnvironment());
    const ServiceRegistration graphicsService = app.Services().RegisterGraphics(renderer);
    // From here on the log also reaches the console; script text runs once its state exists.
    const ServiceRegistration consoleService = app.Services().RegisterConsole(console::Console::Instance());
    if (handler.Create("Velandra", "Velandra", 1024, 768)) {
      util::TraceStep("window created");
      // After a failed Init (its message already shown) no frame may run.
      if (app.Init()) {
        while (app.Tick()) {
        }
        util::TraceStep("frame loop ended");
        if (app.GetRMS()) app.GetRMS()->Save();
        util::TraceStep("profile store saved");
        result = 0;
      }
      app.Shutdown();
    }
  }
  util::TraceStep("application destroyed");
  LOG_INIT("Shutting down");
  return result;
}

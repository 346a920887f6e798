// Entry point of Velandra: the window handler, the application, and the frame loop until the player quits.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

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
#include "engine/core/base/timer/profiler.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/app/boot_loader.h"
#include "engine/core/app/game_app.h"
#include "engine/core/app/input_replay.h"
#include "engine/core/app/game_script.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/log/startup_trace.h"
#include "engine/core/base/util/random.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/render/flash_movie.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/gameflow/ui_state.h"
#include "engine/render/font/font_manager.h"
#include "engine/core/app/render_service.h"
#include "engine/render/graphics.h"
#include "engine/render/res_man.h"
#include "engine/script/file_list.h"
#include "engine/ui/manager/ui_lua.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_skin.h"
#include "game/buildings/building_draw.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/highscore.h"
#include "game/economy/profile_store.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "game/screens/game_script.h"
#include "game/world/glade.h"
#include "game/screens/game_state.h"
#include "game/screens/help.h"
#include "game/screens/cutscene_state.h"
#include "game/screens/highscore_state.h"
#include "game/screens/menu_state.h"
#include "game/screens/glade_island.h"
#include "game/screens/screen_table.h"
#include "game/shell/constants.h"
#include "game/shell/cursor.h"
#include "game/shell/dev_settings.h"
#include "game/shell/game_folder.h"
#include "game/shell/shell_frame.h"
#include "game/shell/sound_catalogue.h"
#include "game/shell/window_icon.h"
#include "platform/lua/script_kit.h"
#include "platform/sdl/event_push.h"
#include "platform/sdl/system.h"
#include "tools/editors/editing_island.h"
#include "tools/editors/editor_setup.h"

namespace {

// The bitmap fonts the game's screens and debug prints use, from "fonts/<name>.lua".
const char* const kBitmapFonts[] = {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"};

// The sprite files of the game's image folders, loaded in this order while the loading bar runs.
const char* const kSpriteFiles[] = {"img/sprites.lua",    "tiles/sprites.lua",    "ui_img/sprites.lua",
                                    "decals/sprites.lua", "sprites/sprites.lua",  "effects/sprites.lua",
                                    "story/sprites.lua",  "trophies/sprites.lua", "bganim/sprites.lua"};

// The window's icon, an image of the content.
const char kIconFile[] = "img/icon.png";

// Images decoded per frame of those the start-up left for later: each takes a fraction of a
// millisecond, so a frame stays well inside its time while the whole set is ready within a second.
constexpr size_t kImagesMadePerFrame = 8;

// Loading units of a whole load; what the loaders count is shown against it.
constexpr int kLoadingTotal = 1700;

// The game's own area in pixels, whatever the window's size.
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;

// Test and benchmark seams, read from the environment: the boot pages left out as if the player
// had skipped them all, a quit pushed after that many frames, one start seed for both random
// generators, a fixed frame step instead of the clock, an input file replayed by frame, and the
// profiler switched on with its sections' times logged at the end (and the island update's CPU
// time of every frame written to a file of its own), and what the sound output plays written to a
// file whenever it changes.
struct RunSettings {
  bool skipBootPages = false;
  bool profile = false;
  std::string profileFrames;
  long quitAfterFrames = -1;
  bool fixedSeed = false;
  uint32_t seed = 0;
  double frameTime = 0.0;  // 0: the real clock
  std::string frameTimeText;
  std::string inputFile;
  std::string soundTrace;
  std::vector<std::string> problems;  // logged once the log is open

  static RunSettings FromEnvironment() {
    RunSettings s;
    const char* skip = std::getenv("VELANDRA_SKIP_BOOT_PAGES");
    s.skipBootPages = skip && *skip && std::string(skip) != "0";
    const char* profile = std::getenv("VELANDRA_PROFILE");
    s.profile = profile && *profile && std::string(profile) != "0";
    if (const char* frames = std::getenv("VELANDRA_PROFILE_FRAMES"); s.profile && frames) s.profileFrames = frames;
    if (const char* frames = std::getenv("VELANDRA_QUIT_AFTER_FRAMES")) {
      char* end = nullptr;
      const long n = std::strtol(frames, &end, 10);
      if (end != frames && *end == '\0' && n >= 0) s.quitAfterFrames = n;
    }
    if (const char* seed = std::getenv("VELANDRA_SEED")) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(seed, &end, 10);
      if (end != seed && *end == '\0' && *seed != '-' && n <= 0xFFFFFFFFull) {
        s.fixedSeed = true;
        s.seed = static_cast<uint32_t>(n);
      } else {
        s.problems.push_back(std::string("VELANDRA_SEED=") + seed +
                             " is no number from 0 to 4294967295; the clock seeds the run");
      }
    }
    if (const char* step = std::getenv("VELANDRA_FRAME_TIME")) {
      char* end = nullptr;
      const double seconds = std::strtod(step, &end);
      // Above 0.1 s the frame timer cuts every step anyway.
      if (end != step && *end == '\0' && seconds > 0.0 && seconds <= 0.1) {
        s.frameTime = seconds;
        s.frameTimeText = step;
      } else
        s.problems.push_back(std::string("VELANDRA_FRAME_TIME=") + step +
                             " is no step above 0 and at most 0.1 seconds; the clock runs");
    }
    if (const char* input = std::getenv("VELANDRA_INPUT_FILE")) s.inputFile = input;
    if (const char* trace = std::getenv("VELANDRA_SOUND_TRACE")) s.soundTrace = trace;
    return s;
  }

  // Once the log is open, before anything draws a random number or the first frame is timed.
  void Apply() const {
    for (const std::string& problem : problems) LOG_WARNING(problem);
    if (fixedSeed) {
      num::FixStartSeed(seed);
      LOG_INIT("Start seed fixed at " << seed);
    }
    if (frameTime > 0.0) {
      // Time is the frame count times the step: every frame lasts exactly one step.
      util::FrameTimer& timer = util::FrameTimer::Instance();
      const double step = frameTime;
      util::FrameTimer::SetClock([step] { return util::FrameTimer::Instance().frameCount * step; });
      timer.lastTime = util::FrameTimer::Now();
      LOG_INIT("Frame time fixed at " << frameTimeText << " s");
    }
    if (profile) {
      util::Profiler::Instance().enabled = true;
      // The island's long update frames are told apart by what each was made of.
      util::Profiler::Instance().watched = "IslandUpdate";
      LOG_INIT("Profiler on");
    }
  }
};

// One line a frame: the island update's main-thread CPU milliseconds, 0 where it did not run.
void WriteWatchedFrames(const std::string& path) {
  std::ofstream out(path, std::ios::trunc);
  out << std::fixed << std::setprecision(3);
  for (const float cpu : util::Profiler::Instance().watchedFrameCpu) out << cpu * 1000.0f << '\n';
  if (!out) LOG_WARNING("The profile's frames could not be written to " << path);
}

// What the sound output holds, one line each time it changes: the frame, the music, and every
// effect channel's sound in name order, each with the channel it plays on in hex and its volume
// ("123 music=sounds/theme_main.ogg@a0001200:70 effects=a.wav@a0000301:42,a.wav@a0000402:42"),
// so that a sound started again shows as a new channel. Read from the mixer's own channels after
// the frame's sounds have started: a sound that plays on where it should have stopped shows for as
// long as it is heard.
class SoundTrace {
 public:
  explicit SoundTrace(const std::string& path) {
    if (path.empty()) return;
    out_.open(path, std::ios::trunc);
    if (!out_) LOG_WARNING("The sound trace cannot be written to " << path);
  }
  void AfterFrame(long frame) {
    if (!out_.is_open()) return;
    const audio::BassAudio::Heard heard = audio::BassAudio::Instance().Playing();
    std::vector<std::string> effects;
    for (const audio::BassAudio::Sound& sound : heard.effects) effects.push_back(Named(sound));
    std::sort(effects.begin(), effects.end());
    std::string line = "music=" + (heard.music.channel == 0 ? std::string("-") : Named(heard.music)) + " effects=";
    for (size_t i = 0; i < effects.size(); ++i) line += (i ? "," : "") + effects[i];
    if (line == last_) return;
    last_ = line;
    out_ << frame << ' ' << line << std::endl;
  }

 private:
  static std::string Named(const audio::BassAudio::Sound& sound) {
    char channel[32];
    std::snprintf(channel, sizeof channel, "@%08x:%d", sound.channel, sound.volume);
    return sound.name + channel;
  }

  std::ofstream out_;
  std::string last_;
};

// The window handler of the game: the SDL window with the game's icon from the content.
class VelandraHandler : public WindowHandlerSDL {
 public:
  Icon GetIcon() override { return ReadWindowIcon(kIconFile); }
  Icon GetSmallIcon() override { return ReadWindowIcon(kIconFile); }
};

// The game's application.
class VelandraApp : public GameApp {
 public:
  VelandraApp(WindowHandler* handler, const std::string& script, const std::string& log, const RunSettings& run)
      : GameApp(handler, script, log), run_(run) {
    run_.Apply();
    // A fixed step is a test's or a benchmark's run: as fast as the machine draws it.
    if (run_.frameTime > 0.0) pacer.SetEnabled(false);
  }

  bool Init() override {
    if (!run_.inputFile.empty()) replay_.Load(run_.inputFile, kGameWidth, kGameHeight);
    const bool done = GameApp::Init();
    shellFrame_.Start(GetRMS());
    return done;
  }
  bool Tick() override {
    if (!replay_.Events().empty()) replay_.PushFrame(frames_, GetHandler()->GetGameRect(), kGameWidth, kGameHeight);
    const util::FrameTimer& timer = util::FrameTimer::Instance();
    const int32_t framesBefore = timer.frameCount;
    const bool running = GameApp::Tick();
    if (!firstFrameTraced_) util::TraceStep("first frame");
    firstFrameTraced_ = true;
    // The images left undecoded at start-up, a few a frame: by the time a player has picked an
    // island its pictures are ready, and the count per frame keeps replayed runs alike.
    if (running) res::ResMan::Instance().MakeLater(kImagesMadePerFrame);
    shellFrame_.AfterFrame(GetRMS(), timer, framesBefore, GetHandler()->mouseInside, GetHandler()->fullscreen);
    soundTrace_.AfterFrame(frames_);
    // A score request moves on once per frame; nothing waits for it.
    GetHighscore().Update(timer.frameTime);
    if (run_.quitAfterFrames >= 0 && ++frames_ >= run_.quitAfterFrames) platform::PushQuit();
    return running;
  }
  void InitFonts() override {
    FontManager& fonts = FontManager::Instance();
    fonts.Init("times new roman", 6, 12);
    for (const char* name : kBitmapFonts) fonts.LoadBitmapFont(name, std::string("fonts/") + name + ".lua");
    LOG_INIT("Font manager initialized");
  }
  void InitAudioAndBoot() override {
    // Commands the start-up runs are not repeated on the console's screen.
    console::Console::Instance().echo = false;
    // A backend without a device has nothing for the window to pause.
    audio::BassAudio& backend = audio::BassAudio::Instance();
    // The manager opens the catalogue's bank and starts its first theme at the player's volumes.
    audio::AudioManager::SetVolumeSource(shell::ProfileVolumes);
    audio::AudioManager::Instance().Init(new VDAAudio, true);
    if (backend.IsInitialised()) audioService_ = Services().RegisterAudio(backend);
    // The panels' SWF movies sound through the backend and follow the mouse.
    SetFlashSoundHandlerFactory(audio::CreateFlashSoundHandler);
    SetFlashMouseSource([] {
      const input::MouseManager& mouse = input::MouseManager::Instance();
      return FlashMouseState{mouse.position.x, mouse.position.y, mouse.buttons[0].down, mouse.buttons[1].down};
    });
    ui::GetUIMan().SetAudio(&backend);
    if (run_.skipBootPages) return;
    BootLoader boot(true, GetHandler(), &backend, &pacer);
    boot.Load("distro/distro.lua");
    boot.Run();
  }
  void LoadConfig(const std::string& fileName) override {
    GameApp::LoadConfig(fileName);
    SetUploadHighScore(GetConfigBool("UploadHighScore", false));
    LOG_INIT("High-score upload " << (UploadHighScore() ? "on" : "off"));
    std::string server = GetConfigString("HighScoreServer", "");
    // A value that is no address would send each score to another place, or to none while the
    // island waits on the retries: the default, no server, sends nothing.
    if (!server.empty() && !IsScoreServerAddress(server)) {
      LOG_WARNING("Config.HighScoreServer '" << util::EscapeForScript(server)
                                             << "' is not a server address (host[:port][/path]); no scores are sent");
      server.clear();
    }
    GetHighscore().SetServer(server);
  }
  // Saves: the game's store, with the saved islands and high scores after the engine's image.
  std::unique_ptr<GameRMS> CreateRMS() override {
    const std::string folder = GetHandler() ? GetHandler()->GetAppDataFolder() : std::string();
    return std::make_unique<VDAGameRMS>(folder + GetSaveFileName());
  }
  std::string GetCheatProfileName() override { return "harbor_quilmont"; }
  void SetupConsole() override {
    console::Console& console = console::Console::Instance();
    // Scripts read the level table directly as well; the game script starts again with it.
    console.Do("ReadDataFile(\"info/levels_data.lua\")");
    console.Do("ReloadGame()");
    console.BindKey(input::key::Escape, "QuitGame()");
    console.BindKey(input::key::F1 + 2, "CaptureAutoScreenshot()");
    console.BindKey(input::key::F1 + 3, "CaptureMiniScreenshot()");
    console.BindKey(input::key::Return, "ShutdownPrompt();CreateProfileEnter();");
    // Shown only for a developer, once the game has loaded; the bound keys work regardless.
    console.SetHidden(true);
  }
  void LoadGame() override {
    if (IsQuitting()) return;
    // The game's own script classes, on the state the engine's are on.
    if (luakit::State* state = console::Console::Instance().GetState()) {
      lua_State* L = state->GetCState();
      audio::AudioManager::RegisterLua(L);
      VDAGameRMS::RegisterScript(L);
      RegisterGameScript(L);
      RegisterHighscoreState(L);
      RegisterCutSceneState(L);
      background::RegisterBGSceneScript(L);
      bones::RegisterBonesLua(L);
      part2d::RegisterPart2DScript(L);
      VDAGlade::RegisterScript(L);
    }
    if (IsQuitting()) return;
    VDACursor::Instance();
    if (IsQuitting()) return;
    // The data tables load now, so a fault in them shows in the log at start-up.
    LoadDataTables();
    progressTotal = kLoadingTotal;
    LoadingStep(1);
    {
      // Most of the sprites belong to the islands, not the menu: their images are read now and
      // decoded when first drawn, or a few each frame once the menu shows (Tick).
      res::ResMan::Instance().SetMakeLater(true);
      struct MakeNowAgain {
        ~MakeNowAgain() { res::ResMan::Instance().SetMakeLater(false); }
      } makeNowAgain;
      for (const char* file : kSpriteFiles) {
        ui::SpriteSet::Get().Load(file);
        GetHandler()->IdleSleep();
        GetHandler()->PumpMessages(0.0f);
        if (IsQuitting()) return;
      }
    }
    util::TraceStep("sprite sets");
    ui::LoadSkins("ui/skins.skin");
    util::TraceStep("skins");
    if (IsQuitting()) return;
    // Particles, bones and scenes draw their debug shapes into the debug-draw queue. The
    // animation library's first use loads it; a second load would only report every binary
    // animation as already there.
    InstallAnimationDebugHooks();
    bones::GetBipedAnimations();
    util::TraceStep("animations");
    if (IsQuitting()) return;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    flow.camera = GetScreenCamera();
    LoadingStep(4);
    LOG_COMMENT("Loading units : " << progress << ", total units " << progressTotal);
    // Whatever the loaders counted, the bar ends full.
    progress = progressTotal - 1;
    LoadingStep(1);
    g_pixelSnap = true;
    flow.camera = GetScreenCamera();
    flow.host = &flowHost_;
    flow.audio = &audio::BassAudio::Instance();
    ui::UIManager& ui = ui::GetUIMan();
    ui.defaultFontName = "smallfont";
    // The game's screens show their particle widgets; tools that load panels may keep them off.
    ui.renderParticleWidgets = 1;
    ui.AddPanel("ui/tips.ui");
    SetupUI();
    util::TraceStep("popups and screens");
    console::Console& console = console::Console::Instance();
    console.Do("OnInitUI()");
    // The engine ran "OnStartUp()" once it was up; this second run comes with the screens in
    // place, so the content's OnStartUp is written to bear both.
    console.Do("OnStartUp()");
    util::TraceStep("content screens");
    // As read when the archive was mounted: the switches are read once per start.
    const bool developer = LastDevSettings().enableEditor;
    console.SetHidden(!developer);
    if (developer) LOG_COMMENT("Console available to the developer");
    shellFrame_.StartCounting();
    console.Do("SetupMainMenuAnim()");
    flow.GoState("MainMenu", 0.0f);
    flowService_ = Services().RegisterGameFlow(flowFrame_);
    // One prompt at a time: a refused look table stays refused, so a later start still tells of it.
    if (!TellOfSetAsideStore() && GetBuildingSprites().Refused()) {
      LOG_COMMENT("The buildings have no looks: the player is told the game's files are damaged");
      gameflow::UIPopupManager::Instance().ShowPrompt("BUILDING_LOOKS_DAMAGED", "BUILDING_LOOKS_DAMAGED_TXT", "OK",
                                                      nullptr);
    }
    UseLoadingPanel("ui/loading2.ui");
    util::TraceStep("main menu entered");
  }
  // The engine's popups, then the game's nine screens in their order; the main menu and the
  // credits get the popups' bindings.
  void SetupUI() override {
    SetupPopups();
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    GameScreenNeeds needs;
    needs.highscores = &GameHighscores();
    needs.island = [] { return std::make_unique<editor::EditingIsland>(); };
    std::string added;
    for (const GameScreenEntry& entry : GameScreenTable()) {
      gameflow::GameState* state = flow.AddState(entry.name, MakeGameScreen(entry, GetScreenCamera(), needs));
      const std::string name = entry.name;
      if (name == "MainMenu") BindGameMenu(dynamic_cast<gameflow::UIState*>(state));
      if (name == "credits") BindCredits(dynamic_cast<gameflow::UIState*>(state));
      if (state) added += (added.empty() ? "" : ", ") + name;
    }
    LOG_INIT("Game screens: " << added);
  }
  // The engine's menu bindings, except that the game has a high-score screen for "HIGHSCORE" to
  // open instead of the new-profile popup.
  void BindGameMenu(gameflow::UIState* menu) {
    BindMainMenu(menu);
    if (menu) menu->AttachTransition("HIGHSCORE", "highscore", "", nullptr, nullptr);
  }
  // The high-score screen's tables: they outlive any one screen, as the flow's states do. The local
  // table is the profile store's.
  static VDAGameHighscores& GameHighscores() {
    static VDAGameHighscores tables = [] {
      VDAGameHighscores made;
      made.localTable = [](int, VDAHighscoreRow* rows, int& count) {
        VDAGameRMS* store = GetGameRMS();
        if (!store || count <= 0) return false;
        std::vector<HighscoreRow> kept(static_cast<size_t>(count));
        if (!store->FillLocalHighScores(kept.data(), count)) return false;
        for (int i = 0; i < count; ++i)
          rows[i] = {kept[i].playerName, kept[i].location, kept[i].levelTitle, kept[i].rank, kept[i].score};
        return true;
      };
      return made;
    }();
    return tables;
  }
  std::string GetSaveFileName() override { return "velandra_" + saveFile + ".rms"; }
  void MountArchive() override {
    // The game runs from loose files on disk when the archive is missing.
    if (vfs::Archive* archive = vfs::FileSystem::Instance().MountArchive("velandra.arc")) {
      LOG_INIT("Mounted velandra.arc with " << archive->Entries().Count() << " files");
    } else {
      LOG_WARNING("velandra.arc not mounted, reading content from disk only");
    }
    // The icon may lie in the archive, which the window could not read yet.
    if (auto* sdl = dynamic_cast<WindowHandlerSDL*>(GetHandler())) sdl->RefreshIcon();
    // A developer's "dev.lua" (read from the archive or the disk) may turn the scene editor on.
    if (WindowHandler* handler = GetHandler()) editor::EnableBackgroundEditor(handler->GetAppDataFolder());
  }
  bool Shutdown() override {
    // The level's HUD and the tip box hold widgets, images and text of the UI and the renderer:
    // they go while those still exist.
    if (VDAGameState* game = CurrentGameState()) game->DropLevel();
    DestroyHelp();
    // Cursors are SDL's and go before it does; the data tables hold only script states.
    VDACursor::Destroy();
    // The selection outline's pieces are textures of the renderer that goes next.
    VDABorderBuilding::Destroy();
    if (run_.profile)
      for (const std::string& piece : util::Profiler::Instance().ReportPieces(4000)) LOG_COMMENT(piece);
    if (!run_.profileFrames.empty()) WriteWatchedFrames(run_.profileFrames);
    const bool done = GameApp::Shutdown();
    DestroyHighscore();
    DestroyStatistics();
    DestroyTrophies();
    DestroyConsultantData();
    DestroyUpgrades();
    DestroyBlueprints();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyBuildingSprites();
    DestroyBuildingData();
    DestroyConstants();
    audio::AudioManager::SetVolumeSource(nullptr);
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
  static void LoadDataTables() {
    GetConstant();
    GetBuildingData();
    GetBuildingSprites();
    GetLevelData();
    GetPopularityData();
    GetResource();
    GetBlueprints();
    GetUpgrades();
    GetConsultantData();
    GetTrophies();
    // Every change of a statistics counter has the statistic trophies tested again.
    GetStatistics().SetChangeListener([] { GetTrophies().SetDirty(); });
  }
  // The panel loading frames draw during play, with its bar when it has one.
  void UseLoadingPanel(const std::string& file) {
    loadingPanel = ui::WidgetHandle();
    progressWidget = ui::WidgetHandle();
    ui::UIWidget* panel = ui::GetUIMan().AddPanel(file);
    if (!panel) return;
    panel->SetIsVisible(false);
    loadingPanel = panel->GetHandle();
    if (ui::UIWidget* bar = panel->GetWidgetOfType("LoadingProgress", ui::kTypeProgress))
      progressWidget = bar->GetHandle();
  }

  RunSettings run_;
  InputReplay replay_;
  SoundTrace soundTrace_{run_.soundTrace};
  long frames_ = 0;
  bool firstFrameTraced_ = false;
  ShellFrame shellFrame_{[] { VDACursor::Instance().Update(); }, [] { audio::AudioManager::Instance().Update(); }};
  ServiceRegistration audioService_;
  AppFlowHost flowHost_{*this};
  gameflow::GameFlowFrame flowFrame_{gameflow::GameFlowManager::Instance()};
  ServiceRegistration flowService_;
};

}  // namespace

int main() {
  // The game folder holds the archive and config.ini and may be read-only; the log and the start
  // script lie in the user's application-data folder, which the handler makes. Without one
  // (neither XDG_DATA_HOME nor HOME) they fall back to the game folder.
  // The application stops what it started in order (Shutdown), also after a failed start; the
  // window and SDL go last.
  // Exit codes: 0 after a run (a shell, a script or a desktop launcher reads anything else as a
  // failure), 255 when no window with graphics could be made (the log tells a second copy of the
  // game, which the window refuses, from a failed display).
  // Before anything opens a file or writes to stderr.
  platform::OpenMissingStandardStreams();
  util::TraceStep("main entered");
  const std::string gameFolder = EnterGameFolder();
  // Content names only files of the game folder (where the game now stands) and its mounted ones.
  vfs::FileSystem::Instance().ConfineToGameFolder(".");
  VelandraHandler handler;
  RenderService renderer;
  int result = 255;
  {
    const std::string base = handler.GetAppDataFolder();
    VelandraApp app(&handler, base + "velandra.lua", base + "velandra.log", RunSettings::FromEnvironment());
    if (!gameFolder.empty()) LOG_INIT("Game folder " << gameFolder);
    const ServiceRegistration graphicsService = app.Services().RegisterGraphics(renderer);
    // From here on the log also reaches the console; script text runs once its state exists.
    const ServiceRegistration consoleService = app.Services().RegisterConsole(console::Console::Instance());
    if (handler.Create("Velandra", "Velandra", kGameWidth, kGameHeight)) {
      util::TraceStep("window created");
      // After a failed Init (its message already shown) no frame may run: the window has no
      // graphics, which counts as no window.
      if (app.Init()) {
        result = 0;
        while (app.Tick()) {
        }
        util::TraceStep("frame loop ended");
        if (app.GetRMS()) app.GetRMS()->Save();
        util::TraceStep("profile store saved");
      }
      app.Shutdown();
    }
  }
  util::TraceStep("application destroyed");
  LOG_INIT("Shutting down");
  handler.EndWithProcess();
  return result;
}

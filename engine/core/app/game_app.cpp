// GameApp: configuration and language choice, start-up order, the frame tick and shutdown.
#include "engine/core/app/game_app.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/services/frame_services.h"
#include "engine/core/timer/frame_timer.h"
#include "engine/core/profile/game_rms.h"
#include "engine/core/input/input.h"
#include "engine/core/log/log.h"
#include "engine/core/timer/profiler.h"
#include "engine/core/util/random.h"
#include "engine/core/strings/str_man.h"
#include "engine/core/text/script_quote.h"
#include "engine/core/text/text_util.h"
#include "engine/core/window/window_handler.h"
#include "engine/core/filter/word_filter.h"
#include "platform/sdl/system.h"

namespace {

GameApp* g_app = nullptr;

// Language names become file paths and script text: only [a-z_] may pass.
bool IsPlainLanguageName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  return true;
}

// The save-file name becomes part of a path in the app-data folder: no folders in it.
bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

}  // namespace

GameApp* GameApp::Get() { return g_app; }

GameApp::GameApp(WindowHandler* handlerIn, const std::string&, const std::string& logPath) : handler(handlerIn) {
  g_app = this;
  if (handler) handler->SetServices(&services_);
  // Opening truncates the log: a second copy that the lock turns away must
  // leave the running copy's log alone (the window's creation then fails).
  if (handler && !handler->AcquireInstanceLock()) return;
  util::Log& log = util::Log::Instance();
  log.Open(logPath);
  log.flushEveryLine = true;
  log.enabled = true;
  LOG_INIT("Logfile created");
}

GameApp::~GameApp() {
  if (handler && handler->Services() == &services_) handler->SetServices(nullptr);
  if (g_app == this) g_app = nullptr;
}

std::string GameApp::LanguageForId(int id) {
  switch (id & 0x3FF) {
    case 4: return "chinese";
    case 7: return "german";
    case 9: return "english";
    case 10: return "spanish";
    case 12: return "french";
    case 17: return "japanese";
    case 18: return "korean";
    case 19: return "dutch";
    case 22: return "portuguese";
    case 29: return "swedish";
    default: return std::string();
  }
}

std::string GameApp::ChooseLanguage(const std::string& setting, bool force, const std::string& stored, int uiLanguageId,
                                    const std::function<bool(const std::string&)>& tableExists,
                                    const std::string& defaultLanguage) {
  std::string chosen;
  if (force || stored.empty()) {
    chosen = EqualsIgnoreCase(setting, "auto") ? LanguageForId(uiLanguageId) : setting;
  } else {
    chosen = stored;
  }
  // Language names compare without case; the tables are named in lower case.
  chosen = ToLowerAscii(chosen);
  // The check applies to a stored language too: a store copied from another
  // install, or a removed table, must not leave every text empty.
  if (!IsPlainLanguageName(chosen) || !tableExists(chosen)) {
    if (!chosen.empty()) LOG_WARNING("Language '" << chosen << "' has no string table, using " << defaultLanguage);
    chosen = defaultLanguage;
  }
  return chosen;
}

void GameApp::LoadConfig(const std::string& fileName) {
  config.Load(fileName);
  saveFile = config.GetString("Config", "SaveFile", "tamblex");
  if (!IsPlainFileName(saveFile)) {
    LOG_WARNING("Config.SaveFile '" << saveFile << "' is not a plain file name, using tamblex");
    saveFile = "tamblex";
  }
  rms = CreateRMS();
  GameRMS::SetScriptInstance(rms.get());
  if (rms) {
    rms->SetCheatProfileName(GetCheatProfileName());
    rms->Load();
  }
  const std::string setting = config.GetString("Config", "Language", "auto");
  const bool force = config.GetBool("Config", "ForceLang", false);
  const std::string stored = rms ? rms->GetLanguage() : std::string();
  const std::string chosen = ChooseLanguage(
      setting, force, stored, platform::UserInterfaceLanguageId(),
      [this](const std::string& language) {
        // Read before any archive is mounted: the table must be on disk.
        std::FILE* f = std::fopen(GetStringTablePath(language).c_str(), "rb");
        if (f) std::fclose(f);
        return f != nullptr;
      },
      GetDefaultLanguage());
  LOG_INIT("Language: " << chosen);
  if (rms) rms->SetLanguage(chosen);
  lang::StrMan::Instance().LoadLanguageFile(GetStringTablePath(chosen));
}

bool GameApp::GetConfigBool(const std::string& key, bool def) const { return config.GetBool("Config", key, def); }

std::unique_ptr<GameRMS> GameApp::CreateRMS() {
  const std::string folder = handler ? handler->GetAppDataFolder() : std::string();
  return std::make_unique<GameRMS>(folder + GetSaveFileName());
}

bool GameApp::Init() {
  LoadConfig("config.ini");
  MountArchive();
  if (!Initialize()) return false;
  // A quit asked for during the boot pages ends start-up here; the caller's loop then ends
  // at once and the profile store is still saved.
  if (IsQuitting()) return true;
  // Tests fix the start seed to replay a run exactly.
  std::srand(num::StartSeed());
  if (ConsoleService* console = services_.Console()) console->Run("ReloadGame()");
  SetupConsole();
  LoadGame();
  return true;
}

bool GameApp::SetupDisplayMode() {
  if (!AllowFullscreen()) fullscreen = false;
  if (!handler) return false;
  if (fullscreen) {
    handler->SetFullscreen();
    if (!handler->fullscreen) {
      LOG_ERROR("**** UNABLE TO START FULLSCREEN ****");
      LOG_ERROR("**** Forcing windowed mode ****");
      fullscreen = false;
      handler->SetWindowed();
    }
  } else {
    handler->SetWindowed();
  }
  handler->fullscreen = fullscreen;
  return true;
}

bool GameApp::Initialize() {
  fullscreen = rms && rms->IsUseFullscreenEnabled();
  if (!handler || !handler->InitGraphics()) return false;
  if (!SetupDisplayMode()) return false;
  LOG_INIT("Input initializes");
  input::KeyboardManager::Instance();
  input::MouseManager::Instance();
  InitAudioAndBoot();
  if (IsQuitting()) return true;
  InitFonts();
  if (ConsoleService* console = services_.Console()) {
    const std::string language = rms && !rms->GetLanguage().empty() ? rms->GetLanguage() : "english";
    console->Run("OnStartUp()");
    console->Run("SetupLanguage(" + util::QuoteForScript(language) + ");");
    LOG_INIT("Console initialized");
  }
  SwearFilter::Instance().Load("scripts/swear.lua");
  return true;
}

bool GameApp::Tick() {
  if (inFrame_) return !IsQuitting();
  inFrame_ = true;
  util::FrameTimer& timer = util::FrameTimer::Instance();
  handler->PumpMessages(timer.frameTime);
  if (!handler->quitRequested) {
    util::Profiler& profiler = util::Profiler::Instance();
    profiler.BeginFrame();
    timer.Update();
    if (GameFlowService* flow = services_.GameFlow()) {
      flow->Update();
    } else {
      // Until a game flow exists, the input managers still get their frame
      // and the window shows the debug queues.
      input::KeyboardManager::Instance().Update();
      input::MouseManager::Instance().Update(timer.frameTime);
      if (GraphicsService* graphics = services_.Graphics()) graphics->RenderFrame();
    }
    profiler.EndFrame();
  }
  handler->IdleSleep();
  inFrame_ = false;
  return !IsQuitting();
}

bool GameApp::LoadingStep(int steps) {
  if (!handler || !handler->active) return false;
  progress += steps;
  return true;
}

bool GameApp::RequestQuit() { return handler ? handler->Quit() : true; }

bool GameApp::ResetDevice() {
  if (handler) handler->ResetDevice();
  return true;
}

bool GameApp::IsQuitting() { return !handler || handler->quitRequested; }

bool GameApp::Shutdown() {
  LOG_INIT("Server connection shutdown");
  if (GameFlowService* flow = services_.GameFlow()) {
    flow->Shutdown();
    LOG_INIT("Gameflow manager shutdown");
  }
  if (rms) {
    if (rms->IsLoaded()) rms->Save();
    GameRMS::SetScriptInstance(nullptr);
    rms.reset();
  }
  return true;
}

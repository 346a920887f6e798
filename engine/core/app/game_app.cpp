// GameApp: configuration and language choice, start-up order, the frame tick and shutdown.
#include "engine/core/app/game_app.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/audio_manager.h"
#include "engine/audio/bass_audio.h"
#include "engine/core/app/anim_hooks.h"
#include "engine/core/app/app_flow_host.h"
#include "engine/core/app/game_script.h"
#include "engine/core/app/camera/camera.h"
#include "engine/core/services/console/console.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/frame/load_progress.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/log/startup_trace.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/core/base/util/random.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/own_file.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/core/services/filter/word_filter.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_skin.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_slider.h"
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
  saveFile = GetConfigString("SaveFile", "tamblex");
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
  const std::string setting = GetConfigString("Language", "auto");
  const bool force = config.GetBool("Config", "ForceLang", false);
  const std::string stored = rms ? rms->GetLanguage() : std::string();
  const std::string chosen = ChooseLanguage(
      setting, force, stored, platform::UserInterfaceLanguageId(),
      [this](const std::string& language) {
        // Read before any archive is mounted: the table must be a file on disk.
        return util::FileExists(GetStringTablePath(language));
      },
      GetDefaultLanguage());
  LOG_INIT("Language: " << chosen);
  if (rms) rms->SetLanguage(chosen);
  lang::StrMan::Instance().LoadLanguageFile(GetStringTablePath(chosen));
}

bool GameApp::GetConfigBool(const std::string& key, bool def) const { return config.GetBool("Config", key, def); }

std::string GameApp::GetConfigString(const std::string& key, const std::string& def) const {
  const luakit::Object table = config.GetState() ? config.GetGlobal("Config") : luakit::Object();
  if (!table.IsTable()) return def;
  const luakit::Object value = script::GetField(table, key);
  // A number or a table where a name belongs (SaveFile = 12) would otherwise be passed over without
  // a word, and the player's own save file or language quietly replaced.
  if (!value.IsNil() && !value.IsString()) {
    LOG_WARNING("Config." << key << " is not a text in quotes; using " << (def.empty() ? "none" : def));
    return def;
  }
  return script::GetString(table, key, def);
}

std::unique_ptr<GameRMS> GameApp::CreateRMS() {
  const std::string folder = handler ? handler->GetAppDataFolder() : std::string();
  return std::make_unique<GameRMS>(folder + GetSaveFileName());
}

bool GameApp::Init() {
  LoadConfig("config.ini");
  util::TraceStep("configuration, profile store and language");
  MountArchive();
  util::TraceStep("archive mounted");
  if (!Initialize()) return false;
  // A quit asked for during the boot pages ends start-up here; the caller's loop then ends
  // at once and the profile store is still saved.
  if (IsQuitting()) return true;
  // Tests fix the start seed to replay a run exactly.
  std::srand(num::StartSeed());
  console::Console::Instance().Do("ReloadGame()");
  SetupConsole();
  util::TraceStep("game script reloaded");
  {
    // Loaders report their items while the game loads, and only then: a panel loaded
    // during play must not draw a loading frame.
    LoadProgress::SetHook([this] { LoadingItem(); });
    struct HookGuard {
      ~HookGuard() { LoadProgress::SetHook(nullptr); }
    } guard;
    LoadGame();
  }
  if (ui::UIWidget* panel = GetLoadingPanel()) panel->SetIsVisible(false);
  LOG_INIT("Game loaded, " << progress << " of " << progressTotal << " loading units");
  util::TraceStep("game loaded");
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
  if (Graphics* g = GetGraphics()) {
    g->RegisterSurfaceFormats();
    g->SetFiltering(g->CardClass() > 0);
    g->SetVerticalSync(pacer.Enabled());
  }
  pacer.SetRefreshRate(handler->GetRefreshRate());
  handler->fullscreen = fullscreen;
  return true;
}

bool GameApp::Initialize() {
  fullscreen = rms && rms->IsUseFullscreenEnabled();
  if (!handler || !handler->InitGraphics()) return false;
  util::TraceStep("graphics context");
  if (!SetupDisplayMode()) return false;
  util::TraceStep("display mode");
  LOG_INIT("Input initializes");
  input::KeyboardManager::Instance();
  input::MouseManager::Instance();
  InitAudioAndBoot();
  util::TraceStep("audio and boot pages");
  if (IsQuitting()) return true;
  InitFonts();
  util::TraceStep("fonts");
  console::Console& console = console::Console::Instance();
  console.LoadSettings("scripts/console.lua");
  util::TraceStep("console settings");
  GameScript::RegisterScript(console.GetState());
  util::TraceStep("script interface");
  // The language goes into script text through the quoting helper: a stored name is outside input.
  const std::string language = rms && !rms->GetLanguage().empty() ? rms->GetLanguage() : "english";
  console.Do("OnStartUp()");
  console.Do("SetupLanguage(" + util::QuoteForScript(language) + ");");
  LOG_INIT("Console initialized");
  util::TraceStep("start-up scripts");
  SwearFilter::Instance().Load("scripts/swear.lua");
  ui::SpriteSet::Get().Load("ui_img/loadingsprites.lua");
  LoadLoadingPanel();
  util::TraceStep("word filter and loading screen");
  camera = std::make_unique<camera::FbCamera>(math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 0.0f, 1.0f),
                                              math::Vec3(0.0f, 1.0f, 0.0f), 60.0f, 1.0f, 1.0f, 5000.0f);
  camera->clearColor = 0xFF19194Cu;
  camera->SetView(math::Vec3(0.0f, 20.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f));
  camera->SetProjection(5.0f, 4000.0f, 30.0f, 4.0f / 3.0f);
  return true;
}

void GameApp::LoadLoadingPanel() {
  loadingPanel = ui::WidgetHandle();
  progressWidget = ui::WidgetHandle();
  ui::UIWidget* panel = ui::GetUIMan().AddPanel("ui/loading.ui");
  if (!panel) return;
  loadingPanel = panel->GetHandle();
  if (ui::UIWidget* bar = panel->GetWidgetOfType("LoadingProgress", ui::kTypeProgress))
    progressWidget = bar->GetHandle();
}

ui::UIWidget* GameApp::GetLoadingPanel() const { return ui::ResolveWidget(loadingPanel); }

ui::UIProgress* GameApp::GetProgressWidget() const {
  return dynamic_cast<ui::UIProgress*>(ui::ResolveWidget(progressWidget));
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
      // A save the frame's scripts asked for that failed is told in the frame after.
      TellOfUnsavedStore();
    } else {
      // Until a game flow exists, the input managers still get their frame
      // and the window shows the debug queues.
      input::KeyboardManager::Instance().Update();
      input::MouseManager::Instance().Update(timer.frameTime);
      if (GraphicsService* graphics = services_.Graphics()) graphics->RenderFrame();
    }
    if (Graphics* g = GetGraphics()) profiler.AddCount("DrawCalls", g->DeviceDrawsThisFrame());
    profiler.EndFrame();
    pacer.Wait();
  }
  handler->IdleSleep();
  inFrame_ = false;
  return !IsQuitting();
}

bool GameApp::LoadingItem() {
  if (!handler || !handler->active || inFrame_ || !GetGraphics()) return false;
  const uint32_t now = platform::Ticks();
  if (loadingFrameDrawn_ && now - lastLoadingFrameMs_ < loadingFrameIntervalMs) {
    CountLoadingUnits(1);
    return true;
  }
  return LoadingStep(1);
}

void GameApp::CountLoadingUnits(int steps) {
  // Loaders that run after the bar was set full (screens made once the game has loaded) count
  // nothing more: the bar never reads past full.
  const int ceiling = progress > progressTotal ? progress : progressTotal;
  progress = progressTotal > 0 && progress + steps > ceiling ? ceiling : progress + steps;
}

bool GameApp::LoadingStep(int steps) {
  // A loading frame is a frame of its own: never inside another one.
  if (!handler || !handler->active || inFrame_) return false;
  Graphics* g = GetGraphics();
  if (!g) return false;
  g->SetFiltering(true);
  g->SetDefaultStates();
  if (!g->BeginFrame()) return false;
  g->Clear(0xFFFFFFFFu, 1.0f, 0, 7u);
  CountLoadingUnits(steps);
  if (ui::UIProgress* bar = GetProgressWidget())
    bar->SetProgress(progressTotal > 0 ? static_cast<float>(progress) / static_cast<float>(progressTotal) : 1.0f);
  if (ui::UIWidget* panel = GetLoadingPanel()) {
    // The manager never draws it by itself: only loading frames show it.
    panel->SetIsVisible(false);
    panel->Render(true);
  }
  FontManager::Instance().DrawPrints();
  dd::DebugDraw::Instance().DrawScreen();
  g->EndFrame();
  g->Present();
  g->SetFiltering(true);
  loadingFrameDrawn_ = true;
  lastLoadingFrameMs_ = platform::Ticks();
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
  if (GameFlowService* flow = services_.GameFlow()) flow->Shutdown();
  LOG_INIT("Gameflow manager shutdown");
  util::TraceStep("gameflow manager shutdown");
  // Sound goes before the fonts and the renderer, and before SDL: the mixer's samples are the
  // backend singleton's, which outlives everything else. The program ends after this, so the
  // output's own closing (a wait of a buffer or two for its thread) is left to the exit.
  audio::AudioManager::Instance().Shutdown();
  audio::BassAudio::Instance().ShutdownAtExit();
  LOG_INIT("Audio shutdown");
  util::TraceStep("audio shutdown");
  FontManager::Instance().UnregisterTTFs();
  LOG_INIT("Font manager shutdown");
  util::TraceStep("font manager shutdown");
  console::Console::Instance().Shutdown();
  LOG_INIT("Console shutdown");
  util::TraceStep("console shutdown");
  ui::UIManager& ui = ui::GetUIMan();
  if (ui.camera == camera.get()) ui.camera = nullptr;
  camera.reset();
  ui.Clear();
  ui.SetAudio(nullptr);
  loadingPanel = ui::WidgetHandle();
  progressWidget = ui::WidgetHandle();
  // The images of the sprite sets, skins and particle systems are the renderer's too.
  ui::SpriteSet::Get().Clear();
  ui::GetSkinSet().Clear();
  ReleaseAnimationResources();
  LOG_INIT("UI shutdown");
  util::TraceStep("ui shutdown");
  if (GraphicsService* graphics = services_.Graphics()) graphics->Shutdown();
  LOG_INIT("Graphics shutdown");
  util::TraceStep("graphics shutdown");
  if (rms) {
    if (rms->IsLoaded()) rms->Save();
    TellOfUnsavedStore();
    GameRMS::SetScriptInstance(nullptr);
    rms.reset();
  }
  util::TraceStep("profile store saved");
  return true;
}

void GameApp::SetupSettingsPanel(ui::UIWidget* panel, bool bindHandlers) {
  if (!panel || !rms) return;
  auto setCheck = [panel](const char* name, bool on) {
    if (auto* box = dynamic_cast<ui::UICheckBox*>(panel->GetWidgetByName(name))) box->SetChecked(on);
  };
  auto setSlider = [panel](const char* name, float value) {
    if (auto* slider = dynamic_cast<ui::UISliderBase*>(panel->GetWidgetByName(name))) slider->SetSlider(value);
  };
  setCheck("HintsOn", rms->IsHintsEnabled());
  setCheck("FULLSCREEN_ON", rms->IsUseFullscreenEnabled());
  setCheck("Music_volume1", rms->GetMusicVolume() > 5.0f);
  setSlider("Music_volume2", rms->GetMusicVolume() * 0.01f);
  setCheck("Sound_volume1", rms->GetSoundVolume() > 5.0f);
  setSlider("Sound_volume2", rms->GetSoundVolume() * 0.01f);
  if (!bindHandlers) return;
  auto bind = [panel](const char* name, int32_t event, ui::EventHandler handler) {
    if (ui::UIWidget* w = panel->GetWidgetByName(name)) w->SetEventHandler(event, std::move(handler));
  };
  bind("Music_volume2", ui::kEventSliderChange, [this](int32_t, ui::UIWidget* w) { OnMusicVolumeChanged(w); });
  bind("Sound_volume2", ui::kEventSliderChange, [this](int32_t, ui::UIWidget* w) { OnSoundVolumeChanged(w); });
  bind("FULLSCREEN_ON", ui::kEventLmbRelease, [this](int32_t, ui::UIWidget* w) { OnFullscreenToggle(w, 1); });
  bind("HintsOn", ui::kEventLmbRelease, [this](int32_t, ui::UIWidget* w) { OnHintsToggle(w); });
  // In the popup "Settings" the credits close the popup on their way out, and the language
  // popup opens over it.
  gameflow::UIPopupManager* popups = gameflow::UIPopupManager::Active();
  gameflow::UIPopup* popup = popups ? popups->FindPopup("Settings") : nullptr;
  if (popup && popup->GetPanel() == panel) {
    popup->AttachTransition("Credits", "credits", "", nullptr);
    popup->AttachPopup("Language", "Language", nullptr);
    return;
  }
  bind("Credits", ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) {
    if (GameFlowService* flow = services_.GameFlow()) flow->GoState("credits");
  });
  bind("Language", ui::kEventLmbRelease, [this](int32_t, ui::UIWidget*) {
    if (GameFlowService* flow = services_.GameFlow()) flow->ShowPopup("Language");
  });
}

void GameApp::OnFullscreenToggle(ui::UIWidget*, int32_t value) {
  if (value == 0 || !rms) return;
  const bool stored = rms->IsUseFullscreenEnabled();
  if (handler) {
    if (stored)
      handler->SetWindowed();
    else
      handler->SetFullscreen();
  }
  rms->SetUseFullscreenEnabled(!stored);
}

void GameApp::OnHintsToggle(ui::UIWidget*) {
  if (rms) rms->SetHintsEnabled(!rms->IsHintsEnabled());
}

namespace {
// The volume a settings slider shows, 0 to 100; negative when the sender is not a slider.
float SliderVolume(ui::UIWidget* sender) {
  auto* slider = dynamic_cast<ui::UISliderBase*>(sender);
  if (!slider || sender->GetTypeNumber() != ui::kTypeSlider) return -1.0f;
  return slider->GetSlider() * 100.0f;
}
}  // namespace

// The volumes are the player's settings too: the store keeps them for the next start.
void GameApp::OnSoundVolumeChanged(ui::UIWidget* sender) {
  const float volume = SliderVolume(sender);
  if (volume < 0.0f) return;
  audio::BassAudio::Instance().SetSFXVolume(audio::TruncVolume(volume));
  if (rms) rms->SetSoundVolume(volume);
}

void GameApp::OnMusicVolumeChanged(ui::UIWidget* sender) {
  const float volume = SliderVolume(sender);
  if (volume < 0.0f) return;
  audio::BassAudio::Instance().SetMusicVolume(audio::TruncVolume(volume));
  if (rms) rms->SetMusicVolume(volume);
}

void GameApp::OnSettingsRequested() {
  if (GameFlowService* flow = services_.GameFlow()) flow->ShowPopup("Settings");
}

void GameApp::OnQuitRequested() {
  // One quit question for the window's close and the menu's quit button.
  GameFlowService* flow = services_.GameFlow();
  if (!flow || !flow->ShowQuitQuestion([this] { RequestQuit(); })) RequestQuit();
}

bool GameApp::TellOfSetAsideStore() {
  GameFlowService* flow = services_.GameFlow();
  if (!flow) return false;
  // One prompt at a time: the store's loss weighs more than a developer's file (whose line is in
  // the log either way).
  const GameRMS::LoadNotice notice = rms ? rms->PendingNotice() : GameRMS::LoadNotice::None;
  if (notice != GameRMS::LoadNotice::None) {
    const char* title = "PROFILE_DAMAGED";
    const char* text = "PROFILE_DAMAGED_TXT";
    if (notice == GameRMS::LoadNotice::KeptInPlace) text = "PROFILE_KEPT_IN_PLACE_TXT";
    if (notice == GameRMS::LoadNotice::PlayerChosen) {
      title = "PROFILE_CHOSEN";
      text = "PROFILE_CHOSEN_TXT";
    }
    if (notice == GameRMS::LoadNotice::PlayersRepaired) {
      title = "PROFILE_REPAIRED";
      text = "PROFILE_REPAIRED_TXT";
    }
    if (!flow->ShowPrompt(title, text, "OK")) return false;
    LOG_COMMENT("The player is told of the profile store: " << text);
    rms->TakeNotice();
    vfs::TakeNotedSetAside();
    return true;
  }
  if (vfs::TakeNotedSetAside().empty()) return false;
  return flow->ShowPrompt("FILE_SET_ASIDE", "FILE_SET_ASIDE_TXT", "OK");
}

bool GameApp::TellOfUnsavedStore() {
  if (!rms) return false;
  if (IsQuitting()) {
    // No frame is drawn any more, so a prompt would never be seen.
    if (!rms->TakeSaveRefused() || endToldUnsaved_) return false;
    endToldUnsaved_ = true;
    const lang::StrMan& strings = lang::StrMan::Instance();
    if (handler)
      handler->ShowMessage(WideToUtf8(strings.GetText("PROFILE_NOT_SAVED")),
                           WideToUtf8(strings.GetText("PROFILE_NOT_SAVED_TXT")));
    LOG_COMMENT("The player is told the players and settings were not saved, as the game ends");
    return true;
  }
  GameFlowService* flow = services_.GameFlow();
  if (!flow) return false;
  if (!rms->SaveRefused() || !flow->ShowPrompt("PROFILE_NOT_SAVED", "PROFILE_NOT_SAVED_TXT", "OK")) return false;
  rms->TakeSaveRefused();
  LOG_COMMENT("The player is told the players and settings were not saved");
  return true;
}

void GameApp::NoteUnsavedStoreTold() {
  if (rms) rms->TakeSaveRefused();
  if (IsQuitting()) endToldUnsaved_ = true;
}

void GameApp::OnCreateProfileOk() {
  ui::UIWidget* popup = ui::GetUIMan().GetPanel("CreateProfile");
  ui::UIWidget* name = popup ? popup->GetWidgetByName("Name") : nullptr;
  const std::string text = name ? name->GetText() : std::string();
  GameFlowService* flow = services_.GameFlow();
  // Characters, not bytes: a name of two accented letters is still too short.
  size_t characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0u) != 0x80u;
  if (characters < 3) {
    if (flow) flow->ShowPrompt("NAME_TOO_SHORT", "NAME_TOO_SHORT_TXT", "OK");
    return;
  }
  if (flow) flow->HidePopup("CreateProfile");
}

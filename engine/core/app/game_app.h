// GameApp: the engine's application object: configuration, profile store, language, start-up and the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/app/window/frame_pacer.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/script/state_holder.h"
#include "engine/ui/widgets/ui_widget.h"

class AppScreenCamera;
class GameRMS;
class WindowHandler;

namespace camera {
class FbCamera;
}
namespace gameflow {
class ScreenCamera;
class UIState;
}
namespace ui {
class UIProgress;
}

class GameApp {
 public:
  // The live application (null before construction and after destruction).
  static GameApp* Get();

  GameApp(WindowHandler* handler, const std::string& startScriptPath, const std::string& logPath);
  virtual ~GameApp();
  GameApp(const GameApp&) = delete;
  GameApp& operator=(const GameApp&) = delete;

  virtual bool Init();
  virtual bool Shutdown();
  virtual bool Tick();
  virtual bool LoadingStep(int steps);
  // One loader item: counted like LoadingStep(1), drawn only when a display refresh has passed
  // since the last loading frame.
  bool LoadingItem();
  virtual bool RequestQuit();
  virtual bool ResetDevice();
  // Filled by the game.
  virtual void InitFonts() = 0;
  virtual void InitAudioAndBoot() = 0;
  virtual void SetupConsole() = 0;
  virtual void LoadGame() = 0;
  virtual std::string GetSaveFileName() = 0;
  virtual void MountArchive() = 0;
  virtual bool AllowFullscreen() { return true; }
  virtual std::string GetCheatProfileName() { return "vo_lun_skerpiq"; }
  virtual std::string GetStringTablePath(const std::string& language) { return "localization/" + language + ".bin"; }
  virtual std::string GetDefaultLanguage() { return "english"; }
  virtual bool IsQuitting();
  virtual bool Initialize();
  virtual std::unique_ptr<GameRMS> CreateRMS();
  virtual void LoadConfig(const std::string& fileName);
  // The standard popups (settings, language, profiles, prompt, Yes/No, the game's own), the
  // "MainMenu" screen and the "credits" screen, bound to the handlers below. The engine never
  // calls it itself: a game that wants them calls it while it loads.
  virtual void SetupUI();
  // SetupUI in parts, for a game that adds its own screens: the popups; then the main menu's and
  // the credits screen's bindings to them (either may be null).
  void SetupPopups();
  void BindMainMenu(gameflow::UIState* menu);
  void BindCredits(gameflow::UIState* credits);
  // The screen SetupUI adds as "MainMenu": a plain UI screen of "ui/main_menu.ui" unless the game
  // has its own kind.
  virtual std::unique_ptr<gameflow::UIState> CreateMainMenu(gameflow::ScreenCamera* camera);

  // The standard settings panel: its check boxes and sliders show the stored settings; with
  // bindHandlers the sliders and the full-screen and hints switches also change them.
  void SetupSettingsPanel(ui::UIWidget* panel, bool bindHandlers);
  // Settings handlers, bound to the settings panel's widgets.
  void OnFullscreenToggle(ui::UIWidget* sender, int32_t value);
  void OnHintsToggle(ui::UIWidget* sender);
  void OnSoundVolumeChanged(ui::UIWidget* sender);
  void OnMusicVolumeChanged(ui::UIWidget* sender);
  void OnSettingsRequested();
  void OnQuitRequested();
  void OnCreateProfileOk();
  // Once the menu is up: when loading the profile store had to set a damaged store aside (or
  // could not, and keeps it in place unsaved), found no player playing and chose one, or a file
  // of the app-data folder was set aside as no plain file, the player is told so once, in the
  // prompt popup. False when there was nothing to tell.
  bool TellOfSetAsideStore();
  // A save of the profile store asked for since the start that could not write the file (a
  // setting or a player changed at the menu, the game's end) is told as a failed island save
  // is: in the prompt while frames are drawn, in the window's message box once the game ends,
  // where one such box is enough. False when there was nothing to tell or no way yet to tell it.
  bool TellOfUnsavedStore();
  // Another part of the game has told the player a save failed: nothing more to tell of it.
  void NoteUnsavedStoreTold();

  // A boolean of the configuration table "Config" (the game's own keys).
  bool GetConfigBool(const std::string& key, bool def) const;
  // A text of the configuration table "Config"; a value of another kind is logged and `def` used.
  std::string GetConfigString(const std::string& key, const std::string& def) const;

  // The language to use. setting is "Config"."Language" ("auto" in any case follows
  // the system's user-interface language id); force is "Config"."ForceLang";
  // stored is the profile store's language (empty: none). Names compare without
  // case and come back in lower case. A language whose string table does not
  // exist, or whose name is not plain letters and underscores, gives the default.
  static std::string ChooseLanguage(const std::string& setting, bool force, const std::string& stored, int uiLanguageId,
                                    const std::function<bool(const std::string&)>& tableExists,
                                    const std::string& defaultLanguage);
  // The language for a Windows primary language id; empty when the game has none.
  static std::string LanguageForId(int primaryLanguageId);

  GameRMS* GetRMS() const { return rms.get(); }
  WindowHandler* GetHandler() const { return handler; }
  // The services the window and the frame call, for the application's lifetime; the game registers them.
  FrameServices& Services() { return services_; }
  // True while a frame (Tick) runs: script calls made from it may not start another.
  bool InFrame() const { return inFrame_; }
  // The loading screen's panel and its bar; null when absent or gone.
  ui::UIWidget* GetLoadingPanel() const;
  ui::UIProgress* GetProgressWidget() const;
  camera::FbCamera* GetCamera() const { return camera.get(); }
  // The application's camera as the camera of the flow's screens; it outlives the camera and
  // then brackets no frame.
  gameflow::ScreenCamera* GetScreenCamera();

  std::unique_ptr<camera::FbCamera> camera;
  WindowHandler* handler;
  script::StateHolder config;
  ui::WidgetHandle loadingPanel;
  ui::WidgetHandle progressWidget;
  int progress = 0;
  int progressTotal = 1000;
  // Loader items that arrive sooner than this after the last loading frame are counted without
  // drawing one: a display shows no more than one frame per refresh, and each frame drawn costs
  // its full rasterising (and, with vertical sync, a wait for the refresh).
  uint32_t loadingFrameIntervalMs = 16;
  // Keeps the frames of Tick to the display's pace when the swap does not; a run with a fixed
  // frame step turns it off before Init (and vertical sync with it).
  FramePacer pacer;
  std::unique_ptr<GameRMS> rms;
  std::string saveFile;
  bool fullscreen = false;

 protected:
  // The display mode at start: full screen when stored and allowed, windowed when it cannot start.
  bool SetupDisplayMode();
  // The loading panel "ui/loading.ui" and its bar "LoadingProgress".
  void LoadLoadingPanel();
  // Adds loading units, up to the total.
  void CountLoadingUnits(int steps);

 private:
  FrameServices services_;
  std::unique_ptr<AppScreenCamera> screenCamera_;
  bool inFrame_ = false;
  bool endToldUnsaved_ = false;
  bool loadingFrameDrawn_ = false;
  uint32_t lastLoadingFrameMs_ = 0;
};

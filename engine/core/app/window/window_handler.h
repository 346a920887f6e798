// The engine's platform window: creation, message pump, window modes, focus, idle sleep, cursors, app-data folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/base/math/math_vector.h"

class DeviceObjectListener;
class FrameServices;
class GraphicsService;
class AudioService;
class GameFlowService;

namespace platform {
class Cursor;
class InstanceLock;
class Window;
struct Event;
}  // namespace platform

class WindowHandler {
 public:
  // The live handler (null before construction, after destruction and after Quit).
  static WindowHandler* Get();

  WindowHandler();
  virtual ~WindowHandler();
  WindowHandler(const WindowHandler&) = delete;
  WindowHandler& operator=(const WindowHandler&) = delete;

  virtual bool Create(const std::string& className, const std::string& title, int width, int height) = 0;
  virtual bool InitGraphics() = 0;
  virtual bool Quit();
  virtual bool PumpMessages(float frameTime) = 0;
  virtual void ResetDevice();
  virtual bool OnFocusGained();
  virtual bool OnFocusLost();
  virtual bool IdleSleep() = 0;
  virtual bool Minimize() = 0;
  virtual bool Show() = 0;
  virtual void SetFullscreen() = 0;
  virtual void SetWindowed() = 0;
  virtual std::string GetAppDataFolder() = 0;
  // Takes the single-instance lock in the app-data folder (once; later calls
  // repeat the first answer). False only when another instance holds it; no
  // lock possible is a warning and true.
  virtual bool AcquireInstanceLock() { return true; }
  virtual bool SetCursorFile(const std::string& fileName) = 0;
  virtual bool GetDesktopMode(int& width, int& height, int& bits);
  virtual bool ReadDesktopMode(int& width, int& height, int& bits) = 0;
  virtual bool SetDesktopResolution(int width, int height, int bits) = 0;
  virtual void RestoreDesktopResolution();
  virtual bool DetectWideScreen();
  virtual int GetGameWidth() { return gameWidth; }
  virtual int GetGameHeight() { return gameHeight; }
  // The window's icons as 32-bit ARGB pixels, rows top-down; an empty icon keeps
  // the system's default. The game's handler gives its own.
  struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
  };
  virtual Icon GetIcon() { return Icon(); }
  virtual Icon GetSmallIcon() { return Icon(); }
  virtual bool OnFileDropped(const std::string& fileName);

  // The opaque native window (SDL_Window*) for the graphics device; null before Create.
  virtual void* GetNativeWindow() const { return nullptr; }
  // Refreshes a second of the window's display; 0 when unknown.
  virtual int GetRefreshRate() const { return 0; }
  // The part of the window (in points) that shows the game: the largest centred
  // rectangle of the game's aspect ratio; the rest is letterbox.
  struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
  };
  virtual Rect GetGameRect() const;
  virtual void GetWindowSize(int& width, int& height) const = 0;

  // A blocking message box over the window; always logged first at the error level,
  // and only logged when no one could see it (headless). True when it was shown.
  bool ShowMessage(const std::string& caption, const std::string& text);

  // The application's services, which the window calls on focus changes, device resets and closing; not
  // owned (the application object sets it for its lifetime). Null: no services.
  void SetServices(const FrameServices* services) { services_ = services; }
  const FrameServices* Services() const { return services_; }

  // Device objects told around a device reset (fonts, UI); not owned.
  void AddDeviceListener(DeviceObjectListener* listener);
  void RemoveDeviceListener(DeviceObjectListener* listener);

  // Pure helpers, also used by tests.
  static bool IsWideScreen(int width, int height);
  static Rect FitGameRect(int windowWidth, int windowHeight, int gameWidth, int gameHeight);
  // A window position in points to fractions of the game area (outside: beyond 0..1).
  static math::Vec2 Normalise(int x, int y, const Rect& gameRect);

  std::string className;
  std::string title;
  int backBufferWidth = 0, backBufferHeight = 0;
  int gameWidth = 0, gameHeight = 0;
  int desktopWidth = 0, desktopHeight = 0, desktopBitsPerPixel = 0;
  int windowX = 0, windowY = 0;
  bool inactive = false;
  bool quitRequested = false;
  bool fullscreen = false;
  bool wideScreen = false;
  bool resolutionChanged = false;
  bool active = false;
  float mouseX = 0, mouseY = 0;
  int mouseRawX = 0, mouseRawY = 0;
  bool mouseInside = true;

 protected:
  GraphicsService* Graphics() const;
  AudioService* Audio() const;
  GameFlowService* GameFlow() const;

  std::vector<DeviceObjectListener*> deviceListeners_;
  const FrameServices* services_ = nullptr;
};

// The window handler on SDL2.
class WindowHandlerSDL : public WindowHandler {
 public:
  WindowHandlerSDL();
  ~WindowHandlerSDL() override;

  bool Create(const std::string& className, const std::string& title, int width, int height) override;
  bool InitGraphics() override;
  bool Quit() override;
  bool PumpMessages(float frameTime) override;
  bool IdleSleep() override;
  bool Minimize() override;
  bool Show() override;
  void SetFullscreen() override;
  void SetWindowed() override;
  std::string GetAppDataFolder() override;
  bool AcquireInstanceLock() override;
  bool SetCursorFile(const std::string& fileName) override;
  bool ReadDesktopMode(int& width, int& height, int& bits) override;
  bool SetDesktopResolution(int width, int height, int bits) override;
  void* GetNativeWindow() const override;
  int GetRefreshRate() const override;
  void GetWindowSize(int& width, int& height) const override;
  // Sets the window's icon from GetIcon (else GetSmallIcon) again: an icon in content that was
  // not readable when the window was made (an archive mounted later) shows from here on.
  void RefreshIcon();

  // The process ends once the handler is gone: the window and the video system are left to the
  // process's end (see the destructor).
  void EndWithProcess() { endWithProcess_ = true; }

  // One event as the window procedure handles it (the pump calls it for each).
  void HandleEvent(const platform::Event& event);
  // Sleeping of IdleSleep, replaceable by tests and benchmarks (milliseconds).
  void (*sleep)(unsigned int) = nullptr;
  // Cursors loaded so far (failed loads included), by lower-case file name.
  size_t CachedCursorCount() const { return cursors_.size(); }

 private:
  void OnMouseMove(int x, int y);
  void ReleaseButtonsLetGoUnseen();
  void ShowSystemError(const std::string& what);
  void ApplyMode(bool toFullscreen);
  // Takes the lock at path, setting aside first whatever stands there that is no file of its own.
  bool AcquireLockFile(const std::string& path, std::string& error);

  std::unique_ptr<platform::Window> window_;
  std::unique_ptr<platform::InstanceLock> instanceLock_;
  std::unordered_map<std::string, std::unique_ptr<platform::Cursor>> cursors_;
  platform::Cursor* currentCursor_ = nullptr;
  bool videoStarted_ = false;
  bool endWithProcess_ = false;
  bool trackingMouse_ = false;
  enum class LockState { NotTried, Held, Refused, Unavailable };
  LockState lockState_ = LockState::NotTried;
};

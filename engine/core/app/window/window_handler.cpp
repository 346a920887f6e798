// Window handler: the SDL window, its events turned into input-manager events, modes, focus and cursors.
#include "engine/core/app/window/window_handler.h"

#include <algorithm>

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/vfs/own_file.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "platform/gl/gl_device.h"
#include "platform/sdl/cursor.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/system.h"
#include "platform/sdl/window.h"

namespace {
WindowHandler* g_handler = nullptr;
}  // namespace

// ---- WindowHandler ----

WindowHandler* WindowHandler::Get() { return g_handler; }

WindowHandler::WindowHandler() {
  g_handler = this;
  input::KeyboardManager::Instance().SetInactiveQuery([] { return g_handler && g_handler->inactive; });
}

WindowHandler::~WindowHandler() {
  if (g_handler == this) g_handler = nullptr;
}

bool WindowHandler::Quit() {
  if (g_handler == this) g_handler = nullptr;
  inactive = true;
  quitRequested = true;
  return true;
}

GraphicsService* WindowHandler::Graphics() const { return services_ ? services_->Graphics() : nullptr; }
AudioService* WindowHandler::Audio() const { return services_ ? services_->Audio() : nullptr; }
GameFlowService* WindowHandler::GameFlow() const { return services_ ? services_->GameFlow() : nullptr; }

void WindowHandler::ResetDevice() {
  // Device objects go before the reset and come back after it, innermost last.
  for (DeviceObjectListener* l : deviceListeners_) l->OnDeviceLost();
  GraphicsService* graphics = Graphics();
  if (graphics) {
    graphics->OnDeviceLost();
    if (!graphics->ResetDevice(backBufferWidth, backBufferHeight, !fullscreen)) return;
  }
  for (auto it = deviceListeners_.rbegin(); it != deviceListeners_.rend(); ++it) (*it)->OnDeviceReset();
}

bool WindowHandler::OnFocusGained() {
  if (AudioService* audio = Audio()) audio->Resume();
  if (GameFlowService* flow = GameFlow()) flow->OnFocusGained();
  return true;
}

bool WindowHandler::OnFocusLost() {
  if (AudioService* audio = Audio()) audio->Pause();
  if (GameFlowService* flow = GameFlow()) flow->OnFocusLost();
  if (wideScreen && fullscreen && resolutionChanged) {
    LOG_COMMENT("Resolution was changed. Restoring...");
    Minimize();
    RestoreDesktopResolution();
  }
  return true;
}

bool WindowHandler::GetDesktopMode(int& width, int& height, int& bits) {
  width = desktopWidth;
  height = desktopHeight;
  bits = desktopBitsPerPixel;
  return true;
}

void WindowHandler::RestoreDesktopResolution() {
  SetDesktopResolution(desktopWidth, desktopHeight, desktopBitsPerPixel);
}

bool WindowHandler::IsWideScreen(int width, int height) {
  return height > 0 && static_cast<float>(width) / static_cast<float>(height) > 1.5f && width > 800;
}

bool WindowHandler::DetectWideScreen() {
  ReadDesktopMode(desktopWidth, desktopHeight, desktopBitsPerPixel);
  const bool wide = IsWideScreen(desktopWidth, desktopHeight);
  if (wide)
    LOG_COMMENT("Wide screen Detected !");
  else
    LOG_COMMENT("Regular screen Detected !");
  return wide;
}

bool WindowHandler::OnFileDropped(const std::string&) { return true; }

WindowHandler::Rect WindowHandler::FitGameRect(int windowWidth, int windowHeight, int gw, int gh) {
  Rect r;
  if (windowWidth <= 0 || windowHeight <= 0 || gw <= 0 || gh <= 0) return r;
  const float scale = std::min(static_cast<float>(windowWidth) / gw, static_cast<float>(windowHeight) / gh);
  r.width = gw * scale;
  r.height = gh * scale;
  r.x = (windowWidth - r.width) * 0.5f;
  r.y = (windowHeight - r.height) * 0.5f;
  return r;
}

WindowHandler::Rect WindowHandler::GetGameRect() const {
  int w = 0, h = 0;
  GetWindowSize(w, h);
  return FitGameRect(w, h, gameWidth, gameHeight);
}

math::Vec2 WindowHandler::Normalise(int x, int y, const Rect& r) {
  // A window with no area (minimised) has no meaningful position: the centre.
  if (r.width <= 0 || r.height <= 0) return math::Vec2(0.5f, 0.5f);
  return math::Vec2((x - r.x) / r.width, (y - r.y) / r.height);
}

bool WindowHandler::ShowMessage(const std::string& caption, const std::string& text) {
  LOG_ERROR(caption << ": " << text);
  return platform::ShowMessageBox(caption, text, GetNativeWindow());
}

void WindowHandler::AddDeviceListener(DeviceObjectListener* listener) {
  if (listener && std::find(deviceListeners_.begin(), deviceListeners_.end(), listener) == deviceListeners_.end())
    deviceListeners_.push_back(listener);
}

void WindowHandler::RemoveDeviceListener(DeviceObjectListener* listener) {
  deviceListeners_.erase(std::remove(deviceListeners_.begin(), deviceListeners_.end(), listener),
                         deviceListeners_.end());
}

// ---- WindowHandlerSDL ----

WindowHandlerSDL::WindowHandlerSDL()
    : window_(std::make_unique<platform::Window>()), instanceLock_(std::make_unique<platform::InstanceLock>()) {
  std::string error;
  videoStarted_ = platform::InitVideo(&error);
  if (!videoStarted_) LOG_ERROR("Video system did not start: " << error);
  wideScreen = DetectWideScreen();
}

WindowHandlerSDL::~WindowHandlerSDL() {
  currentCursor_ = nullptr;
  cursors_.clear();
  instanceLock_->Release();
  if (endWithProcess_) {
    // On X, SDL takes a full-screen window out of full screen before closing it and then waits
    // up to a tenth of a second for a window manager to answer, in vain where none runs. The game
    // changes no display mode, so the display server, which drops the window with the process's
    // connection, has nothing to give back.
    window_->Abandon();
    return;
  }
  window_->Destroy();
  if (videoStarted_) platform::QuitVideo();
}

void WindowHandlerSDL::ShowSystemError(const std::string& what) { ShowMessage("System Error", what); }

bool WindowHandlerSDL::Create(const std::string& classNameIn, const std::string& titleIn, int width, int height) {
  title = titleIn;
  className = classNameIn;
  LOG_COMMENT("Starting up application " << className);

  if (!AcquireInstanceLock()) return false;
  if (!videoStarted_) {
    LOG_FATAL("Unable to create class!");
    ShowSystemError("the video system did not start");
    return false;
  }

  ReadDesktopMode(desktopWidth, desktopHeight, desktopBitsPerPixel);
  windowX = (desktopWidth - width) / 2;
  windowY = (desktopHeight - height) / 2;
  backBufferWidth = gameWidth = width;
  backBufferHeight = gameHeight = height;

  std::string error;
  platform::gl::PrepareWindowAttributes(false);
  if (!window_->Create(title, width, height, &error)) {
    LOG_FATAL("Unable to create window!");
    ShowSystemError(error);
    return false;
  }
  RefreshIcon();
  return true;
}

void WindowHandlerSDL::RefreshIcon() {
  if (!window_ || !window_->Exists()) return;
  // An SDL window carries one icon: the large one when there is one, else the small one.
  Icon icon = GetIcon();
  if (icon.argb.empty()) icon = GetSmallIcon();
  if (icon.argb.empty()) return;
  if (icon.width > 0 && icon.height > 0 && icon.width <= 1024 && icon.height <= 1024 &&
      icon.argb.size() == static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) {
    window_->SetIcon(icon.argb.data(), icon.width, icon.height);
    LOG_COMMENT("The window shows an icon of " << icon.width << " x " << icon.height);
  } else {
    LOG_WARNING("Window icon of " << icon.width << " x " << icon.height << " with " << icon.argb.size()
                                  << " pixels ignored");
  }
}

bool WindowHandlerSDL::InitGraphics() {
  GraphicsService* graphics = Graphics();
  if (!graphics) {
    LOG_WARNING("No renderer is present; the window stays blank");
    return true;
  }
  if (!graphics->InitGraphics(*this)) {
    const std::string caption = "Failed to init graphics. Exiting";
    const std::string text =
        "Unable to initialize graphics. OpenGL 2.1 is needed; installing or updating the graphics driver may help.";
    ShowMessage(caption, text);
    return false;
  }
  LOG_INIT("Graphics initialized ok!");
  return true;
}

bool WindowHandlerSDL::Quit() { return WindowHandler::Quit(); }

bool WindowHandlerSDL::PumpMessages(float) {
  platform::Event event;
  while (platform::PollEvent(event)) HandleEvent(event);
  if (currentCursor_) currentCursor_->Animate(platform::Ticks());
  return true;
}

void WindowHandlerSDL::HandleEvent(const platform::Event& e) {
  using platform::EventType;
  switch (e.type) {
    case EventType::Close: {
      // Closing asks first; the window itself is never destroyed by it.
      GameFlowService* flow = GameFlow();
      if (!flow || !flow->ShowQuitQuestion([this] { Quit(); })) Quit();
      break;
    }
    case EventType::Quit: Quit(); break;
    case EventType::FocusGained:
      // Focus comes and goes in normal play: a comment, not a warning.
      LOG_COMMENT("GAINED FOCUS");
      OnFocusGained();
      ReleaseButtonsLetGoUnseen();
      if (GameFlowService* flow = GameFlow()) flow->SetActivationTime(util::FrameTimer::Instance().totalTime);
      active = true;
      break;
    case EventType::FocusLost:
      LOG_COMMENT("LOST FOCUS");
      OnFocusLost();
      active = false;
      break;
    case EventType::Maximized:
      window_->Raise();  // maximising is refused: the game area has a fixed size
      break;
    case EventType::KeyDown:
      if (!active) break;
      // With Alt held only F10 reaches the game; Alt itself and Alt+key belong to the system.
      if (e.vk == platform::vk::Menu) break;
      if (e.alt && e.vk != platform::vk::F10) break;
      input::KeyboardManager::Instance().OnKeyDown(e.vk);
      break;
    case EventType::KeyUp:
      // Releases pass even with Alt held, so no key stays down.
      if (active) input::KeyboardManager::Instance().OnKeyUp(e.vk);
      break;
    case EventType::Char:
      if (active) input::KeyboardManager::Instance().OnChar(e.codepoint);
      break;
    case EventType::MouseMove: OnMouseMove(e.x, e.y); break;
    case EventType::MouseEnter: ReleaseButtonsLetGoUnseen(); break;
    case EventType::MouseLeave: {
      const bool wasInside = mouseInside;
      mouseInside = false;
      trackingMouse_ = false;
      if (wasInside) input::MouseManager::Instance().OnLeave();
      break;
    }
    case EventType::MouseDown: input::MouseManager::Instance().OnButtonDown(e.button); break;
    case EventType::MouseUp: input::MouseManager::Instance().OnButtonUp(e.button); break;
    case EventType::Wheel: input::MouseManager::Instance().OnWheel(e.wheel); break;
    case EventType::DropFile: OnFileDropped(e.text); break;
    default: break;
  }
}

// Without the focus the window holds no capture: a button let go outside it then sends nothing, and
// SDL, still counting it held, passes the next press over. The drag ends where it was last seen, as
// a release outside under capture ends it, rather than at the place of the next click.
void WindowHandlerSDL::ReleaseButtonsLetGoUnseen() {
  input::MouseManager& mouse = input::MouseManager::Instance();
  const unsigned held = platform::HeldMouseButtons();
  for (int button = 0; button < 3; ++button)
    if (mouse.buttons[button].down && (held & (1u << button)) == 0) mouse.OnButtonUp(button);
}

void WindowHandlerSDL::OnMouseMove(int x, int y) {
  const bool wasInside = mouseInside;
  mouseRawX = x;
  mouseRawY = y;
  mouseInside = true;
  math::Vec2 p = Normalise(x, y, GetGameRect());
  if (p.x < 0.0f || p.x > 1.0f || p.y < 0.0f || p.y > 1.0f) {
    mouseInside = false;
    p.x = std::clamp(p.x, 0.0f, 1.0f);
    p.y = std::clamp(p.y, 0.0f, 1.0f);
  }
  mouseX = p.x;
  mouseY = p.y;
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(p);
  if (mouseInside && !wasInside) mouse.OnEnter();
  if (!mouseInside && wasInside) mouse.OnLeave();
  if (mouseInside && !trackingMouse_) trackingMouse_ = true;  // SDL reports leaving by itself
}

bool WindowHandlerSDL::IdleSleep() {
  void (*doSleep)(unsigned int) = sleep ? sleep : platform::Sleep;
  if (active) {
    doSleep(1);
    inactive = false;
  } else {
    doSleep(100);
    inactive = true;
  }
  return true;
}

bool WindowHandlerSDL::Minimize() {
  window_->Minimize();
  return true;
}

bool WindowHandlerSDL::Show() {
  window_->Show();
  // A focus event may have been taken by another loop; ask the window itself.
  if (window_->HasInputFocus()) active = true;
  return true;
}

void WindowHandlerSDL::ApplyMode(bool toFullscreen) {
  // The game keeps its own size; in full screen the renderer scales it into the
  // largest centred rectangle, so the back buffer and letterbox offsets stay put.
  backBufferWidth = gameWidth;
  backBufferHeight = gameHeight;
  fullscreen = toFullscreen;
  std::string error;
  if (!window_->SetFullscreenDesktop(toFullscreen, &error)) {
    LOG_WARNING("Cannot switch to " << (toFullscreen ? "full screen" : "a window") << ": " << error);
    fullscreen = window_->IsFullscreen();
  }
  ResetDevice();
  Show();
}

void WindowHandlerSDL::SetFullscreen() { ApplyMode(true); }
void WindowHandlerSDL::SetWindowed() { ApplyMode(false); }

std::string WindowHandlerSDL::GetAppDataFolder() { return platform::AppDataFolder(); }

// What stands at the lock's path and is not a plain file of its own (a link, a pipe) is set aside
// as the log's and the profile store's would be, and the lock made anew in its place.
bool WindowHandlerSDL::AcquireLockFile(const std::string& path, std::string& error) {
  bool notAFile = false;
  if (instanceLock_->Acquire(path, &error, &notAFile)) return true;
  if (!notAFile) return false;
  std::string problem;
  const std::string keptAs = vfs::SetFileAside(path, problem);
  if (keptAs.empty()) {
    error = path + " is " + error + ", not a file of its own, and " + problem;
    return false;
  }
  LOG_WARNING("The lock " << path << " was " << error << ", not a file of its own; kept as " << keptAs);
  if (instanceLock_->Acquire(path, &error, &notAFile)) return true;
  if (notAFile) error = path + " is " + error + " again after the first was set aside";
  return false;
}

// Two copies would write over each other's profile store and log.
bool WindowHandlerSDL::AcquireInstanceLock() {
  if (lockState_ == LockState::NotTried) {
    const std::string folder = GetAppDataFolder();
    std::string error;
    if (folder.empty()) {
      lockState_ = LockState::Unavailable;
      LOG_WARNING("No single-instance lock: no app-data folder (XDG_DATA_HOME and HOME are unset, empty or relative)");
    } else if (AcquireLockFile(folder + "velandra.lock", error)) {
      lockState_ = LockState::Held;
    } else if (error.find("another instance") != std::string::npos) {
      lockState_ = LockState::Refused;
      LOG_FATAL("Already one instance of game running!");
    } else {
      lockState_ = LockState::Unavailable;
      LOG_WARNING("No single-instance lock: " << error);
    }
  }
  return lockState_ != LockState::Refused;
}

bool WindowHandlerSDL::SetCursorFile(const std::string& fileName) {
  const std::string key = ToLowerAscii(fileName);
  auto it = cursors_.find(key);
  if (it == cursors_.end()) {
    std::unique_ptr<platform::Cursor> cursor;
    util::FileData data;
    std::string error;
    if (!vfs::FileSystem::Instance().LoadFile(fileName, data)) {
      LOG_ERROR("Cannot open cursor file " << fileName);
    } else {
      cursor = std::make_unique<platform::Cursor>();
      if (!cursor->CreateFromFile(data.buffer, static_cast<size_t>(data.size), &error)) {
        LOG_ERROR("Cannot make a cursor of " << fileName << ": " << error);
        cursor.reset();
      }
    }
    // Failures are kept too, so that a cursor asked for every frame is not read every frame.
    it = cursors_.emplace(key, std::move(cursor)).first;
  }
  if (it->second && it->second.get() != currentCursor_) {
    currentCursor_ = it->second.get();
    currentCursor_->Apply(platform::Ticks());
  }
  return true;
}

bool WindowHandlerSDL::ReadDesktopMode(int& width, int& height, int& bits) {
  platform::DisplayMode mode;
  if (!platform::GetDesktopMode(mode)) {
    width = 1024;
    height = 768;
    bits = 32;
    return true;
  }
  width = mode.width;
  height = mode.height;
  bits = mode.bitsPerPixel;
  return true;
}

bool WindowHandlerSDL::SetDesktopResolution(int width, int height, int bits) {
  int w = 0, h = 0, b = 0;
  ReadDesktopMode(w, h, b);
  if (w == width && h == height) return true;
  // Full screen never changes the display mode here (Wayland refuses it); the renderer scales instead.
  (void)bits;
  LOG_WARNING("Failed to change desktop resolution");
  return false;
}

void* WindowHandlerSDL::GetNativeWindow() const { return window_->NativeHandle(); }

int WindowHandlerSDL::GetRefreshRate() const { return window_->RefreshRate(); }

void WindowHandlerSDL::GetWindowSize(int& width, int& height) const { window_->GetSize(width, height); }

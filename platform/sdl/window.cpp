// SDL window creation and event translation into the engine's event records.
#include "platform/sdl/window.h"

#include <sched.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include <deque>
#include <string>
#include <thread>

#include "platform/sdl/keymap.h"
#include "platform/sdl/x11_window_manager.h"

#ifdef VELANDRA_ASAN
#include <dlfcn.h>
#endif

namespace platform {
namespace {

// A closed terminal or a logout sends SIGHUP; like SIGTERM and SIGINT, which SDL turns into a
// quit, it should end the game through its own quit so that the island and the store are saved.
volatile sig_atomic_t g_hangUp = 0;
bool g_hangUpHandled = false;

void OnHangUp(int) { g_hangUp = 1; }

void HandleHangUp() {
  struct sigaction old {};
  // Left alone where someone chose for it (nohup ignores it).
  if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnHangUp;
  sigemptyset(&action.sa_mask);
  g_hangUpHandled = sigaction(SIGHUP, &action, nullptr) == 0;
}

void UnhandleHangUp() {
  if (!g_hangUpHandled) return;
  signal(SIGHUP, SIG_DFL);
  g_hangUpHandled = false;
  g_hangUp = 0;
}

// Characters of one text-input event beyond the first wait here.
std::deque<Event>& Pending() {
  static std::deque<Event> pending;
  return pending;
}

// Decodes UTF-8; malformed bytes become U+FFFD so that no input is read past its end.
void QueueText(const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (s[i]) {
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    const unsigned char c = s[i];
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 && (s[i + 1] & 0xC0) == 0x80) {
      cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      len = 2;
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((c & 0xF0) == 0xE0 && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      len = 3;
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((c & 0xF8) == 0xF0 && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80 &&
               (s[i + 3] & 0xC0) == 0x80) {
      cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    Event e;
    e.type = EventType::Char;
    e.codepoint = cp;
    Pending().push_back(e);
    i += len;
  }
}

int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Turns one SDL event into ours; false for events the engine ignores.
bool Translate(const SDL_Event& sdl, Event& e) {
  switch (sdl.type) {
    case SDL_QUIT: e.type = EventType::Quit; return true;
    case SDL_WINDOWEVENT:
      switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.type = EventType::Close; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = EventType::FocusLost; return true;
        case SDL_WINDOWEVENT_MINIMIZED: e.type = EventType::Minimized; return true;
        case SDL_WINDOWEVENT_RESTORED: e.type = EventType::Restored; return true;
        case SDL_WINDOWEVENT_MAXIMIZED: e.type = EventType::Maximized; return true;
        case SDL_WINDOWEVENT_ENTER: e.type = EventType::MouseEnter; return true;
        case SDL_WINDOWEVENT_LEAVE: e.type = EventType::MouseLeave; return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e.type = EventType::Resized;
          e.width = sdl.window.data1;
          e.height = sdl.window.data2;
          return true;
        default: return false;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = sdl.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      e.vk = VkFromSdl(sdl.key.keysym.scancode, sdl.key.keysym.sym, (sdl.key.keysym.mod & KMOD_NUM) != 0);
      e.repeat = sdl.key.repeat != 0;
      e.alt = (sdl.key.keysym.mod & KMOD_ALT) != 0;
      return e.vk != vk::None;
    case SDL_TEXTINPUT:
      QueueText(sdl.text.text);
      if (Pending().empty()) return false;
      e = Pending().front();
      Pending().pop_front();
      return true;
    case SDL_MOUSEMOTION:
      e.type = EventType::MouseMove;
      e.x = sdl.motion.x;
      e.y = sdl.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      e.button = ButtonIndex(sdl.button.button);
      if (e.button < 0) return false;
      e.type = sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
      e.x = sdl.button.x;
      e.y = sdl.button.y;
      return true;
    case SDL_MOUSEWHEEL: {
      int notches = sdl.wheel.y;
      if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) return false;
      e.type = EventType::Wheel;
      e.wheel = notches * 120;
      return true;
    }
    case SDL_DROPFILE:
      if (!sdl.drop.file) return false;
      e.type = EventType::DropFile;
      e.text = sdl.drop.file;
      SDL_free(sdl.drop.file);
      return true;
    case SDL_DROPTEXT: SDL_free(sdl.drop.file); return false;
    default: return false;
  }
}

// Mesa's software rasteriser starts one thread per core. They draw a presented frame while the
// game's thread already runs the next update, and with every core taken that thread waits for
// one in the middle of its update: a millisecond of work took from 4 to 9 on a busy island. On
// a machine of four cores or more one is left to the game; from eight, two, one for the game's
// thread and one for the GL driver's, which works every frame too (on eight cores the busy
// island at top speed then took less CPU, less wall time and less of the game's thread than
// with seven rasteriser threads; on four, two threads drew too slowly). Fewer cores are all
// needed for drawing. The driver reads the setting when its first window is made; a setting of
// the user's stands.
void LeaveACoreToTheGame() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int cores = sched_getaffinity(0, sizeof usable, &usable) == 0
                        ? CPU_COUNT(&usable)
                        : static_cast<int>(std::thread::hardware_concurrency());
  if (cores < 4) return;
  setenv("LP_NUM_THREADS", std::to_string(cores >= 8 ? cores - 2 : cores - 1).c_str(), 0);
}

}  // namespace

bool InitVideo(std::string* error) {
  LeaveACoreToTheGame();
  // Closing the window is a question to the game, not an end of the program.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  HandleHangUp();
#ifdef VELANDRA_ASAN
  // Mesa's EGL and software GL drivers keep allocations of their own after they are
  // unloaded. Under the sanitizer they stay loaded, so that LeakSanitizer can name them
  // in its reports and the suppressions that the test programs carry apply.
  dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
  // Not on the loader's path: Mesa finds it in its own drivers folder.
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
#endif
  return true;
}

void QuitVideo() {
  UnhandleHangUp();
  Pending().clear();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool VideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

uint32_t WindowIdOf(void* nativeWindow) {
  return nativeWindow ? SDL_GetWindowID(static_cast<SDL_Window*>(nativeWindow)) : 0;
}

bool WindowOpen(uint32_t id) { return id != 0 && SDL_GetWindowFromID(id) != nullptr; }

void CloseWindow(uint32_t id) {
  if (SDL_Window* window = id != 0 ? SDL_GetWindowFromID(id) : nullptr) SDL_DestroyWindow(window);
}

bool GetDesktopMode(DisplayMode& out) {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
  out.width = mode.w;
  out.height = mode.h;
  out.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  if (out.bitsPerPixel == 24) out.bitsPerPixel = 32;  // X11 reports depth, not storage
  return true;
}

bool PollEvent(Event& out) {
  out = Event();
  if (g_hangUp) {
    g_hangUp = 0;
    out.type = EventType::Quit;
    return true;
  }
  if (!Pending().empty()) {
    out = Pending().front();
    Pending().pop_front();
    return true;
  }
  SDL_Event sdl;
  while (SDL_PollEvent(&sdl)) {
    if (Translate(sdl, out)) return true;
    out = Event();
  }
  return false;
}

unsigned HeldMouseButtons() {
  const Uint32 state = SDL_GetGlobalMouseState(nullptr, nullptr);
  return ((state & SDL_BUTTON_LMASK) ? 1u : 0u) | ((state & SDL_BUTTON_RMASK) ? 2u : 0u) |
         ((state & SDL_BUTTON_MMASK) ? 4u : 0u);
}

Window::~Window() { Destroy(); }

bool Window::Create(const std::string& title, int width, int height, std::string* error) {
  Destroy();
  SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) {
    if (error) *error = SDL_GetError();
    return false;
  }
  window_ = w;
  id_ = SDL_GetWindowID(w);
  windowedWidth_ = width;
  windowedHeight_ = height;
  return true;
}

void Window::Destroy() {
  if (window_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    window_ = nullptr;
    id_ = 0;
  }
}

void Window::Show() {
  if (window_) SDL_ShowWindow(static_cast<SDL_Window*>(window_));
}
void Window::Hide() {
  if (window_) SDL_HideWindow(static_cast<SDL_Window*>(window_));
}
void Window::Minimize() {
  if (window_) SDL_MinimizeWindow(static_cast<SDL_Window*>(window_));
}
void Window::Raise() {
  if (!window_) return;
  SDL_RestoreWindow(static_cast<SDL_Window*>(window_));
  SDL_RaiseWindow(static_cast<SDL_Window*>(window_));
}

bool Window::SetFullscreenDesktop(bool on, std::string* error) {
  if (!window_) {
    if (error) *error = "no window";
    return false;
  }
  auto* w = static_cast<SDL_Window*>(window_);
  // Where no window manager runs, SDL takes the display's size for the window's at once, while the
  // window itself keeps its size: the game would lay out and point into an area it does not have.
  if (on && X11WithoutWindowManager(w)) {
    if (error) *error = "no window manager runs on the X display to make the window full screen";
    return false;
  }
  if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  if (!on) {
    SDL_SetWindowSize(w, windowedWidth_, windowedHeight_);
    SDL_SetWindowPosition(w, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  return true;
}

bool Window::IsFullscreen() const {
  return window_ && (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_FULLSCREEN) != 0;
}
int Window::RefreshRate() const {
  SDL_DisplayMode mode;
  if (!window_ || SDL_GetWindowDisplayMode(static_cast<SDL_Window*>(window_), &mode) != 0) return 0;
  return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

bool Window::HasInputFocus() const {
  if (!window_) return false;
  // Without a window manager (the headless drivers) nothing ever gives the focus: the one
  // window has it.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
  return (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}
bool Window::IsMinimized() const {
  return window_ && (SDL_GetWindowFlags(static_cast<SDL_Window*>(window_)) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::GetSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void Window::GetDrawableSize(int& width, int& height) const {
  width = height = 0;
  if (window_) SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Window::SetIcon(const uint32_t* argb, int width, int height) {
  if (!window_ || !argb || width <= 0 || height <= 0) return;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;
  SDL_SetWindowIcon(static_cast<SDL_Window*>(window_), s);
  SDL_FreeSurface(s);
}

}  // namespace platform

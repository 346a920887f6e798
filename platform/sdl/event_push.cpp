// Synthetic SDL events for tests and tools.
#include "platform/sdl/event_push.h"

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/sdl/keymap.h"

namespace platform {
namespace {

// Builds SDL events by hand and puts them into SDL's queue, where the program's event loop meets
// them like real input. Each public function zeroes an event, fills in the fields for its kind and
// ends in Push, which stamps the time and reports whether SDL took the event; a filtered event
// counts as refused. Input events are addressed to the focused window. Pushing does not change
// SDL's own keyboard or mouse state, so IsVkDown does not see a key pushed here.
bool Push(SDL_Event& e) {
  e.common.timestamp = SDL_GetTicks();
  return SDL_PushEvent(&e) == 1;
}

Uint32 FocusWindowId() {
  SDL_Window* w = SDL_GetKeyboardFocus();
  // Falls back to the window under the mouse, and then to id 0, which names no window.
  if (!w) w = SDL_GetMouseFocus();
  return w ? SDL_GetWindowID(w) : 0;
}

}  // namespace

bool PushKey(int vkCode, bool down, bool repeat, bool alt) {
  // Depends on the current keyboard layout. The first scancode is the lowest, so Home uses its own
  // key rather than keypad 7, and Return the main key rather than keypad Enter.
  const std::vector<int> scancodes = SdlScancodesFromVk(vkCode);
  if (scancodes.empty()) return false;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = FocusWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  // Keypad digits are produced with Num Lock on; the navigation keys by their own keys.
  SDL_Scancode sc = static_cast<SDL_Scancode>(scancodes.front());
  Uint16 mod = alt ? KMOD_LALT : KMOD_NONE;
  // VkFromSdl needs Num Lock to turn a keypad scancode back into a digit; without the flag Numpad7
  // would arrive as Home.
  if (vkCode >= vk::Numpad0 && vkCode <= vk::Decimal) mod |= KMOD_NUM;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  return Push(e);
}

bool PushText(const std::string& utf8) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_TEXTINPUT;
  e.text.windowID = FocusWindowId();
  // Copies at most 31 bytes; the zeroed last byte ends the text.
  std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
  return Push(e);
}

bool PushMouseMove(int x, int y) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = FocusWindowId();
  e.motion.x = x;
  e.motion.y = y;
  return Push(e);
}

bool PushMouseButton(int button, bool down, int x, int y) {
  static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
  // Guards the table index below.
  if (button < 0 || button > 2) return false;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = FocusWindowId();
  e.button.button = kButtons[button];
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return Push(e);
}

bool PushWheel(int notches) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = FocusWindowId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return Push(e);
}

bool PushDropFile(const std::string& path) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_DROPFILE;
  // The receiver of a drop event frees the path with SDL_free, so it must be a copy from SDL's
  // allocator.
  e.drop.file = SDL_strdup(path.c_str());
  if (!e.drop.file) return false;
  if (!Push(e)) {
    // A refused event has no receiver, so the copy is still ours to free.
    SDL_free(e.drop.file);
    return false;
  }
  return true;
}

// Takes the window id from the caller, since the target need not have the focus. Only the notice
// is queued: Minimized does not minimize the window.
bool PushWindowEvent(unsigned int windowId, WindowEventKind kind) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  switch (kind) {
    case WindowEventKind::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowEventKind::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
    case WindowEventKind::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case WindowEventKind::Enter: e.window.event = SDL_WINDOWEVENT_ENTER; break;
    case WindowEventKind::Leave: e.window.event = SDL_WINDOWEVENT_LEAVE; break;
    case WindowEventKind::Minimized: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowEventKind::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowEventKind::Maximized: e.window.event = SDL_WINDOWEVENT_MAXIMIZED; break;
  }
  return Push(e);
}

bool PushQuit() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  return Push(e);
}

}  // namespace platform

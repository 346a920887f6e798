// Display modes, desktop, system facts and window placement for the renderer's set-up.
#include "platform/gl/display.h"

#include <SDL.h>
#include <sys/utsname.h>

namespace platform::gl {

// Asks SDL and the kernel for facts about the first display and the machine, and passes window
// requests on to SDL. The queries need SDL's video part started. A failed query leaves default
// values or an empty list, and a null window makes each window call do nothing.
std::vector<DisplayMode> QueryDisplayModes() {
  std::vector<DisplayMode> modes;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) == 0)
      modes.push_back({m.w, m.h, m.refresh_rate, static_cast<int>(SDL_BITSPERPIXEL(m.format))});
  }
  return modes;
}

DisplayMode QueryDesktopMode() {
  SDL_DisplayMode m;
  // Zeros in every field tell the caller that the desktop mode is unknown.
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return {};
  return {m.w, m.h, m.refresh_rate, static_cast<int>(SDL_BITSPERPIXEL(m.format))};
}

SystemFacts QuerySystemFacts() {
  SystemFacts f;
  f.cpuCount = SDL_GetCPUCount();
  f.ramMegabytes = SDL_GetSystemRAM();
  utsname u;
  // osName stays empty when uname fails.
  if (uname(&u) == 0) f.osName = std::string(u.sysname) + " " + u.release;
  return f;
}

void SetWindowFullscreen(void* window, bool fullscreen) {
  if (window) SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void SetWindowClientSize(void* window, int width, int height) {
  if (window) SDL_SetWindowSize(static_cast<SDL_Window*>(window), width, height);
}

void CenterWindow(void* window) {
  if (window) SDL_SetWindowPosition(static_cast<SDL_Window*>(window), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SetWindowPosition(void* window, int x, int y) {
  if (window) SDL_SetWindowPosition(static_cast<SDL_Window*>(window), x, y);
}

void GetWindowPosition(void* window, int& x, int& y) {
  // Set first, so that a null window gives 0, 0 instead of leaving the caller's values.
  x = y = 0;
  if (window) SDL_GetWindowPosition(static_cast<SDL_Window*>(window), &x, &y);
}

void ShowWindow(void* window) {
  if (window) SDL_ShowWindow(static_cast<SDL_Window*>(window));
}

}  // namespace platform::gl

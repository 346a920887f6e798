// Display modes, desktop, system facts and window placement for the renderer's set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::gl {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;
  int bitsPerPixel = 0;
};

struct SystemFacts {
  int cpuCount = 0;
  int ramMegabytes = 0;
  std::string osName;  // kernel name and release
};

std::vector<DisplayMode> QueryDisplayModes();
DisplayMode QueryDesktopMode();
SystemFacts QuerySystemFacts();

// Window placement on an SDL_Window (opaque). Full screen is desktop full screen: no mode switch.
void SetWindowFullscreen(void* window, bool fullscreen);
void SetWindowClientSize(void* window, int width, int height);
void CenterWindow(void* window);
void SetWindowPosition(void* window, int x, int y);
void GetWindowPosition(void* window, int& x, int& y);
void ShowWindow(void* window);

}  // namespace platform::gl

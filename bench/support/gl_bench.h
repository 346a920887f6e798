// Bench helper: the GL renderer on a hidden window, set up the same way for every benchmark
// that draws through it.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/render/gl/gl_graphics.h"
#include "platform/gl/gl_device.h"
#include "tests/support/gl/test_window.h"

namespace bench_support {

// The software GL driver mallocs and frees large per-frame blocks; without fixed thresholds
// glibc trims and refaults them every frame, and whichever benchmark runs first pays. The device's
// own setting, which the game has too.
inline void FixMallocThresholds() { platform::gl::KeepFrameMemory(); }

// Opens the window (offscreen unless a video driver is chosen) and makes the GL renderer on it
// with a device of the same size; null when either fails.
inline GlGraphics* OpenGlGraphics(testing_support::TestWindow& window, int width, int height) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  if (!window.Open(width, height, error)) return nullptr;
  CreateGraphics();
  GlGraphics* g = GetGlGraphics();
  g->SetDeviceWindow(window.Handle());
  if (!g->Init() || !g->CreateDevice(width, height, false, false)) return nullptr;
  return g;
}

}  // namespace bench_support

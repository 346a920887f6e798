// Fuzz target: boot page lists ("Pages" tables) read by the boot loader, whose pages are then
// stepped through, skipped and drawn on a recording Graphics.
#include <cstdint>
#include <string>

#include "engine/core/app/boot_loader.h"
#include "engine/core/base/timer/frame_timer.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

namespace {
double g_clock = 0.0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    auto* g = new testing_support::RecordingGraphics(800, 600);
    g->AddImageFile("ui_img/logo.png", 64, 32);
    g->AddImageFile("ui_img/splash.png", 800, 600);
    // Each step of the loader is a tenth of a second of a clock of our own.
    util::FrameTimer::SetClock([] { return g_clock; });
    util::FrameTimer::Instance().frameTime = 0.1f;
    return g;
  }();
  const std::string path = fuzz_support::WriteScratchFile("bootloader.lua", data, size);
  if (path.empty()) return 0;
  {
    BootLoader boot(true, nullptr, nullptr, nullptr);
    boot.pumpMessages = false;
    boot.Load(path);
    for (int step = 0; step < 8 && !boot.IsDone(); ++step) {
      g_clock += 0.1;
      boot.Update();
      boot.Render();
      if (step == 3) boot.Skip();
    }
  }
  graphics->ClearRecords();
  return 0;
}

// The frame loop's own cost per Tick with nothing to draw, and frame-time jitter with the idle sleep.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/app/game_app.h"
#include "engine/core/services/input/input.h"
#include "engine/core/app/window/window_handler.h"

namespace {

class BenchApp : public GameApp {
 public:
  explicit BenchApp(WindowHandler* h) : GameApp(h, "start.lua", "/dev/null") {}
  void InitFonts() override {}
  void InitAudioAndBoot() override {}
  void SetupConsole() override {}
  void LoadGame() override {}
  std::string GetSaveFileName() override { return "bench.rms"; }
  void MountArchive() override {}
};

// One window for the whole run: creating SDL windows is not what is measured.
struct Fixture {
  Fixture() {
    const std::string data = std::filesystem::temp_directory_path() / ("velandra_bench_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    handler = std::make_unique<WindowHandlerSDL>();
    handler->Create("Velandra", "Velandra", 1024, 768);
    handler->active = true;
    app = std::make_unique<BenchApp>(handler.get());
  }
  std::unique_ptr<WindowHandlerSDL> handler;
  std::unique_ptr<BenchApp> app;
};

Fixture& Get() {
  static Fixture f;
  return f;
}

// A frame with no events and no sleeping: pump, timer, input managers.
void BM_TickNoSleep(benchmark::State& state) {
  Fixture& f = Get();
  f.handler->sleep = [](unsigned int) {};
  f.handler->active = true;
  // A few listeners, as a running game has (panels, the state, a tool).
  struct Quiet : input::KeyboardListener, input::MouseListener {};
  std::vector<std::unique_ptr<Quiet>> listeners(8);
  for (auto& l : listeners) l = std::make_unique<Quiet>();
  for (auto _ : state) benchmark::DoNotOptimize(f.app->Tick());
}
BENCHMARK(BM_TickNoSleep);

// Wall time between frames with the real 1 ms idle sleep; reports mean, spread and worst.
void BM_FrameJitterIdleSleep(benchmark::State& state) {
  Fixture& f = Get();
  f.handler->sleep = nullptr;
  f.handler->active = true;
  std::vector<double> gaps;
  gaps.reserve(4096);
  auto last = std::chrono::steady_clock::now();
  for (auto _ : state) {
    f.handler->active = true;  // the offscreen window never gets focus by itself
    f.app->Tick();
    const auto now = std::chrono::steady_clock::now();
    gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
  }
  if (gaps.size() > 1) {
    gaps.erase(gaps.begin());
    double mean = 0;
    for (double g : gaps) mean += g;
    mean /= gaps.size();
    double var = 0;
    for (double g : gaps) var += (g - mean) * (g - mean);
    std::sort(gaps.begin(), gaps.end());
    state.counters["mean_ms"] = mean;
    state.counters["stddev_ms"] = std::sqrt(var / gaps.size());
    state.counters["p99_ms"] = gaps[gaps.size() * 99 / 100];
    state.counters["max_ms"] = gaps.back();
  }
}
BENCHMARK(BM_FrameJitterIdleSleep)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

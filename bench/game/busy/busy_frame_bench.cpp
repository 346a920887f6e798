// The island's frame on a busy level, measured in the running game itself: the built game on its
// packed content, the real GL renderer on a hidden window, and the developer folder beside this
// file: the sample level_1 replaced by a busy one (180 buildings along a street grid) and arrivals
// fast enough that its beds fill with guests within the first minute. The profiler's report at
// exit gives the island's update and draw time (wall and main-thread CPU: on a loaded machine the
// wall time is mostly waiting for a core), the draw calls and how many frames drew the island: the
// means are over those frames alone (the guests arriving among them), the start and the menus
// left out. The update's peak and 99th percentile are over the frames it ran in.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/game/app/game_process.h"

namespace {

namespace fs = std::filesystem;

using shell_test::kGame;

// Play, the map's first island, the stage summary's Continue (its first goal is met at once), and
// the Close of the trophy that fifty guests earn; with kTopSpeed before it, the HUD's speed button
// once the island runs.
const char* kInput =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "60 move 512 669\n62 click 512 669\n90 move 512 669\n92 click 512 669\n150 move 900 700\n"
    "398 move 512 461\n400 click 512 461\n410 move 900 700\n";
const char* kTopSpeed = "94 move 850 71\n96 click 850 71\n98 move 900 700\n";

// The rows of the profiler's report: name -> {total, per frame, peak, p99, CPU total, CPU peak,
// CPU p99, CPU median}; counts fill the first three.
enum Column { kTotal, kPerFrame, kPeak, kP99, kCpuTotal, kCpuPeak, kCpuP99, kCpuMedian, kColumns };
using Report = std::map<std::string, std::array<double, kColumns>>;

Report ReadReport(const fs::path& log) {
  std::ifstream in(log);
  Report out;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Profile over ") != std::string::npos) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("Counts over ", 0) == 0) continue;
    if (line.rfind("  ", 0) != 0) break;
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) break;
    std::array<double, kColumns> v{};
    std::istringstream values(line.substr(colon + 2));
    char comma = 0;
    values >> v[0];
    for (size_t k = 1; k < v.size() && values >> comma >> v[k];) ++k;
    out[line.substr(2, colon - 2)] = v;
  }
  return out;
}

// One run of the game for that many frames; the profiler's report, empty when it failed.
Report Run(const fs::path& root, int frames, bool topSpeed) {
  std::ofstream(root / "base/busy.txt") << (topSpeed ? kTopSpeed : "") << kInput;
  // Everything the last run saved goes, so both start alike; the developer folder stays.
  for (const auto& entry : fs::directory_iterator(root / "data/Tamblex"))
    if (entry.path().filename() != "dev") fs::remove_all(entry.path());
  const pid_t pid = shell_test::Start(root / "base", root / "data", "/dev/null",
                                      {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                                       {"VELANDRA_SEED", "7"},
                                       {"VELANDRA_FRAME_TIME", "0.1"},
                                       {"VELANDRA_PROFILE", "1"},
                                       {"VELANDRA_INPUT_FILE", "busy.txt"},
                                       {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(frames)},
                                       // Measured as a player's machine draws: every fragment shaded.
                                       {"LP_PERF", ""}});
  if (pid < 0 || shell_test::Wait(pid) != shell_test::kRunEnded) return {};
  return ReadReport(root / "data/Tamblex/velandra.log");
}

void BM_BusyIslandFrame(benchmark::State& state) {
  const fs::path game = VELANDRA_BINARY_DIR "/game";
  if (!fs::exists(kGame) || !fs::exists(game / "velandra.arc")) {
    state.SkipWithError("the game or its packed content is not built");
    return;
  }
  const int frames = static_cast<int>(state.range(0));
  const fs::path root = fs::temp_directory_path() / ("velandra_busy_bench_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "base");
  for (const char* item : {"velandra.arc", "config.ini", "fonts", "localization", "cursors"})
    if (fs::exists(game / item)) fs::copy(game / item, root / "base" / item, fs::copy_options::recursive);
  fs::create_directories(root / "data/Tamblex");
  fs::copy(fs::path(VELANDRA_SOURCE_DIR "/bench/game/busy/dev"), root / "data/Tamblex/dev",
           fs::copy_options::recursive);
  Report report;
  for (auto _ : state) report = Run(root, frames, state.range(1) != 0);
  fs::remove_all(root);
  const auto column = [&](const char* name, Column c) {
    const auto it = report.find(name);
    return it == report.end() ? 0.0 : it->second[c];
  };
  const auto total = [&](const char* name) { return column(name, kTotal); };
  const double islandFrames = total("IslandDraws");
  if (islandFrames <= 0.0) {
    state.SkipWithError("the game did not run to its end with a profile of the island");
    return;
  }
  state.counters["island_frames"] = islandFrames;
  state.counters["island_update_ms"] = total("IslandUpdate") / islandFrames;
  state.counters["island_update_cpu_ms"] = column("IslandUpdate", kCpuTotal) / islandFrames;
  state.counters["island_update_peak_ms"] = column("IslandUpdate", kPeak);
  state.counters["island_update_p99_ms"] = column("IslandUpdate", kP99);
  state.counters["island_update_cpu_peak_ms"] = column("IslandUpdate", kCpuPeak);
  state.counters["island_update_cpu_p99_ms"] = column("IslandUpdate", kCpuP99);
  state.counters["island_draw_ms"] = total("IslandDraw") / islandFrames;
  state.counters["island_draw_cpu_ms"] = column("IslandDraw", kCpuTotal) / islandFrames;
  state.counters["island_draw_cpu_median_ms"] = column("IslandDraw", kCpuMedian);
  state.counters["island_draw_peak_ms"] = column("IslandDraw", kPeak);
  state.counters["island_draw_calls"] = total("IslandDrawCalls") / islandFrames;
  state.counters["island_draw_calls_peak"] = column("IslandDrawCalls", kPeak);
  state.counters["frame_draw_calls_peak"] = column("DrawCalls", kPeak);
  // The whole frame's drawing (island, HUD and the swap), over every frame: the main thread's
  // share of it, and how long a frame's drawing took, the driver's other threads included.
  state.counters["frame_render_ms"] = column("Render", kPerFrame);
  state.counters["frame_render_cpu_median_ms"] = column("Render", kCpuMedian);
}
// Frames at 0.1 s; about 460 guests have arrived by frame 600 and about 560 by the last one. The
// second argument: 1 plays the island at its top speed.
BENCHMARK(BM_BusyIslandFrame)->Args({750, 0})->Args({750, 1})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Peak memory of the running game, as the system counts it (the peak resident set of the whole
// process, its driver's threads included): at the main menu, on the sample's first island and on
// the busy island of bench/game/busy, each beside its goal, with the CPU time and the frames of
// the run. The floor under them is a window of ours that only clears and presents (the same
// driver, the same platform layer). The menu's figure stands beside a fixed reference: the peak
// that another engine's menu took on this kind of machine, 105 MiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/app/game_process.h"

namespace {

namespace fs = std::filesystem;

constexpr double kReferenceMenuMiB = 105.0;
// The goals: the menu at most 1.2 times the reference, a busy island at most 220 MiB.
constexpr double kMenuGoalMiB = 1.2 * kReferenceMenuMiB;
constexpr double kIslandGoalMiB = 220.0;

// Play, the map's first island, the stage summary's Continue, and the Close of the first trophy:
// the busy benchmark's clicks.
const char* kToTheIsland =
    "5 move 512 238\n8 click 512 238\n12 move 512 238\n14 click 512 238\n"
    "60 move 512 669\n62 click 512 669\n90 move 512 669\n92 click 512 669\n150 move 900 700\n"
    "398 move 512 461\n400 click 512 461\n410 move 900 700\n";

enum Scene { kBareWindow, kMenu, kStockIsland, kBusyIsland };

struct Usage {
  bool ok = false;
  double peakMiB = 0.0, cpuSeconds = 0.0;
};

Usage Reap(pid_t pid) {
  Usage u;
  int status = 0;
  rusage r{};
  if (pid <= 0 || wait4(pid, &status, 0, &r) != pid) return u;
  u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  u.peakMiB = static_cast<double>(r.ru_maxrss) / 1024.0;  // kilobytes on Linux
  u.cpuSeconds = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                 static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  return u;
}

Usage RunBareWindow(int frames) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::string count = std::to_string(frames);
    execl(BARE_WINDOW, BARE_WINDOW, count.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return Reap(pid);
}

Usage RunGame(const fs::path& root, Scene scene, int frames) {
  std::ofstream(root / "base/input.txt") << (scene == kMenu ? "" : kToTheIsland);
  fs::remove_all(root / "data");
  fs::create_directories(root / "data/Tamblex");
  if (scene == kBusyIsland)
    fs::copy(fs::path(VELANDRA_SOURCE_DIR "/bench/game/busy/dev"), root / "data/Tamblex/dev",
             fs::copy_options::recursive);
  const pid_t pid = shell_test::Start(root / "base", root / "data", "/dev/null",
                                      {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                                       {"VELANDRA_SEED", "7"},
                                       {"VELANDRA_FRAME_TIME", "0.1"},
                                       {"VELANDRA_INPUT_FILE", "input.txt"},
                                       {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(frames)},
                                       // Measured as a player's machine draws: every fragment shaded.
                                       {"LP_PERF", ""}});
  shell_test::g_started.clear();
  return Reap(pid);
}

void BM_PeakMemory(benchmark::State& state) {
  const auto scene = static_cast<Scene>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  const fs::path game = VELANDRA_BINARY_DIR "/game";
  if (scene != kBareWindow && (!fs::exists(shell_test::kGame) || !fs::exists(game / "velandra.arc"))) {
    state.SkipWithError("the game or its packed content is not built");
    return;
  }
  const fs::path root = fs::temp_directory_path() / ("velandra_memory_bench_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "base");
  for (const char* item : {"velandra.arc", "config.ini", "fonts", "localization", "cursors", "videos", "swf"})
    if (fs::exists(game / item)) fs::copy(game / item, root / "base" / item, fs::copy_options::recursive);
  Usage usage;
  for (auto _ : state) usage = scene == kBareWindow ? RunBareWindow(frames) : RunGame(root, scene, frames);
  fs::remove_all(root);
  if (!usage.ok) {
    state.SkipWithError("the run did not end normally");
    return;
  }
  state.counters["frames"] = frames;
  state.counters["peak_rss_MiB"] = usage.peakMiB;
  state.counters["cpu_s"] = usage.cpuSeconds;
  state.counters["cpu_ms_per_frame"] = 1000.0 * usage.cpuSeconds / frames;
  if (scene == kMenu) {
    state.counters["reference_MiB"] = kReferenceMenuMiB;
    state.counters["to_reference"] = usage.peakMiB / kReferenceMenuMiB;
    state.counters["goal_MiB"] = kMenuGoalMiB;
  } else if (scene != kBareWindow) {
    state.counters["goal_MiB"] = kIslandGoalMiB;
  }
}
// Frames at 0.1 s: the island runs from frame 100 on; by frame 750 the busy one holds hundreds
// of guests.
BENCHMARK(BM_PeakMemory)
    ->ArgNames({"scene", "frames"})
    ->Args({kBareWindow, 300})
    ->Args({kMenu, 300})
    ->Args({kStockIsland, 750})
    ->Args({kBusyIsland, 750})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Wall time of a headless start of the game on the sample content, boot pages skipped: from the
// launch to the first frame of the main menu with the nine screens made (the frame that enters it
// writes "Entering game state MainMenu"), and the whole run of one frame with its shutdown; beside
// it, reading the content's bytes once, the floor any start stands on.
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/app/game_process.h"

namespace {

namespace fs = std::filesystem;

using shell_test::kGame;

bool LogHas(const fs::path& log, const std::string& text) { return shell_test::Read(log).find(text) != std::string::npos; }

void BM_StartToFirstFrame(benchmark::State& state) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(kGame) || !fs::exists(archive)) {
    state.SkipWithError("the game or its packed content is not built");
    return;
  }
  const fs::path root = fs::temp_directory_path() / ("velandra_startup_bench_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "base");
  fs::copy_file(archive, root / "base/velandra.arc");
  std::ofstream(root / "base/config.ini") << "Config = { SaveFile = 'bench', Language = 'english' }\n";
  // The log lies in the application-data folder.
  const fs::path log = root / "data/Tamblex/velandra.log";
  double wholeRun = 0.0;
  for (auto _ : state) {
    fs::remove(log);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid =
        shell_test::Start(root / "base", root / "data", "/dev/null",
                          // Measured as a player's machine draws: every fragment shaded.
                          {{"VELANDRA_SKIP_BOOT_PAGES", "1"}, {"VELANDRA_QUIT_AFTER_FRAMES", "1"}, {"LP_PERF", ""}});
    bool loaded = false;
    while (!loaded) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      loaded = LogHas(log, "Entering game state MainMenu");
      if (!loaded) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const auto firstFrame = std::chrono::steady_clock::now();
    if (loaded) shell_test::Wait(pid);
    const auto end = std::chrono::steady_clock::now();
    if (!loaded) {
      state.SkipWithError("the game ended before its main menu");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
    wholeRun += std::chrono::duration<double>(end - start).count();
  }
  state.counters["whole_run_s"] = benchmark::Counter(wholeRun, benchmark::Counter::kAvgIterations);
  fs::remove_all(root);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every byte of the packed content read once from the disk cache.
void BM_ReadContentOnce(benchmark::State& state) {
  const fs::path archive = VELANDRA_BINARY_DIR "/game/velandra.arc";
  if (!fs::exists(archive)) {
    state.SkipWithError("the packed content is not built");
    return;
  }
  std::vector<char> buffer(1 << 20);
  int64_t bytes = 0;
  for (auto _ : state) {
    std::ifstream in(archive, std::ios::binary);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
      bytes += in.gcount();
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadContentOnce)->Unit(benchmark::kMillisecond);

}  // namespace

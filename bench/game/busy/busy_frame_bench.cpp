// The island's frame on a busy level, measured in the running game itself: the built game on its
// packed content, the real GL renderer on a hidden window, and the developer folder beside this
// file: the sample level_1 replaced by a busy one (180 buildings along a street grid) and arrivals
// fast enough that its beds fill with guests within the first minute. The profiler's report at
// exit gives the island's update and draw time (wall and main-thread CPU: on a loaded machine the
// wall time is mostly waiting for a core), the draw calls and how many frames drew the island: the
// means are over those frames alone (the guests arriving among them), the start and the menus
// left out. The update's peak and 99th percentile are over the frames it ran in.
// The whole process's CPU time a frame (every thread, start and menus included) stands beside what
// it was while every sprite was drawn blended and the sea under the level's sand was drawn too.
// A third form leaves the island by the HUD's Menu once it is busy and comes back to it from the
// map, so that the saved island is restored, and then plays on at the top speed long enough for
// incidents to start: the restore's time and the worst update frame are printed beside their
// goals, and the incidents' own share of their frames beside them.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
// The HUD's Menu, the main menu's Play, the map's first island (its saved state comes back), the
// advisor's welcome closed and the top speed once more.
const char* kLeaveAndResume =
    "500 move 970 685\n502 click 970 685\n520 move 512 238\n522 click 512 238\n540 move 512 238\n"
    "542 click 512 238\n580 move 970 120\n582 click 970 120\n590 move 850 71\n592 click 850 71\n"
    "596 move 900 700\n";
// The goals: a restore of the busy island within a fifth of a second, and no update frame (an
// incident's included) over 4 ms of the main thread's time.
constexpr double kRestoreGoalMs = 200.0;
constexpr double kUpdateFrameGoalMs = 4.0;

// The rows of the profiler's report: name -> {total, per frame, peak, p99, CPU total, CPU peak,
// CPU p99, CPU median}; counts fill the first three. The island update's worst frame comes as
// "worst:" + each section's name -> {its CPU ms in that frame}, and "worst frame" -> {its number}.
enum Column { kTotal, kPerFrame, kPeak, kP99, kCpuTotal, kCpuPeak, kCpuP99, kCpuMedian, kColumns };
using Report = std::map<std::string, std::array<double, kColumns>>;

Report ReadReport(const fs::path& log) {
  std::ifstream in(log);
  Report out;
  bool inside = false;
  std::string prefix;
  for (std::string line; std::getline(in, line);) {
    // The report comes in log lines of its own, the later ones headed "Profile continued".
    if (line.find("Profile over ") != std::string::npos || line.find("Profile continued") != std::string::npos) {
      if (line.find("Profile over ") != std::string::npos) prefix.clear();
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("Counts over ", 0) == 0) continue;
    if (line.rfind("Worst IslandUpdate frame ", 0) == 0) {
      out["worst frame"][0] = std::atof(line.c_str() + 25);
      prefix = "worst:";
      continue;
    }
    if (line.rfind("  ", 0) != 0 || line.find(": ") == std::string::npos) {
      inside = false;
      continue;
    }
    const size_t colon = line.find(": ");
    std::array<double, kColumns> v{};
    std::istringstream values(line.substr(colon + 2));
    char comma = 0;
    values >> v[0];
    for (size_t k = 1; k < v.size() && values >> comma >> v[k];) ++k;
    out[prefix + line.substr(2, colon - 2)] = v;
  }
  return out;
}

// The process's CPU time a frame over 750 frames, at normal and at top speed, in milliseconds:
// medians of runs on an eight-core machine shared with other builds, before opaque sprites went
// unblended and the sea under the sand was left out. After it, run by run, about 0.76 and 0.77 of
// these (29.1 and 34.1), and the frame's drawing about two thirds of its wall time.
constexpr double kProcessCpuBefore[2] = {39.1, 43.5};

// One run of the game for that many frames; the profiler's report, empty when it failed. cpuSeconds
// receives the whole process's CPU time, user and system, every thread of it (the GL driver's
// rasteriser among them), and peakMiB the run's peak resident memory.
Report Run(const fs::path& root, int frames, bool topSpeed, bool resume, double& cpuSeconds, double& peakMiB) {
  std::ofstream(root / "base/busy.txt") << (topSpeed ? kTopSpeed : "") << kInput << (resume ? kLeaveAndResume : "");
  // Everything the last run saved goes, so both start alike; the developer folder stays.
  for (const auto& entry : fs::directory_iterator(root / "data/Tamblex"))
    if (entry.path().filename() != "dev") fs::remove_all(entry.path());
  const pid_t pid = shell_test::Start(root / "base", root / "data", "/dev/null",
                                      {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                                       {"VELANDRA_SEED", "7"},
                                       {"VELANDRA_FRAME_TIME", "0.1"},
                                       {"VELANDRA_PROFILE", "1"},
                                       {"VELANDRA_PROFILE_FRAMES", "frames.txt"},
                                       {"VELANDRA_INPUT_FILE", "busy.txt"},
                                       {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(frames)},
                                       // Measured as a player's machine draws: every fragment shaded.
                                       {"LP_PERF", ""}});
  if (pid < 0) return {};
  int status = 0;
  struct rusage usage {};
  const bool waited = wait4(pid, &status, 0, &usage) == pid;
  shell_test::g_started.erase(std::remove(shell_test::g_started.begin(), shell_test::g_started.end(), pid),
                              shell_test::g_started.end());
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != shell_test::kRunEnded) return {};
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return ReadReport(root / "data/Tamblex/velandra.log");
}

// A scratch game folder and data folder, with the developer folder of that name beside this file.
fs::path PrepareRoot(const char* devFolder) {
  const fs::path game = VELANDRA_BINARY_DIR "/game";
  const fs::path root = fs::temp_directory_path() / ("velandra_busy_bench_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "base");
  for (const char* item : {"velandra.arc", "config.ini", "fonts", "localization", "cursors"})
    if (fs::exists(game / item)) fs::copy(game / item, root / "base" / item, fs::copy_options::recursive);
  fs::create_directories(root / "data/Tamblex");
  fs::copy(fs::path(VELANDRA_SOURCE_DIR "/bench/game/busy") / devFolder, root / "data/Tamblex/dev",
           fs::copy_options::recursive);
  return root;
}

// Whether the game and its packed content are built; the benchmark is skipped when not.
bool GameBuilt(benchmark::State& state) {
  if (fs::exists(kGame) && fs::exists(fs::path(VELANDRA_BINARY_DIR "/game/velandra.arc"))) return true;
  state.SkipWithError("the game or its packed content is not built");
  return false;
}

void BM_BusyIslandFrame(benchmark::State& state) {
  if (!GameBuilt(state)) return;
  const int frames = static_cast<int>(state.range(0));
  const fs::path root = PrepareRoot(state.range(3) != 0 ? "twice" : "dev");
  Report report;
  double cpuSeconds = 0.0;
  double peakMiB = 0.0;
  for (auto _ : state) report = Run(root, frames, state.range(1) != 0, state.range(2) != 0, cpuSeconds, peakMiB);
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
  // The frame's draws are sent as it ends ("DrawSend", the interface's among them): a share of
  // the island's draw.
  state.counters["island_draw_cpu_ms"] =
      (column("IslandDraw", kCpuTotal) + column("DrawSend", kCpuTotal)) / islandFrames;
  state.counters["island_draw_cpu_median_ms"] = column("IslandDraw", kCpuMedian);
  state.counters["island_draw_peak_ms"] = column("IslandDraw", kPeak);
  state.counters["island_draw_calls"] = total("IslandDrawCalls") / islandFrames;
  state.counters["island_draw_calls_peak"] = column("IslandDrawCalls", kPeak);
  state.counters["frame_draw_calls_peak"] = column("DrawCalls", kPeak);
  // The whole frame's drawing (island, HUD and the swap), over every frame: the main thread's
  // share of it, and how long a frame's drawing took, the driver's other threads included.
  state.counters["frame_render_ms"] = column("Render", kPerFrame);
  state.counters["frame_render_cpu_median_ms"] = column("Render", kCpuMedian);
  state.counters["peak_rss_MiB"] = peakMiB;
  // What the whole game costs the machine a frame, start and menus included: on the software
  // rasteriser mostly the pixels it writes.
  state.counters["process_cpu_ms_per_frame"] = cpuSeconds * 1e3 / frames;
  state.counters["process_cpu_ms_per_frame_before"] =
      frames == 750 && state.range(2) == 0 ? kProcessCpuBefore[state.range(1) != 0 ? 1 : 0] : 0.0;
  if (state.range(2) == 0) return;
  if (report.find("IslandRestore") == report.end()) {
    state.SkipWithError("the island was not restored from its save");
    return;
  }
  state.counters["restore_ms"] = column("IslandRestore", kPeak);
  state.counters["restore_cpu_ms"] = column("IslandRestore", kCpuPeak);
  state.counters["restore_goal_ms"] = kRestoreGoalMs;
  state.counters["update_frame_cpu_peak_ms"] = column("IslandUpdate", kCpuPeak);
  state.counters["update_frame_goal_ms"] = kUpdateFrameGoalMs;
  // What starting an incident took of its frame, the main thread's time and the wall's.
  state.counters["incident_start_cpu_peak_ms"] = column("IslandUpdateIncidentStart", kCpuPeak);
  state.counters["incident_start_ms"] = column("IslandUpdateIncidentStart", kPeak);
}
// Frames at 0.1 s; about 460 guests have arrived by frame 600 and about 560 by the last one. The
// second argument: 1 plays the island at its top speed; the third: 1 leaves and resumes it; the
// fourth: 1 plays the level made twice as busy (the folder "twice") instead.
BENCHMARK(BM_BusyIslandFrame)
    ->Args({750, 0, 0, 0})
    ->Args({750, 1, 0, 0})
    ->Args({1500, 1, 1, 0})
    ->Args({1500, 1, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The busy level made twice as busy (the folder "twice" beside this file), played at its top
// speed, seven runs: the mean of the island's update and draw (main-thread CPU per island frame,
// the median run's) and the worst update frame of all runs, each beside its goal, and the worst
// frame of each of the update's sections and what the worst frame itself was made of, which tell
// where the spikes come from; and the most
// frames the game ran ahead of the rasteriser, beside the pacing's bound.
constexpr double kUpdateAndDrawGoalMs = 2.0;
constexpr double kFramesQueuedBound = 1.0;

// What the machine itself does to a fixed piece of work while the game runs: a thread of this
// process repeats the same third of a millisecond of table lookups, a pause between each, and
// times each with its own CPU clock. Nothing in it changes from one repeat to the next, so a
// repeat that took longer than the median did so for the machine's reasons (a core shared with
// other work, interrupts taken on it), which the game's frames meet too. Its worst excess stands
// beside the game's own worst excess over a frame's median.
class NoiseProbe {
 public:
  NoiseProbe() : thread_([this] { Loop(); }) {}
  ~NoiseProbe() { Stop(); }
  NoiseProbe(const NoiseProbe&) = delete;
  NoiseProbe& operator=(const NoiseProbe&) = delete;

  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The median repeat and the worst excess over it, in milliseconds.
  double MedianMs() { return Sorted().empty() ? 0.0 : sorted_[sorted_.size() / 2]; }
  double WorstExcessMs() { return Sorted().empty() ? 0.0 : sorted_.back() - MedianMs(); }
  size_t Repeats() const { return units_.size(); }

 private:
  static double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
  }
  void Loop() {
    std::vector<uint32_t> table(1u << 20);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint32_t>(i * 2654435761u);
    uint64_t sum = 0;
    while (!stop_) {
      const double start = CpuMs();
      uint32_t j = 1;
      for (int k = 0; k < 150000; ++k) {
        j = table[j & (table.size() - 1)] ^ (j * 7u);
        sum += j;
      }
      units_.push_back(CpuMs() - start);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    sink_ = sum;
  }
  const std::vector<double>& Sorted() {
    if (sorted_.size() != units_.size()) {
      sorted_ = units_;
      std::sort(sorted_.begin(), sorted_.end());
    }
    return sorted_;
  }

  std::atomic<bool> stop_{false};
  std::vector<double> units_, sorted_;
  std::atomic<uint64_t> sink_{0};
  std::thread thread_;
};

void BM_TwiceBusyIsland(benchmark::State& state) {
  if (!GameBuilt(state)) return;
  const fs::path root = PrepareRoot("twice");
  std::vector<double> means;
  std::map<std::string, double> worst;
  Report worstFrame;
  // Every run's update CPU time frame by frame.
  std::vector<std::vector<double>> runFrames;
  double peakRss = 0.0;
  double framesQueued = 0.0;
  NoiseProbe probe;
  for (auto _ : state) {
    double cpuSeconds = 0.0, peakMiB = 0.0;
    const Report report = Run(root, static_cast<int>(state.range(0)), true, false, cpuSeconds, peakMiB);
    const auto it = report.find("IslandDraws");
    if (it == report.end() || it->second[kTotal] <= 0.0) {
      state.SkipWithError("the game did not run to its end with a profile of the island");
      break;
    }
    const double islandFrames = it->second[kTotal];
    const auto cpu = [&](const char* name) {
      const auto row = report.find(name);
      return row == report.end() ? 0.0 : row->second[kCpuTotal];
    };
    means.push_back((cpu("IslandUpdate") + cpu("IslandDraw") + cpu("DrawSend")) / islandFrames);
    peakRss = std::max(peakRss, peakMiB);
    if (const auto queued = report.find("FramesQueued"); queued != report.end())
      framesQueued = std::max(framesQueued, queued->second[kPeak]);
    runFrames.emplace_back();
    std::ifstream frameLines(root / "base/frames.txt");
    for (double ms = 0.0; frameLines >> ms;) runFrames.back().push_back(ms);
    if (report.count("worst:IslandUpdate") &&
        (worstFrame.empty() || report.at("worst:IslandUpdate")[0] > worstFrame.at("worst:IslandUpdate")[0]))
      worstFrame = report;
    for (const auto& [name, row] : report)
      if (name.rfind("IslandUpdate", 0) == 0) worst[name] = std::max(worst[name], row[kCpuPeak]);
  }
  probe.Stop();
  fs::remove_all(root);
  if (means.empty()) return;
  std::sort(means.begin(), means.end());
  state.counters["runs"] = static_cast<double>(means.size());
  state.counters["update_draw_cpu_ms"] = means[means.size() / 2];
  state.counters["update_draw_goal_ms"] = kUpdateAndDrawGoalMs;
  state.counters["update_frame_cpu_peak_ms"] = worst["IslandUpdate"];
  state.counters["update_frame_goal_ms"] = kUpdateFrameGoalMs;
  state.counters["peak_rss_MiB"] = peakRss;
  // The most frames the game was ahead of the rasteriser as a frame began, over all runs.
  state.counters["frames_queued_peak"] = framesQueued;
  state.counters["frames_queued_bound"] = kFramesQueuedBound;
  for (const auto& [name, peak] : worst)
    if (name != "IslandUpdate") state.counters["peak_" + name.substr(12)] = peak;
  // The replay is the same in every run, so a frame whose work is long is long in every run; a
  // run's own hiccups (a core shared with other work, the system's memory upkeep) are not. The
  // frame whose median over the runs is the longest, beside the goal.
  size_t frameCount = runFrames.empty() ? 0 : runFrames.front().size();
  for (const auto& r : runFrames) frameCount = std::min(frameCount, r.size());
  double medianPeak = 0.0, excessWorst = 0.0;
  size_t medianPeakFrame = 0, framesOverGoal = 0;
  for (size_t f = 0; f < frameCount; ++f) {
    std::vector<double> values;
    for (const auto& r : runFrames) values.push_back(r[f]);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    const double median = values[values.size() / 2];
    if (median > kUpdateFrameGoalMs) ++framesOverGoal;
    if (median > medianPeak) medianPeak = median, medianPeakFrame = f;
    excessWorst = std::max(excessWorst, *std::max_element(values.begin(), values.end()) - median);
  }
  state.counters["update_frame_cpu_median_peak_ms"] = medianPeak;
  state.counters["update_frame_median_peak_frame"] = static_cast<double>(medianPeakFrame);
  state.counters["frames_median_over_goal"] = static_cast<double>(framesOverGoal);
  // The worst excess of one run's frame over that frame's median, beside the probe's worst excess
  // over its own median in the same minutes.
  state.counters["update_frame_excess_worst_ms"] = excessWorst;
  state.counters["probe_unit_cpu_median_ms"] = probe.MedianMs();
  state.counters["probe_unit_excess_worst_ms"] = probe.WorstExcessMs();
  state.counters["probe_units"] = static_cast<double>(probe.Repeats());
  // The worst update frame of all runs, section by section: each section's own peak above may
  // come from another frame.
  if (!worstFrame.empty()) {
    state.counters["worst_frame"] = worstFrame["worst frame"][0];
    for (const auto& [name, row] : worstFrame)
      if (name.rfind("worst:IslandUpdate", 0) == 0 && name != "worst:IslandUpdate")
        state.counters["worst_frame_" + name.substr(18)] = row[0];
  }
}
BENCHMARK(BM_TwiceBusyIsland)->Args({750})->Iterations(7)->Unit(benchmark::kMillisecond);

// The heavy case: the busy island (or the twice-as-busy one) filled as above, left by the HUD's
// Menu so that it is saved, then restored full in runs of their own at the top speed and steps of
// 1/60 s, the camera where the restored island opens, over its busiest blocks. Beside the
// profiler's update and draw (main-thread CPU per island frame, the median run's), each thread's
// CPU time per frame between two screenshots the replay takes (frames kWindowStart and
// kWindowEnd): the main thread, the GL driver's own thread ("velandra:gl0"), the rasteriser's
// threads together ("llvmpipe-N") and every thread of the process, from the scheduler's
// nanosecond counts. The anchors were recorded at the start of the issue that asked for this
// case, on its machine (four pinned cores of a loaded eight): update + draw 2.53 ms busy and
// 3.14 ms twice as busy, the driver thread 11.6 ms a frame, the whole process 31.0 ms a frame
// (18.3 ms was 0.59 of it). The figures of the same build on this machine (5958f2c, four cores of
// eight shared with other work, medians of five runs) stand beside them, and the goals: update
// + draw 1.0 and 1.5 ms, the driver thread 2 ms, the whole process 0.6 of its start figure, peak
// memory 160 MiB, and no update frame over 4 ms whose median over the runs is over 2 ms.
constexpr int kWindowStart = 240, kWindowEnd = 840, kHeavyFrames = 850;
constexpr double kRecordedUpdateDrawMs[2] = {2.53, 3.14};
constexpr double kRecordedDriverMs = 11.6, kRecordedProcessMs = 31.0;
constexpr double kHeavyUpdateDrawGoalMs[2] = {1.0, 1.5};
// This machine's figures of the build the issue measured, busy and twice as busy.
constexpr double kUpdateDrawBeforeHereMs[2] = {1.96, 2.64};
constexpr double kDriverBeforeHereMs[2] = {1.51, 1.65};
constexpr double kProcessBeforeHereMs[2] = {39.6, 37.7};
constexpr double kDriverGoalMs = 2.0, kProcessGoalRatio = 0.6, kPeakGoalMiB = 160.0, kMedianFrameGoalMs = 2.0;
// The map's first island (its save restored), the advisor's welcome closed, the top speed, the
// pointer parked, and the two screenshots that bound the measured frames.
const char* kRestoreHeavy =
    "10 move 512 238\n12 click 512 238\n60 move 512 238\n62 click 512 238\n100 move 970 120\n102 click 970 120\n"
    "110 move 850 71\n112 click 850 71\n116 move 900 700\n";

struct ThreadCpu {
  double main = 0.0, driver = 0.0, raster = 0.0, process = 0.0;  // seconds
  // Pages the main thread and the driver's thread faulted in: memory given back to the system
  // and touched again shows here first. The window's last frame reads the screenshot back (3 MiB
  // at 1024 x 768) on the main thread: where the heap holds no free block that large, its first
  // touch faults up to 768 pages, some 0.35 a frame over the window, whatever the frames did.
  double mainFaults = 0.0, driverFaults = 0.0;
};

// The minor faults of a thread, from its stat line.
double MinorFaults(const fs::path& task) {
  std::ifstream in(task / "stat");
  std::string line;
  std::getline(in, line);
  const size_t end = line.rfind(')');
  if (end == std::string::npos) return 0.0;
  std::istringstream fields(line.substr(end + 2));
  std::string field;
  for (int k = 0; k < 8 && fields >> field; ++k) {
  }
  return std::atof(field.c_str());
}

// Every live thread's time on a CPU, by its name.
ThreadCpu SampleThreads(pid_t pid) {
  ThreadCpu out;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string name;
    double seconds = 0.0;
    std::ifstream(task.path() / "comm") >> name;
    std::ifstream(task.path() / "schedstat") >> seconds;
    seconds *= 1e-9;
    out.process += seconds;
    if (task.path().filename() == std::to_string(pid)) {
      out.main += seconds;
      out.mainFaults += MinorFaults(task.path());
    } else if (name.size() >= 4 && name.compare(name.size() - 4, 4, ":gl0") == 0) {
      out.driver += seconds;
      out.driverFaults += MinorFaults(task.path());
    }
    else if (name.rfind("llvmpipe-", 0) == 0)
      out.raster += seconds;
  }
  return out;
}

struct HeavyRun {
  Report report;
  ThreadCpu start, end;
  std::vector<double> frames;  // the island update's CPU ms, frame by frame
  double peakMiB = 0.0;
  bool ok = false;
};

HeavyRun RunHeavy(const fs::path& root, const fs::path& saved) {
  HeavyRun run;
  fs::remove_all(root / "data");
  fs::copy(saved, root / "data", fs::copy_options::recursive);
  for (const char* shot : {"window_start.bmp", "window_end.bmp"}) fs::remove(root / "base" / shot);
  std::ofstream(root / "base/heavy.txt") << kRestoreHeavy << kWindowStart << " screenshot window_start\n"
                                         << kWindowEnd << " screenshot window_end\n";
  const pid_t pid = shell_test::Start(root / "base", root / "data", "/dev/null",
                                      {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                                       {"VELANDRA_SEED", "7"},
                                       {"VELANDRA_FRAME_TIME", "0.0166667"},
                                       {"VELANDRA_PROFILE", "1"},
                                       {"VELANDRA_PROFILE_FRAMES", "frames.txt"},
                                       {"VELANDRA_INPUT_FILE", "heavy.txt"},
                                       {"VELANDRA_QUIT_AFTER_FRAMES", std::to_string(kHeavyFrames)},
                                       {"LP_PERF", ""}});
  if (pid < 0) return run;
  bool started = false, ended = false;
  int status = 0;
  struct rusage usage {};
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || done < 0) break;
    // A screenshot's file appears at the end of its frame.
    if (!started && fs::exists(root / "base/window_start.bmp")) run.start = SampleThreads(pid), started = true;
    if (started && !ended && fs::exists(root / "base/window_end.bmp")) run.end = SampleThreads(pid), ended = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(ended ? 20 : 2));
  }
  shell_test::g_started.erase(std::remove(shell_test::g_started.begin(), shell_test::g_started.end(), pid),
                              shell_test::g_started.end());
  if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != shell_test::kRunEnded) return run;
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.report = ReadReport(root / "data/Tamblex/velandra.log");
  std::ifstream frameLines(root / "base/frames.txt");
  for (double ms = 0.0; frameLines >> ms;) run.frames.push_back(ms);
  run.ok = run.report.count("IslandRestore") && run.report.count("IslandDraws");
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_RestoredBusyIsland(benchmark::State& state) {
  if (!GameBuilt(state)) return;
  const int twice = static_cast<int>(state.range(0));
  const fs::path root = PrepareRoot(twice ? "twice" : "dev");
  // The island filled at 0.1 s steps and left by the HUD's Menu: its save is what each run restores.
  std::ofstream(root / "base/busy.txt") << kTopSpeed << kInput << "500 move 970 685\n502 click 970 685\n";
  for (const auto& entry : fs::directory_iterator(root / "data/Tamblex"))
    if (entry.path().filename() != "dev") fs::remove_all(entry.path());
  const pid_t fill = shell_test::Start(root / "base", root / "data", "/dev/null",
                                       {{"VELANDRA_SKIP_BOOT_PAGES", "1"},
                                        {"VELANDRA_SEED", "7"},
                                        {"VELANDRA_FRAME_TIME", "0.1"},
                                        {"VELANDRA_INPUT_FILE", "busy.txt"},
                                        {"VELANDRA_QUIT_AFTER_FRAMES", "530"}});
  if (fill < 0 || shell_test::Wait(fill) != shell_test::kRunEnded) {
    state.SkipWithError("the island could not be filled and saved");
    fs::remove_all(root);
    return;
  }
  fs::remove(root / "data/Tamblex/velandra.log");
  fs::rename(root / "data", root / "saved");
  std::vector<double> updateDraw, update, draw, mainMs, driverMs, rasterMs, processMs, mainFaults, driverFaults;
  std::vector<std::vector<double>> runFrames;
  double peakMiB = 0.0, islandFrames = 0.0;
  for (auto _ : state) {
    const HeavyRun run = RunHeavy(root, root / "saved");
    if (!run.ok) {
      state.SkipWithError("the restored island did not run to its end with a profile");
      break;
    }
    islandFrames = run.report.at("IslandDraws")[kTotal];
    const auto cpu = [&](const char* name) {
      const auto row = run.report.find(name);
      return row == run.report.end() ? 0.0 : row->second[kCpuTotal] / islandFrames;
    };
    update.push_back(cpu("IslandUpdate"));
    // Sending the frame's draws as it ends counts whole, the interface's with the island's.
    draw.push_back(cpu("IslandDraw") + cpu("DrawSend"));
    updateDraw.push_back(cpu("IslandUpdate") + cpu("IslandDraw") + cpu("DrawSend"));
    constexpr double kPerFrame = 1e3 / (kWindowEnd - kWindowStart);
    mainMs.push_back((run.end.main - run.start.main) * kPerFrame);
    driverMs.push_back((run.end.driver - run.start.driver) * kPerFrame);
    rasterMs.push_back((run.end.raster - run.start.raster) * kPerFrame);
    processMs.push_back((run.end.process - run.start.process) * kPerFrame);
    mainFaults.push_back((run.end.mainFaults - run.start.mainFaults) / (kWindowEnd - kWindowStart));
    driverFaults.push_back((run.end.driverFaults - run.start.driverFaults) / (kWindowEnd - kWindowStart));
    peakMiB = std::max(peakMiB, run.peakMiB);
    runFrames.push_back(run.frames);
  }
  fs::remove_all(root);
  if (updateDraw.empty()) return;
  state.counters["runs"] = static_cast<double>(updateDraw.size());
  state.counters["island_frames"] = islandFrames;
  state.counters["update_cpu_ms"] = Median(update);
  state.counters["draw_cpu_ms"] = Median(draw);
  state.counters["update_draw_cpu_ms"] = Median(updateDraw);
  state.counters["update_draw_recorded_ms"] = kRecordedUpdateDrawMs[twice];
  state.counters["update_draw_goal_ms"] = kHeavyUpdateDrawGoalMs[twice];
  state.counters["thread_main_ms"] = Median(mainMs);
  state.counters["thread_driver_ms"] = Median(driverMs);
  state.counters["thread_driver_recorded_ms"] = kRecordedDriverMs;
  state.counters["thread_driver_goal_ms"] = kDriverGoalMs;
  state.counters["threads_raster_ms"] = Median(rasterMs);
  state.counters["thread_main_faults"] = Median(mainFaults);
  state.counters["thread_driver_faults"] = Median(driverFaults);
  state.counters["process_cpu_ms"] = Median(processMs);
  state.counters["process_cpu_recorded_ms"] = kRecordedProcessMs;
  state.counters["process_cpu_goal_ms"] = kRecordedProcessMs * kProcessGoalRatio;
  state.counters["process_cpu_before_here_ms"] = kProcessBeforeHereMs[twice];
  state.counters["process_cpu_ratio"] = Median(processMs) / kProcessBeforeHereMs[twice];
  state.counters["process_cpu_goal_ratio"] = kProcessGoalRatio;
  state.counters["thread_driver_before_here_ms"] = kDriverBeforeHereMs[twice];
  state.counters["update_draw_before_here_ms"] = kUpdateDrawBeforeHereMs[twice];
  state.counters["peak_rss_MiB"] = peakMiB;
  state.counters["peak_rss_goal_MiB"] = kPeakGoalMiB;
  // Frames whose update is long in the median run over the runs, and the longest of all.
  size_t frameCount = runFrames.front().size();
  for (const auto& r : runFrames) frameCount = std::min(frameCount, r.size());
  double worst = 0.0;
  size_t overBoth = 0;
  for (size_t f = 0; f < frameCount; ++f) {
    std::vector<double> values;
    for (const auto& r : runFrames) values.push_back(r[f]);
    const double top = *std::max_element(values.begin(), values.end());
    worst = std::max(worst, top);
    if (top > kUpdateFrameGoalMs && Median(values) > kMedianFrameGoalMs) ++overBoth;
  }
  state.counters["update_frame_cpu_peak_ms"] = worst;
  state.counters["frames_over_4ms_median_over_2ms"] = static_cast<double>(overBoth);
}
// The argument: 1 plays the twice-as-busy level.
BENCHMARK(BM_RestoredBusyIsland)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

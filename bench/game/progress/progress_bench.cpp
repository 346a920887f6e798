// The goals' per-frame and per-road-change costs on a fake island:
// - Poll + CheckGoals of a stage of 100 statistics goals (one of them met, so the check runs every
//   frame), in ns per goal, against a plain loop making the same comparisons on the same figures in
//   the same run (the ratio counter);
// - OnConnectionsChanged with a connection goal over 200 A and 200 B buildings, in microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "game/economy/goals.h"

namespace {

constexpr int kGoals = 100;

// An island whose figures and buildings are plain fields; scripts and sounds go nowhere.
class BenchIsland : public VDADetachedGoalHost {
 public:
  VDAGoalFigures figures;
  std::vector<int> a, b;
  std::vector<int> network;
  VDAGoalFigures Figures() const override { return figures; }
  std::vector<int> GetBuildingsByName(const std::string& name, bool) const override { return name == "A" ? a : b; }
  bool IsConnectedTo(int x, int y) const override {
    return network[static_cast<size_t>(x)] == network[static_cast<size_t>(y)];
  }
  void RunScript(const std::string&) override {}
  void QueueSound(int) override {}
};

const char* const kKinds[] = {"occupancy", "refreshment", "eco", "fun", "popularity", "kitchen", "pollution", "jungle"};

// A folder of this process with the goals file, made the working folder.
void WriteGoals(const std::string& text) {
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("velandra_bench_progress_" + std::to_string(getpid()));
    std::filesystem::create_directories(d / "info");
    std::filesystem::current_path(d);
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    return d;
  }();
  std::ofstream(dir / "info/goals.lua") << text;
  vfs::FileSystem::Instance().ForgetDiskListings();
}

std::string StageGoals() {
  std::string text = "Goals = {\n";
  // The first is met and stays in the stage list; the rest never complete.
  text += "{ Name = 'met', Type = 'statistics', Count1 = 1, Condition1 = 'eco', GroupID = 'g' },\n";
  for (int i = 1; i < kGoals; ++i) {
    text += "{ Name = 'g" + std::to_string(i) + "', Type = 'statistics', Count1 = 100000, Condition1 = '" +
            kKinds[i % 8] + "', Count2 = 100000, Condition2 = '" + kKinds[(i + 3) % 8] + "', GroupID = 'g', Level = " +
            std::to_string(i) + " },\n";
  }
  return text + "}\n";
}

int32_t Figure(const VDAGoalFigures& f, int kind) {
  switch (kind) {
    case 0: return f.occupancy;
    case 1: return f.refreshment;
    case 2: return f.eco;
    case 3: return f.fun;
    case 4: return f.popularity;
    case 5: return f.staff[2];
    case 6: return f.pollution;
    default: return PercentOf(f.jungleArea, f.landTiles);
  }
}

void BM_GoalPollAgainstPlainLoop(benchmark::State& state) {
  WriteGoals(StageGoals());
  BenchIsland island;
  island.figures.eco = 5;
  island.figures.landTiles = 100;
  VDAGoalManager goals(&island);
  goals.SetGroup("g", -1);
  // The plain loop: the same conditions as (kind, target, progress) triples over the same figures.
  struct Condition {
    int kind;
    int32_t target, progress;
  };
  std::vector<Condition> plain;
  plain.push_back({2, 1, 0});
  for (int i = 1; i < kGoals; ++i) {
    plain.push_back({i % 8, 100000, 0});
    plain.push_back({(i + 3) % 8, 100000, 0});
  }
  double goalSeconds = 0, plainSeconds = 0;
  int64_t frames = 0, met = 0;
  for (auto _ : state) {
    island.figures.fun = static_cast<int32_t>(frames & 63);
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < 100; ++f) goals.Poll(0.016f);
    auto t1 = std::chrono::steady_clock::now();
    for (int f = 0; f < 100; ++f) {
      for (Condition& c : plain) {
        c.progress = Figure(island.figures, c.kind);
        met += c.kind == 6 ? c.progress < c.target : c.progress >= c.target;
      }
      benchmark::DoNotOptimize(met);
    }
    auto t2 = std::chrono::steady_clock::now();
    goalSeconds += std::chrono::duration<double>(t1 - t0).count();
    plainSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames += 100;
  }
  state.counters["goal_ns_per_goal"] = goalSeconds * 1e9 / static_cast<double>(frames * kGoals);
  state.counters["plain_ns_per_goal"] = plainSeconds * 1e9 / static_cast<double>(frames * kGoals);
  state.counters["goal_over_plain"] = goalSeconds / plainSeconds;
}
BENCHMARK(BM_GoalPollAgainstPlainLoop)->Unit(benchmark::kMillisecond);

void BM_ConnectionsChanged200x200(benchmark::State& state) {
  WriteGoals(
      "Goals = { { Name = 'c', Type = 'connection', Count1 = 1000, Condition1 = 'A', Count2 = 1000, Condition2 = 'B',"
      " GroupID = 'g' }, { Name = 'open', Type = 'itemsale', Count1 = 1, Condition1 = '-', GroupID = 'g' } }");
  BenchIsland island;
  // One A in ten shares a network with one B; every other pair is tested and found apart.
  for (int i = 0; i < 400; ++i) {
    (i < 200 ? island.a : island.b).push_back(i);
    island.network.push_back(i < 200 ? (i % 10 == 0 ? i : -1 - i) : (i % 10 == 0 ? i - 200 : 1000 + i));
  }
  VDAGoalManager goals(&island);
  goals.SetGroup("g", -1);
  for (auto _ : state) benchmark::DoNotOptimize(goals.OnConnectionsChanged());
  state.counters["pairs"] = static_cast<double>(goals.FindGoal("c")->progress[1]);
}
BENCHMARK(BM_ConnectionsChanged200x200)->Unit(benchmark::kMicrosecond);

}  // namespace

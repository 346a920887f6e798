// The island's staff coverage on a busy map of the sample grid size (96 x 73): 100 buildings,
// 6 of them kitchens that staff the other 94, a fifth of which stand on roads cut off from the
// kitchens. One coverage refresh (every staffed building's road distance to every kitchen, by
// path pairs between border tiles) is timed against one breadth-first search per kitchen over
// the same grid in the same run; the counters give the ratio and the share of a 60 Hz frame.
// The pairwise path form, which the distance fields replace, is timed beside it.
// Reachability ("can a guest on this tile get to that building?") is answered from the walkable
// components; it is timed against the search per border tile it replaces, over the same
// questions in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "tests/support/recording_graphics.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct BusyIsland {
  BusyIsland() : gfx(1024, 768) {
    SetScreenGlobals(1024, 768);
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velandra_bench_island_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "info");
    std::filesystem::current_path(dir);
    std::ofstream("info/buildings.lua") << "Buildings = {"
        "{ Name = 'Kitchen', Type = 'housekeeping', StaffType = 'kitchen', Staffing = 6, StaffArea = 30 },"
        "{ Name = 'Cafe', Type = 'eatery', StaffType = 'kitchen', Refreshment = 5, Occupancy = 2 } }";
    std::ofstream("info/building_sprites.lua")
        << "BuildingSprites = { { Name = 'Kitchen', Width = 2, Height = 2 }, { Name = 'Cafe', Width = 2, Height = 2 } }";
    std::srand(1);
    island = std::make_unique<VDAGlade>();
    const int32_t w = island->GridWidth(), h = island->GridHeight();
    // Roads along every fifth row, joined by a road down the first column; the bottom rows are
    // cut off from it by water, so their buildings have roads but no kitchen.
    for (int32_t y = 2; y < h - 2; y += 5)
      for (int32_t x = 1; x < w - 1; ++x) island->GetTile(x, y)->kind = kTileRoad;
    const int32_t cutRow = 2 + 5 * 10;
    for (int32_t y = 2; y < cutRow - 5; ++y) island->GetTile(1, y)->kind = kTileRoad;
    for (int32_t x = 0; x < w; ++x) island->GetTile(x, cutRow - 2)->kind = kTileWater;
    int32_t placed = 0, kitchens = 0, cutOff = 0;
    for (int32_t y = 3; y + 1 < h && placed < 100; y += 5)
      for (int32_t x = 3; x + 1 < w - 1 && placed < 100; x += 4) {
        const bool beyond = y > cutRow;
        if (beyond && cutOff >= 20) continue;
        const bool kitchen = !beyond && kitchens < 6 && (placed % 13 == 0);
        std::unique_ptr<VDABuilding> b = CreateBuilding(kitchen ? "Kitchen" : "Cafe", island.get());
        b->SetPosition(x, y);
        VDABuilding* added = island->AddBuilding(std::move(b));
        added->ApplyTileMarks();
        kitchens += kitchen ? 1 : 0;
        cutOff += beyond ? 1 : 0;
        ++placed;
      }
    for (VDABuilding* b : island->Buildings()) b->RefreshConnectionCount();
    for (VDABuilding* b : island->Buildings())
      if (b->IsStaffSource()) sources.push_back(b);
  }

  // One breadth-first search over the ways from every border tile of one source.
  int64_t SearchFrom(VDABuilding* source, std::vector<int32_t>& dist, std::deque<TilePos>& queue) {
    const int32_t w = island->GridWidth(), h = island->GridHeight();
    std::fill(dist.begin(), dist.end(), -1);
    std::vector<TilePos> start;
    source->CollectBorderTiles(start);
    for (const TilePos& t : start) {
      dist[static_cast<size_t>(t.y * w + t.x)] = 0;
      queue.push_back(t);
    }
    int64_t reached = 0;
    while (!queue.empty()) {
      const TilePos p = queue.front();
      queue.pop_front();
      ++reached;
      const TilePos next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
      for (const TilePos& n : next) {
        if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h) continue;
        int32_t& d = dist[static_cast<size_t>(n.y * w + n.x)];
        if (d >= 0 || !island->RoadNetwork().IsPassable(n.x, n.y)) continue;
        d = dist[static_cast<size_t>(p.y * w + p.x)] + 1;
        queue.push_back(n);
      }
    }
    return reached;
  }

  testing_support::RecordingGraphics gfx;
  std::unique_ptr<VDAGlade> island;
  std::vector<VDABuilding*> sources;
};

BusyIsland& Island() {
  static BusyIsland* island = new BusyIsland();
  return *island;
}

void BM_CoverageRefreshAgainstSearchPerSource(benchmark::State& state) {
  BusyIsland& busy = Island();
  std::vector<int32_t> dist(static_cast<size_t>(busy.island->GridWidth() * busy.island->GridHeight()));
  std::deque<TilePos> queue;
  double coverageMs = 0.0, searchMs = 0.0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    busy.island->UpdateServiceCoverage(false);
    const auto t1 = std::chrono::steady_clock::now();
    int64_t reached = 0;
    for (VDABuilding* s : busy.sources) reached += busy.SearchFrom(s, dist, queue);
    const auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(reached);
    coverageMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    searchMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    ++rounds;
  }
  const double n = static_cast<double>(rounds > 0 ? rounds : 1);
  state.counters["coverage_ms"] = coverageMs / n;
  state.counters["bfs_per_source_ms"] = searchMs / n;
  state.counters["ratio"] = searchMs > 0.0 ? coverageMs / searchMs : 0.0;
  state.counters["frames_60hz"] = coverageMs / n / kFrameMs;
  state.counters["buildings"] = static_cast<double>(busy.island->Buildings().size());
  state.counters["sources"] = static_cast<double>(busy.sources.size());
}
BENCHMARK(BM_CoverageRefreshAgainstSearchPerSource)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same distances by a path between every pair of border tiles, as PathDistanceTo solves
// them: what the coverage did before it read distance fields.
void BM_PairwiseDistances(benchmark::State& state) {
  BusyIsland& busy = Island();
  double ms = 0.0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int64_t sum = 0;
    for (VDABuilding* b : busy.island->Buildings())
      if (!b->IsStaffSource())
        for (VDABuilding* s : busy.sources) sum += b->PathDistanceTo(*s, true);
    benchmark::DoNotOptimize(sum);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
  }
  state.counters["frames_60hz"] = ms / static_cast<double>(rounds > 0 ? rounds : 1) / kFrameMs;
}
BENCHMARK(BM_PairwiseDistances)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every building asked about guests on a spread of road tiles, a quarter of them cut off. The
// components are labelled again before each round, as after a map change.
void BM_ReachabilityAgainstSearch(benchmark::State& state) {
  BusyIsland& busy = Island();
  VDAGlade& island = *busy.island;
  const int32_t w = island.GridWidth(), h = island.GridHeight();
  std::vector<TilePos> guests;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; x += 7)
      if (island.GetTile(x, y)->kind == kTileRoad) guests.push_back({x, y});
  VDAPath* search = island.Graph().CreatePath();
  double labelMs = 0.0, searchMs = 0.0;
  int64_t questions = 0, yes = 0, agree = 0;
  for (auto _ : state) {
    island.Graph().TilesMayHaveChanged();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<char> answers;
    for (VDABuilding* b : island.Buildings())
      for (const TilePos& g : guests) answers.push_back(b->IsBorderTileConnected(g.x, g.y) ? 1 : 0);
    const auto t1 = std::chrono::steady_clock::now();
    // The search form: a path to each border tile in turn until one is reached.
    size_t i = 0;
    for (VDABuilding* b : island.Buildings()) {
      std::vector<TilePos> border;
      b->CollectBorderTiles(border);
      for (const TilePos& g : guests) {
        bool reached = false;
        for (const TilePos& t : border) {
          if (t == g) reached = true;
          if (reached) break;
          search->FindPath(g.x, g.y, t.x, t.y, false);
          reached = search->ReachedGoal();
        }
        agree += (reached ? 1 : 0) == answers[i];
        yes += answers[i++];
      }
    }
    const auto t2 = std::chrono::steady_clock::now();
    labelMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    searchMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    questions += static_cast<int64_t>(answers.size());
  }
  island.Graph().DeletePath(search);
  state.counters["labels_per_s"] = static_cast<double>(questions) / (labelMs / 1000.0);
  state.counters["search_per_s"] = static_cast<double>(questions) / (searchMs / 1000.0);
  state.counters["speedup"] = labelMs > 0.0 ? searchMs / labelMs : 0.0;
  state.counters["reachable_share"] = questions > 0 ? static_cast<double>(yes) / static_cast<double>(questions) : 0.0;
  state.counters["disagree"] = static_cast<double>(questions - agree);
}
BENCHMARK(BM_ReachabilityAgainstSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The island's hot paths on a sample-sized grid (96 x 73, the grid at 1024 x 768):
// - path solves mixing reachable goals, next-to goals and goals out of reach, against a plain
//   breadth-first search over the same tiles and rules in the same run (the ratio counter);
// - the same searches without the kept answers, per expansion;
// - re-solving 500 paths, with the bytes the paths keep, and when none can use a kept answer;
// - the draw-list sort of 1 000 objects against sorting keys made beforehand.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/base/util/random.h"
#include "game/world/glade_view.h"
#include "game/world/map_object.h"
#include "game/world/path_graph.h"

namespace {

constexpr int32_t kWidth = 96, kHeight = 73;

class BenchGlade : public GladeView {
 public:
  BenchGlade() : tiles(static_cast<size_t>(kWidth * kHeight)) {
    num::Random random;
    random.Seed(96073);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        VDATile& t = tiles[static_cast<size_t>(y * kWidth + x)];
        t.x = x;
        t.y = y;
        const bool edge = x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3;
        if (edge) {
          t.kind = kTileWater;
        } else if (x % 7 == 3 || y % 6 == 3) {
          t.kind = random.Int(0, 19) == 0 ? kTileWalk : kTileRoad;  // a few gaps in the roads
          t.beach = t.kind == kTileWalk && random.Int(0, 1) == 0;
        } else {
          t.kind = random.Int(0, 3) == 0 ? kTileWalk : kTileBuildingFootprint;
        }
      }
    // A walled-off quarter: goals in it are out of reach.
    for (int32_t y = 40; y < 60; ++y)
      for (int32_t x = 60; x < 85; ++x)
        if (y == 40 || y == 59 || x == 60 || x == 84) tiles[static_cast<size_t>(y * kWidth + x)].kind = kTileWater;
  }
  int32_t GridWidth() const override { return kWidth; }
  int32_t GridHeight() const override { return kHeight; }
  VDATile* Tiles() override { return tiles.data(); }
  math::Vec2 TileSize() const override { return math::Vec2(32.0f / 1024.0f, 32.0f / 768.0f); }
  math::Vec2 CameraPosition() const override { return math::Vec2(); }
  const std::vector<VDAObject*>& HoverList() const override { return none; }
  const std::vector<VDAObject*>& SelectionList() const override { return none; }

  std::vector<VDATile> tiles;
  std::vector<VDAObject*> none;
};

struct Query {
  int32_t start, goal;
  bool nextTo;
};

bool Passable(const VDATile& t) {
  return t.kind == kTileRoad || t.kind == kTileWalkOnFootprint || t.kind == kTileJetty ||
         (t.kind == kTileWalk && t.beach);
}

bool InQuarter(int32_t s) {
  const int32_t x = s % kWidth, y = s / kWidth;
  return x > 60 && x < 84 && y > 40 && y < 59;
}

// A third each: road to road, road to a building tile beside a road (next-to), and road to a
// tile of the walled-off quarter.
std::vector<Query> MakeQueries(BenchGlade& glade) {
  std::vector<int32_t> roads, buildings, walled;
  for (int32_t s = 0; s < kWidth * kHeight; ++s) {
    const VDATile& t = glade.tiles[static_cast<size_t>(s)];
    if (InQuarter(s)) {
      if (Passable(t)) walled.push_back(s);
    } else if (Passable(t)) {
      roads.push_back(s);
    } else if (t.kind == kTileBuildingFootprint) {
      buildings.push_back(s);
    }
  }
  num::Random random;
  random.Seed(7);
  std::vector<Query> queries;
  auto pick = [&](const std::vector<int32_t>& from) {
    return from[static_cast<size_t>(random.Int(0, static_cast<int32_t>(from.size()) - 1))];
  };
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t start = pick(roads);
    switch (i % 3) {
      case 0: queries.push_back({start, pick(roads), false}); break;
      case 1: queries.push_back({start, pick(buildings), true}); break;
      default: queries.push_back({start, pick(walled), false}); break;
    }
  }
  return queries;
}

// The lower bound: a breadth-first search with the same neighbours and next-to rule, stopping
// at the goal. Scratch stamped per search like the solver's.
class Bfs {
 public:
  explicit Bfs(BenchGlade& glade) : glade_(glade), seen_(static_cast<size_t>(kWidth * kHeight), 0) {}
  int32_t Distance(const Query& q) {
    ++stamp_;
    queue_.clear();
    queue_.push_back({q.start, 0});
    seen_[static_cast<size_t>(q.start)] = stamp_;
    for (size_t head = 0; head < queue_.size(); ++head) {
      const auto [s, d] = queue_[head];
      if (s == q.goal) return d;
      const int32_t x = s % kWidth, y = s / kWidth;
      const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[1] < 0 || n[0] >= kWidth || n[1] >= kHeight) continue;
        const int32_t t = n[1] * kWidth + n[0];
        if (seen_[static_cast<size_t>(t)] == stamp_) continue;
        const bool ok = (q.nextTo && t == q.goal) ? s != q.start : Passable(glade_.tiles[static_cast<size_t>(t)]);
        if (!ok) continue;
        seen_[static_cast<size_t>(t)] = stamp_;
        queue_.push_back({t, d + 1});
      }
    }
    return -1;
  }

 private:
  BenchGlade& glade_;
  std::vector<uint32_t> seen_;
  std::vector<std::pair<int32_t, int32_t>> queue_;
  uint32_t stamp_ = 0;
};

void BM_PathSolveMix(benchmark::State& state) {
  BenchGlade glade;
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  const std::vector<Query> queries = MakeQueries(glade);
  size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i++ % queries.size()];
    benchmark::DoNotOptimize(path->Solve(glade.TileAt(q.start), glade.TileAt(q.goal), q.nextTo));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PathSolveMix);

// The graph's search of the query mix, past the kept answers, counting what it expands.
class QuerySearches {
 public:
  QuerySearches() : graph_(&glade_), queries_(MakeQueries(glade_)) { graph_.BeginSolve(); }
  const std::vector<Query>& Queries() const { return queries_; }
  void Search(const Query& q) {
    benchmark::DoNotOptimize(graph_.Search(graph_.Query(q.start, q.goal, q.nextTo, q.start), nodes_, cost_, closest_));
    expanded_ += graph_.Solver().ExpandedLastSolve();
  }
  int64_t Expanded() const { return expanded_; }

 private:
  BenchGlade glade_;
  VDAGraph graph_;
  std::vector<Query> queries_;
  std::vector<int32_t> nodes_;
  float cost_ = 0.0f;
  int32_t closest_ = -1;
  int64_t expanded_ = 0;
};

// The same queries searched every time: the cost of one expansion.
void BM_PathSearchPerExpansion(benchmark::State& state) {
  QuerySearches searches;
  size_t i = 0;
  for (auto _ : state) searches.Search(searches.Queries()[i++ % searches.Queries().size()]);
  state.SetItemsProcessed(state.iterations());
  state.counters["expansions_per_search"] =
      static_cast<double>(searches.Expanded()) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  state.counters["ns_per_expansion"] = benchmark::Counter(static_cast<double>(searches.Expanded()) * 1e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PathSearchPerExpansion);

// Every query searched once per iteration: a fixed amount of work, so an instruction count of
// the solver over a run divides into a stable cost per search.
void BM_PathSearchEveryQuery(benchmark::State& state) {
  QuerySearches searches;
  for (auto _ : state)
    for (const Query& q : searches.Queries()) searches.Search(q);
  const double count = static_cast<double>(state.iterations()) * static_cast<double>(searches.Queries().size());
  state.SetItemsProcessed(static_cast<int64_t>(count));
  state.counters["ns_per_search"] =
      benchmark::Counter(count * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_expansion"] = benchmark::Counter(static_cast<double>(searches.Expanded()) * 1e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PathSearchEveryQuery)->Unit(benchmark::kMillisecond);

void BM_BreadthFirstMix(benchmark::State& state) {
  BenchGlade glade;
  Bfs bfs(glade);
  const std::vector<Query> queries = MakeQueries(glade);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bfs.Distance(queries[i++ % queries.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BreadthFirstMix);

// Both over the same queries in one run: solves per second of each and A* time / BFS time.
void BM_PathSolveAgainstBreadthFirst(benchmark::State& state) {
  BenchGlade glade;
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  Bfs bfs(glade);
  const std::vector<Query> queries = MakeQueries(glade);
  double astar = 0.0, breadth = 0.0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (const Query& q : queries)
      benchmark::DoNotOptimize(path->Solve(glade.TileAt(q.start), glade.TileAt(q.goal), q.nextTo));
    const auto t1 = Clock::now();
    for (const Query& q : queries) benchmark::DoNotOptimize(bfs.Distance(q));
    const auto t2 = Clock::now();
    astar += std::chrono::duration<double>(t1 - t0).count();
    breadth += std::chrono::duration<double>(t2 - t1).count();
  }
  const double solves = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["astar_per_s"] = solves / astar;
  state.counters["bfs_per_s"] = solves / breadth;
  state.counters["astar_over_bfs"] = astar / breadth;
}
BENCHMARK(BM_PathSolveAgainstBreadthFirst)->Unit(benchmark::kMillisecond);

// That many walking paths on the graph, each solved once.
void AddWalkingPaths(BenchGlade& glade, VDAGraph& graph, int32_t count) {
  const std::vector<Query> queries = MakeQueries(glade);
  for (int32_t i = 0; i < count; ++i) {
    const Query& q = queries[static_cast<size_t>(i) % queries.size()];
    graph.CreatePath()->Solve(glade.TileAt(q.start), glade.TileAt(q.goal), q.nextTo);
  }
}

// 500 walking paths re-solved after a map change, and what they keep between solves.
void BM_ResolveAllPaths500(benchmark::State& state) {
  BenchGlade glade;
  VDAGraph graph(&glade);
  AddWalkingPaths(glade, graph, 500);
  for (auto _ : state) graph.ResolveAllPaths();
  // A solver state keeps 20 bytes (mark and cost, parent, column and row); its entry pool is
  // reserved too but touched only as far as a solve pushes.
  size_t bytes = static_cast<size_t>(graph.Solver().Capacity()) * 20;
  for (const auto& p : graph.Paths()) bytes += sizeof(VDAPath) + p->NodeIndexes().capacity() * sizeof(int32_t);
  state.counters["kept_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ResolveAllPaths500)->Unit(benchmark::kMillisecond);

// The same 500 paths when every re-solve follows a change of the walkable tiles (a road tile
// far from all of them laid and lifted in turn): nothing kept can be used, every path is searched.
void BM_ResolveAllPaths500AfterAChange(benchmark::State& state) {
  BenchGlade glade;
  VDAGraph graph(&glade);
  AddWalkingPaths(glade, graph, 500);
  VDATile& corner = glade.tiles[static_cast<size_t>(kWidth + 1)];
  for (auto _ : state) {
    corner.kind = corner.kind == kTileRoad ? kTileWater : kTileRoad;
    graph.ResolveAllPaths();
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ResolveAllPaths500AfterAChange)->Unit(benchmark::kMillisecond);

class SortObject : public VDAObject {
 public:
  using VDAObject::VDAObject;
  void Update(float) override {}
  void Render(const math::Vec2&) override {}
  void GetBounds(math::Vec2& min, math::Vec2& max, bool) const override {
    min = glade->TileToWorld(tileX, tileY) - spriteSize;
    max = glade->TileToWorld(tileX + width, tileY + height);
  }
  bool IsFlat() const override { return flat; }
  math::Vec2 spriteSize;
  bool flat = false;
};

std::vector<std::unique_ptr<SortObject>> MakeObjects(BenchGlade& glade) {
  num::Random random;
  random.Seed(1000);
  std::vector<std::unique_ptr<SortObject>> objects;
  for (int32_t i = 0; i < 1000; ++i) {
    auto o = std::make_unique<SortObject>(&glade);
    o->tileX = random.Int(0, kWidth - 4);
    o->tileY = random.Int(0, kHeight - 4);
    o->width = random.Int(1, 3);
    o->height = random.Int(1, 3);
    o->kind = random.Int(0, 4);
    o->flat = random.Int(0, 5) == 0;
    o->spriteSize = math::Vec2(random.Float(0.0f, 0.1f), random.Float(0.0f, 0.1f));
    objects.push_back(std::move(o));
  }
  return objects;
}

void BM_SortDrawList1000(benchmark::State& state) {
  BenchGlade glade;
  auto objects = MakeObjects(glade);
  std::vector<VDAObject*> shuffled;
  for (auto& o : objects) shuffled.push_back(o.get());
  for (auto _ : state) {
    std::vector<VDAObject*> list = shuffled;
    SortDrawList(list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_SortDrawList1000);

// The same sort calling the objects' comparator, which asks each object again per comparison.
void BM_SortByDrawsBefore1000(benchmark::State& state) {
  BenchGlade glade;
  auto objects = MakeObjects(glade);
  std::vector<VDAObject*> shuffled;
  for (auto& o : objects) shuffled.push_back(o.get());
  for (auto _ : state) {
    std::vector<VDAObject*> list = shuffled;
    std::stable_sort(list.begin(), list.end(),
                     [](const VDAObject* a, const VDAObject* b) { return a->DrawsBefore(*b); });
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_SortByDrawsBefore1000);

// The floor: the keys made before the clock starts, only the sort timed.
void BM_SortPrecomputedKeys1000(benchmark::State& state) {
  BenchGlade glade;
  auto objects = MakeObjects(glade);
  std::vector<std::pair<DrawKey, VDAObject*>> keyed;
  for (auto& o : objects) keyed.push_back({o->MakeDrawKey(), o.get()});
  for (auto _ : state) {
    auto list = keyed;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return KeyDrawsBefore(a.first, b.first); });
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_SortPrecomputedKeys1000);

}  // namespace

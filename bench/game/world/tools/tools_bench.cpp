// The building tool's valid area and the road tool's drag on the sample grid size (96 x 73).
// RebuildValidity for a 4 x 4 ghost is timed against a plain scan that reads the same footprint
// tiles at every corner (the least any map of valid places can cost); the counter gives the
// ratio. The road drag (path, price and connection rule of a 100-tile L with 5 workshops on the
// map) is given as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"
#include "game/world/tools/brush.h"
#include "tests/support/recording_graphics.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

struct ToolsIsland {
  ToolsIsland() : gfx(1024, 768) {
    SetScreenGlobals(1024, 768);
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velandra_bench_tools_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "info");
    std::filesystem::current_path(dir);
    std::ofstream("info/buildings.lua") << "Buildings = {"
        "{ Name = 'Workshop', Type = 'workshop', BuildTime = 10, Staffing = 4, StaffType = 'construction' },"
        "{ Name = 'Resort', Type = 'hotel', BuildTime = 20, Occupancy = 10, BuildRes1 = 'Gold', BuildCount1 = 1 } }";
    std::ofstream("info/building_sprites.lua")
        << "BuildingSprites = { { Name = 'Workshop', Width = 2, Height = 2 }, { Name = 'Resort', Width = 4, Height = 4 } }";
    std::ofstream("info/resources.lua") << "Resources = { { Name = 'Gold' } }";
    std::ofstream("info/constants.lua") << "Constants = { { Name = 'RoadCost', Value = 5 }, { Name = 'JettyCost', Value = 10 } }";
    island = std::make_unique<VDAGlade>();
    const int32_t w = island->GridWidth(), h = island->GridHeight();
    // Roads along every ninth row joined down the first column, five workshops on them.
    for (int32_t y = 1; y < h - 1; y += 9)
      for (int32_t x = 1; x < w - 1; ++x) island->GetTile(x, y)->kind = kTileRoad;
    for (int32_t y = 1; y < h - 1; ++y) island->GetTile(1, y)->kind = kTileRoad;
    for (int32_t k = 0; k < 5; ++k) {
      std::unique_ptr<VDABuilding> b = CreateBuilding("Workshop", island.get());
      b->SetPosition(4 + 18 * k, 2 + 9 * k);
      VDABuilding* added = island->AddBuilding(std::move(b));
      added->ApplyTileMarks();
    }
    island->RefreshAllTileSprites();
    for (VDABuilding* b : island->Buildings()) b->RefreshConnectionCount();
    island->RebuildRoadNetwork(true);
  }
  testing_support::RecordingGraphics gfx;
  std::unique_ptr<VDAGlade> island;
};

ToolsIsland& Island() {
  static ToolsIsland* world = new ToolsIsland();
  return *world;
}

// Every corner's footprint tiles read and tested for free walk land, nothing more.
int64_t PlainScan(VDAGlade& island, int32_t size) {
  const int32_t w = island.GridWidth(), h = island.GridHeight();
  const VDATile* tiles = island.Tiles();
  int64_t valid = 0;
  for (int32_t y = 0; y + size <= h; ++y)
    for (int32_t x = 0; x + size <= w; ++x) {
      bool ok = true;
      for (int32_t j = 0; j < size && ok; ++j)
        for (int32_t i = 0; i < size && ok; ++i) ok = tiles[(y + j) * w + x + i].kind == kTileWalk;
      valid += ok;
    }
  return valid;
}

void BM_RebuildValidity4x4(benchmark::State& state) {
  VDAGlade& island = *Island().island;
  VDABuildingBrush brush(&island, "Resort");
  double toolSeconds = 0.0, scanSeconds = 0.0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    brush.RebuildValidity();
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainScan(island, 4));
    auto t2 = std::chrono::steady_clock::now();
    toolSeconds += std::chrono::duration<double>(t1 - t0).count();
    scanSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["tool_ms"] = toolSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["scan_ms"] = scanSeconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["ratio"] = scanSeconds > 0.0 ? toolSeconds / scanSeconds : 0.0;
}
BENCHMARK(BM_RebuildValidity4x4)->Unit(benchmark::kMillisecond);

void BM_RoadDrag100Tiles(benchmark::State& state) {
  VDAGlade& island = *Island().island;
  VDARoadBrush brush(&island);
  double seconds = 0.0;
  bool connected = false;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    // 60 tiles along row 3 then 40 down column 63: the frame's path, price and connection check.
    brush.startX = 3;
    brush.startY = 3;
    brush.endX = 63;
    brush.endY = 42;
    brush.firstAxis = VDARoadBrush::kAxisNone;
    brush.BuildPath();
    benchmark::DoNotOptimize(brush.PathCost());
    connected = brush.IsConnected();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["tiles"] = static_cast<double>(brush.path.size());
  state.counters["connected"] = connected ? 1.0 : 0.0;
  state.counters["frame_share"] = seconds * 1000.0 / static_cast<double>(state.iterations()) / kFrameMs;
}
BENCHMARK(BM_RoadDrag100Tiles)->Unit(benchmark::kMillisecond);

}  // namespace

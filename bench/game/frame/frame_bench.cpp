// The island's whole frame on the sample level filled to 200 buildings: Update plus Render,
// with attachments, scaffolding and construction clouds on, drawn into a recording renderer
// whose every image is a small fake. The counters give the CPU time per frame against the
// 16.7 ms budget of 60 Hz and the draw calls one frame issues.
// And the sample level loaded again, as a restart loads it, against a first load of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "engine/sprites/sprite_set.h"
#include "game/buildings/building.h"
#include "game/tables/building_sprites.h"
#include "game/economy/resources.h"
#include "game/world/glade.h"
#include "game/world/road_shapes.h"
#include "tests/support/recording_graphics.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

std::string Sample(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/game/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FullIsland {
  FullIsland() : gfx(1024, 768) {
    SetScreenGlobals(1024, 768);
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    dir = std::filesystem::temp_directory_path() / ("velandra_bench_frame_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "info");
    std::filesystem::create_directories(dir / "maps");
    std::filesystem::current_path(dir);
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",
                          "maps/environment.lua"})
      std::ofstream(f, std::ios::binary) << Sample(f);
    auto fake = [this](const std::string& name, int32_t w, int32_t h) {
      if (ui::SpriteSet::Get().GetSprite(name)) return;
      gfx.AddImageFile(name + ".png", w, h);
      ui::SpriteSet::Get().AddSprite(name, name + ".png", 1, 0.1f, false, false, 0.0f, 0.0f, false);
    };
    for (const auto& r : GetBuildingSprites().Records()) {
      fake(r->BaseSprite, 32 * r->Width, 32 * r->Height + 32);
      for (const VDABuildingAttachment& a : r->Attachments)
        if (!a.Sprite.empty()) fake(a.Sprite, 16, 32);
    }
    for (const char* s : {"Icon_Construction_Worker", "Icon_Upgrade_Star", "no_road_connection", "no_staff_connection",
                          "demolish_marker", "progress_empty", "progress_full", "yellowline_front", "yellowline_left",
                          "yellowline_right", "buildfx_1", "buildfx_2", "buildfx_3", "buildfx_4"})
      fake(s, 32, 32);
    num::FixStartSeed(3);
    std::srand(3);
    island = std::make_unique<VDAGlade>();
    island->Load("maps/level_1.lua");
    for (int32_t s = 0; s < kRoadShapeCount; ++s)
      for (int32_t v = 0; v < kGroundVariants; ++v) fake(RoadSpriteName(island->RoadPrefix(), s, v), 32, 32);
    GetResource().SetResourceC("Gold", 1000000);
    // Fill with cabins, cafes and hotels on free ground, every fourth one still being built.
    const char* kinds[] = {"Cabin", "Cafe", "Hotel"};
    int placed = static_cast<int>(island->Buildings().size());
    for (int32_t y = 0; y < island->GridHeight() && placed < 200; y += 3)
      for (int32_t x = 0; x < island->GridWidth() && placed < 200; x += 3) {
        std::unique_ptr<VDABuilding> b = CreateBuilding(kinds[placed % 3], island.get());
        bool fits = b != nullptr;
        for (int32_t dy = 0; fits && dy < b->height; ++dy)
          for (int32_t dx = 0; fits && dx < b->width; ++dx) fits = b->CanBuildOnTile(x + dx, y + dy, false);
        if (!fits) continue;
        b->SetPosition(x, y);
        VDABuilding* added = island->AddBuilding(std::move(b));
        added->ApplyTileMarks();
        if (placed % 4 == 0) added->StartConstruction(false);
        added->working = placed % 2 == 0;
        ++placed;
      }
    island->RefreshBuildingStates(true);
    island->SetCameraPosition(math::Vec2(1.0f, 1.0f));
  }
  ~FullIsland() {
    island.reset();
    ui::SpriteSet::Get().Clear();
    // The scratch copy of the level goes with the fixture, so that repeated runs leave nothing in /tmp.
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(dir, ignored);
  }

  std::filesystem::path dir;
  testing_support::RecordingGraphics gfx;
  std::unique_ptr<VDAGlade> island;
};

void BM_IslandFrame(benchmark::State& state) {
  FullIsland full;
  double ms = 0.0;
  size_t draws = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    full.gfx.ClearRecords();
    const auto t0 = std::chrono::steady_clock::now();
    full.island->Update(1.0f / 60.0f);
    full.island->Render();
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    draws += full.gfx.draws.size();
    ++frames;
  }
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.counters["frame_ms"] = ms / n;
  state.counters["budget_share"] = ms / n / kFrameMs;
  state.counters["draw_calls"] = static_cast<double>(draws) / n;
  state.counters["buildings"] = static_cast<double>(full.island->Buildings().size());
}
BENCHMARK(BM_IslandFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// Loading the sample level again, as a restart does, against a first load (the level file and
// the sea's scene changed before every load, so both are parsed and run each time).
void BM_LevelLoad(benchmark::State& state) {
  FullIsland full;
  const bool first = state.range(0) != 0;
  const std::string level = Sample("maps/level_1.lua"), sea = Sample("maps/environment.lua");
  int64_t loads = 0;
  for (auto _ : state) {
    if (first) {
      state.PauseTiming();
      std::ofstream("maps/level_1.lua", std::ios::binary) << level << "\n-- " << loads << "\n";
      std::ofstream("maps/environment.lua", std::ios::binary) << sea << "\n-- " << loads << "\n";
      state.ResumeTiming();
    }
    ++loads;
    benchmark::DoNotOptimize(full.island->Load("maps/level_1.lua"));
  }
  state.SetLabel(first ? "first load" : "loaded again");
}
BENCHMARK(BM_LevelLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

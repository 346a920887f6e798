// One frame of the running sample level (level_1) on the level screen: the island's update and
// draw with the HUD, the notices and the advisor around it, against the island's own update and
// draw alone in the same run (the ratio counter). The median and the worst frame are reported in
// microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "bench/support/ui_scratch_scene.h"
#include "engine/render/graphics.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/screens/glade_island.h"
#include "game/shell/constants.h"

namespace {

// Both benchmarks build a LevelScene, which fills a scratch directory with content files, builds
// the island with its HUD and loads the level; a failed load ends the run with an error before a
// frame is timed. RunFrames then clocks each frame itself and leaves its results in the state's
// counters. The interface benchmark first times the bare island on the same scene, and reads the
// median counter back for its ratio, so RunFrames has to finish before that read.
constexpr float kFrame = 1.0f / 60.0f;

struct LevelScene : bench_support::UiScratchScene {
  LevelScene() : UiScratchScene("level_frame") {
    namespace fs = std::filesystem;
    // The copies must be in place before the panel and the island below are built. copy_file
    // throws when a source is missing, so a renamed content file stops the run here.
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",
                          "maps/environment.lua", "ui/game_screen.ui", "ui/events.ui", "info/blueprints_data.lua",
                          "ui/advisor.ui", "info/event_data.lua"}) {
      fs::create_directories((dir / f).parent_path());
      fs::copy_file(fs::path(VELANDRA_SOURCE_DIR "/content/game") / f, dir / f, fs::copy_options::overwrite_existing);
    }
    ui::GetUIMan().AddPanel("ui/events.ui");
    SetScreenGlobals(1024, 768);
    island = std::make_unique<GladeIsland>();
    island->CreateHud();
    loaded = island->Load("level_1");
  }
  // The island goes first, while the tables still exist. Left to the member's own destruction, it
  // would outlive them, since members are destroyed after this body has run.
  ~LevelScene() {
    island.reset();
    DestroyBuildingEventData();
    DestroyBuildingData();
    DestroyBuildingSprites();
    DestroyBlueprints();
    DestroyResourceTables();
    DestroyLevelTables();
    DestroyConstants();
  }
  std::unique_ptr<GladeIsland> island;
  bool loaded = false;
};

template <typename Frame>
void RunFrames(benchmark::State& state, Frame frame) {
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    frame();
    // The clock is read before push_back runs, so growth of the vector stays out of the sample.
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  // With an even count this is the upper of the two middle samples: 600 frames give micros[300],
  // the 301st smallest.
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["worst_us"] = micros.back();
}

void BM_LevelFrameWithInterface(benchmark::State& state) {
  LevelScene scene;
  if (!scene.loaded) {
    state.SkipWithError("level_1 did not load");
    return;
  }
  GladeIsland& island = *scene.island;
  island.Glade().AddEventLocalized("info", "", "NEW_DAY_P", "2", "icon");
  // The island alone, timed in the same run for the ratio.
  std::vector<double> alone;
  // These frames also advance the level by 200 / 60, about 3.3 simulated seconds, so the full
  // frames start from that later state.
  for (int i = 0; i < 200; ++i) {
    const auto start = std::chrono::steady_clock::now();
    island.Glade().Update(kFrame);
    island.Glade().Render();
    alone.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(alone.begin(), alone.end());
  RunFrames(state, [&] {
    island.Update(kFrame);
    island.Render();
    island.RenderInterface();
  });
  const double median = state.counters["median_us"];
  state.counters["island_alone_median_us"] = alone[alone.size() / 2];
  // A full frame of 300 us over an island median of 200 us gives 1.5; a zero island median gives 0
  // instead of a division by zero.
  state.counters["ratio"] = alone[alone.size() / 2] > 0.0 ? median / alone[alone.size() / 2] : 0.0;
}
BENCHMARK(BM_LevelFrameWithInterface)->Iterations(600);

void BM_IslandFrameAlone(benchmark::State& state) {
  LevelScene scene;
  if (!scene.loaded) {
    state.SkipWithError("level_1 did not load");
    return;
  }
  VDAGlade& glade = scene.island->Glade();
  RunFrames(state, [&] {
    glade.Update(kFrame);
    glade.Render();
  });
}
BENCHMARK(BM_IslandFrameAlone)->Iterations(600);

}  // namespace

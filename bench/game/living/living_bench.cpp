// The island's living frame on the sample level: 300 and 500 tourists with their buildings,
// critters updated newest first, then the buildings and the litter. Every standing tourist is
// made to want a destination each frame, so the choices run at their cap of 50 a frame, the
// worst a busy island sees. Counters: microseconds per critter and per building, and the share
// of a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "game/buildings/building.h"
#include "game/economy/resources.h"
#include "game/world/critter.h"
#include "game/world/critter_tourist.h"
#include "game/world/glade.h"
#include "game/world/tile.h"
#include "tests/support/recording_graphics.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr float kDt = 1.0f / 60.0f;

struct SampleIsland {
  explicit SampleIsland(int tourists) : gfx(1024, 768) {
    SetScreenGlobals(1024, 768);
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velandra_bench_living_" + std::to_string(::getpid()));
    const std::filesystem::path source = std::filesystem::path(VELANDRA_SOURCE_DIR) / "content" / "game";
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "info/critters.lua",
                          "maps/level_1.lua", "maps/environment.lua"}) {
      std::filesystem::create_directories((dir / f).parent_path());
      std::filesystem::copy_file(source / f, dir / f, std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::current_path(dir);
    num::FixStartSeed(5);
    std::srand(5);
    island = std::make_unique<VDAGlade>();
    island->Load("maps/level_1.lua");
    std::vector<std::pair<int32_t, int32_t>> roads;
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x)
        if (island->GetTile(x, y)->kind == kTileRoad) roads.emplace_back(x, y);
    for (int i = 0; i < tourists && !roads.empty(); ++i) {
      std::unique_ptr<VDACritter> c = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
      auto* t = static_cast<VDACritterTourist*>(island->AddCritter(std::move(c)));
      if (!t) break;
      const auto& at = roads[static_cast<size_t>(std::rand()) % roads.size()];
      t->PlaceAt(at.first, at.second);
      t->hunger = t->entertainment = 20.0f;  // above the random-walk bounds: every choice weighs buildings
    }
  }

  // Every standing or walking tourist stops and asks for a destination: more than 50 ask, so
  // the cap holds the choices at 50.
  void Frame() {
    for (VDACritter* c : island->Critters())
      if (c->mode == kCritterWalking && c->moveKind == kMoveNone && !c->removed) {
        c->PlaceAt(c->tileX, c->tileY);
        c->decisionTimer.remaining = -1.0f;
      }
    island->UpdateCritters(kDt);
    island->UpdateObjects(kDt);
    island->UpdateTrash(kDt);
  }

  testing_support::RecordingGraphics gfx;
  std::unique_ptr<VDAGlade> island;
};

void BM_LivingFrame(benchmark::State& state) {
  SampleIsland sample(static_cast<int>(state.range(0)));
  for (int i = 0; i < 60; ++i) sample.Frame();  // the walks under way
  double seconds = 0.0, choices = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sample.Frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    choices += VDACritterTourist::s_choicesThisFrame;
    ++frames;
  }
  const double frameUs = seconds / static_cast<double>(frames) * 1e6;
  const double critters = static_cast<double>(sample.island->Critters().size());
  const double buildings = static_cast<double>(sample.island->Buildings().size());
  state.counters["critters"] = critters;
  state.counters["choices_per_frame"] = choices / static_cast<double>(frames);
  state.counters["us_per_critter"] = critters > 0 ? frameUs / critters : 0.0;
  state.counters["us_per_building"] = buildings > 0 ? frameUs / buildings : 0.0;
  state.counters["frame_share"] = frameUs / 1000.0 / kFrameMs;
}
BENCHMARK(BM_LivingFrame)->Arg(300)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

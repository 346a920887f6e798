// Loading every game table from the sample files, against only running the same files in bare
// Lua states: the difference is what reading the records costs. Compare the two times as a ratio.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"

namespace {

const char* const kFiles[] = {"info/constants.lua",   "info/buildings.lua",  "info/building_sprites.lua",
                              "info/levels_data.lua", "info/popularity_data.lua", "info/resources.lua",
                              "info/recipies.lua"};

void EnterContent() {
  static const bool entered = [] {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    std::filesystem::current_path(VELANDRA_SOURCE_DIR "/content/game");
    return true;
  }();
  (void)entered;
}

void BM_LoadEveryTable(benchmark::State& state) {
  EnterContent();
  for (auto _ : state) {
    VDAConstants constants;
    constants.Load("info/constants.lua");
    VDABuildingData buildings;
    VDABuildingSprites sprites;
    VDALevelData levels;
    VDAPopularityData popularity;
    VDARecipes recipes;
    VDAResource store(&recipes);
    benchmark::DoNotOptimize(store.GetCurrentCapacity());
  }
}
BENCHMARK(BM_LoadEveryTable);

void BM_RunFilesInBareStates(benchmark::State& state) {
  EnterContent();
  for (auto _ : state) {
    for (const char* file : kFiles) {
      script::StatePtr s = script::CreateState();
      benchmark::DoNotOptimize(script::LoadScriptFile(s.get(), file));
    }
  }
}
BENCHMARK(BM_RunFilesInBareStates);

}  // namespace

// Level-editor snapshots of the sample's first level: one snapshot (the scripts' save of the
// whole island through the atomic writer) against writing the same bytes with plain fwrite, and
// an undo (a whole reload of a snapshot into the island) against the level's first load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/economy_hooks.h"
#include "game/world/glade.h"
#include "game/world/level_snapshot.h"
#include "bench/support/plain_write.h"
#include "tests/support/recording_graphics.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/level_editor.h"

namespace {

namespace fs = std::filesystem;

// Scratch makes a temporary content folder current and routes script text to IslandScripts;
// Editing then loads the level and points this non-owning pointer at its island. The editor's
// snapshots and undos reach the island as script calls, which IslandScripts turns into Save or
// Load. While the pointer is null, script text is ignored.
VDAGlade* g_island = nullptr;

// What the game's SaveGroveFile and LoadGroveFile do with the quoted file name.
void IslandScripts(const std::string& text) {
  // The name lies between the first and last quote: in SaveGroveFile("a.lua") they sit at 14 and
  // 20, so substr(15, 5) gives a.lua. A lone quote makes a equal b and is rejected.
  const size_t a = text.find('"'), b = text.rfind('"');
  if (!g_island || a == std::string::npos || b <= a) return;
  const std::string file = text.substr(a + 1, b - a - 1);
  if (text.rfind("SaveGroveFile(", 0) == 0) g_island->Save(file);
  if (text.rfind("LoadGroveFile(", 0) == 0) g_island->Load(file);
}

// Must be built before Editing, so that it is destroyed after it and the folder, script sink and
// tables outlive the island.
class Scratch {
 public:
  Scratch() : gfx_(1024, 768) {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    SetScreenGlobals(1024, 768);
    dir_ = fs::temp_directory_path() / ("velandra_level_bench_" + std::to_string(::getpid()));
    for (const char* f : {"info/buildings.lua", "info/building_sprites.lua", "info/levels_data.lua",
                          "info/constants.lua", "info/resources.lua", "info/popularity_data.lua", "maps/level_1.lua",
                          "maps/environment.lua"}) {
      fs::create_directories((dir_ / f).parent_path());
      fs::copy_file(fs::path(VELANDRA_SOURCE_DIR) / "content/game" / f, dir_ / f, fs::copy_options::overwrite_existing);
    }
    fs::create_directories(dir_ / "dev" / "autosave");
    old_ = fs::current_path();
    fs::current_path(dir_);
    // Listings cached before the change of folder would describe the old one.
    vfs::FileSystem::Instance().ForgetDiskListings();
    editor::Settings().devFolder = (dir_ / "dev").string();
    econ::SetScriptSink(&IslandScripts);
    // A fixed seed gives std::rand the same sequence in each benchmark.
    std::srand(1);
  }
  ~Scratch() {
    g_island = nullptr;
    econ::SetScriptSink(nullptr);
    // The snapshot state is global, so it is replaced with a fresh one for the next benchmark.
    LevelSnapshots() = LevelSnapshotState();
    DestroyBuildingData();
    DestroyBuildingSprites();
    // Step out of the folder before removing it; the error_code overload keeps a failed removal
    // from throwing out of the destructor.
    fs::current_path(old_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

 private:
  testing_support::RecordingGraphics gfx_;
  fs::path dir_, old_;
};

// The editor refers to the island, so the island is declared first and destroyed last.
struct Editing {
  Editing() {
    island.Load("maps/level_1.lua");
    // Set before the editor starts its history, because a snapshot saved through the script sink
    // needs an island to act on.
    g_island = &island;
    editor = std::make_unique<editor::VDAEditor>(island);
    editor->ResetUndoHistory();
  }
  VDAGlade island;
  std::unique_ptr<editor::VDAEditor> editor;
};

void BM_LevelSnapshot(benchmark::State& state) {
  Scratch scratch;
  Editing editing;
  for (auto _ : state) benchmark::DoNotOptimize(editing.editor->TakeSnapshot(false));
  state.counters["bytes"] = static_cast<double>(fs::file_size(editor::LevelSnapshotFile(0)));
}
BENCHMARK(BM_LevelSnapshot)->Unit(benchmark::kMillisecond);

void BM_LevelSnapshotBytesWithFwrite(benchmark::State& state) {
  Scratch scratch;
  Editing editing;
  // No snapshot is taken here: the file for slot 0 has to exist already from Editing's setup.
  bench_support::TimePlainWrite(state, editor::LevelSnapshotFile(0));
}
BENCHMARK(BM_LevelSnapshotBytesWithFwrite)->Unit(benchmark::kMillisecond);

void BM_LevelFirstLoad(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) {
    // A fresh island in each pass keeps the load a first one; building and destroying it is part
    // of the timing.
    VDAGlade island;
    benchmark::DoNotOptimize(island.Load("maps/level_1.lua"));
  }
}
BENCHMARK(BM_LevelFirstLoad)->Unit(benchmark::kMillisecond);

// Undo needs a change to step back over; the snapshot of it is taken outside the timing.
void BM_LevelUndoReload(benchmark::State& state) {
  Scratch scratch;
  Editing editing;
  for (auto _ : state) {
    state.PauseTiming();
    editing.editor->TakeSnapshot(true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(editing.editor->Undo());
  }
}
BENCHMARK(BM_LevelUndoReload)->Unit(benchmark::kMillisecond);

}  // namespace

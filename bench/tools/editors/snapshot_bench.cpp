// Undo snapshots of the main menu's scene: writing one through the scene's atomic writer
// against writing the same bytes with plain fwrite, and reloading one (what undo does)
// against the scene's first load from its content file. Drawing goes to a recording Graphics.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/graphics.h"
#include "bench/support/plain_write.h"
#include "tests/support/recording_graphics.h"
#include "tools/editors/bg_brushes.h"
#include "tools/editors/bg_scene_editor.h"
#include "tools/editors/editor_frame.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder holding "ui/main_menu.lua" as the content has it, made the working folder.
class Scratch {
 public:
  Scratch() : gfx_(1024, 768) {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    SetScreenGlobals(1024, 768);
    for (const char* image : {"tiles/water.png", "tiles/sand.png"}) gfx_.AddImageFile(image, 128, 128);
    dir_ = fs::temp_directory_path() / ("velandra_editor_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "ui");
    fs::copy_file(fs::path(VELANDRA_SOURCE_DIR) / "content/game/ui/main_menu.lua", dir_ / "ui/main_menu.lua",
                  fs::copy_options::overwrite_existing);
    old_ = fs::current_path();
    fs::current_path(dir_);
    vfs::FileSystem::Instance().ForgetDiskListings();
    editor::Settings().devFolder = (dir_ / "dev").string();
  }
  ~Scratch() {
    fs::current_path(old_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

 private:
  testing_support::RecordingGraphics gfx_;
  fs::path dir_, old_;
};

struct Edited {
  Edited() {
    scene.Load("ui/main_menu.lua");
    editor = std::make_unique<background::BackgroundEditor>(&scene, scene.FileName);
  }
  background::BGScene scene;
  std::unique_ptr<background::BackgroundEditor> editor;
};

void BM_SnapshotWrite(benchmark::State& state) {
  Scratch scratch;
  Edited edited;
  for (auto _ : state) benchmark::DoNotOptimize(edited.editor->TakeSnapshot());
  state.counters["bytes"] = static_cast<double>(fs::file_size(edited.editor->Snapshots().back()));
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond);

void BM_SameBytesWithFwrite(benchmark::State& state) {
  Scratch scratch;
  Edited edited;
  bench_support::TimePlainWrite(state, edited.editor->Snapshots().back());
}
BENCHMARK(BM_SameBytesWithFwrite)->Unit(benchmark::kMillisecond);

void BM_FirstLoad(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) {
    background::BGScene scene;
    benchmark::DoNotOptimize(scene.Load("ui/main_menu.lua"));
  }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

// Undo needs a brush and a snapshot to step back to; both are made outside the timing.
void BM_UndoReload(benchmark::State& state) {
  Scratch scratch;
  Edited edited;
  for (auto _ : state) {
    state.PauseTiming();
    edited.editor->TakeSnapshot();
    edited.editor->SetBrush(new background::WayPointBrush(edited.editor.get(), &edited.scene));
    state.ResumeTiming();
    edited.editor->Undo();
  }
}
BENCHMARK(BM_UndoReload)->Unit(benchmark::kMillisecond);

}  // namespace

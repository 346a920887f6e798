// The game flow's costs: the CPU of one frame of each screen transition at its largest (the grid
// effects cover all 2,400 cells, 14,400 vertices), and a state switch that loads the new screen's
// panel (a 200-widget file) and scene, leaves the old screen and enters the new one. Drawing goes
// to a Graphics that only counts, so the figures are the flow's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/services/console/console.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/transition.h"
#include "engine/gameflow/ui_state.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_graphics.h"

namespace {

namespace fs = std::filesystem;

class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  CountingGraphics() : RecordingGraphics(1024, 768) {}
  void DrawArray(const ScreenVertex*, int32_t count, int32_t) override { vertices += count; }
  int64_t vertices = 0;
};

// Transitions at the progress where each draws the most.
void BM_TransitionFrame(benchmark::State& state, const char* effect, float progress, bool in) {
  CountingGraphics graphics;
  gameflow::TransitionManager manager;
  manager.Start(effect, "", "");
  gameflow::GameTransition* t = in ? manager.In() : manager.Out();
  t->main.remaining = t->main.duration * (1.0f - progress);
  for (auto _ : state) t->Render();
  state.counters["vertices"] =
      benchmark::Counter(static_cast<double>(graphics.vertices) / static_cast<double>(state.iterations()));
}
BENCHMARK_CAPTURE(BM_TransitionFrame, grid_full, "grid", 1.0f, false);
BENCHMARK_CAPTURE(BM_TransitionFrame, circle_full, "circle", 1.0f, false);
BENCHMARK_CAPTURE(BM_TransitionFrame, xwipe_full, "xwipe", 1.0f, false);
BENCHMARK_CAPTURE(BM_TransitionFrame, iris, "iris", 0.5f, false);
BENCHMARK_CAPTURE(BM_TransitionFrame, fade, "fade", 0.5f, false);

std::string PanelText(const std::string& name) {
  std::string text = "Panel = { Name = '" + name + "', Pos = {0,0}, Size = {1,1}, Children = {\n";
  for (int i = 0; i < 20; ++i) {
    text += "  { Name = 'Group" + std::to_string(i) + "', Pos = {0.01,0.01}, Size = {0.2,0.2}, Children = {\n";
    for (int j = 0; j < 9; ++j)
      text += "    { Name = 'W" + std::to_string(j) + "', Pos = {0.01,0.02}, Size = {0.1,0.03}, Text = 'Item " +
              std::to_string(j) + "', MouseOff = 'button.png' },\n";
    text += "  } },\n";
  }
  return text + "} }\n";
}

// A new screen made from its panel file and scene and switched to from the current one: the
// manager's GoState with no delay and the frame that leaves the old screen and enters the new.
void BM_StateSwitchWithPanelLoad(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("velandra_flow_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir / "ui");
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::ofstream("ui/a.ui") << PanelText("A");
  std::ofstream("ui/b.ui") << PanelText("B");
  std::ofstream("ui/a.lua") << "BGScene = { Info = { Width = 4, Height = 3, TileSize = {0.25,0.34} } }\n";
  std::ofstream("ui/b.lua") << "BGScene = { Info = { Width = 4, Height = 3, TileSize = {0.25,0.34} } }\n";
  vfs::FileSystem::Instance().ForgetDiskListings();
  {
    CountingGraphics graphics;
    graphics.AddImageFile("button.png", 64, 32);
    auto* font = new testing_support::FixedFont("SmallFont");
    FontManager::Instance().Add("SmallFont", font);
    FontManager::Instance().SetDefaultFont(font);
    gameflow::GameFlowManager flow;
    gameflow::GraphicsCamera camera;
    int n = 0;
    for (auto _ : state) {
      const std::string file = (n % 2 == 0) ? "ui/a.ui" : "ui/b.ui";
      const std::string name = "screen" + std::to_string(n++);
      flow.AddState(name, std::make_unique<gameflow::UIState>(&camera, file, "", ""));
      flow.GoState(name, 0.0f);
      flow.Update(0.01f);
      state.PauseTiming();
      // The next screen loads its panel afresh: the other file's panel goes.
      ui::UIManager& ui = ui::GetUIMan();
      if (ui::UIWidget* panel = ui.GetPanel(n % 2 == 0 ? "A" : "B")) ui.RemovePanel(panel);
      ui.FlushDeleted();
      // The screen before the one just left is neither current nor last: it goes, so the set of
      // states stays small however many iterations run.
      if (n >= 3) flow.Remove("screen" + std::to_string(n - 3), true);
      state.ResumeTiming();
    }
    flow.Shutdown();
    ui::GetUIMan().Clear();
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
  }
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_StateSwitchWithPanelLoad)->Unit(benchmark::kMillisecond);

}  // namespace

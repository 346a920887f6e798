// A 200-widget panel (nested three deep, with texts and images) through the UI manager: the CPU
// of one frame's tick and render, the draw calls it makes, pointer moves, and loading the file;
// and a flat panel of up to 100,000 children loading.
// Drawing goes to a Graphics that only counts, so the figures are the UI's own work.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/ui_scratch_scene.h"
#include "engine/ui/manager/ui_manager.h"

namespace {

namespace fs = std::filesystem;

// 1 panel, 9 groups, each with a title text and 5 rows of a label and two images: 1 + 9 * 22 = 199,
// plus a footer text: 200 widgets.
std::string PanelText() {
  std::string s =
      "Panel = { Name = 'Bench', Pos = { 0, 0 }, Size = { 1, 1 }, MouseOff = 'ui_img/panel.png', Children = {\n";
  for (int g = 0; g < 9; ++g) {
    const float gx = 0.01f + 0.11f * static_cast<float>(g);
    s += "{ Name = 'G" + std::to_string(g) + "', Pos = { " + std::to_string(gx) +
         ", 0.05 }, Size = { 0.1, 0.9 }, MouseOff = 'ui_img/group.png', Children = {\n";
    s += "  { Name = 'T" + std::to_string(g) + "', Pos = { 0, 0 }, Size = { 0.1, 0.05 }, Text = 'Group " +
         std::to_string(g) + "' },\n";
    for (int r = 0; r < 5; ++r) {
      const std::string id = std::to_string(g) + "_" + std::to_string(r);
      s += "  { Name = 'R" + id + "', Pos = { 0, " + std::to_string(0.06f + 0.16f * static_cast<float>(r)) +
           " }, Size = { 0.1, 0.1 }, lmb_release = 'x = 1', Children = {\n";
      s += "    { Name = 'L" + id + "', Pos = { 0, 0 }, Size = { 0.1, 0.04 }, Text = 'Row " + id + "' },\n";
      s += "    { Name = 'I" + id +
           "', Pos = { 0, 0.05 }, Size = { 0.04, 0.04 }, MouseOff = 'ui_img/icon.png', MouseOver = "
           "'ui_img/icon_over.png' },\n";
      s += "    { Name = 'J" + id + "', Pos = { 0.05, 0.05 }, Size = { 0.04, 0.04 }, MouseOff = 'ui_img/icon.png' },\n";
      s += "  } },\n";
    }
    s += "} },\n";
  }
  s += "{ Name = 'Footer', Pos = { 0, 0.96 }, Size = { 1, 0.04 }, Text = 'Footer' },\n} }\n";
  return s;
}

struct Scene : bench_support::UiScratchScene {
  ui::UIWidget* panel = nullptr;

  Scene() : UiScratchScene("ui") {
    std::ofstream(dir / "ui" / "bench.ui") << PanelText();
    for (const char* name : {"ui_img/panel.png", "ui_img/group.png", "ui_img/icon.png", "ui_img/icon_over.png"})
      graphics.AddImageFile(name, 32, 32);
    panel = ui::GetUIMan().AddPanel("ui/bench.ui");
  }
  static size_t Count(const ui::UIWidget& w) {
    size_t n = 1;
    for (size_t i = 0; i < w.ChildCount(); ++i) n += Count(*w.ChildAt(i));
    return n;
  }
};

void BM_TickAndRender200Widgets(benchmark::State& state) {
  Scene scene;
  if (!scene.panel) {
    state.SkipWithError("panel did not load");
    return;
  }
  ui::UIManager& m = ui::GetUIMan();
  m.OnMove(math::Vec2(0.0f, 0.0f), math::Vec2(0.05f, 0.2f));  // one row hovered
  scene.graphics.drawCalls = 0;
  for (auto _ : state) {
    m.Tick(1.0f / 60.0f);
    m.Render();
  }
  state.counters["widgets"] = static_cast<double>(Scene::Count(*scene.panel));
  state.counters["drawn"] = m.widgetsDrawn;
  state.counters["draw_calls_per_frame"] =
      static_cast<double>(scene.graphics.drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TickAndRender200Widgets);

void BM_PointerMoveOver200Widgets(benchmark::State& state) {
  Scene scene;
  ui::UIManager& m = ui::GetUIMan();
  float x = 0.0f;
  for (auto _ : state) {
    const float next = x + 0.013f > 1.0f ? 0.0f : x + 0.013f;
    m.OnMove(math::Vec2(x, 0.5f), math::Vec2(next, 0.5f));
    x = next;
  }
}
BENCHMARK(BM_PointerMoveOver200Widgets);

void BM_Load200WidgetPanel(benchmark::State& state) {
  Scene scene;
  ui::UIManager& m = ui::GetUIMan();
  for (auto _ : state) {
    m.RemovePanel(m.GetPanel("Bench"));
    m.FlushDeleted();
    benchmark::DoNotOptimize(m.AddPanel("ui/bench.ui"));
  }
}
BENCHMARK(BM_Load200WidgetPanel);

// One panel of n children side by side: each child's name is checked against
// its siblings as it is linked, so this shows whether loading stays linear.
void BM_LoadFlatPanel(benchmark::State& state) {
  Scene scene;
  const int64_t n = state.range(0);
  std::string text = "Panel = { Name = 'Flat', Children = {\n";
  for (int64_t i = 0; i < n; ++i) text += "{ Name = 'C" + std::to_string(i) + "' },\n";
  text += "} }\n";
  std::ofstream(scene.dir / "ui" / "flat.ui") << text;
  ui::UIManager& m = ui::GetUIMan();
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.AddPanel("ui/flat.ui"));
    state.PauseTiming();
    m.RemovePanel(m.GetPanel("Flat"));
    m.FlushDeleted();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_LoadFlatPanel)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();

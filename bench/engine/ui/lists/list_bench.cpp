// The list widget at 5,000 rows: sorted insertion, re-sorting by another key, and one frame of
// layout and drawing of a table that shows 30 rows. Drawing goes to a Graphics and a font that
// only count, so the figures are the list's own work; the draw-only frame at 500 and at 5,000 rows
// shows that drawing follows the rows in view, not the row count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_list.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_graphics.h"

namespace {

constexpr int kRows = 5000;
constexpr int kVisible = 30;

class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  CountingGraphics() : RecordingGraphics(1024, 768) {}
  void DrawArray(const ScreenVertex*, int32_t, int32_t) override { ++drawCalls; }
  int64_t drawCalls = 0;
};

class CountingFont : public testing_support::FixedFont {
 public:
  CountingFont() : FixedFont("SmallFont") {}
  void DrawW(std::u16string_view, const math::Vec2&, const math::Vec2&, uint32_t, uint32_t) override { ++texts; }
  int64_t texts = 0;
};

// A text that does not follow the insertion order: a scrambled number.
std::string RowText(int i) {
  const uint32_t scrambled = static_cast<uint32_t>(i) * 2654435761u;
  return "player " + std::to_string(scrambled % 100000u);
}

int32_t ByDataDescending(const ui::ListRow* a, const ui::ListRow* b, ui::UIListWidget*, void*) {
  return a->data > b->data ? -1 : a->data < b->data ? 1 : 0;
}

struct Scene {
  CountingGraphics graphics;
  CountingFont* font = nullptr;
  std::unique_ptr<ui::UIListWidget> list;

  explicit Scene(uint32_t flags) {
    font = new CountingFont();
    FontManager::Instance().Add("SmallFont", font);
    FontManager::Instance().SetDefaultFont(font);
    ui::GetUIMan().EnableInput(false);
    list = std::make_unique<ui::UIListWidget>(nullptr, "Bench", ui::UIListWidget::kTable, flags);
    // 30 rows of 0.02 with no spacing fill the list's 0.6; three columns fit its 0.8 with their spacing.
    list->Create("Bench", math::Vec2(0.1f, 0.1f), math::Vec2(0.8f, 0.6f));
    list->rowSpacing = 0.0f;
    list->rowHeight = 0.02f;
    list->AddColumn("");
    list->AddColumn("");
    list->SetColumnWidth(0.4f, 0);
    list->SetColumnWidth(0.2f, 1);
    list->SetColumnWidth(0.19f, 2);
  }
  ~Scene() {
    list.reset();
    ui::GetUIMan().Clear();
    FontManager::Instance().SetDefaultFont(nullptr);
    FontManager::Instance().Clear();
  }
  void Fill(int rows) {
    for (int i = 0; i < rows; ++i) {
      const int32_t at = list->InsertItemText(RowText(i), -1);
      list->SetItemText(std::to_string(i), at, 1);
      list->SetItemText("day " + std::to_string(i % 90), at, 2);
      list->SetItemData(static_cast<uint64_t>(i), at, 0);
    }
  }
};

constexpr uint32_t kFixed = ui::UIListWidget::kCanScrollVert | ui::UIListWidget::kCanSort |
                            ui::UIListWidget::kFixedRowHeight | ui::UIListWidget::kFixedColumnWidth;
constexpr uint32_t kMeasured = ui::UIListWidget::kCanScrollVert | ui::UIListWidget::kCanSort;

void BM_InsertSorted5000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<Scene>(kFixed);
    state.ResumeTiming();
    scene->Fill(kRows);
    benchmark::DoNotOptimize(scene->list->GetItemC());
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertSorted5000)->Unit(benchmark::kMillisecond);

void BM_ReSort5000(benchmark::State& state) {
  Scene scene(kFixed);
  scene.Fill(kRows);
  bool byData = false;
  for (auto _ : state) {
    // Each pass sorts by the other key, so no pass starts from its own order.
    byData = !byData;
    scene.list->compare = byData ? &ByDataDescending : &ui::UIListWidget::CompareText;
    scene.list->ReSortList(true);
    benchmark::DoNotOptimize(scene.list->RowAtIndex(0));
  }
}
BENCHMARK(BM_ReSort5000)->Unit(benchmark::kMillisecond);

// Layout forced, then drawing: fixed measures (the layout walks the rows without measuring) or
// measured ones (every cell's text measured, as after a change of content).
void BM_LayoutAndDrawFrame(benchmark::State& state) {
  const bool measured = state.range(0) != 0;
  Scene scene(measured ? kMeasured : kFixed);
  scene.Fill(kRows);
  scene.list->SetVScroll(kRows / 2, true);
  for (auto _ : state) {
    scene.list->dirty = true;
    scene.list->Render(false);
  }
  state.counters["texts_per_frame"] = static_cast<double>(scene.font->texts) / static_cast<double>(state.iterations());
  state.SetLabel(measured ? "measured" : "fixed");
}
BENCHMARK(BM_LayoutAndDrawFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Drawing alone at two row counts: the same rows in view cost the same.
void BM_DrawFrame(benchmark::State& state) {
  Scene scene(kFixed);
  scene.Fill(static_cast<int>(state.range(0)));
  scene.list->SetVScroll(static_cast<int32_t>(state.range(0) / 2), true);
  scene.list->Render(false);
  scene.font->texts = 0;
  for (auto _ : state) scene.list->Render(false);
  state.counters["texts_per_frame"] = static_cast<double>(scene.font->texts) / static_cast<double>(state.iterations());
  state.counters["rows_in_view"] = kVisible;
}
BENCHMARK(BM_DrawFrame)->Arg(500)->Arg(kRows)->Unit(benchmark::kMicrosecond);

}  // namespace

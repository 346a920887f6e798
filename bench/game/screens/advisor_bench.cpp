// The advisor's cost: queueing a 300-glyph message and bringing it up (the popup filled and its
// text measured to size the box), against the engine text element laying out the same text in a
// box of the same width; and one frame of an advisor with nothing to say, in microseconds.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/ui_scratch_scene.h"
#include "engine/core/base/strings/str_man.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/text/ui_text.h"
#include "game/economy/level_data.h"
#include "game/screens/advisor.h"
#include "tests/game/screens/fake_advisor_host.h"

namespace {

// 300 glyphs of ordinary advice, words of a few letters each.
std::u16string Advice() {
  std::u16string text;
  while (text.size() < 300) text += u"Guests like a tidy island with shade. ";
  text.resize(300);
  return text;
}

struct AdvisorScene : bench_support::UiScratchScene {
  screens_test::FakeAdvisorHost host;

  AdvisorScene() : UiScratchScene("advisor", 8, 16) {
    std::filesystem::copy_file(VELANDRA_SOURCE_DIR "/content/game/ui/advisor.ui", dir / "ui" / "advisor.ui",
                               std::filesystem::copy_options::overwrite_existing);
    for (const char* name : {"ui_img/panel_bg.png", "ui_img/button_off.png", "ui_img/button_over.png",
                             "ui_img/button_click.png", "advisor_level_1"})
      graphics.AddImageFile(name, 32, 32);
    lang::StrMan::Instance().Add("BENCH_ADVICE", new lang::StrEntry{Advice()});
    host.level.Name = "level_1";
    host.level.IntroText = "LEVEL_1_INTRO";
  }
  ~AdvisorScene() { lang::StrMan::Instance().Remove("BENCH_ADVICE", true); }
  // An advisor whose greeting has gone.
  std::unique_ptr<VDAAdvisor> Quiet() {
    auto a = std::make_unique<VDAAdvisor>(&host, true);
    a->Flush(true);
    a->Update(0.0f);
    return a;
  }
};

constexpr float kFrame = 1.0f / 60.0f;

void BM_AdvisorQueueAndShow300Glyphs(benchmark::State& state) {
  AdvisorScene scene;
  std::unique_ptr<VDAAdvisor> advisor = scene.Quiet();
  if (!advisor->Popup()) {
    state.SkipWithError("advisor.ui did not load");
    return;
  }
  for (auto _ : state) {
    advisor->ShowMessage("BENCH_ADVICE", "", false, false);
    advisor->ShowCurrent(false);
    advisor->Flush(true);
    advisor->Update(0.0f);
  }
}
BENCHMARK(BM_AdvisorQueueAndShow300Glyphs);

void BM_UITextLayout300Glyphs(benchmark::State& state) {
  AdvisorScene scene;
  std::unique_ptr<VDAAdvisor> advisor = scene.Quiet();
  ui::UIWidget* text = advisor->Panel() ? advisor->Panel()->GetWidgetByName("advisor_text") : nullptr;
  if (!text) {
    state.SkipWithError("advisor.ui did not load");
    return;
  }
  ui::UIText layout;
  layout.multiLine = true;
  layout.SetFont("SmallFont");
  layout.SetLayoutRect(text->GetPosition(), text->GetSize());
  const std::u16string advice = Advice();
  for (auto _ : state) {
    layout.SetText(u"");
    layout.SetText(advice);
    benchmark::DoNotOptimize(layout.textSize);
  }
}
BENCHMARK(BM_UITextLayout300Glyphs);

void BM_IdleAdvisorFrame(benchmark::State& state) {
  AdvisorScene scene;
  std::unique_ptr<VDAAdvisor> advisor = scene.Quiet();
  for (auto _ : state) {
    advisor->Update(kFrame);
    advisor->RenderWorldPointers();
    advisor->RenderOverlay();
  }
}
BENCHMARK(BM_IdleAdvisorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Laying out and drawing 200 lines of mixed text per frame through an atlas font, warm and with a cold atlas.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/gl_bench.h"
#include "engine/core/base/log/log.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_graphics.h"
#include "platform/font/font_face.h"
#include "tests/support/gl/test_window.h"

namespace {

// 200 lines mixing words, digits, accents, Cyrillic, tabs, colour toggles and blanks.
std::vector<std::u16string> Lines() {
  // Ten pieces, a count that the index arithmetic below depends on.
  const std::u16string pieces[] = {
      u"Hotel ",  u"Beach\t",        u"\u00A3Gold\u00A3 ", u"caf\u00E9 ", u"\u041E\u0441\u0442\u0440\u043E\u0432 ",
      u"12,345 ", u"visitors\u00B7", u"Jungle ",           u"Tourists ",  u"\u00FCber "};
  std::vector<std::u16string> lines;
  for (int i = 0; i < 200; ++i) {
    std::u16string line;
    for (int k = 0; k < 8; ++k) line += pieces[(i * 7 + k * 3) % 10];
    lines.push_back(line);
  }
  return lines;
}

struct Setup {
  testing_support::TestWindow window;
  // Stays false if the graphics or the first frame cannot be had; both benchmarks then skip
  // instead of drawing.
  bool ok = false;
  Setup() {
    util::Log::Instance().enabled = false;
    GlGraphics* g = bench_support::OpenGlGraphics(window, 1024, 768);
    if (!g || !g->BeginFrame()) return;
    g->SetDefaultStates();
    auto& registry = platform::font::FaceRegistry::Instance();
    std::string error;
    registry.AddFontFile(std::string(VELANDRA_FONT_DIR) + "/DejaVuSans.ttf", error);
    // The benchmarks ask for "Verdana"; the alias leads that name to the face registered just
    // above.
    registry.SetAlias("Verdana", "DejaVu Sans");
    ok = true;
  }
};

Setup& Shared() {
  // Built on the first call, so both benchmarks share one window and one set of registered fonts.
  static Setup setup;
  return setup;
}

void DrawFrame(AtlasFont& font, const std::vector<std::u16string>& lines) {
  for (size_t i = 0; i < lines.size(); ++i)
    font.DrawW(lines[i], math::Vec2(0.01f, static_cast<float>(i % 50) * 0.02f), math::Vec2(0.6f, 0.1f), 0, 0xFFFFFFFFu);
  GetGlGraphics()->Device().Present();
}

void BM_Draw200LinesWarm(benchmark::State& state) {
  if (!Shared().ok) {
    state.SkipWithError("no GL device");
    return;
  }
  AtlasFont font("bench", GetGlGraphics()->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 14, 400, 0);
  const auto lines = Lines();
  // An untimed frame puts the glyphs into the atlas, so the loop below measures drawing with them
  // already there.
  DrawFrame(font, lines);
  for (auto _ : state) DrawFrame(font, lines);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Draw200LinesWarm)->Unit(benchmark::kMillisecond);

void BM_Draw200LinesColdAtlas(benchmark::State& state) {
  if (!Shared().ok) {
    state.SkipWithError("no GL device");
    return;
  }
  AtlasFont font("bench", GetGlGraphics()->CreateAtlasTextureDevice());
  const auto lines = Lines();
  // Init sits inside the timed loop, so its own cost counts towards the cold figure along with the
  // rasterising.
  for (auto _ : state) {
    font.Init("Verdana", 0, 14, 400, 0);  // empties the atlas: every glyph is rasterised again
    DrawFrame(font, lines);
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_Draw200LinesColdAtlas)->Unit(benchmark::kMillisecond);

}  // namespace

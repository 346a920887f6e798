// 10,000 textured quads a frame through Graphics against the same vertices drawn by a direct
// GL loop in the same process; CPU time per frame of the submitting thread is what compares.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/gl_bench.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "platform/gl/image_codec.h"
#include "platform/gl/raw_draw.h"
#include "tests/support/gl/test_window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kQuads = 10000, kTextures = 16;
// Sprites reach Graphics through the 20,000-vertex scratch, so one draw holds at most this many.
constexpr int kQuadsPerDraw = kVertexScratchSize / 6;

struct Scene {
  // As a member, the window is destroyed after the destructor's body has run, so it is still there
  // while the graphics is torn down.
  testing_support::TestWindow window;
  GlGraphics* g = nullptr;
  std::vector<std::unique_ptr<Image>> images;
  std::vector<uint32_t> textures;
  std::vector<ScreenVertex> vertices;
  bool ok = false;

  Scene() {
    bench_support::FixMallocThresholds();
    g = bench_support::OpenGlGraphics(window, kWidth, kHeight);
    if (!g) return;
    for (int t = 0; t < kTextures; ++t) {
      // One opaque grey per texture. The largest step, 15 * 0x0F = 0xE1, still fits a byte, so no
      // channel carries into the next.
      std::vector<uint32_t> px(16 * 16, 0xFF000000u | static_cast<uint32_t>(t * 0x0F0F0F));
      const auto bmp = platform::gl::EncodeBmp(16, 16, px.data());
      images.emplace_back(g->CreateImage(bmp.data(), static_cast<uint32_t>(bmp.size())));
      // The texture name behind the image, for the direct loop.
      g->SetTexture(0, images.back().get());
      textures.push_back(g->Device().BoundTexture(0));
    }
    vertices.resize(kQuads * 6);
    for (int q = 0; q < kQuads; ++q) {
      // Integer division makes a 100 x 100 grid: quad 250 is column 50, row 2, at (0.5, 0.02).
      // Columns are 10.24 pixels apart and rows 7.68, so the 8-pixel quads overlap slightly from
      // row to row.
      const math::Vec2 pos((q % 100) / 100.0f, (q / 100) / 100.0f);
      BuildQuad(pos, {8.0f / kWidth, 8.0f / kHeight}, {0, 0}, {1, 1}, 0xFFFFFFFF,
                &vertices[static_cast<size_t>(q) * 6]);
    }
    ok = true;
  }
  ~Scene() {
    // The images came from the graphics, so they are released before it is destroyed.
    images.clear();
    DestroyGraphics();
  }
};

Scene& GetScene() {
  // Created on first use and shared by the three benchmarks, so textures and vertices are prepared
  // once.
  static Scene scene;
  return scene;
}

void EngineFrame(Scene& s, int textureCount) {
  GlGraphics* g = s.g;
  g->BeginFrame();
  g->Clear(0xFF000000, 1.0f, 0, 1);
  g->SetDefaultStates();
  // With one texture the quads go out in large runs: starts 0, 3333, 6666 and 9999 give four
  // draws, the last of a single quad. With more, the texture changes at each quad, so each needs
  // its own draw: 10,000 a frame.
  if (textureCount == 1) {
    g->SetTexture(0, s.images[0].get());
    for (int q = 0; q < kQuads; q += kQuadsPerDraw) {
      const int n = std::min(kQuadsPerDraw, kQuads - q);
      g->DrawArray(&s.vertices[static_cast<size_t>(q) * 6], n * 6, kPrimTriangleList);
    }
  } else {
    for (int q = 0; q < kQuads; ++q) {
      g->SetTexture(0, s.images[static_cast<size_t>(q % textureCount)].get());
      g->DrawArray(&s.vertices[static_cast<size_t>(q) * 6], 6, kPrimTriangleList);
    }
  }
  g->EndFrame();
  // Waits for the frame's work to complete, so none of it spills into the next iteration.
  g->Device().Finish();
}

void DirectFrame(Scene& s, int textureCount) {
  s.g->Device().Clear(0xFF000000);
  platform::gl::RawDrawQuads(s.vertices.data(), kQuads, s.textures.data(), textureCount, kQuadsPerDraw, kWidth,
                             kHeight);
  s.g->Device().Finish();
  // The raw draw goes past the device's own state tracking, so what the device remembers must be
  // dropped before the engine draws through it again.
  s.g->Device().InvalidateState();
}

void BM_Quads_Graphics(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  for (auto _ : state) EngineFrame(s, static_cast<int>(state.range(0)));
  state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_Quads_DirectGL(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  for (auto _ : state) DirectFrame(s, static_cast<int>(state.range(0)));
  // Puts the engine's states back after the direct frames, for whichever benchmark runs next.
  s.g->SetDefaultStates();
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// The builders included: what a frame of sprites really costs the engine.
void BM_Quads_GraphicsWithBuild(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  ScreenVertex* scratch = GetVertexScratch();
  for (auto _ : state) {
    GlGraphics* g = s.g;
    g->BeginFrame();
    g->Clear(0xFF000000, 1.0f, 0, 1);
    g->SetDefaultStates();
    g->SetTexture(0, s.images[0].get());
    int n = 0;
    for (int q = 0; q < kQuads; ++q) {
      // The return value is the number of vertices written, which moves the write position on for
      // the next quad.
      n += BuildQuad({(q % 100) / 100.0f, (q / 100) / 100.0f}, {8.0f / kWidth, 8.0f / kHeight}, {0, 0}, {1, 1},
                     0xFFFFFFFF, scratch + n);
      // Draws as soon as another quad would not fit: after 3,333 quads n is 19,998, and 6 more
      // would pass 20,000. Checking after each build keeps room for the next one.
      if (n + 6 > kVertexScratchSize) {
        g->DrawArray(scratch, n, kPrimTriangleList);
        n = 0;
      }
    }
    // Three full draws cover 9,999 quads, so one quad is left over for this last draw.
    g->DrawArray(scratch, n, kPrimTriangleList);
    g->EndFrame();
    g->Device().Finish();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}

// The argument is the texture count, 1 or 16, which picks between the long runs and the draw per
// quad.
BENCHMARK(BM_Quads_Graphics)->Arg(1)->Arg(kTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quads_DirectGL)->Arg(1)->Arg(kTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quads_GraphicsWithBuild)->Unit(benchmark::kMillisecond);

}  // namespace

// 10,000 sprites of 32 x 32 pixels a frame queued through the sprite batch, against the same
// quads drawn by the direct GL loop, in one process and interleaved frame by frame, so the
// ratio holds under the same machine load. "cpu" counts the submitting thread's CPU time
// (the finish that drains the GL queue is outside it); "done" counts wall time to a completed
// frame (finish included), which on the software rasteriser is mostly per-pixel work.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/gl_bench.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/image.h"
#include "engine/render/res_man.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/ui_sprite.h"
#include "platform/gl/image_codec.h"
#include "platform/gl/raw_draw.h"
#include "tests/support/gl/test_window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1024, kHeight = 768, kSprites = 10000, kTextures = 16, kSide = 32;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// Every thread's, the driver's and the rasteriser's among them: on a machine shared with other
// work a steadier measure of a completed frame than its wall time.
double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Scene {
  testing_support::TestWindow window;
  GlGraphics* g = nullptr;
  fs::path dir;
  // One sprite per texture and layout: the batch moves a sprite to each queued position.
  std::vector<ui::UISprite> sheets;
  std::vector<math::Vec2> positions;
  std::vector<uint32_t> textures;
  std::vector<ScreenVertex> vertices;
  bool ok = false;

  Scene() {
    bench_support::FixMallocThresholds();
    dir = fs::temp_directory_path() / ("velandra_batch_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    g = bench_support::OpenGlGraphics(window, kWidth, kHeight);
    if (!g) return;
    for (int t = 0; t < kTextures; ++t) {
      // Opaque texels with a see-through rim, as sprites have.
      std::vector<uint32_t> px(kSide * kSide);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const bool rim = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
          px[static_cast<size_t>(y * kSide + x)] = rim ? 0u : 0xFF000000u | static_cast<uint32_t>(t * 0x0F0F0F + x * 4);
        }
      const std::string name = "t" + std::to_string(t) + ".tga";
      std::vector<uint8_t> tga(18, 0);
      tga[2] = 2;
      tga[12] = kSide;
      tga[14] = kSide;
      tga[16] = 32;
      tga[17] = 0x28;  // top-left origin, 8 alpha bits
      for (uint32_t p : px)
        for (int b = 0; b < 4; ++b) tga.push_back(static_cast<uint8_t>(p >> (8 * b)));
      std::ofstream(dir / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
      vfs::FileSystem::Instance().ForgetDiskListings();
      ui::UISprite sprite;
      if (!sprite.Create(name, {0, 0}, {1, 1}, false)) return;
      sheets.push_back(sprite);
      g->SetTexture(0, sheets.back().GetImage());
      textures.push_back(g->Device().BoundTexture(0));
    }
    // A grid that covers the screen several times over, as a busy map layer does.
    for (int i = 0; i < kSprites; ++i)
      positions.emplace_back(static_cast<float>((i * 37) % (kWidth - kSide)) / kWidth,
                             static_cast<float>((i * 53) % (kHeight - kSide)) / kHeight);
    vertices.resize(static_cast<size_t>(kSprites) * 6);
    for (int i = 0; i < kSprites; ++i)
      BuildQuad(positions[static_cast<size_t>(i)], sheets[0].size, {0, 0}, {1, 1}, 0xFFFFFFFF,
                &vertices[static_cast<size_t>(i) * 6]);
    ok = true;
  }
  ~Scene() {
    sheets.clear();
    res::ResMan::Instance().Clear();
    DestroyGraphics();
    fs::remove_all(dir);
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

void BatchFrame(Scene& s, int textureCount, bool sort) {
  GlGraphics* g = s.g;
  g->BeginFrame();
  g->Clear(0xFF000000, 1.0f, 0, 1);
  g->SetDefaultStates();
  static SpriteBatch batch;
  for (int i = 0; i < kSprites; ++i) {
    if (batch.IsFull()) batch.Flush({0, 0}, sort);
    batch.Add(&s.sheets[static_cast<size_t>(i % textureCount)], s.positions[static_cast<size_t>(i)]);
  }
  batch.Flush({0, 0}, sort);
  g->EndFrame();
}

void DirectFrame(Scene& s, int textureCount) {
  s.g->Device().Clear(0xFF000000);
  platform::gl::RawDrawQuads(s.vertices.data(), kSprites, s.textures.data(), textureCount, kVertexScratchSize / 6,
                             kWidth, kHeight);
}

// A direct frame that drew other pixels (state left over from the engine, say) would time
// different work; the unsorted batch draws the direct loop's quads in the same order, so the
// two frames must match pixel for pixel.
bool SamePixels(Scene& s, int textureCount) {
  std::vector<uint32_t> batch, direct;
  int w = 0, h = 0;
  BatchFrame(s, textureCount, false);
  if (!s.g->Device().ReadBackBuffer(batch, w, h)) return false;
  s.g->Device().InvalidateState();
  DirectFrame(s, textureCount);
  const bool read = s.g->Device().ReadBackBuffer(direct, w, h);
  s.g->Device().InvalidateState();
  s.g->SetDefaultStates();
  return read && batch == direct;
}

// The comparable engine (LOVE 11, its sprites drawn through its own batching) was measured on
// another machine beside the build this was written against: our completed frame of 10,000
// sprites took 1.29 times its frame with one texture and 1.33 times with 16, unsorted. The same
// build's batch over the direct loop here (medians of three runs of the Done rows) carries that
// over: love_ms is the direct loop's frame times what the engine's frame was of it, and
// ratio_to_love our frame over that, beside its goal.
constexpr double kLoveRecorded[2] = {1.29, 1.33};
constexpr double kBatchOverDirectThen[2] = {0.649, 1.386};

// One engine frame and one direct frame per iteration; counters give each per frame and
// their ratio.
void Compare(benchmark::State& state, bool completed) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  const int textureCount = static_cast<int>(state.range(0));
  const bool sort = state.range(1) != 0;
  if (!SamePixels(s, textureCount)) return state.SkipWithError("the batch and the direct loop drew different pixels");
  auto clock = completed ? WallSeconds : ThreadSeconds;
  double batch = 0.0, direct = 0.0, batchCpu = 0.0, directCpu = 0.0;
  for (auto _ : state) {
    double t0 = clock(), c0 = ProcessSeconds();
    BatchFrame(s, textureCount, sort);
    if (completed) s.g->Device().Finish();
    batch += clock() - t0;
    batchCpu += ProcessSeconds() - c0;
    if (!completed) s.g->Device().Finish();
    s.g->Device().InvalidateState();
    t0 = clock();
    c0 = ProcessSeconds();
    DirectFrame(s, textureCount);
    if (completed) s.g->Device().Finish();
    direct += clock() - t0;
    directCpu += ProcessSeconds() - c0;
    if (!completed) s.g->Device().Finish();
    s.g->Device().InvalidateState();
    s.g->SetDefaultStates();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["batch_ms"] = batch / n * 1e3;
  state.counters["direct_ms"] = direct / n * 1e3;
  state.counters["ratio"] = direct > 0.0 ? batch / direct : 0.0;
  state.counters["draws"] = s.g->DeviceDrawsThisFrame();
  if (!completed) return;
  state.counters["batch_process_cpu_ms"] = batchCpu / n * 1e3;
  state.counters["direct_process_cpu_ms"] = directCpu / n * 1e3;
  state.counters["process_cpu_ratio"] = directCpu > 0.0 ? batchCpu / directCpu : 0.0;
  if (sort) return;
  // The comparable engine's completed frame was recorded beside ours only (see kLoveRecorded):
  // it is carried over through the direct loop, which stands still from build to build.
  const int row = textureCount == 1 ? 0 : 1;
  const double loveOverDirect = kBatchOverDirectThen[row] / kLoveRecorded[row];
  state.counters["love_ms"] = direct / n * 1e3 * loveOverDirect;
  state.counters["ratio_to_love"] = direct > 0.0 ? batch / direct / loveOverDirect : 0.0;
  state.counters["ratio_to_love_goal"] = 1.0;
}

void BM_BatchVsDirect_Cpu(benchmark::State& state) { Compare(state, false); }
void BM_BatchVsDirect_Done(benchmark::State& state) { Compare(state, true); }

// Arguments: textures, sorted.
BENCHMARK(BM_BatchVsDirect_Cpu)->Args({1, 0})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchVsDirect_Done)->Args({1, 0})->Args({16, 0})->Args({16, 1})->Unit(benchmark::kMillisecond);

}  // namespace

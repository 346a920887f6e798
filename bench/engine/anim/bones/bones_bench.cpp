// 50 figures of 20 bones each, updated and drawn every frame on the GL renderer: the CPU time a
// frame takes on the submitting thread (the finish that drains the GL queue is outside it) and
// the draw calls it makes (one band per bone).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/gl_bench.h"
#include "engine/anim/bones/biped_animation.h"
#include "engine/anim/bones/biped_instance.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/res_man.h"
#include "tests/support/gl/test_window.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 1024, kHeight = 768, kFigures = 50, kBones = 20, kFrames = 30, kTextures = 4;

// This clock advances only while the calling thread is running, so time spent blocked, and work
// done by other threads, does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Writes an uncompressed 32-bit TGA. Only the low byte of each dimension goes into the header, so
// w and h must stay below 256. Bytes are taken from the low end of colour upwards, which turns
// 0xAARRGGBB into the blue, green, red, alpha order TGA stores.
void WriteTga(const fs::path& path, int w, int h, uint32_t colour) {
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = static_cast<uint8_t>(w);
  tga[14] = static_cast<uint8_t>(h);
  tga[16] = 32;
  tga[17] = 0x28;
  for (int i = 0; i < w * h; ++i)
    for (int b = 0; b < 4; ++b) tga.push_back(static_cast<uint8_t>(colour >> (8 * b)));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
}

struct Scene {
  testing_support::TestWindow window;
  GlGraphics* g = nullptr;
  fs::path dir;
  std::vector<std::unique_ptr<bones::BipedInstance>> figures;
  // Set as the constructor's last step, so an early return leaves it false and both benchmarks
  // skip.
  bool ok = false;

  Scene() {
    bench_support::FixMallocThresholds();
    dir = fs::temp_directory_path() / ("velandra_bones_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The bones name their textures by bare file name, so the scratch folder has to be the working
    // directory.
    fs::current_path(dir);
    g = bench_support::OpenGlGraphics(window, kWidth, kHeight);
    if (!g) return;
    // The largest product, 0x304050 * 4 = 0xC10140, still fits in 24 bits, so the alpha byte stays
    // 0xFF for each texture.
    for (int t = 0; t < kTextures; ++t)
      WriteTga(dir / ("part" + std::to_string(t) + ".tga"), 16, 48, 0xFF000000u | (0x304050u * (t + 1)));
    vfs::FileSystem::Instance().ForgetDiskListings();

    // One 20-bone figure swinging every bone, 30 frames.
    auto animation = std::make_unique<bones::BipedAnimation>();
    bones::SetTextField(animation->Name, "bench");
    animation->FrameCount = kFrames;
    animation->Duration = kFrames / 30.0f;
    for (int b = 0; b < kBones; ++b) {
      bones::BipedBone bone;
      const std::string name = "bone" + std::to_string(b);
      bones::SetTextField(bone.Name, name);
      bone.Hash = num::HashString(name, true);
      bones::SetTextField(bone.DefaultImg, "part" + std::to_string(b % kTextures) + ".tga");
      // 7 and 20 share no factor, so the 20 sort values are all different. Taken in sort order,
      // neighbours also differ in texture: values 0, 1, 2 belong to bones 0, 3, 6, which use
      // part0, part3, part2.
      bone.SortL = bone.SortR = static_cast<float>((b * 7) % kBones);
      // b / 5 is an integer division, giving four rows of five bones. The third value starts 18
      // apart per bone and grows by 3 per frame, so bone 1 runs from 18 to 105.
      for (int f = 0; f < kFrames; ++f)
        bone.Keys.push_back({0.002f * static_cast<float>(b % 5), -0.01f * static_cast<float>(b / 5),
                             static_cast<float>(b * 18 + f * 3), 1u});
      // The counts are separate fields beside the vectors and must be set to match what was
      // pushed.
      bone.KeyCount = kFrames;
      animation->Bones.push_back(bone);
    }
    animation->BoneCount = kBones;
    bones::GetBipedAnimations().Add("bench", animation.release());
    for (int i = 0; i < kFigures; ++i) {
      auto figure = std::make_unique<bones::BipedInstance>();
      if (!figure->SetAnimation("bench", false)) return;
      figure->RefreshBoneImages();
      // A grid of ten columns and five rows: figure 0 is at (0.05, 0.3), figure 49 at (0.95, 0.9).
      figure->Pos =
          math::Vec2(0.05f + 0.9f * static_cast<float>(i % 10) / 9.0f, 0.3f + 0.15f * static_cast<float>(i / 10));
      figure->Time = static_cast<float>(i % kFrames);
      figure->SetMirrored(i % 2 == 1);
      figures.push_back(std::move(figure));
    }
    ok = true;
  }
  ~Scene() {
    // Figures and cached resources go while the graphics device still exists. The window is a
    // member, so it is destroyed after this body has run.
    figures.clear();
    res::ResMan::Instance().Clear();
    DestroyGraphics();
    fs::remove_all(dir);
  }
};

// Built by the first benchmark that asks and kept until exit, so repeated runs share one device,
// and figures carry their animation time over.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Update and draw of every figure in one frame, timed on this thread's CPU clock.
void BM_BoneFigures(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  double cpu = 0.0;
  int draws = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    s.g->BeginFrame();
    s.g->Clear(0xFF000000, 1.0f, 0, 1);
    s.g->SetDefaultStates();
    for (auto& figure : s.figures) figure->Update(1.0f / 60.0f);
    for (auto& figure : s.figures) figure->Render(math::Vec2());
    // Read before EndFrame closes the frame, and overwritten on each pass, so the counter reports
    // the last frame, not an average.
    draws = s.g->DeviceDrawsThisFrame();
    s.g->EndFrame();
    cpu += ThreadSeconds() - t0;
    // Still inside the benchmark loop, so the library's own timings include this wait while cpu_ms
    // does not.
    s.g->Device().Finish();
  }
  // Average per frame: 0.6 s over 300 iterations gives 2 ms.
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1e3;
  state.counters["draws"] = draws;
}

// The same figures sampled without drawing: the share of the frame that is pose arithmetic.
void BM_BoneFiguresUpdateOnly(benchmark::State& state) {
  Scene& s = GetScene();
  if (!s.ok) return state.SkipWithError("no GL device");
  math::Vec2 p, d;
  for (auto _ : state) {
    for (auto& figure : s.figures) {
      figure->Update(1.0f / 60.0f);
      for (const auto& sprite : figure->GetBoneSprites()) figure->ComputeBonePose(*sprite, p, d);
    }
    benchmark::DoNotOptimize(p);
  }
}

// The two benchmarks report in different units, so convert before working out the share spent on
// poses.
BENCHMARK(BM_BoneFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoneFiguresUpdateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

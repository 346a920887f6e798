// CPU cost of one scene frame (update, then both draws) with 100 to 5000 decals of which a
// tenth are in view, against the cull pass alone (nothing in view). Drawing goes to a
// recording Graphics, so the figures hold the scene's work and the quad building, not a GPU.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/render/graphics.h"
#include "tests/support/recording_graphics.h"

namespace {

// Decals spread evenly over ten screens side by side; the view shows one of them.
std::unique_ptr<background::BGScene> MakeScene(int count) {
  auto scene = std::make_unique<background::BGScene>();
  scene->Max = math::Vec2(12.0f, 1.0f);  // room for a view beyond them all
  num::Random random;
  random.Seed(7);
  for (int i = 0; i < count; ++i) {
    auto decal = std::make_unique<background::BGRotDecal>(scene.get());
    decal->SetSprite("decals/palm.png");
    decal->Pos = math::Vec2(10.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count) - 0.0625f,
                            random.Float(0.0f, 0.9f));
    decal->Dir = math::Vec2(0.1f, 0.0f);
    decal->Sort = random.Float(-1.0f, 1.0f);
    scene->AddElement(std::move(decal));
  }
  return scene;
}

void RunFrames(benchmark::State& state, float cameraX) {
  for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
  testing_support::RecordingGraphics gfx(1024, 768);
  SetScreenGlobals(1024, 768);
  gfx.AddImageFile("decals/palm.png", 64, 64);
  auto scene = MakeScene(static_cast<int>(state.range(0)));
  scene->SetCameraPos(math::Vec2(cameraX, 0.0f));
  size_t drawn = 0;
  for (auto _ : state) {
    gfx.draws.clear();
    scene->Update(1.0f / 60.0f);
    scene->DrawBelow(1.0f);
    scene->DrawAbove(1.0f);
    drawn = gfx.draws.size();
  }
  state.counters["drawn"] = static_cast<double>(drawn);
  state.counters["elements"] = static_cast<double>(state.range(0));
}

void BM_SceneFrameTenthVisible(benchmark::State& state) { RunFrames(state, 4.5f); }
// The camera beyond every element's reach: update and draws only run the cull test.
void BM_SceneCullPassOnly(benchmark::State& state) { RunFrames(state, 11.0f); }

BENCHMARK(BM_SceneFrameTenthVisible)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneCullPassOnly)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

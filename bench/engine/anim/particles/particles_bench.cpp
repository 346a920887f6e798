// Particle update and drawing per live particle at 1k, 10k and 50k particles, against a plain
// loop over an array doing the same arithmetic, in one process so that the ratio holds under
// the same machine load. Drawing goes to a device that only counts the draws, so the figures
// are the CPU cost of building the vertices; "draws" is the draw calls per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/anim/particles/part2d.h"
#include "engine/core/base/util/random.h"
#include "engine/render/vertex_builders.h"
#include "tests/support/recording_graphics.h"

namespace {

class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  void DrawArray(const ScreenVertex*, int32_t, int32_t) override { ++drawCalls; }
  int64_t drawCalls = 0;
};

CountingGraphics& Device() {
  static CountingGraphics* device = [] {
    auto* g = new CountingGraphics();
    g->AddImageFile("dot.png", 16, 16);
    return g;
  }();
  return *device;
}

// One group holding n particles that live for ever, moved by a linear force.
struct Fixture {
  part2d::Part2D system;
  part2d::PartGroup* group;
  explicit Fixture(int n) {
    Device();
    num::Random::Instance().Seed(99);
    group = system.CreateGroup();
    group->SetImage("dot.png");
    group->SetMaxC(n);
    group->SetLifespan(math::Vec2(1e9f, 1e9f));
    group->SetInitialSpeed(math::Vec2(-0.1f, -0.1f), math::Vec2(0.1f, 0.1f), -1);
    group->SetSize(math::Vec2(0.01f, 0.01f), math::Vec2(0.02f, 0.02f), math::Vec2(), math::Vec2());
    group->AddColor(1, 1, 1, 1);
    group->AddColor(1, 0, 0, 0);
    static_cast<part2d::P2DForceLinear*>(group->AddForce("linear"))->force = math::Vec2(0, 0.01f);
    for (int i = 0; i < n; ++i) group->Emit(math::Vec2(0.5f, 0.5f));
  }
};

// The same record and arithmetic as a group's update with one linear force, without the
// group around it.
struct Plain {
  float px, py, dx, dy, speed, remaining, duration;
  bool alive;
};

void BM_GroupUpdate(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) f.group->Update(1e-4f);
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Plain> ps(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ps[static_cast<size_t>(i)] = {0.5f, 0.5f, 0.6f, 0.8f, 0.1f, 1e9f, 1e9f, true};
  const float gx = 0.0f, gy = 0.01f * 1e-4f, dt = 1e-4f;
  for (auto _ : state) {
    for (Plain& p : ps) {
      if (!p.alive) continue;
      float vx = p.dx * p.speed + gx, vy = p.dy * p.speed + gy;
      const float len = std::sqrt(vx * vx + vy * vy);
      if (len > 0) {
        p.dx = vx / len;
        p.dy = vy / len;
        p.speed = len;
      }
    }
    for (Plain& p : ps) {
      if (!p.alive) continue;
      p.remaining -= dt;
      if (p.remaining < 0) p.alive = false;
      p.px += p.dx * (p.speed * dt);
      p.py += p.dy * (p.speed * dt);
    }
    benchmark::DoNotOptimize(ps.data());
  }
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GroupRender(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  CountingGraphics& device = Device();
  device.drawCalls = 0;
  for (auto _ : state) f.group->Render(math::Vec2(), 1.0f);
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["draws"] = static_cast<double>(device.drawCalls) / static_cast<double>(state.iterations());
}

// The same band per particle (ramp look-up and a 12-vertex thick line) from a plain array.
void BM_PlainRender(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<Plain> ps(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) ps[static_cast<size_t>(i)] = {0.5f, 0.5f, 0.6f, 0.8f, 0.1f, 5.0f, 10.0f, true};
  uint32_t ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | static_cast<uint32_t>(i);
  CountingGraphics& device = Device();
  ScreenVertex* scratch = GetVertexScratch();
  for (auto _ : state) {
    int count = 0;
    for (const Plain& p : ps) {
      if (!p.alive) continue;
      const float t = 1.0f - p.remaining / p.duration;
      const float w = 0.015f, l = 0.015f;
      const math::Vec2 c(p.px, p.py), half(p.dx * l * 0.5f, p.dy * l * 0.5f);
      const uint32_t colour = ramp[static_cast<int>(t * 255.0f)];
      count += BuildThickLine(c - half, c + half, w * 0.5f, colour, colour, math::Vec2(0.01f, 0.01f),
                              math::Vec2(0.99f, 0.99f), scratch + count);
      if (count + 12 > kVertexScratchSize) {
        device.DrawArray(scratch, count, kPrimTriangleList);
        count = 0;
      }
    }
    if (count) device.DrawArray(scratch, count, kPrimTriangleList);
  }
  state.counters["ns_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_GroupUpdate)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_PlainUpdate)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_GroupRender)->Arg(1000)->Arg(10000)->Arg(50000);
BENCHMARK(BM_PlainRender)->Arg(1000)->Arg(10000)->Arg(50000);

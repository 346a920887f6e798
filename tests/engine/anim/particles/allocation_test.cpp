// A warm particle system allocates nothing per frame: this binary counts every allocation.
#include <cstdlib>
#include <new>

#include "engine/anim/particles/part2d_cache.h"
#include "tests/engine/anim/particles/particle_fixture.h"

namespace {
bool g_counting = false;
long g_allocations = 0;
std::size_t g_bytes = 0;
}  // namespace

// The replacements pair malloc with free themselves; gcc cannot see that across them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (g_counting) {
    ++g_allocations;
    g_bytes += size;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too: the GL driver's compiler allocates with it and frees through the plain
// delete above, which must find malloc's memory.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_counting) {
    ++g_allocations;
    g_bytes += size;
  }
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace particle_test {
namespace {

// Counts draws without keeping their vertices, so that only the particles' own allocations count.
class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  void DrawArray(const ScreenVertex*, int32_t count, int32_t) override {
    ++drawCalls;
    vertices += count;
  }
  long drawCalls = 0;
  long vertices = 0;
};

TEST_F(ParticleTest, WarmFramesAllocateNothing) {
  WriteFile("fx.p2d", R"(
Part2D = {
  { Image = "dot.png", MaxC = 3000, Lifespan = { 0.2, 0.6 }, GenRate = 0.001, TriggerIndex = 1,
    MaxSpeed = { 0.3, 0.3 }, MinSpeed = { -0.3, -0.3 }, Color = { { 1, 1, 1, 1 }, { 1, 0, 0, 0 } },
    Forces = { { Type = "linear", Force = { 0, 0.5 } }, { Type = "sphereex", Action = "bounce" },
               { Type = "attractor", AttractorType = "invsqr" }, { Type = "path" }, { Type = "killplane", Height = 0.9 } },
    PartDie = { Type = "part_direction", Group = 1, Probability = 0.5 } },
  { Image = "dot.png", MaxC = 2000, IsSecondary = 1, Additive = 1 },
}
)");
  part2d::Part2DCache cache;
  part2d::Part2D* system = cache.GetSystem("fx.p2d");
  ASSERT_NE(system, nullptr);
  auto frame = [&] {
    for (int i = 0; i < 20; ++i) system->Generate(0.002f, math::Vec2(0.4f, 0.4f), math::Vec2(0.2f, 0.2f));
    system->EmitAlong(math::Vec2(0, 0), math::Vec2(1, 1));
    system->Update(1.0f / 60);
    system->Render(math::Vec2(), 1.0f);
  };
  CountingGraphics device;
  for (int i = 0; i < 60; ++i) frame();
  g_allocations = 0;
  g_counting = true;
  for (int i = 0; i < 120; ++i) frame();
  g_counting = false;
  EXPECT_GT(system->GetGroup(0)->GetLiveCount(), 0);
  EXPECT_GT(system->GetGroup(1)->GetLiveCount(), 0);
  EXPECT_GE(device.drawCalls, 120);
  EXPECT_EQ(g_allocations, 0) << "allocations in 120 warm frames";
  cache.ReleaseSystem(system);
}

// A file of many groups that each ask for more than the whole budget: every
// group is cut before its particles are allocated, so loading allocates about
// the budget once, not a full group's worth for each of up to 256 groups.
TEST_F(ParticleTest, GroupsBeyondTheParticleBudgetAllocateNoMoreThanIt) {
  WriteFile("many.p2d",
            "Part2D = {}\n"
            "for i = 1, 300 do Part2D[i] = { MaxC = 2^20 + i, Image = \"dot.png\" } end\n");
  part2d::Part2D system;
  g_bytes = 0;
  g_counting = true;
  const bool loaded = system.Load("many.p2d");
  g_counting = false;
  ASSERT_TRUE(loaded);
  ASSERT_EQ(system.GroupC(), part2d::Part2D::kMaxFileGroups);
  int64_t particles = 0;
  for (int32_t i = 0; i < system.GroupC(); ++i) particles += system.GetGroup(i)->GetMaxC();
  EXPECT_EQ(particles, part2d::Part2D::kMaxFileParticles);
  EXPECT_LT(g_bytes, 2 * sizeof(part2d::Particle) * part2d::Part2D::kMaxFileParticles);
}

}  // namespace
}  // namespace particle_test

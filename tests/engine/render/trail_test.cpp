// Point trails: ring capacity, sampling and decay timeline, compaction, drawing.
#include <gtest/gtest.h>

#include "engine/render/complex_trail.h"
#include "engine/render/image.h"
#include "platform/gl/image_codec.h"
#include "tests/engine/render/render_fixture.h"

namespace render_test {
namespace {

TEST(ComplexTrail, CapacityFromIntervalAndDuration) {
  struct Case {
    float interval, duration;
    int32_t capacity;
  } cases[] = {{0.1f, 0.5f, 10}, {0.05f, 1.0f, 40}, {0.0f, 1.0f, 2}, {1.0f, 0.1f, 2}, {-1.0f, 1.0f, 2}};
  for (const Case& c : cases) {
    vfx::ComplexTrail t;
    t.Init(c.interval, c.duration);
    EXPECT_EQ(t.Capacity(), c.capacity) << c.interval << " " << c.duration;
    for (int i = 0; i < 10; ++i) {  // adding into the smallest ring stays inside it
      t.Update(1.0f);
      t.AddPoint({0.5f, 0.5f});
    }
    EXPECT_LT(t.LiveCount(), t.Capacity());
  }
}

TEST(ComplexTrail, SamplesDecaysAndShrinks) {
  vfx::ComplexTrail t;
  t.Init(0.1f, 0.5f);
  int maxLive = 0;
  for (int frame = 0; frame < 60; ++frame) {  // 3 s at 20 frames per second
    t.Update(0.05f);
    t.AddPoint({frame * 0.01f, 0.5f});
    if (frame > 30) maxLive = std::max(maxLive, t.LiveCount());
  }
  EXPECT_GE(maxLive, 4);
  EXPECT_LE(maxLive, 6);
  for (int frame = 0; frame < 40 && t.LiveCount() > 0; ++frame) t.Update(0.05f);
  EXPECT_EQ(t.LiveCount(), 0);
}

TEST(ComplexTrail, CompactKeepsAtMostCapacityMinusOne) {
  vfx::ComplexTrail t;
  t.Init(0.1f, 0.5f);
  for (int i = 0; i < 25; ++i) {
    t.Update(0.2f);  // decay drops points too, but never faster than they come
    t.AddPoint({i * 0.01f, 0.0f});
    EXPECT_LE(t.LiveCount(), t.Capacity() - 1);
  }
  EXPECT_FLOAT_EQ(t.LivePoints()[t.LiveCount() - 1].x, 0.24f);
}

TEST_F(GraphicsTest, TrailWithoutTextureTouchesNothing) {
  vfx::ComplexTrail t;
  t.Init(0.1f, 0.5f);
  t.Update(0.2f);
  t.AddPoint({0.1f, 0.5f});
  t.Update(0.2f);
  t.AddPoint({0.9f, 0.5f});
  const uint64_t calls = g->Device().drawCalls, states = g->Device().stateChanges;
  t.Render({0, 0}, 1.0f);
  EXPECT_EQ(g->Device().drawCalls, calls);
  EXPECT_EQ(g->Device().stateChanges, states);

  const uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const auto bmp = platform::gl::EncodeBmp(2, 2, white);
  std::unique_ptr<Image> image(g->CreateImage(bmp.data(), static_cast<uint32_t>(bmp.size())));
  t.SetTexture(image.get());
  t.width = 0.1f;
  g->SetRenderState(kRsCullMode, 2);
  t.Render({0, 0}, 1.0f);
  g->Device().Flush();  // a run of screen vertices waits until something sends it
  EXPECT_EQ(g->Device().drawCalls, calls + 1);
  const uint32_t p = Pixel(48, 24);  // near the newer end: brighter
  EXPECT_GT(p & 0xFF, 0x20u);
}

}  // namespace
}  // namespace render_test

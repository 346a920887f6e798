// The Graphics interface without a device: globals, mapping tables and the image-cache list.
#include <gtest/gtest.h>

#include "engine/render/gl/gl_graphics.h"
#include "engine/render/gl/gl_image_cache.h"
#include "engine/render/image_cache.h"

namespace {

// The globals as the program starts, before any test changes them.
struct Initial {
  // These copies are taken during static initialisation, before main runs a test. SetScreenSize
  // leaves its values in the globals for the rest of the process, so reading them inside a test
  // would make the result depend on test order.
  int32_t w = g_screenWidth, h = g_screenHeight;
  float aspect = g_screenAspect, aspectInv = g_screenAspectInv;
  float invW = g_invScreenWidth, invH = g_invScreenHeight;
} const kInitial;

TEST(ScreenGlobals, InitialValuesAndSetScreenSize) {
  EXPECT_EQ(kInitial.w, 800);
  EXPECT_EQ(kInitial.h, 600);
  EXPECT_FLOAT_EQ(kInitial.aspect, 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(kInitial.aspectInv, 0.75f);
  EXPECT_FLOAT_EQ(kInitial.invW, 1.0f / 800);
  EXPECT_FLOAT_EQ(kInitial.invH, 1.0f / 600);
  GlGraphics g;
  EXPECT_TRUE(g.SetScreenSize(1024, 768));
  EXPECT_EQ(g.ScreenWidth(), 1024);
  EXPECT_EQ(g_screenHeight, 768);
  // Compared exactly, not with EXPECT_FLOAT_EQ: the aspect has to be the float nearest to 1024 /
  // 768, with no drift in the last bit.
  EXPECT_EQ(g_screenAspect, 1.3333334f);
  EXPECT_EQ(g_invScreenHeight, 1.0f / 768);
}

TEST(GraphicsTables, PrimitiveCounts) {
  struct Case {
    // Leftover vertices are dropped: 7 in a triangle list give 7 / 3 = 2. A line strip gives n -
    // 1, a triangle strip or fan n - 2. The unknown kinds 7 and -1 count as triangle lists, which
    // agrees with D3DPrimitiveType(7) giving 4 below.
    int32_t kind, n, expected;
  } cases[] = {{kPrimPointList, 5, 5},
               {kPrimLineList, 5, 2},
               {kPrimLineStrip, 5, 4},
               {kPrimTriangleList, 7, 2},
               {kPrimTriangleStrip, 5, 3},
               {kPrimTriangleFan, 5, 3},
               {7, 7, 2},
               {-1, 6, 2}};
  for (const Case& c : cases) EXPECT_EQ(PrimitiveCount(c.kind, c.n), c.expected) << c.kind;
  EXPECT_EQ(D3DPrimitiveType(7), 4u);
  EXPECT_EQ(D3DPrimitiveType(kPrimTriangleFan), 6u);
}

TEST(GraphicsTables, BlendCullAndStageValues) {
  // Factors 0 and 99 fall back to 5, D3D's source alpha, the same result as factor 7.
  const std::pair<int32_t, uint32_t> blends[] = {{3, 2}, {4, 1},   {5, 3},  {6, 4},  {7, 5}, {8, 6},
                                                 {9, 9}, {10, 10}, {11, 7}, {12, 8}, {0, 5}, {99, 5}};
  for (auto [factor, d3d] : blends) EXPECT_EQ(D3DBlend(factor), d3d) << factor;
  EXPECT_EQ(D3DCull(0), 2u);
  EXPECT_EQ(D3DCull(2), 1u);
  EXPECT_EQ(D3DCull(1), 3u);
  // Several inputs share one result, so a stage value cannot be mapped back to its input.
  const std::pair<int32_t, uint32_t> values[] = {{1, 7}, {3, 2}, {8, 2}, {10, 2}, {4, 3}, {9, 3},
                                                 {5, 1}, {7, 1}, {6, 0}, {11, 0}, {2, 4}, {12, 4}};
  for (auto [value, d3d] : values) EXPECT_EQ(D3DStageValue(value), d3d) << value;
}

TEST(GraphicsTables, PackColorTruncates) {
  // Arguments run red, green, blue, alpha, but alpha lands in the top byte. 0.5 * 255 = 127.5
  // becomes 0x7F; rounding would give 0x80.
  EXPECT_EQ(PackColor(1, 0.5f, 0, 1), 0xFFFF7F00u);
  EXPECT_EQ(PackColor(0, 0, 0, 0), 0u);
  EXPECT_EQ(PackColor(0.999f, 0.002f, 1, 0.5f), 0x7FFE00FFu);
}

// Stands in for a real cache so that device loss and reset can be counted without any GL objects.
class CountingCache : public ImageCache {
 public:
  void Create(int32_t, int32_t, int32_t) override {}
  void Clear(uint32_t) override {}
  bool Begin() override { return false; }
  void End() override {}
  void ReleaseDeviceObjects() override { ++released; }
  void RecreateDeviceObjects() override { ++recreated; }
  void Bind(int32_t) override {}
  int released = 0, recreated = 0;
};

TEST(GraphicsImageCaches, AddMovesToEndAndDeviceLossReachesEach) {
  GlGraphics g;
  CountingCache a, b;
  g.AddImageCache(&a);
  g.AddImageCache(&b);
  // Adding a cache already listed moves it to the end instead of listing it twice; a duplicate
  // would also make a.released 2 below.
  g.AddImageCache(&a);
  ASSERT_EQ(g.ImageCaches().size(), 2u);
  EXPECT_EQ(g.ImageCaches()[0], &b);
  EXPECT_EQ(g.ImageCaches()[1], &a);
  g.OnDeviceLost();
  g.OnDeviceReset();
  EXPECT_EQ(a.released, 1);
  EXPECT_EQ(b.recreated, 1);
  g.RemoveImageCache(&b);
  EXPECT_EQ(g.ImageCaches().size(), 1u);
}

TEST(GraphicsImageCaches, CacheOutlivingGraphicsLeavesItAlone) {
  CreateGraphics();
  // Creating the cache also lists it with the graphics object, while the caller owns it, so either
  // one may be destroyed first.
  std::unique_ptr<ImageCache> cache = GetGlGraphics()->CreateImageCache(16, 16, 32);
  EXPECT_EQ(GetGraphics()->ImageCaches().size(), 1u);
  DestroyGraphics();
  cache.reset();  // must not touch the deleted graphics object
  SUCCEED();
}

TEST(GraphicsDevice, NoContextMeansNoFrameAndNoFalseReset) {
  GlGraphics g;
  EXPECT_FALSE(g.Init());  // no window given
  EXPECT_FALSE(g.CreateDevice(64, 48, false, false));
  EXPECT_TRUE(g.IsDeviceLost());
  // A failed reset must leave the device marked lost, or callers would go on to draw without a
  // context.
  EXPECT_FALSE(g.ResetDevice(64, 48, false));
  EXPECT_TRUE(g.IsDeviceLost());
  EXPECT_FALSE(g.BeginFrame());
}

TEST(WidescreenSearch, NativeModeNearestHeightAndBackBuffer) {
  using M = platform::gl::DisplayMode;
  const std::vector<M> modes = {{1680, 1050, 60, 32}, {1280, 768, 60, 32}};
  // The 1680x1050 system mode is in the list, so nativeFound is set, yet the size returned is the
  // mode whose height matches the wanted 768.
  auto r = FindWidescreenResIn(modes, 1024, 768, 1680, 1050, false, 1680, 1050);
  EXPECT_TRUE(r.nativeFound);
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 768);
  r = FindWidescreenResIn({{1680, 1050, 60, 32}}, 1024, 768, 1680, 1050, true, 1680, 1050);
  // With the flag true the listed native mode is not reported, and the width follows the system
  // aspect at the wanted height: 768 * 1680 / 1050 = 1228.8, and 1224 is the multiple of 8 just
  // below.
  EXPECT_FALSE(r.nativeFound);
  EXPECT_EQ(r.width, 1224);
  EXPECT_EQ(r.height, 768);
  // Wider than the desktop: never chosen; nothing found gives the system size.
  r = FindWidescreenResIn({{1366, 768, 60, 32}}, 1024, 768, 1280, 1024, false, 1280, 1024);
  EXPECT_EQ(r.width, 1280);
  EXPECT_EQ(r.height, 1024);
}

}  // namespace

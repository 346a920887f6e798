// Pixel read-back tests of GlGraphics: quads, blending, rotation, lines, render-to-texture,
// letterbox bars, screenshots, state caches and the buffer pools.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/render/image.h"
#include "engine/render/gl/gl_image_cache.h"
#include "engine/render/image_cache.h"
#include "engine/render/vertex_builders.h"
#include "platform/gl/image_codec.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/gl/test_window.h"
#include "tests/support/png_bytes.h"

namespace render_test {
namespace {

std::unique_ptr<Image> MakeImage(GlGraphics* g, uint32_t w, uint32_t h, const std::vector<uint32_t>& px) {
  const std::vector<uint8_t> bmp = platform::gl::EncodeBmp(w, h, px.data());
  return g->CreateImage(bmp.data(), static_cast<uint32_t>(bmp.size()));
}

// Fractions of the 64x48 game area for a pixel rectangle.
math::Vec2 Px(float x, float y) { return math::Vec2(x / 64.0f, y / 48.0f); }

TEST_F(GraphicsTest, TexturedQuadReadsBackExactly) {
  std::vector<uint32_t> px(8 * 6);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
  std::unique_ptr<Image> image(MakeImage(g, 8, 6, px));
  ScreenVertex v[6];
  ASSERT_EQ(BuildQuad(Px(10, 12), Px(8, 6), {0, 0}, {1, 1}, 0xFFFFFFFF, v), 6);
  g->SetTexture(0, image.get());
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Read(10, 12, 8, 6), px);
  EXPECT_EQ(Pixel(9, 12), 0xFF000000u);
  EXPECT_EQ(Pixel(18, 17), 0xFF000000u);
  EXPECT_EQ(g->PrimitivesThisFrame(), 2);
  EXPECT_EQ(g->DrawCallsThisFrame(), 1);
}

TEST_F(GraphicsTest, BlendingAndAlphaTestThroughRenderStates) {
  g->Clear(0xFF0000FF, 1.0f, 0, 1);
  ScreenVertex v[6];
  g->SetTexture(0, nullptr);
  BuildQuad(Px(0, 0), Px(4, 4), {0, 0}, {1, 1}, 0x80FF0000, v);
  g->DrawArray(v, 6, kPrimTriangleList);  // default: source alpha over inverse source alpha
  const uint32_t p = Pixel(1, 1);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1);

  g->SetBlendMode(true);  // additive
  BuildQuad(Px(4, 0), Px(4, 4), {0, 0}, {1, 1}, 0xFF00FF00, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(5, 1) & 0xFFFFFF, 0x0000FFFFu);

  g->SetBlendMode(false);  // alpha test back on with reference 2
  BuildQuad(Px(8, 0), Px(1, 1), {0, 0}, {1, 1}, 0x02FFFFFF, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(8, 0), 0xFF0000FFu);
  g->SetRenderState(kRsAlphaBlend, 0);
  BuildQuad(Px(9, 0), Px(1, 1), {0, 0}, {1, 1}, 0x03FFFFFF, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(9, 0) & 0xFFFFFF, 0x00FFFFFFu);
}

TEST_F(GraphicsTest, RotatedQuadTurnsAboutItsCentre) {
  // A 16x4 pixel bar turned a quarter turn becomes 4 wide and 16 tall around (32, 24).
  ScreenVertex v[6];
  const math::Vec2 size = Px(16, 4);
  BuildRotatedQuad(v, 0xFFFFFFFF, {1, 1}, {0, 0}, Px(32, 24), size, 90.0f);
  g->SetRenderState(kRsCullMode, 2);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(32, 18), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(32, 29), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(25, 24), 0xFF000000u);
  EXPECT_EQ(Pixel(39, 24), 0xFF000000u);
}

TEST_F(GraphicsTest, LinesAndThickLines) {
  const ScreenVertex line[2] = {{4, 40, 0, 1, 0xFF00FF00, 0, 0}, {30, 40, 0, 1, 0xFF00FF00, 0, 0}};
  g->DrawArray(line, 2, kPrimLineList);
  EXPECT_EQ(Pixel(12, 40), 0xFF00FF00u);
  EXPECT_EQ(Pixel(12, 39), 0xFF000000u);
  ScreenVertex band[12];
  ASSERT_EQ(BuildThickLine(Px(40, 10), Px(60, 10), 2.0f / 64, 0xFFFF0000, 0xFFFF0000, {0, 0}, {1, 1}, band), 12);
  g->SetRenderState(kRsCullMode, 2);
  g->DrawArray(band, 12, kPrimTriangleList);
  EXPECT_EQ(Pixel(50, 9), 0xFFFF0000u);
  EXPECT_EQ(Pixel(50, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(50, 14), 0xFF000000u);
}

TEST_F(GraphicsTest, ImageCacheRendersAndDrawsBackUpright) {
  g_letterboxX = 5;
  g_letterboxY = 7;
  std::unique_ptr<ImageCache> cache = g->CreateImageCache(16, 16, 32);
  ASSERT_TRUE(cache->Begin());
  EXPECT_EQ(g_letterboxX, 0);
  EXPECT_EQ(g_letterboxY, 0);
  cache->Clear(0xFF0000FF);
  ScreenVertex v[6];
  // Top rows of the cache red (a 16-pixel cache inside a 64x48 game area).
  BuildQuad(Px(0, 0), Px(16, 4), {0, 0}, {1, 1}, 0xFFFF0000, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  cache->End();
  EXPECT_EQ(g_letterboxX, 5);
  EXPECT_EQ(g_letterboxY, 7);
  g_letterboxX = g_letterboxY = 0;
  std::vector<uint32_t> inside;
  auto* gl = static_cast<GlImageCache*>(cache.get());
  ASSERT_TRUE(g->Device().ReadRenderTarget(gl->Target(), inside));
  EXPECT_EQ(inside[0], 0xFFFF0000u);
  EXPECT_EQ(inside[16 * 4], 0xFF0000FFu);
  // Drawn onto the screen: the red rows stay on top.
  cache->Bind(0);
  BuildQuad(Px(20, 20), Px(16, 16), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(25, 21), 0xFFFF0000u);
  EXPECT_EQ(Pixel(25, 30), 0xFF0000FFu);
  // Device loss releases the target; the next Begin makes it again.
  g->OnDeviceLost();
  EXPECT_FALSE(gl->HasDeviceObjects());
  EXPECT_TRUE(cache->Begin());
  cache->End();
  EXPECT_TRUE(Logged("recreating render target 16x16"));
}

TEST_F(GraphicsTest, LetterboxBarsCoverTheMargins) {
  // A 48x48 game area centred in the 64x48 back buffer: 8-pixel bars left and right.
  g->Display().gameWidth = 48;
  g->Display().gameHeight = 48;
  g->SetOffset(8, 0);
  ASSERT_TRUE(g->ResetDevice(64, 48, true));
  // The headless driver cannot resize its surface to a desktop: keep the window's own size
  // (scale 1) while the renderer runs its full-screen path.
  platform::gl::SetWindowFullscreen(window.Handle(), false);
  platform::gl::SetWindowClientSize(window.Handle(), 64, 48);
  g->Device().OnResize();
  ASSERT_TRUE(g->BeginFrame());
  EXPECT_EQ(g_letterboxX, 8);
  g->Clear(0xFFFFFFFF, 1.0f, 0, 1);
  g->SetRenderState(kRsSrcBlend, kBlendZero);  // bars must not depend on the blend left behind
  g->EndFrame();
  EXPECT_EQ(g->PrimitivesThisFrame(), 4);
  EXPECT_EQ(Pixel(0, 10), 0xFF000000u);
  EXPECT_EQ(Pixel(7, 10), 0xFF000000u);
  EXPECT_EQ(Pixel(8, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(55, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(56, 10), 0xFF000000u);
}

TEST_F(GraphicsTest, NoLetterboxDrawsNothing) {
  g->EndFrame();
  EXPECT_EQ(g->DrawCallsThisFrame(), 0);
  EXPECT_EQ(g->FrameCounter(), 1);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(GraphicsTest, ScreenshotsFullAndHalfSize) {
  const std::string base =
      (std::filesystem::temp_directory_path() / ("velandra_shot_" + std::to_string(::getpid()))).string();
  g->Clear(0xFF102030, 1.0f, 0, 1);
  g->RequestScreenshot(base, false);
  g->EndFrame();
  EXPECT_TRUE(g->PendingScreenshot().empty());
  std::vector<uint8_t> full = ReadFile(base + ".bmp");
  ASSERT_EQ(full.size(), 54u + 64 * 3 * 48);
  EXPECT_EQ(full[18], 64);
  EXPECT_EQ(full[22], 48);
  EXPECT_EQ(full[54], 0x30);  // blue, green, red of the bottom-left pixel
  EXPECT_EQ(full[55], 0x20);
  EXPECT_EQ(full[56], 0x10);
  g->RequestScreenshot(base, true);
  g->EndFrame();
  std::vector<uint8_t> half = ReadFile(base + ".bmp");
  ASSERT_EQ(half.size(), 54u + 32 * 3 * 24);
  EXPECT_EQ(half[18], 32);
  EXPECT_EQ(half[22], 24);
  EXPECT_TRUE(Logged("Saving screenshot at " + base + ".bmp"));
  std::remove((base + ".bmp").c_str());
}

TEST_F(GraphicsTest, StateCachesSkipRepeatsUntilDefaultsReset) {
  auto& d = g->Device();
  const uint64_t before = d.stateChanges;
  g->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  g->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  EXPECT_EQ(d.stateChanges - before, 1u);
  g->SetTextureStageOp(0, kTsColorOp, kTsvSelectArg1);
  g->SetTextureStageOp(0, kTsColorOp, kTsvSelectArg1);
  EXPECT_EQ(d.stateChanges - before, 2u);
  g->SetRenderState(42, 1);  // not a state
  EXPECT_EQ(d.stateChanges - before, 2u);
  g->SetDefaultStates();
  const uint64_t afterDefaults = d.stateChanges;
  g->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  EXPECT_EQ(d.stateChanges - afterDefaults, 1u);
  // An operation of Direct3D number 0 is refused and leaves the stage alone.
  g->SetTextureStageOp(0, kTsColorOp, kTsvDiffuse);
  EXPECT_EQ(d.StageValue(0, platform::gl::StageState::ColorOp), platform::gl::op::Modulate);
  EXPECT_TRUE(Logged("Unable to set texture stage because"));
}

TEST_F(GraphicsTest, ClearNeedsTargetFlag) {
  g->Clear(0xFFFFFFFF, 1.0f, 0, 2);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  g->Clear(0xFFFFFFFF, 1.0f, 0, 3);
  EXPECT_EQ(Pixel(0, 0), 0xFFFFFFFFu);
}

TEST_F(GraphicsTest, BufferPoolsChooseByCapacityInTurn) {
  BufferPools& pools = g->Pools();
  struct Case {
    uint32_t count, capacity;
  } cases[] = {{10, 32}, {31, 32}, {32, 128}, {127, 128}, {128, 1024}, {1024, 65536}, {65535, 65536}};
  for (const Case& c : cases) {
    GlVertexBuffer* vb = pools.GetVertexBuffer(c.count);
    ASSERT_NE(vb, nullptr) << c.count;
    EXPECT_EQ(vb->capacity, c.capacity) << c.count;
  }
  EXPECT_EQ(pools.GetVertexBuffer(65536), nullptr);
  EXPECT_EQ(pools.GetVertexBuffer(70000), nullptr);
  EXPECT_EQ(pools.GetIndexBuffer(32)->capacity, 1024u);
  // Thirty-one draws of 10 use buffers 0..29 and then 0 again.
  g->OnDeviceLost();
  EXPECT_TRUE(pools.VertexSets().empty());
  GraphicsBuffer* first = pools.GetVertexBuffer(10);
  EXPECT_EQ(pools.VertexSets().size(), 4u);
  for (int i = 1; i < 30; ++i) EXPECT_NE(pools.GetVertexBuffer(10), first);
  EXPECT_EQ(pools.GetVertexBuffer(10), first);
}

TEST_F(GraphicsTest, OversizedAndBadDrawsDrawNothing) {
  std::vector<ScreenVertex> many(65536, ScreenVertex{1, 1, 0, 1, 0xFFFFFFFF, 0, 0});
  const uint64_t calls = g->Device().drawCalls;
  g->DrawArray(many.data(), 65536, kPrimTriangleList);
  EXPECT_EQ(g->Device().drawCalls, calls);
  EXPECT_EQ(g->PrimitivesThisFrame(), 21845);  // counted all the same
  const ScreenVertex v[3] = {};
  const uint16_t bad[3] = {0, 1, 3};
  g->DrawIndexedArray(v, 3, bad, 3, kPrimTriangleList);
  EXPECT_EQ(g->Device().drawCalls, calls);
  g->DrawArray(v, 0, kPrimTriangleList);
  EXPECT_EQ(g->DrawCallsThisFrame(), 2);
}

// A list far longer than a few thousand vertices, one pixel quad per screen pixel plus a last
// quad over the first pixel: every triangle lands, in order, from either pool buffer, in indexed
// pieces of 341 triangles (filtered, as the renderer starts). The quads' shared corners go once;
// corners that differ in a byte GL never reads (the second round's depth) are sent as they are.
TEST_F(GraphicsTest, LongTriangleListsDrawEveryTriangleInOrder) {
  constexpr int kPixels = 64 * 48;
  std::vector<ScreenVertex> v(static_cast<size_t>(kPixels + 1) * 6);
  std::vector<uint32_t> expected(kPixels);
  for (uint32_t round = 0; round < 2; ++round) {
    for (int i = 0; i < kPixels; ++i) {
      expected[static_cast<size_t>(i)] = 0xFF000000u | (static_cast<uint32_t>(i) * 0x010305u + round * 0x404040u);
      BuildQuad(Px(static_cast<float>(i % 64), static_cast<float>(i / 64)), Px(1, 1), {0, 0}, {1, 1},
                expected[static_cast<size_t>(i)], &v[static_cast<size_t>(i) * 6]);
    }
    expected[0] = 0xFFFFFFFFu;
    BuildQuad(Px(0, 0), Px(1, 1), {0, 0}, {1, 1}, expected[0], &v[static_cast<size_t>(kPixels) * 6]);
    if (round == 1)
      for (size_t k = 3; k < v.size(); k += 6) v[k].z = v[k + 1].z = v[k + 2].z = 0.5f;
    const uint64_t calls = g->Device().drawCalls;
    g->DrawArray(v.data(), static_cast<int32_t>(v.size()), kPrimTriangleList);
    g->FlushDraws();
    EXPECT_EQ(g->Device().drawCalls, calls + (v.size() + 1022) / 1023);
    EXPECT_EQ(Read(0, 0, 64, 48), expected) << "round " << round;
  }
}

TEST_F(GraphicsTest, IndexedAndWorldDraws) {
  const ScreenVertex quad[4] = {{9.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0},
                                {13.5f, 9.5f, 0, 1, 0xFF00FF00, 0, 0},
                                {9.5f, 13.5f, 0, 1, 0xFF00FF00, 0, 0},
                                {13.5f, 13.5f, 0, 1, 0xFF00FF00, 0, 0}};
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  g->SetRenderState(kRsCullMode, 2);
  g->DrawIndexedArray(quad, 4, idx, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(11, 11), 0xFF00FF00u);
  // Identity transforms: world vertices are clip coordinates (y up).
  const WorldVertex tri[3] = {
      {-1, 1, 0.5f, 0xFFFF0000, 0, 0}, {0, 1, 0.5f, 0xFFFF0000, 0, 0}, {-1, 0, 0.5f, 0xFFFF0000, 0, 0}};
  g->DrawArray3D(tri, 3, kPrimTriangleList);
  EXPECT_EQ(Pixel(2, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(60, 44), 0xFF000000u);
  // A pre-transformed draw right after a 3D one still lands on its pixels.
  ScreenVertex v[6];
  BuildQuad(Px(40, 30), Px(4, 4), {0, 0}, {1, 1}, 0xFF0000FF, v);
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Pixel(41, 31), 0xFF0000FFu);
  EXPECT_EQ(Pixel(39, 31), 0xFF000000u);
}

// Large sprites whose every pixel goes down at full strength are drawn without blending, which
// must put down exactly what blending would. Each case draws its sprite, and a small
// half-transparent one over part of it, on a patterned ground twice: as triangle lists, which may
// leave blending out, and indexed, which always blends; the two places must read back alike.
using WideGraphicsTest = GlGraphicsFixture<256, 192>;

TEST_F(WideGraphicsTest, LargeOpaqueSpritesDrawnWithoutBlendingLookAsIfBlended) {
  constexpr uint32_t kW = 8, kH = 6;
  std::vector<uint32_t> ground(kW * kH), opaque(kW * kH);
  for (uint32_t i = 0; i < kW * kH; ++i) {
    ground[i] = 0xFF000000u | (i * 0x0B1D2Fu);
    opaque[i] = 0xFF000000u | (0xFFFFFFu - i * 0x071325u);
  }
  std::vector<uint32_t> oneTranslucent = opaque;
  oneTranslucent[kW + 3] = 0xFEFFFFFFu;
  const auto png = [&](const std::vector<uint32_t>& px) {
    const std::vector<uint8_t> bytes = testing_support::EncodePng(kW, kH, px);
    return g->CreateImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  std::unique_ptr<Image> groundImage(MakeImage(g, kW, kH, ground));
  std::unique_ptr<Image> images[] = {nullptr, png(opaque), png(oneTranslucent), MakeImage(g, kW, kH, opaque)};
  enum { kNone, kOpaquePng, kOneTranslucentPng, kBmp };
  struct Case {
    const char* name;
    int image;
    uint32_t colour;
    bool additive;
    int32_t alphaRef;
    int32_t alphaOp;
    bool opaque;
  } cases[] = {
      {"an opaque image", kOpaquePng, 0xFFFFFFFF, false, 2, kTsvModulate, true},
      {"a file with no alpha", kBmp, 0xFFFFFFFF, false, 2, kTsvModulate, true},
      {"no image, white", kNone, 0xFFFFFFFF, false, 2, kTsvModulate, true},
      {"the vertex alpha alone, full, over translucent texels", kOneTranslucentPng, 0xFFFFFFFF, false, 2,
       kTsvSelectArg2, true},
      {"an opaque image tinted at full alpha", kOpaquePng, 0xFF8040C0, false, 2, kTsvModulate, false},
      {"no image, a full alpha colour", kNone, 0xFF40C080, false, 2, kTsvModulate, false},
      {"an opaque image faded a step", kOpaquePng, 0xFEFFFFFF, false, 2, kTsvModulate, false},
      {"an image with one texel a step short of opaque", kOneTranslucentPng, 0xFFFFFFFF, false, 2, kTsvModulate, false},
      {"an opaque image added", kOpaquePng, 0xFFFFFFFF, true, 2, kTsvModulate, false},
      {"an alpha test that no alpha passes", kOpaquePng, 0xFFFFFFFF, false, 255, kTsvModulate, false},
      {"the vertex alpha alone, half", kOpaquePng, 0x80FFFFFF, false, 2, kTsvSelectArg2, false},
      {"no image, a half alpha colour", kNone, 0x8040C080, false, 2, kTsvModulate, false},
  };
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  const uint16_t order[6] = {0, 1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->SetDefaultStates();
    g->Clear(0xFF000000, 1.0f, 0, 1);
    ScreenVertex v[6];
    for (float x : {8.0f, 136.0f}) {
      BuildQuad(at(x, 8), at(96, 72), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
      g->SetTexture(0, groundImage.get());
      g->DrawArray(v, 6, kPrimTriangleList);
    }
    g->SetRenderState(kRsAlphaRef, c.alphaRef);
    g->SetTextureStageOp(0, kTsAlphaOp, c.alphaOp);
    if (c.additive) g->SetBlendMode(true);
    g->SetTexture(0, images[c.image].get());
    BuildQuad(at(8, 8), at(96, 72), {0, 0}, {1, 1}, c.colour, v);
    EXPECT_EQ(g->DrawsOpaque(v, 6), c.opaque);
    g->DrawArray(v, 6, kPrimTriangleList);
    EXPECT_EQ(g->DrawingUnblended(), c.opaque);
    BuildQuad(at(136, 8), at(96, 72), {0, 0}, {1, 1}, c.colour, v);
    g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
    // Blending must be back for what follows, small and half transparent.
    if (c.additive) g->SetBlendMode(false);
    g->SetTextureStageOp(0, kTsAlphaOp, kTsvModulate);
    g->SetTexture(0, images[kOpaquePng].get());
    BuildQuad(at(20, 20), at(16, 12), {0, 0}, {0.5f, 0.5f}, 0x80FFFFFF, v);
    g->DrawArray(v, 6, kPrimTriangleList);
    EXPECT_FALSE(g->DrawingUnblended());
    BuildQuad(at(148, 20), at(16, 12), {0, 0}, {0.5f, 0.5f}, 0x80FFFFFF, v);
    g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
    g->FlushDraws();
    EXPECT_EQ(Read(8, 8, 96, 72), Read(136, 8, 96, 72));
  }
}

// A small opaque sprite among blended ones keeps to their run: another run would cost more than
// blending its few pixels. A large one leaves it, and the next small opaque one stays out with it.
TEST_F(WideGraphicsTest, OnlyLargeOpaqueSpritesLeaveARunOfBlendedOnes) {
  std::unique_ptr<Image> image(MakeImage(g, 4, 4, std::vector<uint32_t>(16, 0xFF336699u)));
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  struct Step {
    float side;
    uint32_t colour;
    bool unblended;
  } steps[] = {{16, 0x80FFFFFF, false}, {16, 0xFFFFFFFF, false}, {16, 0x80FFFFFF, false},
               {64, 0xFFFFFFFF, true},  {16, 0xFFFFFFFF, true},  {16, 0x80FFFFFF, false}};
  g->SetTexture(0, image.get());
  for (const Step& s : steps) {
    ScreenVertex v[6];
    BuildQuad(at(4, 4), at(s.side, s.side), {0, 0}, {1, 1}, s.colour, v);
    g->DrawArray(v, 6, kPrimTriangleList);
    EXPECT_EQ(g->DrawingUnblended(), s.unblended) << s.side << " " << std::hex << s.colour;
  }
}

// With filtering on, a sprite drawn one texel to a pixel is sampled unfiltered (a filtered sample
// at a texel's centre reads that texel alone); a stretched sprite, or a run that holds one, stays
// filtered. Each case draws its sprites as triangle lists and, beside them, indexed (which samples
// as asked): the two places read back alike.
TEST_F(WideGraphicsTest, SpritesLaidTexelOnPixelAreSampledUnfiltered) {
  constexpr uint32_t kW = 8, kH = 6;
  std::vector<uint32_t> px(kW * kH);
  for (uint32_t i = 0; i < kW * kH; ++i) px[i] = (i % 5 == 0 ? 0x00000000u : 0xFF000000u) | (i * 0x0B1D2Fu);
  std::unique_ptr<Image> image(MakeImage(g, kW, kH, px));
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  struct Case {
    const char* name;
    float width, height;   // of each sprite, in pixels
    bool stretchedSecond;  // the run's second sprite twice as wide
    bool unfiltered;
  } cases[] = {
      {"texel on pixel", 8, 6, false, true},
      {"stretched", 16, 12, false, false},
      {"a pixel wider", 9, 6, false, false},
      {"a run with one stretched sprite", 8, 6, true, false},
  };
  const uint16_t order[6] = {0, 1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->SetDefaultStates();
    g->Clear(0xFF203040, 1.0f, 0, 1);
    g->SetTexture(0, image.get());
    ScreenVertex v[6];
    for (int k = 0; k < 2; ++k) {
      const float w = k == 1 && c.stretchedSecond ? c.width * 2 : c.width;
      BuildQuad(at(8, 8 + 40.0f * k), at(w, c.height), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
      g->DrawArray(v, 6, kPrimTriangleList);
    }
    g->Device().Flush();
    EXPECT_EQ(testing_support::BoundTextureMagnifiesUnfiltered(), c.unfiltered);
    for (int k = 0; k < 2; ++k) {
      const float w = k == 1 && c.stretchedSecond ? c.width * 2 : c.width;
      BuildQuad(at(136, 8 + 40.0f * k), at(w, c.height), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
      g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
    }
    g->FlushDraws();
    EXPECT_EQ(Read(8, 8, 64, 60), Read(136, 8, 64, 60));
  }
}

// An image with a clear rim round a solid inside, laid texel on pixel, draws its inside without
// blending (the rim, which would put nothing down, is cut away); a translucent texel inside, a
// stretch or a tint keeps it blended. Each case reads back as the same sprites drawn indexed,
// over a background the rim would show on.
TEST_F(WideGraphicsTest, TheSolidInsideOfARimmedSpriteLaidTexelOnPixelDrawsUnblended) {
  constexpr uint32_t kW = 128, kH = 64;
  const auto rimmed = [](bool translucentTexel) {
    std::vector<uint32_t> px(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        const bool rim = x == 0 || y == 0 || x == kW - 1 || y == kH - 1;
        px[y * kW + x] = rim ? 0x00FF00FFu : 0xFF000000u | ((x * 0x0B1D2Fu + y * 0x3F) & 0xFFFFFFu);
      }
    if (translucentTexel) px[20 * kW + 20] = 0x80FFFFFFu;
    return px;
  };
  const auto png = [&](const std::vector<uint32_t>& px) {
    const std::vector<uint8_t> bytes = testing_support::EncodePng(kW, kH, px);
    return g->CreateImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  std::unique_ptr<Image> solid(png(rimmed(false))), holed(png(rimmed(true)));
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  struct Case {
    const char* name;
    Image* image;
    float scale;  // pixels a texel
    uint32_t colour;
    bool unblended;
  } cases[] = {
      {"solid inside", solid.get(), 1.0f, 0xFFFFFFFF, true},
      {"a translucent texel inside", holed.get(), 1.0f, 0xFFFFFFFF, false},
      {"stretched", solid.get(), 1.5f, 0xFFFFFFFF, false},
      {"tinted", solid.get(), 1.0f, 0xFF80C0FF, false},
  };
  const uint16_t order[6] = {0, 1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> pictures[2];
    for (int arrays = 0; arrays < 2; ++arrays) {
      g->SetDefaultStates();
      g->Clear(0xFF203040, 1.0f, 0, 1);
      g->SetTexture(0, c.image);
      ScreenVertex v[6];
      BuildQuad(at(8, 8), at(kW * c.scale, kH * c.scale), {0, 0}, {1, 1}, c.colour, v);
      if (arrays) {
        g->DrawArray(v, 6, kPrimTriangleList);
        EXPECT_EQ(g->DrawingUnblended(), c.unblended);
      } else {
        g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
      }
      g->FlushDraws();
      pictures[arrays] = Read(0, 0, kWidth, kHeight);
    }
    EXPECT_EQ(pictures[1], pictures[0]);
  }
}

// Opaque sprites laid over one another put down only what stays: a quad whose every pixel later
// quads of the same run cover is left out, and a run of sprites that replace their pixels is kept
// across changes of picture for it. Each case draws its quads as triangle lists (held) and, in
// another frame, indexed (each drawn as asked, nothing left out): the pictures match, and the run
// left out the quads named.
TEST_F(WideGraphicsTest, QuadsThatLaterOpaqueQuadsCoverAreLeftOut) {
  const auto picture = [](uint32_t w, uint32_t h, uint32_t alpha, uint32_t seed, bool rim) {
    std::vector<uint32_t> px(w * h);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const bool clear = rim && (x == 0 || y == 0 || x == w - 1 || y == h - 1);
        px[y * w + x] = clear ? 0x00FF00FFu : alpha << 24 | (((y * w + x) * 0x0B1D2Fu + seed) & 0xFFFFFFu);
      }
    return px;
  };
  const auto png = [&](uint32_t w, uint32_t h, const std::vector<uint32_t>& px) {
    const std::vector<uint8_t> bytes = testing_support::EncodePng(w, h, px);
    return std::unique_ptr<Image>(g->CreateImage(bytes.data(), static_cast<uint32_t>(bytes.size())));
  };
  std::unique_ptr<Image> solid = png(8, 8, picture(8, 8, 0xFF, 0, false));
  std::unique_ptr<Image> otherSolid = png(8, 8, picture(8, 8, 0xFF, 0x405060, false));
  std::unique_ptr<Image> seeThrough = png(8, 8, picture(8, 8, 0x80, 0, false));
  // A clear rim round an opaque inside, the size of the box: laid texel on pixel.
  std::unique_ptr<Image> rimmed = png(16, 8, picture(16, 8, 0xFF, 0x102030, true));
  std::unique_ptr<Image> otherRimmed = png(16, 8, picture(16, 8, 0xFF, 0x302010, true));
  struct Rect {
    float x, y, w, h;
  };
  // Forty copies of one box, of the case's pictures in turn, then the case's own last quads.
  const Rect box{10, 10, 16, 8};
  struct Case {
    const char* name;
    Image* first;
    Image* second;  // every other copy's picture
    std::vector<Rect> last;
    uint64_t hidden;
  } cases[] = {
      {"stacked on one spot", solid.get(), solid.get(), {}, 39},
      {"the last copy covered by two halves meeting", solid.get(), solid.get(), {{10, 10, 8, 8}, {18, 10, 8, 8}}, 40},
      {"a half pixel short of the last copy", solid.get(), solid.get(), {{10.5f, 10, 16, 8}}, 39},
      {"a pixel short of the last copy", solid.get(), solid.get(), {{10, 11, 16, 8}}, 39},
      {"two halves with a pixel between", solid.get(), solid.get(), {{10, 10, 8, 8}, {19, 10, 8, 8}}, 39},
      {"reaching past the screen's edge", solid.get(), solid.get(), {{-4, -4, 40, 40}}, 40},
      {"stretched over the last copy", solid.get(), solid.get(), {{2, 2, 60, 60}}, 40},
      {"blended", seeThrough.get(), seeThrough.get(), {{10, 10, 16, 8}}, 0},
      {"two pictures in turn", solid.get(), otherSolid.get(), {}, 39},
      {"rimmed pictures in turn, texel on pixel", rimmed.get(), otherRimmed.get(), {}, 39},
      {"in turn with a see-through picture", solid.get(), seeThrough.get(), {}, 0},
  };
  const uint16_t order[6] = {0, 1, 2, 3, 4, 5};
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rect> rects(40, box);
    rects.insert(rects.end(), c.last.begin(), c.last.end());
    std::vector<uint32_t> pictures[2];
    for (int run = 0; run < 2; ++run) {
      g->SetDefaultStates();
      g->Clear(0xFF203040, 1.0f, 0, 1);
      const uint64_t before = g->Device().quadsHidden;
      for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        g->SetTexture(0, i % 2 && i < 40 ? c.second : c.first);
        ScreenVertex v[6];
        BuildQuad(at(r.x, r.y), at(r.w, r.h), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
        if (run)
          g->DrawArray(v, 6, kPrimTriangleList);
        else
          g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
      }
      g->FlushDraws();
      EXPECT_EQ(g->Device().quadsHidden - before, run ? c.hidden : 0u);
      pictures[run] = Read(0, 0, kWidth, kHeight);
    }
    EXPECT_EQ(pictures[1], pictures[0]);
  }
}

// Quads of one image drawn twice on the same ground, from the default states with filtering on:
// indexed, each a draw of its own, and as triangle lists, which the device may hold as runs.
// quad(k, v) makes the k-th quad, and may set the states it is drawn with.
struct DrawnTwice {
  std::vector<uint32_t> indexed, lists;
  uint64_t listDraws = 0;  // the device's draws for the lists
};
DrawnTwice DrawTwice(GlGraphics* g, Image* image, int width, int height, int count,
                     const std::function<void(int, ScreenVertex*)>& quad) {
  DrawnTwice out;
  const uint16_t order[6] = {0, 1, 2, 3, 4, 5};
  for (int run = 0; run < 2; ++run) {
    g->SetDefaultStates();
    g->SetFiltering(true);
    g->Clear(0xFF203040, 1.0f, 0, 1);
    g->SetTexture(0, image);
    g->Device().Flush();
    const uint64_t before = g->Device().drawCalls;
    for (int k = 0; k < count; ++k) {
      ScreenVertex v[6];
      quad(k, v);
      if (run)
        g->DrawArray(v, 6, kPrimTriangleList);
      else
        g->DrawIndexedArray(v, 6, order, 6, kPrimTriangleList);
    }
    g->Device().Flush();
    if (run) out.listDraws = g->Device().drawCalls - before;
    g->SetFiltering(true);
    g->FlushDraws();
    std::vector<uint32_t>& picture = run ? out.lists : out.indexed;
    picture.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    EXPECT_TRUE(g->Device().ReadPixels(0, 0, width, height, picture.data()));
  }
  return out;
}

// A held run laid texel on pixel goes unfiltered whatever the filters say, so switching filtering
// off and on around such sprites (as the sprite batch does for each flush) keeps the run; a sprite
// that is not texel on pixel after the switch starts a run of its own with the filter it asked
// for. Each case reads back as the same sprites drawn indexed, each with the filter asked at the
// time.
TEST_F(WideGraphicsTest, SwitchingFiltersAroundSpritesLaidTexelOnPixelKeepsTheirRun) {
  constexpr uint32_t kW = 8, kH = 6;
  std::vector<uint32_t> px(kW * kH);
  for (uint32_t i = 0; i < kW * kH; ++i) px[i] = 0xFF000000u | (i * 0x0B1D2Fu & 0xFFFFFFu);
  std::unique_ptr<Image> image(MakeImage(g, kW, kH, px));
  struct Step {
    bool filtering;
    float scale;  // pixels a texel
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    uint64_t draws;
  } cases[] = {
      {"texel on pixel, off then on", {{false, 1}, {true, 1}}, 1},
      {"texel on pixel, on then off then on", {{true, 1}, {false, 1}, {true, 1}}, 1},
      {"then stretched, unfiltered", {{true, 1}, {false, 1.5f}}, 2},
      {"then stretched, filtered", {{false, 1}, {true, 1.5f}}, 2},
      {"then texel on pixel, then stretched", {{false, 1}, {true, 1}, {true, 1.5f}}, 2},
      {"stretched, then the filter changes", {{true, 1.5f}, {false, 1}}, 2},
  };
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawnTwice drawn =
        DrawTwice(g, image.get(), kWidth, kHeight, static_cast<int>(c.steps.size()), [&](int k, ScreenVertex* v) {
          const Step& s = c.steps[static_cast<size_t>(k)];
          g->SetFiltering(s.filtering);
          BuildQuad(at(8, 4.0f + 16.0f * k), at(kW * s.scale, kH * s.scale), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
        });
    EXPECT_EQ(drawn.listDraws, c.draws);
    EXPECT_EQ(drawn.lists, drawn.indexed);
  }
}

// Filtering costs the software rasteriser on every pixel; sprites laid texel on pixel sample
// alike without it. One stretched sprite in a run has the whole run filtered, unless the sprites
// laid texel on pixel around it cover many pixels: then they go as runs of their own, unfiltered.
// Each case draws see-through sprites of 128 by 128 (a third of the screen each, stacked), or
// stretched ones, all filtered; the pictures drawn both ways must be the same.
TEST_F(WideGraphicsTest, ALongStretchOfSpritesLaidTexelOnPixelGoesUnfilteredOnItsOwn) {
  constexpr uint32_t kSide = 128;
  std::vector<uint32_t> px(kSide * kSide);
  for (uint32_t i = 0; i < kSide * kSide; ++i)
    px[i] = (0x40u + (i * 37u) % 0xC0u) << 24 | ((i * 0x0B1D2Fu) & 0xFFFFFFu);
  std::unique_ptr<Image> image(MakeImage(g, kSide, kSide, px));
  struct Case {
    const char* name;
    std::string steps;  // s: stretched, t: laid texel on pixel
    uint64_t draws;
  } cases[] = {
      {"three laid texel on pixel between stretched ones", "sttts", 3},
      {"one, fewer pixels than a stretch needs", "sts", 1},
      {"two, then a stretched one", "tts", 2},
      {"one, then a stretched one", "ts", 1},
      {"stretched, then three", "sttt", 2},
  };
  const auto at = [](float x, float y) { return math::Vec2(x / kWidth, y / kHeight); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawnTwice drawn =
        DrawTwice(g, image.get(), kWidth, kHeight, static_cast<int>(c.steps.size()), [&](int k, ScreenVertex* v) {
          if (c.steps[static_cast<size_t>(k)] == 's')
            BuildQuad(at(3.3f + 9.0f * k, 2.6f + 5.0f * k), at(kSide * 1.37f, kSide * 0.81f), {0, 0}, {1, 1},
                      0xFFFFFFFF, v);
          else
            BuildQuad(at(2.0f + 8.0f * k, 2.0f + 4.0f * k), at(kSide, kSide), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
        });
    EXPECT_EQ(drawn.listDraws, c.draws);
    EXPECT_EQ(drawn.lists, drawn.indexed);
  }
}

}  // namespace
}  // namespace render_test

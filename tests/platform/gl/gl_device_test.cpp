// Pixel read-back tests of the GL device: Direct3D pixel centres, combiners, blending,
// culling, viewports, render targets and the logical back-buffer scaling.
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/gl/gl_device.h"
#include "platform/gl/raw_draw.h"
#include "tests/support/gl/test_window.h"

namespace platform::gl {
namespace {

struct V {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(V) == 28);

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(window.Open(64, 48, error)) << error;
    ASSERT_TRUE(device.Attach(window.Handle(), error)) << error;
    device.SetAlphaBlend(false);
    device.SetAlphaTest(false);
    device.SetStageState(0, StageState::ColorOp, op::Modulate);
    device.SetStageState(0, StageState::ColorArg1, arg::Texture);
    device.SetStageState(0, StageState::ColorArg2, arg::Diffuse);
    device.SetStageState(0, StageState::AlphaOp, op::Modulate);
    device.SetStageState(0, StageState::AlphaArg1, arg::Texture);
    device.SetStageState(0, StageState::AlphaArg2, arg::Diffuse);
    device.Clear(0xFF000000);
  }
  // Quad with Direct3D's -0.5 edges: covers pixels [x, x+w) x [y, y+h).
  void Quad(float x, float y, float w, float h, uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
            float v1 = 1) {
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    V v[6] = {{l, b, 0, 1, color, u0, v1}, {l, t, 0, 1, color, u0, v0}, {r, b, 0, 1, color, u1, v1},
              {r, t, 0, 1, color, u1, v0}, {r, b, 0, 1, color, u1, v1}, {l, t, 0, 1, color, u0, v0}};
    device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
  }
  // The same quad's six corners, for drawing held (a run that waits) or at once.
  static void Corners(float x, float y, float w, float h, uint32_t colour, V out[6]) {
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    const V v[6] = {{l, b, 0, 1, colour, 0, 1}, {l, t, 0, 1, colour, 0, 0}, {r, b, 0, 1, colour, 1, 1},
                    {r, t, 0, 1, colour, 1, 0}, {r, b, 0, 1, colour, 1, 1}, {l, t, 0, 1, colour, 0, 0}};
    std::copy(v, v + 6, out);
  }
  void Put(const V* v, bool held) {
    if (held)
      device.QueueTriangles(v, 6, kScreenLayout);
    else
      device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
  }
  // A sprite drawn over a ground laid texel on pixel over the whole window: where, how large, its
  // colour and texture coordinates, and its states.
  struct SpriteOnGround {
    uint32_t ground = 0, sprite = 0;
    float x = 0, y = 0, side = 0;
    uint32_t colour = 0xFFFFFFFF;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool alphaTest = false;  // the alpha test instead of blending
    bool linear = false;
    bool texelOnPixel = false;
  };
  // An opaque texture of the window's size, each texel its own colour.
  uint32_t PatternedGround() {
    std::vector<uint32_t> texels(64 * 48);
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x1F3D5Bu & 0xFFFFFFu);
    return device.CreateTexture(64, 48, texels.data());
  }
  // The window's pixels after such a scene, held or drawn at once.
  std::vector<uint32_t> DrawSpriteOnGround(const SpriteOnGround& s, bool held) {
    device.SetDepthTest(false);
    device.SetAlphaBlend(false);
    device.SetAlphaTest(false);
    device.SetStageState(0, StageState::MinFilter, filter::Point);
    device.SetStageState(0, StageState::MagFilter, filter::Point);
    device.Clear(0xFF000000);
    const auto quad = [&](float x, float y, float w, float h, uint32_t colour, float a0, float b0, float a1, float b1,
                          bool texelOnPixel) {
      const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
      const V v[6] = {{l, b, 0, 1, colour, a0, b1}, {l, t, 0, 1, colour, a0, b0}, {r, b, 0, 1, colour, a1, b1},
                      {r, t, 0, 1, colour, a1, b0}, {r, b, 0, 1, colour, a1, b1}, {l, t, 0, 1, colour, a0, b0}};
      if (held)
        device.QueueTriangles(v, 6, kScreenLayout, nullptr, texelOnPixel);
      else
        device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
    };
    device.BindTexture(0, s.ground);
    quad(0, 0, 64, 48, 0xFFFFFFFF, 0, 0, 1, 1, true);
    if (s.alphaTest) {
      device.SetAlphaTest(true);
      device.SetAlphaRef(0x40);
    } else {
      device.SetAlphaBlend(true);
      device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    }
    const uint32_t f = s.linear ? filter::Linear : filter::Point;
    device.SetStageState(0, StageState::MinFilter, f);
    device.SetStageState(0, StageState::MagFilter, f);
    device.BindTexture(0, s.sprite);
    quad(s.x, s.y, s.side, s.side, s.colour, s.u0, s.v0, s.u1, s.v1, s.texelOnPixel);
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
    return pixels;
  }
  // What the window shows as a frame ends, before it is presented.
  std::vector<uint32_t> PresentedFrame() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(device.ReadBackBuffer(pixels, w, h));
    device.Present();
    return pixels;
  }
  uint32_t Pixel(int x, int y) {
    uint32_t p = 0;
    EXPECT_TRUE(device.ReadPixels(x, y, 1, 1, &p));
    return p;
  }
  // What a scene blended over a clear window puts down, held or drawn at once, and the texture
  // binds and draws it took.
  struct Drawn {
    std::vector<uint32_t> pixels;
    uint64_t binds = 0, draws = 0;
  };
  template <typename Scene>
  Drawn DrawBlended(const Scene& scene, bool held) {
    device.Clear(0xFF203040);
    const uint64_t binds = device.textureBinds, draws = device.drawCalls;
    device.SetAlphaBlend(true);
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    scene(held);
    Drawn out;
    out.pixels.resize(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, out.pixels.data()));
    out.binds = device.textureBinds - binds;
    out.draws = device.drawCalls - draws;
    return out;
  }
  testing_support::TestWindow window;
  Device device;
};

// Triangle lists held back in runs put down exactly the pixels of drawing each one at once: a
// run ends at every change of texture, blending, stage state or viewport, when a texture it
// samples gets new pixels, and before any read.
TEST_F(DeviceTest, HeldRunsDrawWhatSeparateDrawsDraw) {
  const uint32_t texA[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const uint32_t texB[4] = {0xFF808080, 0xFF102030, 0xFFFFFF00, 0xFF00FFFF};
  const uint32_t a = device.CreateTexture(2, 2, texA), b = device.CreateTexture(2, 2, texB);
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  const auto scene = [&](bool held) {
    device.UpdateTexture(b, 0, 0, 2, 2, texB);
    device.Clear(0xFF000000);
    const auto quad = [&](float x, float y, float w, float h, uint32_t colour) {
      V v[6];
      Corners(x, y, w, h, colour, v);
      Put(v, held);
    };
    device.BindTexture(0, a);
    quad(0, 0, 2, 2, 0xFFFFFFFF);
    quad(4, 0, 2, 2, 0xFF808080);
    device.SetAlphaBlend(true);
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    quad(1, 1, 2, 2, 0x80FFFFFF);  // half over the first quad
    device.BindTexture(0, b);
    quad(8, 0, 2, 2, 0xFFFFFFFF);
    quad(9, 1, 2, 2, 0x80FFFFFF);
    const uint32_t blue[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
    device.UpdateTexture(b, 0, 0, 2, 2, blue);  // the quads above keep the old texels
    quad(12, 0, 2, 2, 0xFFFFFFFF);
    device.SetStageState(0, StageState::MagFilter, filter::Linear);
    quad(16, 0, 8, 8, 0xFFFFFFFF);
    device.SetStageState(0, StageState::MagFilter, filter::Point);
    device.SetViewport(0, 10, 32, 32);
    quad(0, 10, 2, 2, 0xFFFFFFFF);
    device.SetViewport(0, 0, 64, 48);
    device.SetAlphaBlend(false);
    device.BindTexture(0, 0);
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
    return pixels;
  };
  const uint64_t before = device.drawCalls;
  const std::vector<uint32_t> direct = scene(false);
  const uint64_t directDraws = device.drawCalls - before;
  EXPECT_FALSE(device.HasPendingRun());
  const std::vector<uint32_t> held = scene(true);
  const uint64_t heldDraws = device.drawCalls - before - directDraws;
  EXPECT_EQ(held, direct);
  EXPECT_EQ(directDraws, 8u);
  EXPECT_EQ(heldDraws, 6u);  // {A, A}, {A blended}, {B, B}, {new B}, {filtered}, {moved viewport}
  EXPECT_EQ(held[8], 0xFF808080u) << "drawn before the texture changed";
  EXPECT_EQ(held[12], 0xFF0000FFu) << "drawn after";
}

// A frame's runs of screen vertices wait until it ends: what a later opaque panel covers, wholly
// or in part, is left out of them, and the picture is that of drawing each quad at once. Each case
// draws the same scene held and direct: a ground magnified four times and filtered, sprites laid
// texel on pixel, and a panel of a see-through rim round an opaque inside, stretched twice and
// filtered, over part of both.
TEST_F(DeviceTest, WaitingRunsLeaveOutWhatLaterOpaquePanelsCover) {
  std::vector<uint32_t> groundTexels(4 * 4), spriteTexels(8 * 8), panelTexels(16 * 16);
  for (uint32_t i = 0; i < groundTexels.size(); ++i) groundTexels[i] = 0xFF000000u | (i * 0x1F3D5Bu & 0xFFFFFFu);
  for (uint32_t i = 0; i < spriteTexels.size(); ++i) spriteTexels[i] = 0x80000000u | (i * 0x2B4C6Du & 0xFFFFFFu);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      const bool rim = x < 2 || y < 2 || x >= 14 || y >= 14;
      panelTexels[y * 16 + x] = (rim ? 0x60000000u : 0xFF000000u) | ((y * 16 + x) * 0x0A1B2Cu & 0xFFFFFFu);
    }
  const uint32_t ground = device.CreateTexture(4, 4, groundTexels.data());
  const uint32_t sprite = device.CreateTexture(8, 8, spriteTexels.data());
  const uint32_t panel = device.CreateTexture(16, 16, panelTexels.data());
  ASSERT_TRUE(ground && sprite && panel);
  struct Case {
    const char* name;
    uint32_t panelColour;
    bool added;         // the panel added on instead of blended by its alpha
    float groundShift;  // the ground off the pixel grid by this much
    bool readBetween;   // the island read back before the panel is drawn
    bool panelFirst;    // the panel drawn before the island
    uint64_t covered;
  } cases[] = {
      {"an opaque panel over the island", 0xFFFFFFFF, false, 0.0f, false, false, 3},
      {"the panel at less than full alpha", 0xFEFFFFFF, false, 0.0f, false, false, 0},
      {"the panel added on", 0xFFFFFFFF, true, 0.0f, false, false, 0},
      {"the ground a fraction of a pixel off the grid", 0xFFFFFFFF, false, 0.3f, false, false, 2},
      {"the island read back before the panel", 0xFFFFFFFF, false, 0.0f, true, false, 0},
      {"the panel drawn first, the opaque ground over it", 0xFFFFFFFF, false, 0.0f, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = [&](bool held) {
      device.SetDepthTest(false);
      device.SetAlphaBlend(false);
      device.SetStageState(0, StageState::MinFilter, filter::Point);
      device.SetStageState(0, StageState::MagFilter, filter::Point);
      device.Clear(0xFF000000);
      const auto quad = [&](float x, float y, float w, float h, uint32_t colour, float u1, float v1,
                            bool texelOnPixel) {
        const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
        const V v[6] = {{l, b, 0, 1, colour, 0, v1}, {l, t, 0, 1, colour, 0, 0},   {r, b, 0, 1, colour, u1, v1},
                        {r, t, 0, 1, colour, u1, 0}, {r, b, 0, 1, colour, u1, v1}, {l, t, 0, 1, colour, 0, 0}};
        if (held)
          device.QueueTriangles(v, 6, kScreenLayout, nullptr, texelOnPixel);
        else
          device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
      };
      const auto drawPanel = [&] {
        device.SetAlphaBlend(true);
        device.SetBlendFunc(c.added ? Blend::One : Blend::SrcAlpha, c.added ? Blend::One : Blend::InvSrcAlpha);
        device.SetStageState(0, StageState::MinFilter, filter::Linear);
        device.SetStageState(0, StageState::MagFilter, filter::Linear);
        device.BindTexture(0, panel);
        quad(20, 14, 32, 32, c.panelColour, 1, 1, false);
      };
      if (c.panelFirst) drawPanel();
      device.SetAlphaBlend(false);
      device.SetStageState(0, StageState::MinFilter, filter::Linear);
      device.SetStageState(0, StageState::MagFilter, filter::Linear);
      device.BindTexture(0, ground);
      quad(c.groundShift, 0, 64, 48, 0xFFFFFFFF, 4, 3, false);
      device.SetAlphaBlend(true);
      device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
      device.BindTexture(0, sprite);
      quad(10, 10, 8, 8, 0xFFFFFFFF, 1, 1, true);  // beside the panel
      quad(18, 18, 8, 8, 0xFFFFFFFF, 1, 1, true);  // partly under its opaque inside
      quad(30, 24, 8, 8, 0xFFFFFFFF, 1, 1, true);  // wholly under it
      // Asking again for states GL has keeps the runs waiting.
      device.SetDepthTest(false);
      device.SetLighting(false);
      if (c.readBetween) Pixel(0, 0);
      if (!c.panelFirst) drawPanel();
      std::vector<uint32_t> pixels(64 * 48);
      EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
      return pixels;
    };
    const std::vector<uint32_t> direct = scene(false);
    const uint64_t before = device.quadsCovered;
    const std::vector<uint32_t> held = scene(true);
    EXPECT_EQ(device.quadsCovered - before, c.covered);
    EXPECT_EQ(held, direct);
  }
}

// A sprite's opaque body covers what was drawn under it as a panel does, though its picture lies
// in an atlas whose one opaque box belongs to another picture: the largest opaque rectangle of the
// texels the sprite samples, laid texel on pixel at full alpha, is left out of the ground beneath.
// Each case draws the scene held and direct over a patterned ground, after one held frame that
// keeps the sprite's rectangle; one paints a clear hole into the body between the two.
TEST_F(DeviceTest, WaitingRunsLeaveOutWhatLaterSpritesOpaqueBodiesCover) {
  constexpr int kSide = 16;
  std::vector<uint32_t> image(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // A body with a soft rim, over a clear margin, and a roof of opaque texels narrowing upward.
      const bool margin = x < 2 || x >= 14 || y >= 14;
      const bool rim = x < 3 || x >= 13 || y >= 13;
      const bool roof = y < 5 && std::abs(2 * x - 15) > 2 * y + 3;
      const uint32_t alpha = margin || roof ? 0 : rim ? 0x80 : 0xFF;
      image[static_cast<size_t>(y * kSide + x)] =
          alpha << 24 | (static_cast<uint32_t>(x * 0x0B0713 + y * 0x050B11) & 0xFFFFFFu);
    }
  const uint32_t ground = PatternedGround();
  ASSERT_NE(ground, 0u);
  struct Case {
    const char* name;
    uint32_t colour;
    bool alphaTest;  // the alpha test instead of blending
    bool mirrored;   // u running from right to left
    int scale;       // pixels per texel
    bool linear;
    bool byRows;       // the picture written into the atlas in two halves, top then bottom
    bool holePainted;  // a clear hole painted into the body after the first frame
    uint64_t covered;
  } cases[] = {
      {"an atlas sprite's opaque body", 0xFFFFFFFF, false, false, 1, false, false, false, 1},
      {"the body tinted at full alpha", 0xFF4080C0, false, false, 1, false, false, false, 1},
      {"the sprite half faded", 0x80FFFFFF, false, false, 1, false, false, false, 0},
      {"the sprite's alpha tinted a step below full", 0xFEFFFFFF, false, false, 1, false, false, false, 0},
      {"the sprite under the alpha test", 0xFFFFFFFF, true, false, 1, false, false, false, 1},
      {"the sprite mirrored", 0xFFFFFFFF, false, true, 1, false, false, false, 1},
      {"the sprite stretched twice and filtered", 0xFFFFFFFF, false, false, 2, true, false, false, 0},
      {"the sprite stretched twice, unfiltered", 0xFFFFFFFF, false, false, 2, false, false, false, 1},
      {"the atlas filled part by part", 0xFFFFFFFF, false, false, 1, false, true, false, 1},
      {"a hole painted into the body after a frame", 0xFFFFFFFF, false, false, 1, false, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An atlas made without texels, an opaque picture beside the sprite's holding its largest
    // opaque rectangle.
    const uint32_t atlas = device.CreateTexture(64, 32, nullptr);
    ASSERT_NE(atlas, 0u);
    const std::vector<uint32_t> beside(40 * 32, 0xFF336699u);
    device.UpdateTexture(atlas, 24, 0, 40, 32, beside.data());
    if (c.byRows) {
      device.UpdateTexture(atlas, 4, 8, kSide, kSide / 2, image.data());
      device.UpdateTexture(atlas, 4, 8 + kSide / 2, kSide, kSide / 2, image.data() + kSide * kSide / 2);
    } else {
      device.UpdateTexture(atlas, 4, 8, kSide, kSide, image.data());
    }
    float u0 = 4.0f / 64, v0 = 8.0f / 32, u1 = 20.0f / 64, v1 = 24.0f / 32;
    if (c.mirrored) std::swap(u0, u1);
    const SpriteOnGround drawn{
        ground,      atlas,    20,          6,  static_cast<float>(kSide) * static_cast<float>(c.scale),
        c.colour,    u0,       v0,          u1, v1,
        c.alphaTest, c.linear, c.scale == 1};
    const auto scene = [&](bool held) { return DrawSpriteOnGround(drawn, held); };
    scene(true);
    if (c.holePainted) {
      const std::vector<uint32_t> hole(4 * 4, 0u);
      device.UpdateTexture(atlas, 10, 14, 4, 4, hole.data());
    }
    const std::vector<uint32_t> direct = scene(false);
    const uint64_t before = device.quadsCovered;
    const std::vector<uint32_t> held = scene(true);
    EXPECT_EQ(device.quadsCovered - before, c.covered);
    EXPECT_EQ(held, direct);
    device.DeleteTexture(atlas);
  }
}

// Blended sprites laid texel on pixel leave out of their quads what samples only clear texels (a
// disc's corners, the sky beside a roof, clear columns at the sides), as a few bands of rows each
// cut to the columns that show, and put down the pixels of drawing each whole at once, over a
// patterned ground. A sprite stretched or off the pixel grid goes whole. The pixels left out are
// never more than the sprite's clear texels.
TEST_F(DeviceTest, WaitingBlendedSpritesLeaveOutWhatSamplesOnlyClearTexels) {
  enum Shape { kDisc, kRoof, kColumns };
  constexpr int kSide = 64;  // past the window's bottom: what is left out there counts as well
  const auto texels = [](Shape shape) {
    std::vector<uint32_t> out(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint32_t alpha = 0xFF;
        const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
        if (shape == kDisc) {
          const float d = dx * dx + dy * dy;
          alpha = d <= 29.0f * 29.0f ? 0xFF : d <= 31.0f * 31.0f ? 0x80 : 0;
        } else if (shape == kRoof) {
          // A roof over a body with a clear window in it.
          alpha = y < 32 ? (std::fabs(dx) <= static_cast<float>(y) ? 0xFF : 0) : 0xFF;
          if (y >= 36 && y < 44 && x >= 28 && x < 36) alpha = 0;
        } else {
          alpha = x < 16 || x >= 48 || x == 31 ? 0 : 0xC0;
        }
        out[static_cast<size_t>(y * kSide + x)] =
            alpha << 24 | (static_cast<uint32_t>(x * 0x0B0713 + y * 0x050B11) & 0xFFFFFFu);
      }
    return out;
  };
  const uint32_t ground = PatternedGround();
  ASSERT_NE(ground, 0u);
  struct Case {
    const char* name;
    Shape shape;
    uint32_t colour;
    bool alphaTest;  // the alpha test instead of blending
    bool mirrored;   // u running from right to left
    float scale;     // pixels per texel
    float shift;     // off the pixel grid by this much
    bool linear;
    bool atlas;        // placed in a larger texture made without texels, filled part by part
    bool paintedOver;  // its top left corner written over with visible texels after the upload
    bool trimmed;
    long leftOut;  // -1: any number up to the clear texels
  } cases[] = {
      {"a disc", kDisc, 0xFFFFFFFF, false, false, 1, 0, false, false, false, true, -1},
      {"a roofed house", kRoof, 0xFFFFFFFF, false, false, 1, 0, false, false, false, true, -1},
      {"clear columns at the sides and one inside", kColumns, 0xFFFFFFFF, false, false, 1, 0, false, false, false, true,
       32 * kSide},
      {"a tinted, half faded disc", kDisc, 0x80FF8040, false, false, 1, 0, false, false, false, true, -1},
      {"a roof under the alpha test", kRoof, 0xFFFFFFFF, true, false, 1, 0, false, false, false, true, -1},
      {"a mirrored roof, its filter asked linear", kRoof, 0xFFFFFFFF, false, true, 1, 0, true, false, false, true, -1},
      {"a disc placed in an atlas", kDisc, 0xFFFFFFFF, false, false, 1, 0, false, true, false, true, -1},
      {"a disc whose corner was painted over", kDisc, 0xFFFFFFFF, false, false, 1, 0, false, false, true, true, -1},
      {"a disc stretched twice and filtered", kDisc, 0xFFFFFFFF, false, false, 2, 0, true, false, false, false, 0},
      {"a disc a quarter of a pixel off the grid", kDisc, 0xFFFFFFFF, false, false, 1, 0.25f, false, false, false,
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> image = texels(c.shape);
    uint32_t sprite = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (c.atlas) {
      sprite = device.CreateTexture(128, 128, nullptr);
      ASSERT_NE(sprite, 0u);
      const std::vector<uint32_t> beside(16 * 128, 0xFF336699u);
      device.UpdateTexture(sprite, 0, 0, 16, 128, beside.data());
      device.UpdateTexture(sprite, 16, 8, kSide, kSide, image.data());
      u0 = 16.0f / 128;
      v0 = 8.0f / 128;
      u1 = 80.0f / 128;
      v1 = 72.0f / 128;
    } else {
      sprite = device.CreateTexture(kSide, kSide, image.data());
      ASSERT_NE(sprite, 0u);
    }
    if (c.paintedOver) {
      const std::vector<uint32_t> paint(2 * 2, 0xFFC08040u);
      device.UpdateTexture(sprite, 0, 0, 2, 2, paint.data());
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) image[static_cast<size_t>(y * kSide + x)] = 0xFFC08040u;
    }
    long clearTexels = 0;
    for (uint32_t t : image) clearTexels += t >> 24 == 0 ? 1 : 0;
    if (c.mirrored) std::swap(u0, u1);
    const SpriteOnGround drawn{ground,
                               sprite,
                               c.shift,
                               0,
                               static_cast<float>(kSide) * static_cast<float>(c.scale),
                               c.colour,
                               u0,
                               v0,
                               u1,
                               v1,
                               c.alphaTest,
                               c.linear,
                               c.scale == 1 && c.shift == 0};
    const auto scene = [&](bool held) { return DrawSpriteOnGround(drawn, held); };
    const std::vector<uint32_t> direct = scene(false);
    const uint64_t before = device.clearPixelsLeftOut, trimmedBefore = device.quadsTrimmed;
    const std::vector<uint32_t> held = scene(true);
    const long leftOut = static_cast<long>(device.clearPixelsLeftOut - before);
    EXPECT_EQ(held, direct);
    EXPECT_EQ(device.quadsTrimmed - trimmedBefore, c.trimmed ? 1u : 0u);
    if (c.leftOut >= 0) {
      EXPECT_EQ(leftOut, c.leftOut);
    }
    EXPECT_LE(leftOut, clearTexels);
    EXPECT_EQ(leftOut > 0, c.trimmed);
    device.DeleteTexture(sprite);
  }
}

// Random scenes drawn held put down the pixels of drawing each quad at once: grounds laid texel on
// pixel, then quads of opaque, clear-rimmed and blended textures and of textures whose opaque core
// is a bar one or two texels wide, magnified or not, filtered or not, on the pixel grid or off it,
// mirrored, tinted and faded, blended, added on, under the alpha test or drawn as they are, each
// over what came before, so that the later ones cover the earlier. The seed is fixed: a scene that
// differs is the same scene on every run, named by its number.
TEST_F(DeviceTest, RandomScenesDrawnHeldPutDownThePixelsOfDrawingEachQuadAtOnce) {
  // A generator of our own: the standard distributions may draw differently from one library to
  // the next.
  uint64_t state = 0x5DEECE66Dull;
  const auto below = [&state](uint32_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state >> 33) % n);
  };
  enum Kind { kOpaque, kClearRim, kSoftRim, kBlended, kBar, kKinds };
  struct Texture {
    uint32_t id;
    int width, height;
    bool opaque;
  };
  std::vector<Texture> textures;
  const int sides[] = {2, 4, 8, 16, 6, 12};
  for (int i = 0; i < 40; ++i) {
    const Kind kind = static_cast<Kind>(i % kKinds);
    const int w = sides[below(6)], h = sides[below(6)];
    // A bar's opaque texels: a column or a row one or two texels across, the rest clear or half.
    const bool across = below(2) == 0;
    const int barWidth = 1 + static_cast<int>(below(2));
    const int barAt = static_cast<int>(below(static_cast<uint32_t>(std::max(1, (across ? h : w) - barWidth + 1))));
    const uint32_t barRest = below(2) ? 0u : 0x80u;
    const int rim = 1 + static_cast<int>(below(2));
    std::vector<uint32_t> texels(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool onRim = x < rim || y < rim || x >= w - rim || y >= h - rim;
        const int along = across ? y : x;
        uint32_t alpha = 0xFF;
        if (kind == kClearRim) alpha = onRim ? 0 : 0xFF;
        if (kind == kSoftRim) alpha = onRim ? 0x60 : 0xFF;
        if (kind == kBlended) alpha = below(4) == 0 ? 0xFF : below(256);
        if (kind == kBar) alpha = along >= barAt && along < barAt + barWidth ? 0xFF : barRest;
        texels[static_cast<size_t>(y * w + x)] = alpha << 24 | (below(1u << 24) & 0xFFFFFFu);
      }
    const uint32_t id = device.CreateTexture(w, h, texels.data());
    ASSERT_NE(id, 0u);
    textures.push_back({id, w, h, kind == kOpaque});
  }
  const uint32_t ground = PatternedGround();
  ASSERT_NE(ground, 0u);

  struct Quad {
    const Texture* texture;  // null: none bound
    float x, y, w, h;
    float u0, v0, u1, v1;
    uint32_t colour;
    int blend;  // 0 none, 1 by alpha, 2 added on, 3 the alpha test, 4 by alpha and the alpha test
    uint32_t alphaRef;
    bool linear, texelOnPixel, solid;
  };
  const auto makeQuad = [&] {
    Quad q{};
    q.texture = below(12) == 0 ? nullptr : &textures[below(static_cast<uint32_t>(textures.size()))];
    const int tw = q.texture ? q.texture->width : 4, th = q.texture ? q.texture->height : 4;
    // A part of the texture of whole texels, or all of it.
    int c0 = 0, c1 = tw, r0 = 0, r1 = th;
    if (below(3) == 0) {
      c0 = static_cast<int>(below(static_cast<uint32_t>(tw)));
      c1 = c0 + 1 + static_cast<int>(below(static_cast<uint32_t>(tw - c0)));
      r0 = static_cast<int>(below(static_cast<uint32_t>(th)));
      r1 = r0 + 1 + static_cast<int>(below(static_cast<uint32_t>(th - r0)));
    }
    q.linear = below(2) == 0;
    // Unfiltered, a pixel centre on the edge between two texels takes either as the rasteriser
    // rounds: such scales and shifts are drawn filtered only.
    const float scales[] = {1, 1, 1, 2, 4, 8, 16, 32, 3, 1.5f};
    const float scale = scales[below(q.linear ? 10 : 9)];
    const float offsets[] = {0, 0, 0, 0.25f, 0.3f, 0.5f};
    const float offset = offsets[below(q.linear ? 6 : 5)];
    q.x = static_cast<float>(static_cast<int>(below(80)) - 16) + offset;
    q.y = static_cast<float>(static_cast<int>(below(64)) - 16) + offset;
    q.w = static_cast<float>(c1 - c0) * scale;
    q.h = static_cast<float>(r1 - r0) * scale;
    q.u0 = static_cast<float>(c0) / static_cast<float>(tw);
    q.u1 = static_cast<float>(c1) / static_cast<float>(tw);
    q.v0 = static_cast<float>(r0) / static_cast<float>(th);
    q.v1 = static_cast<float>(r1) / static_cast<float>(th);
    if (below(6) == 0) std::swap(q.u0, q.u1);
    const uint32_t tint = below(2) ? 0xFFFFFFu : below(1u << 24);
    const uint32_t colours[] = {0xFFu, 0xFFu, 0xFFu, 0xFEu, 0x80u, below(256)};
    q.colour = colours[below(6)] << 24 | tint;
    const int blends[] = {1, 1, 1, 1, 0, 2, 3, 4};
    q.blend = blends[below(8)];
    q.alphaRef = below(3) == 0 ? 0 : below(4) == 0 ? 255 : below(256);
    q.texelOnPixel = scale == 1 && offset == 0;
    q.solid = q.texelOnPixel && q.texture && q.texture->opaque && below(2) == 0;
    return q;
  };
  struct Scene {
    uint32_t clear;
    bool ground;
    std::vector<Quad> quads;
  };
  const auto draw = [&](const Scene& scene, bool held) {
    device.SetDepthTest(false);
    device.SetAlphaBlend(false);
    device.SetAlphaTest(false);
    device.SetStageState(0, StageState::MinFilter, filter::Point);
    device.SetStageState(0, StageState::MagFilter, filter::Point);
    device.Clear(scene.clear);
    const auto put = [&](float x, float y, float w, float h, uint32_t colour, float u0, float v0, float u1, float v1,
                         bool texelOnPixel, bool solid) {
      const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
      const V v[6] = {{l, b, 0, 1, colour, u0, v1}, {l, t, 0, 1, colour, u0, v0}, {r, b, 0, 1, colour, u1, v1},
                      {r, t, 0, 1, colour, u1, v0}, {r, b, 0, 1, colour, u1, v1}, {l, t, 0, 1, colour, u0, v0}};
      if (held)
        device.QueueTriangles(v, 6, kScreenLayout, nullptr, texelOnPixel, solid);
      else
        device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
    };
    if (scene.ground) {
      device.BindTexture(0, ground);
      put(0, 0, 64, 48, 0xFFFFFFFF, 0, 0, 1, 1, true, true);
    }
    for (const Quad& q : scene.quads) {
      device.SetAlphaBlend(q.blend == 1 || q.blend == 2 || q.blend == 4);
      if (q.blend == 2)
        device.SetBlendFunc(Blend::One, Blend::One);
      else
        device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
      device.SetAlphaTest(q.blend >= 3);
      device.SetAlphaRef(q.alphaRef);
      const uint32_t f = q.linear ? filter::Linear : filter::Point;
      device.SetStageState(0, StageState::MinFilter, f);
      device.SetStageState(0, StageState::MagFilter, f);
      device.BindTexture(0, q.texture ? q.texture->id : 0);
      put(q.x, q.y, q.w, q.h, q.colour, q.u0, q.v0, q.u1, q.v1, q.texelOnPixel, q.solid);
    }
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
    return pixels;
  };

  constexpr int kScenes = 3000;
  int differing = 0, covering = 0;
  std::string first;
  for (int n = 0; n < kScenes; ++n) {
    Scene scene;
    scene.clear = 0xFF000000u | below(1u << 24);
    scene.ground = below(4) != 0;
    const int quads = 1 + static_cast<int>(below(7));
    for (int i = 0; i < quads; ++i) scene.quads.push_back(makeQuad());
    const std::vector<uint32_t> direct = draw(scene, false);
    const uint64_t covered = device.quadsCovered;
    const std::vector<uint32_t> held = draw(scene, true);
    covering += device.quadsCovered > covered ? 1 : 0;
    int pixels = 0, at = -1;
    for (size_t i = 0; i < direct.size(); ++i)
      if (held[i] != direct[i]) {
        if (at < 0) at = static_cast<int>(i);
        ++pixels;
      }
    if (pixels == 0) continue;
    if (++differing == 1) {
      char where[160];
      std::snprintf(where, sizeof where, "scene %d: %d pixels, the first at (%d, %d): 0x%08X held, 0x%08X at once", n,
                    pixels, at % 64, at / 64, held[static_cast<size_t>(at)], direct[static_cast<size_t>(at)]);
      first = where;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << kScenes << " scenes; the first, " << first;
  // The scenes reach the covers.
  EXPECT_GT(covering, kScenes / 10);
  for (const Texture& t : textures) device.DeleteTexture(t.id);
  device.DeleteTexture(ground);
}

// A frame's waiting runs are drawn texture by texture where that changes no pixel: an interface
// alternates its buttons' picture with the font of their labels, and each label lies over its own
// button alone. A part joins the latest earlier group of its texture and states unless a part
// drawn after that group comes near it: an overlay over the first label stays after it, and a
// part of the same texture added on rather than blended keeps its place.
TEST_F(DeviceTest, WaitingPartsOfOneTextureAndStatesAreDrawnTogetherWhereNothingBetweenMeetsThem) {
  std::vector<uint32_t> buttonTexels(8 * 8), fontTexels(4 * 4);
  for (uint32_t i = 0; i < buttonTexels.size(); ++i) buttonTexels[i] = 0xC0000000u | (i * 0x1F3D5Bu & 0xFFFFFFu);
  for (uint32_t i = 0; i < fontTexels.size(); ++i)
    fontTexels[i] = (i % 3 ? 0xFF000000u : 0x40000000u) | (i * 0x2B4C6Du & 0xFFFFFFu);
  const uint32_t button = device.CreateTexture(8, 8, buttonTexels.data());
  const uint32_t font = device.CreateTexture(4, 4, fontTexels.data());
  ASSERT_TRUE(button && font);
  const auto scene = [&](bool held) {
    const auto quad = [&](uint32_t texture, float x, float y, float w, float h, uint32_t colour) {
      device.BindTexture(0, texture);
      V v[6];
      Corners(x, y, w, h, colour, v);
      Put(v, held);
    };
    for (int k = 0; k < 3; ++k) {
      quad(button, 2.0f + 20.0f * k, 4, 16, 8, 0xFFFFFFFF);
      quad(font, 4.0f + 20.0f * k, 6, 8, 4, 0xFFFFFFFF);
    }
    quad(button, 6, 5, 4, 4, 0x80FFFFFF);  // over the first label
    device.SetBlendFunc(Blend::One, Blend::One);
    quad(font, 6, 20, 8, 8, 0xFF404040);  // beside everything, but added on
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    quad(font, 40, 20, 8, 8, 0xFFFFFFFF);  // beside everything: joins the labels
  };
  const Drawn direct = DrawBlended(scene, false), held = DrawBlended(scene, true);
  EXPECT_EQ(held.pixels, direct.pixels);
  EXPECT_EQ(direct.binds, 8u);
  EXPECT_EQ(direct.draws, 9u);
  // Buttons, labels (the last one too), the overlay's button, the added font: a draw each.
  EXPECT_EQ(held.binds, 4u);
  EXPECT_EQ(held.draws, 4u);
}

// A part joins an earlier group of its texture unless a triangle drawn between them meets one of
// its own, box to box:
// - boxes that only touch share no pixel (a pixel centre on the edge between two quads is drawn by
//   one of them): in a strip of pictures side by side, each button a picture of its own and an
//   icon after each, all the icons are drawn in one go, in a row and in a column whose edges run
//   through pixel centres;
// - a stretch of one texture can hold pictures far apart (a run of labels of several buttons):
//   a button between two labels of one such stretch, meeting neither, still joins the buttons
//   drawn before them, and one on a label of the stretch stays after it.
TEST_F(DeviceTest, WaitingPartsAreKeptFromTheirGroupOnlyByTrianglesThatMeetThem) {
  // Plain colours: where a pixel centre lies on a texel's edge, the pieces of upright rectangles
  // held runs are sent in round otherwise than single triangles (see ShareCorners).
  const uint32_t half = 0x80E0C020, solid = 0xFF4080C0;
  const uint32_t icon = device.CreateTexture(1, 1, &half), button = device.CreateTexture(1, 1, &solid);
  ASSERT_NE(icon, 0u);
  ASSERT_NE(button, 0u);
  std::vector<uint32_t> buttons;
  for (uint32_t k = 0; k < 6; ++k) {
    const uint32_t texel = 0xFF102030u + k * 0x203010u;
    buttons.push_back(device.CreateTexture(1, 1, &texel));
    ASSERT_NE(buttons.back(), 0u);
  }
  const auto quad = [&](uint32_t texture, float x, float y, float w, float h, bool held) {
    V v[6];
    Corners(x, y, w, h, 0xFFFFFFFF, v);
    device.BindTexture(0, texture);
    Put(v, held);
  };
  struct Case {
    const char* name;
    std::function<void(bool)> scene;
    uint64_t directBinds, directDraws, heldBinds, heldDraws;
  };
  const Case cases[] = {
      {"strips of pictures touching",
       [&](bool held) {
         // A button, an icon, the next button..., each touching the one before it.
         const auto strip = [&](size_t first, float x, float y, float w, float h, float dx, float dy) {
           for (size_t k = 0; k < 6; ++k)
             quad(k % 2 ? icon : buttons[first + k / 2], x + dx * static_cast<float>(k), y + dy * static_cast<float>(k),
                  w, h, held);
         };
         strip(0, 2, 4, 8, 6, 8, 0);
         // Edges at y 2, 9, 16... through the centres of those rows of pixels, at a quarter-pixel x.
         strip(3, 52.25f, 2.5f, 10, 7, 0, 7);
       },
       12, 12, 7, 7},  // held: each button's picture, and the six icons together
      {"labels of buttons apart in one stretch",
       [&](bool held) {
         quad(button, 2, 2, 12, 8, held);
         quad(icon, 4, 4, 8, 4, held);  // the first button's label and the third's, in one stretch
         quad(icon, 40, 4, 8, 4, held);
         quad(button, 20, 2, 12, 8, held);  // between the two labels
         quad(icon, 22, 4, 8, 4, held);
         quad(buttons[0], 38, 2, 12, 8, held);  // over the third label, drawn before it
       },
       5, 6, 3, 3},  // held: the first two buttons, the labels, the third button
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawn direct = DrawBlended(c.scene, false), held = DrawBlended(c.scene, true);
    EXPECT_EQ(held.pixels, direct.pixels);
    EXPECT_EQ(direct.binds, c.directBinds);
    EXPECT_EQ(direct.draws, c.directDraws);
    EXPECT_EQ(held.binds, c.heldBinds);
    EXPECT_EQ(held.draws, c.heldDraws);
  }
  for (uint32_t b : buttons) device.DeleteTexture(b);
  device.DeleteTexture(icon);
  device.DeleteTexture(button);
}

// Held triangles that lie wholly beside the viewport never reach GL; those that touch it, even by
// a pixel's edge, and those that cross it draw as they would on their own.
TEST_F(DeviceTest, HeldTrianglesBesideTheViewportAreLeftOutWithoutChangingPixels) {
  const auto quad = [](std::vector<V>& out, float x, float y, float w, float h, uint32_t colour) {
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    out.insert(out.end(), {{l, b, 0, 1, colour, 0, 1}, {l, t, 0, 1, colour, 0, 0}, {r, b, 0, 1, colour, 1, 1},
                           {r, t, 0, 1, colour, 1, 0}, {r, b, 0, 1, colour, 1, 1}, {l, t, 0, 1, colour, 0, 0}});
  };
  // The viewport is pixels [8, 48) x [6, 36).
  std::vector<V> mixed;
  quad(mixed, -10, 10, 4, 4, 0xFFFF0000);   // wholly left
  quad(mixed, 5, 10, 2, 4, 0xFFFF0000);     // ends a pixel short of the left edge
  quad(mixed, 7, 10, 2, 4, 0xFF00FF00);     // reaches the first column
  quad(mixed, 47, 12, 2, 4, 0xFF0000FF);    // reaches the last column
  quad(mixed, 49, 12, 4, 4, 0xFFFF0000);    // wholly right
  quad(mixed, 20, 3, 4, 4, 0xFF00FFFF);     // reaches the first row
  quad(mixed, 20, 36.01f, 4, 4, 0xFFFF0000);  // below, by a sliver
  quad(mixed, -100, -100, 300, 300, 0x40FFFFFF);  // over everything, corners far outside
  const float nan = std::numeric_limits<float>::quiet_NaN();
  mixed.insert(mixed.end(), {{nan, nan, 0, 1, 0xFFFFFFFF, 0, 0}, {nan, 1, 0, 1, 0xFFFFFFFF, 0, 0},
                             {1, nan, 0, 1, 0xFFFFFFFF, 0, 0}});
  const auto scene = [&](bool held) {
    device.SetViewport(0, 0, 64, 48);
    device.Clear(0xFF000000);
    device.SetViewport(8, 6, 40, 30);
    device.SetAlphaBlend(true);
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    if (held)
      device.QueueTriangles(mixed.data(), static_cast<int>(mixed.size()), kScreenLayout);
    else
      device.Draw(mixed.data(), static_cast<int>(mixed.size()), kScreenLayout, Primitive::Triangles);
    device.SetViewport(0, 0, 64, 48);
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
    return pixels;
  };
  const std::vector<uint32_t> direct = scene(false), held = scene(true);
  EXPECT_EQ(held, direct);
  EXPECT_EQ(held[static_cast<size_t>(12 * 64 + 8)] & 0x00FF00u, 0x00FF00u) << "the first column is drawn";
  EXPECT_EQ(held[static_cast<size_t>(12 * 64 + 47)] & 0x0000FFu, 0x0000FFu) << "the last column is drawn";
  EXPECT_EQ(held[static_cast<size_t>(6 * 64 + 21)] & 0x00FFFFu, 0x00FFFFu) << "the first row is drawn";

  // A run made only of triangles beside the viewport sends no draw at all.
  std::vector<V> outside;
  quad(outside, -10, 10, 4, 4, 0xFFFF0000);
  quad(outside, 60, 40, 4, 4, 0xFFFF0000);
  device.SetViewport(8, 6, 40, 30);
  const uint64_t before = device.drawCalls;
  device.QueueTriangles(outside.data(), static_cast<int>(outside.size()), kScreenLayout);
  EXPECT_FALSE(device.HasPendingRun());
  device.Flush();
  EXPECT_EQ(device.drawCalls, before);
}

// A held run sends a corner that two triangles in a row share once, whatever order the quad's
// builder put its corners in; corners that differ in any byte (colour, texture coordinate) stay
// apart, a lone triangle between quads shifts nothing, and the pixels are those of the plain list.
// The rasteriser draws two triangles on an upright rectangle as one, from one triangle's corners:
// a quad with one recoloured corner, or two triangles of their own colours on one rectangle, keep
// their colours. Shading stays right after the run.
TEST_F(DeviceTest, HeldQuadsSendSharedCornersOnceWithoutChangingPixels) {
  const uint32_t tex[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const uint32_t t = device.CreateTexture(2, 2, tex);
  ASSERT_NE(t, 0u);
  const auto corner = [](float x, float y, uint32_t colour, float u, float v) {
    return V{x - 0.5f, y - 0.5f, 0, 1, colour, u, v};
  };
  std::vector<V> run;
  // Bottom-left, top-left, bottom-right / top-right, bottom-right, top-left (the sprite's order).
  const auto sprite = [&](float x, float y, float w, float h, uint32_t colour) {
    const V lb = corner(x, y + h, colour, 0, 1), lt = corner(x, y, colour, 0, 0),
            rb = corner(x + w, y + h, colour, 1, 1), rt = corner(x + w, y, colour, 1, 0);
    run.insert(run.end(), {lb, lt, rb, rt, rb, lt});
  };
  // Top-left, top-right, bottom-right / top-left, bottom-right, bottom-left (the turned sprite's).
  const auto turned = [&](float x, float y, float w, float h, uint32_t colour) {
    const V lt = corner(x, y, colour, 0, 0), rt = corner(x + w, y, colour, 1, 0),
            rb = corner(x + w, y + h, colour, 1, 1), lb = corner(x, y + h, colour, 0, 1);
    run.insert(run.end(), {lt, rt, rb, lt, rb, lb});
  };
  sprite(0, 0, 8, 8, 0xFFFFFFFF);
  run.insert(run.end(),
             {corner(10, 0, 0xFFFFFFFF, 0, 0), corner(14, 0, 0xFFFFFFFF, 1, 0), corner(10, 6, 0xFFFFFFFF, 0, 1)});
  turned(20, 0, 6, 10, 0x80FFFFFF);
  sprite(30, 2, 8, 8, 0xFF808080);
  // Another colour on one shared corner of the second triangle: that corner is sent again, and
  // the triangle is shaded.
  const V lb = corner(40, 10, 0xFFFFFFFF, 0, 1), lt = corner(40, 0, 0xFFFFFFFF, 0, 0),
          rb = corner(48, 10, 0xFFFFFFFF, 1, 1), rt = corner(48, 0, 0xFFFFFFFF, 1, 0);
  V rbRed = rb;
  rbRed.color = 0xFFFF0000;
  run.insert(run.end(), {lb, lt, rb, rt, rbRed, lt});
  // Two triangles on one rectangle, sharing no whole corner.
  const V ab = corner(50, 10, 0xFF0000FF, 0, 1), at = corner(50, 0, 0xFF0000FF, 0, 0),
          bb = corner(58, 10, 0xFF0000FF, 1, 1), bt = corner(58, 0, 0xFF00FF00, 1, 0);
  V atGreen = at, bbGreen = bb;
  atGreen.color = bbGreen.color = 0xFF00FF00;
  run.insert(run.end(), {ab, at, bb, bt, bbGreen, atGreen});
  turned(4, 20, 30, 20, 0xC0FFFFFF);  // over the lone triangle's column, blended
  std::vector<V> plain;
  plain.swap(run);
  sprite(36, 20, 10, 10, 0xFF40FF40);
  sprite(38, 24, 10, 10, 0x80FFFFFF);
  plain.swap(run);
  const auto scene = [&](bool held) {
    device.Clear(0xFF000000);
    device.BindTexture(0, t);
    device.SetAlphaBlend(true);
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    const uint64_t sentBefore = device.verticesSent;
    if (held) {
      device.QueueTriangles(run.data(), static_cast<int>(run.size()), kScreenLayout);
      device.Flush();
      device.QueueTriangles(plain.data(), static_cast<int>(plain.size()), kScreenLayout);
      device.Flush();
    } else {
      device.Draw(run.data(), static_cast<int>(run.size()), kScreenLayout, Primitive::Triangles);
      device.Draw(plain.data(), static_cast<int>(plain.size()), kScreenLayout, Primitive::Triangles);
    }
    const uint64_t sent = device.verticesSent - sentBefore;
    // Shaded, straight after the one-coloured run.
    const V shaded[3] = {corner(50, 20, 0xFFFF0000, 0, 0), corner(62, 20, 0xFF00FF00, 1, 0),
                         corner(50, 40, 0xFF0000FF, 0, 1)};
    device.Draw(shaded, 3, kScreenLayout, Primitive::Triangles);
    device.SetAlphaBlend(false);
    device.BindTexture(0, 0);
    std::vector<uint32_t> pixels(64 * 48);
    EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
    return std::make_pair(pixels, sent);
  };
  const auto [direct, directSent] = scene(false);
  const auto [held, heldSent] = scene(true);
  EXPECT_EQ(held, direct);
  EXPECT_EQ(directSent, run.size() + plain.size());
  // Four quads of four corners, the lone triangle's three, the recoloured quad's five, the
  // two-coloured one's six; then two quads.
  EXPECT_EQ(heldSent, 4u * 4u + 3u + 5u + 6u + 2u * 4u);
  EXPECT_EQ(held[static_cast<size_t>(8 * 64 + 51)], 0xFF0000FFu) << "the first triangle's colour";
  EXPECT_EQ(held[static_cast<size_t>(1 * 64 + 57)], 0xFF00FF00u) << "the second triangle's colour";
}

// A plain list of whole triangle pairs gets a zero-area triangle after it when sent by index; a
// longer list after a shorter one still draws every triangle, and a shorter one after a longer
// one draws none of the longer one's.
TEST_F(DeviceTest, PlainListsOfEveryLengthDrawEveryTriangle) {
  std::vector<V> list;
  for (int n : {4, 1, 2, 3}) {
    device.Clear(0xFF000000);
    list.clear();
    for (int q = 0; q < n; ++q) {
      const float l = 4.0f * static_cast<float>(q) - 0.5f, r = l + 4.0f, t = -0.5f, b = 3.5f;
      const uint32_t c = 0xFF00FF00;
      list.insert(list.end(), {{l, b, 0, 1, c, 0, 0},
                               {l, t, 0, 1, c, 0, 0},
                               {r, b, 0, 1, c, 0, 0},
                               {r, t, 0, 1, c, 0, 0},
                               {r, b, 0, 1, c, 0, 0},
                               {l, t, 0, 1, c, 0, 0}});
    }
    device.Draw(list.data(), static_cast<int>(list.size()), kScreenLayout, Primitive::Triangles);
    for (int q = 0; q < n; ++q) {
      EXPECT_EQ(Pixel(4 * q, 3), 0xFF00FF00u) << n << " quads, quad " << q << ", first triangle";
      EXPECT_EQ(Pixel(4 * q + 3, 0), 0xFF00FF00u) << n << " quads, quad " << q << ", second triangle";
    }
    // The stream buffers keep their storage from the longer list before: nothing of it is drawn.
    for (int q = n; q < 4; ++q) EXPECT_EQ(Pixel(4 * q + 1, 1), 0xFF000000u) << n << " quads, stale quad " << q;
  }
}

TEST_F(DeviceTest, TexturedQuadMapsTexelsOneToOne) {
  std::vector<uint32_t> tex(8 * 4);
  for (size_t i = 0; i < tex.size(); ++i) tex[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x050A0F);
  const uint32_t t = device.CreateTexture(8, 4, tex.data());
  ASSERT_NE(t, 0u);
  device.BindTexture(0, t);
  device.SetStageState(0, StageState::MinFilter, filter::Linear);
  device.SetStageState(0, StageState::MagFilter, filter::Linear);
  Quad(10, 20, 8, 4, 0xFFFFFFFF);
  std::vector<uint32_t> got(8 * 4);
  ASSERT_TRUE(device.ReadPixels(10, 20, 8, 4, got.data()));
  EXPECT_EQ(got, tex);
  EXPECT_EQ(Pixel(9, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(18, 20), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 19), 0xFF000000u);
  EXPECT_EQ(Pixel(10, 24), 0xFF000000u);
}

TEST_F(DeviceTest, UnboundStageReadsWhiteAndVertexColoursAreArgb) {
  Quad(0, 0, 4, 4, 0xFF123456);
  EXPECT_EQ(Pixel(1, 1), 0xFF123456u);
  // Select the diffuse colour only: still the vertex colour.
  device.SetStageState(0, StageState::ColorOp, op::SelectArg2);
  Quad(4, 0, 4, 4, 0xFF00FF00);
  EXPECT_EQ(Pixel(5, 1), 0xFF00FF00u);
}

TEST_F(DeviceTest, TextureStageOperations) {
  const uint32_t texel = 0x80402010;
  const uint32_t t = device.CreateTexture(1, 1, &texel);
  device.BindTexture(0, t);
  struct Case {
    uint32_t colorOp, arg1, arg2;
    uint32_t vertex, expected;
  } cases[] = {
      {op::SelectArg1, arg::Texture, arg::Diffuse, 0xFFFFFFFF, 0x00402010},
      {op::SelectArg2, arg::Texture, arg::Diffuse, 0xFF336699, 0x00336699},
      {op::Add, arg::Texture, arg::Diffuse, 0xFF010203, 0x00412213},
      {op::Modulate, arg::Texture, arg::Diffuse, 0xFF808080, 0x00201008},
  };
  device.SetStageState(0, StageState::AlphaOp, op::SelectArg1);
  device.SetStageState(0, StageState::AlphaArg1, arg::Diffuse);
  int x = 0;
  for (const Case& c : cases) {
    device.SetStageState(0, StageState::ColorOp, c.colorOp);
    device.SetStageState(0, StageState::ColorArg1, c.arg1);
    device.SetStageState(0, StageState::ColorArg2, c.arg2);
    Quad(static_cast<float>(x), 0, 2, 2, c.vertex);
    const uint32_t p = Pixel(x, 0) & 0x00FFFFFF;
    for (int s = 0; s < 24; s += 8)
      EXPECT_NEAR(static_cast<int>((p >> s) & 0xFF), static_cast<int>((c.expected >> s) & 0xFF), 1)
          << "op " << c.colorOp << " shift " << s;
    x += 2;
  }
}

TEST_F(DeviceTest, BlendingAndAlphaTest) {
  device.Clear(0xFF0000FF);
  device.SetAlphaBlend(true);
  device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
  Quad(0, 0, 2, 2, 0x80FF0000);
  const uint32_t p = Pixel(0, 0);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1);

  device.SetBlendFunc(Blend::One, Blend::One);
  Quad(2, 0, 2, 2, 0xFF00FF00);
  EXPECT_EQ(Pixel(2, 0) & 0xFFFFFF, 0x0000FFFFu);  // blue + green

  // Alpha test: greater than the reference passes.
  device.SetBlendFunc(Blend::One, Blend::Zero);
  device.SetAlphaTest(true);
  device.SetAlphaRef(2);
  Quad(4, 0, 1, 1, 0x02FFFFFF);
  Quad(5, 0, 1, 1, 0x03FFFFFF);
  EXPECT_EQ(Pixel(4, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(5, 0) & 0xFFFFFF, 0x00FFFFFFu);
}

// A held run goes to GL with cheaper states wherever its vertices and texels show that they put
// down the same pixels: no alpha test where it drops only what straight alpha blending leaves as
// it was, no blending for opaque texels at full vertex alpha (nor for texels of alpha 0 or 255
// sampled unfiltered, which the alpha test sorts), no filtering of texels laid on pixels. Every
// other run keeps the states asked for. Each case draws a held run and the same triangles as a
// plain draw (which always takes the asked states) over the same background, reads GL's states
// right after the run, and compares the pixels.
TEST_F(DeviceTest, HeldRunsTakeCheaperStatesWithTheSamePixels) {
  const auto texture = [&](uint32_t odd) {
    std::vector<uint32_t> texels(16);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0B1723);
    texels[5] = odd;
    return device.CreateTexture(4, 4, texels.data());
  };
  const uint32_t opaque = texture(0xFF405060), seeThrough = texture(0x00405060), half = texture(0x80405060);
  const uint32_t nearlyOpaque = texture(0xFE405060), faint = texture(0x02405060);
  ASSERT_TRUE(opaque && seeThrough && half && nearlyOpaque && faint);
  struct Case {
    const char* name;
    uint32_t texture, colour;
    Blend dst;
    bool alphaTest;
    uint32_t ref;
    bool texelOnPixel;
    float side;  // 4: the 4 x 4 texture texel on pixel; 7: stretched
    bool scaledOutput;
    bool blend, tested, nearest;  // what GL should have
  } cases[] = {
      {"white over see-through texels", seeThrough, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 0, false, 7, false, true,
       false, false},
      {"half alpha texel", half, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 0, false, 7, false, true, false, false},
      {"tinted vertex", seeThrough, 0xFFFF8040, Blend::InvSrcAlpha, true, 0, false, 7, false, true, false, false},
      {"alpha reference 2", seeThrough, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, false, 7, false, true, true, false},
      {"additive blend", seeThrough, 0xFFFFFFFF, Blend::One, true, 0, false, 7, false, true, true, false},
      {"opaque texels", opaque, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, false, 7, false, false, false, false},
      {"opaque texels, tinted", opaque, 0xFF80FF80, Blend::InvSrcAlpha, true, 2, false, 7, false, false, false, false},
      {"opaque texels, faded vertex", opaque, 0xC0FFFFFF, Blend::InvSrcAlpha, true, 2, false, 7, false, true, true,
       false},
      {"opaque texels, reference 255", opaque, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 255, false, 7, false, true, true,
       false},
      {"one texel below full alpha", nearlyOpaque, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, false, 7, false, true, true,
       false},
      // Unfiltered at full vertex alpha, each fragment's alpha is a texel's: 0 or 255 (the alpha test
      // drops the first, the second replaces the pixel), or none between 0 and the reference.
      {"texel on pixel", seeThrough, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, true, 4, false, false, true, true},
      {"texel on pixel, no alpha test asked", seeThrough, 0xFFFFFFFF, Blend::InvSrcAlpha, false, 2, true, 4, false,
       false, true, true},
      {"texel on pixel, a half alpha texel", half, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, true, 4, false, true, false,
       true},
      {"texel on pixel, a texel at the reference", faint, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, true, 4, false, true,
       true, true},
      {"texel on pixel, a reference above the least alpha", half, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 0x80, true, 4,
       false, true, true, true},
      {"texel on pixel, additive", seeThrough, 0xFFFFFFFF, Blend::One, true, 2, true, 4, false, true, true, true},
      {"texel on pixel, tinted", half, 0x80FFFFFF, Blend::InvSrcAlpha, true, 2, true, 4, false, true, true, true},
      {"texel on pixel scaled onto the window", seeThrough, 0xFFFFFFFF, Blend::InvSrcAlpha, true, 2, true, 4, true,
       true, true, false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.SetLogicalSize(c.scaledOutput ? 32 : 0, c.scaledOutput ? 24 : 0);
    const float l = 2 - 0.5f, t = 2 - 0.5f, r = l + c.side, b = t + c.side;
    const V quad[6] = {{l, b, 0, 1, c.colour, 0, 1}, {l, t, 0, 1, c.colour, 0, 0}, {r, b, 0, 1, c.colour, 1, 1},
                       {r, t, 0, 1, c.colour, 1, 0}, {r, b, 0, 1, c.colour, 1, 1}, {l, t, 0, 1, c.colour, 0, 0}};
    const auto scene = [&](bool held) {
      device.SetAlphaBlend(false);
      device.SetAlphaTest(false);
      device.BindTexture(0, 0);
      device.Clear(0xFF000000);
      Quad(0, 0, 6, 12, 0xFF2080C0);
      Quad(6, 0, 6, 12, 0x80F0A010);
      device.BindTexture(0, c.texture);
      device.SetStageState(0, StageState::MinFilter, filter::Linear);
      device.SetStageState(0, StageState::MagFilter, filter::Linear);
      device.SetAlphaBlend(true);
      device.SetBlendFunc(Blend::SrcAlpha, c.dst);
      device.SetAlphaTest(c.alphaTest);
      device.SetAlphaRef(c.ref);
      if (held) {
        device.QueueTriangles(quad, 6, kScreenLayout, nullptr, c.texelOnPixel);
        device.Flush();
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.blend);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.tested);
        GLint mag = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
        EXPECT_EQ(mag, c.nearest ? GL_NEAREST : GL_LINEAR);
      } else {
        device.Draw(quad, 6, kScreenLayout, Primitive::Triangles);
      }
      std::vector<uint32_t> pixels;
      int w = 0, h = 0;
      EXPECT_TRUE(device.ReadBackBuffer(pixels, w, h));
      return pixels;
    };
    const std::vector<uint32_t> direct = scene(false), held = scene(true);
    EXPECT_EQ(held, direct);
    // The next plain draw takes the states asked for again.
    Quad(20, 20, 2, 2, 0xFFFFFFFF);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, c.alphaTest);
  }
  device.SetLogicalSize(0, 0);

  // Point sampling gives each fragment a texel's alpha whatever the quad's size.
  struct PointCase {
    uint32_t texture;
    bool blend, tested;
  };
  for (const PointCase& p :
       {PointCase{seeThrough, false, true}, PointCase{faint, true, true}, PointCase{half, true, false}}) {
    const auto scene = [&](bool held) {
      const uint32_t tex = p.texture;
      device.SetAlphaBlend(false);
      device.BindTexture(0, 0);
      device.Clear(0xFF000000);
      Quad(0, 0, 12, 12, 0xFF2080C0);
      device.BindTexture(0, tex);
      device.SetStageState(0, StageState::MinFilter, filter::Point);
      device.SetStageState(0, StageState::MagFilter, filter::Point);
      device.SetAlphaBlend(true);
      device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
      device.SetAlphaTest(true);
      device.SetAlphaRef(2);
      const V quad[6] = {{1.5f, 9.5f, 0, 1, 0xFFFFFFFF, 0, 1}, {1.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                         {9.5f, 9.5f, 0, 1, 0xFFFFFFFF, 1, 1}, {9.5f, 1.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                         {9.5f, 9.5f, 0, 1, 0xFFFFFFFF, 1, 1}, {1.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 0}};
      if (held) {
        device.QueueTriangles(quad, 6, kScreenLayout);
        device.Flush();
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, p.blend);
        EXPECT_EQ(glIsEnabled(GL_ALPHA_TEST) == GL_TRUE, p.tested);
      } else {
        device.Draw(quad, 6, kScreenLayout, Primitive::Triangles);
      }
      std::vector<uint32_t> pixels(64 * 48);
      EXPECT_TRUE(device.ReadPixels(0, 0, 64, 48, pixels.data()));
      return pixels;
    };
    EXPECT_EQ(scene(true), scene(false));
  }

  // Lit vertices take the lighting's colours: their own full alpha shows nothing then.
  device.SetLighting(true);
  device.SetAlphaBlend(true);
  device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
  device.SetStageState(0, StageState::MinFilter, filter::Linear);
  device.SetStageState(0, StageState::MagFilter, filter::Linear);
  device.BindTexture(0, opaque);
  const V quad[6] = {{0, 4, 0, 1, 0xFFFFFFFF, 0, 1}, {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {4, 4, 0, 1, 0xFFFFFFFF, 1, 1},
                     {4, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {4, 4, 0, 1, 0xFFFFFFFF, 1, 1}, {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}};
  device.QueueTriangles(quad, 6, kScreenLayout);
  device.Flush();
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  device.SetLighting(false);

  // Opaque texels that become see-through in an update are blended again.
  device.QueueTriangles(quad, 6, kScreenLayout);
  device.Flush();
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  const uint32_t clear = 0x10203040;
  device.UpdateTexture(opaque, 1, 1, 1, 1, &clear);
  device.QueueTriangles(quad, 6, kScreenLayout);
  device.Flush();
  EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "after a see-through texel came in";
  std::vector<uint32_t> all(16, 0xFF102030);
  device.UpdateTexture(opaque, 0, 0, 4, 4, all.data());
  device.QueueTriangles(quad, 6, kScreenLayout);
  device.Flush();
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "after the whole texture came in opaque";
}

TEST_F(DeviceTest, CullModesFollowScreenWinding) {
  // The quad's triangles wind clockwise on screen, as the engine's builders make them.
  struct Case {
    Cull mode;
    bool visible;
  } cases[] = {{Cull::CounterClockwise, true}, {Cull::Clockwise, false}, {Cull::None, true}};
  std::string error;
  RenderTarget rt;
  ASSERT_TRUE(device.CreateRenderTarget(8, 8, rt, error)) << error;
  for (const Case& c : cases) {
    device.Clear(0xFF000000);
    device.SetCull(c.mode);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(1, 1) == 0xFFFFFFFFu, c.visible) << static_cast<int>(c.mode);
    device.BeginRenderTarget(rt);
    device.Clear(0xFF000000);
    Quad(0, 0, 4, 4, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(1, 1) == 0xFFFFFFFFu, c.visible) << "in target " << static_cast<int>(c.mode);
    device.EndRenderTarget();
  }
  device.DeleteRenderTarget(rt);
}

TEST_F(DeviceTest, ViewportClipsAndClearStaysInside) {
  device.SetViewport(8, 8, 4, 4);
  device.Clear(0xFFFF0000);
  Quad(0, 0, 64, 48, 0xFF00FF00);  // pixel coordinates stay those of the whole target
  EXPECT_EQ(Pixel(9, 9), 0xFF00FF00u);
  EXPECT_EQ(Pixel(7, 9), 0xFF000000u);
  EXPECT_EQ(Pixel(12, 9), 0xFF000000u);
  device.SetViewport(0, 0, 64, 48);
  EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
}

// Sprites reach over the window's edges all the time, and GL's viewport is widened past a whole
// window's (or render target's) edges for them: drawn over the edges, in pixels or through the
// transforms, a quad covers the pixels it did. A viewport smaller than the target, and a scaled
// output with bars beside it, still keep every pixel inside.
TEST_F(DeviceTest, QuadsOverTheEdgesCoverTheirPixelsAndNothingSpillsPastASmallerViewport) {
  // A diamond: its top, right, bottom and left corners.
  struct W {
    float x, y, z;
    uint32_t color;
    float u, v;
  };
  static_assert(sizeof(W) == 24);
  constexpr uint32_t kGreen = 0xFF20C040, kBlack = 0xFF000000;
  const auto diamond = [&](float cx, float cy, float r, bool world) {
    const float xs[6] = {cx, cx + r, cx, cx, cx - r, cx}, ys[6] = {cy - r, cy, cy + r, cy + r, cy, cy - r};
    if (world) {
      W w[6];
      for (int i = 0; i < 6; ++i) w[i] = {xs[i], ys[i], 0.5f, kGreen, 0, 0};
      device.Draw(w, 6, kWorldLayout, Primitive::Triangles);
    } else {
      V v[6];
      for (int i = 0; i < 6; ++i) v[i] = {xs[i], ys[i], 0, 1, kGreen, 0, 0};
      device.Draw(v, 6, kScreenLayout, Primitive::Triangles);
    }
  };
  device.SetCull(Cull::None);
  device.BindTexture(0, 0);
  // Direct3D's off-centre orthographic projection of the whole 64 x 48 window: a world x of n is the
  // left edge of pixel n.
  const float projection[16] = {1.0f / 32, 0, 0, 0, 0, -1.0f / 24, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  device.SetTransform(Transform::Projection, projection);

  struct Case {
    const char* name;
    float cx, cy, r;
    bool world;
    int in[2], out[2];  // a pixel the diamond covers, and one near it that it does not
  };
  const Case cases[] = {
      {"inside", 32, 24, 5, false, {32, 20}, {32, 18}},
      {"over the left edge", 2, 24, 10, false, {0, 24}, {1, 13}},
      {"over the right edge", 61, 24, 10, false, {63, 24}, {62, 13}},
      {"over the top edge", 32, 2, 10, false, {32, 0}, {20, 0}},
      {"over the bottom edge", 32, 45, 10, false, {32, 47}, {44, 47}},
      {"over three edges", 32, 24, 40, false, {0, 24}, {0, 0}},
      {"through the transforms, over the right edge", 62, 24, 10, true, {63, 24}, {63, 15}},
      {"through the transforms, over the top edge", 32, 2, 10, true, {31, 0}, {20, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device.Clear(kBlack);
    diamond(c.cx, c.cy, c.r, c.world);
    EXPECT_EQ(Pixel(c.in[0], c.in[1]), kGreen);
    EXPECT_EQ(Pixel(c.out[0], c.out[1]), kBlack);
  }

  // A render target drawn whole.
  std::string error;
  RenderTarget target;
  ASSERT_TRUE(device.CreateRenderTarget(16, 8, target, error)) << error;
  device.BeginRenderTarget(target);
  device.Clear(kBlack);
  diamond(1, 4, 6, false);
  device.EndRenderTarget();
  std::vector<uint32_t> texels;
  ASSERT_TRUE(device.ReadRenderTarget(target, texels));
  ASSERT_EQ(texels.size(), 16u * 8u);
  EXPECT_EQ(texels[4 * 16 + 0], kGreen);  // row 4: the left corner, past the edge
  EXPECT_EQ(texels[4 * 16 + 6], kGreen);
  EXPECT_EQ(texels[1 * 16 + 6], kBlack);
  device.DeleteRenderTarget(target);

  // A viewport inside the window, and the output scaled into the middle of the window, keep to
  // themselves whatever reaches past them.
  device.Clear(kBlack);
  device.SetViewport(8, 8, 16, 16);
  diamond(16, 16, 30, false);
  diamond(16, 16, 30, true);
  device.SetViewport(0, 0, 64, 48);
  EXPECT_EQ(Pixel(8, 8), kGreen);
  EXPECT_EQ(Pixel(23, 23), kGreen);
  for (const auto& [x, y] : {std::pair{7, 8}, {8, 7}, {24, 23}, {23, 24}, {0, 0}, {63, 47}})
    EXPECT_EQ(Pixel(x, y), kBlack) << x << ", " << y;
  device.SetLogicalSize(32, 32);  // 64 x 48 drawable: scaled by 1.5 into 48 x 48 at x 8
  device.Clear(kBlack);
  diamond(16, 16, 40, false);
  device.SetLogicalSize(0, 0);
  EXPECT_EQ(Pixel(8, 0), kGreen);
  EXPECT_EQ(Pixel(55, 47), kGreen);
  for (const auto& [x, y] : {std::pair{7, 0}, {56, 47}, {0, 24}, {63, 24}})
    EXPECT_EQ(Pixel(x, y), kBlack) << x << ", " << y;
}

TEST_F(DeviceTest, RenderTargetTopRowIsVZero) {
  std::string error;
  RenderTarget rt;
  ASSERT_TRUE(device.CreateRenderTarget(4, 4, rt, error)) << error;
  device.BeginRenderTarget(rt);
  device.Clear(0xFF0000FF);
  Quad(0, 0, 4, 1, 0xFFFF0000);  // the top row red
  device.EndRenderTarget();
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device.ReadRenderTarget(rt, pixels));
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[4], 0xFF0000FFu);
  // Drawn onto the screen with v = 0 at the top, the red row lands on top.
  device.BindTexture(0, rt.texture);
  Quad(20, 20, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(21, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(21, 21), 0xFF0000FFu);
  device.BindTexture(0, 0);
  device.DeleteRenderTarget(rt);
  EXPECT_EQ(device.TextureCount(), 0u);
}

// A large target given back is handed out again for the same size: it must come back as a new
// one does (transparent black), and a stage still naming it must read white as after a deletion.
TEST_F(DeviceTest, KeptRenderTargetComesBackCleared) {
  std::string error;
  RenderTarget first;
  ASSERT_TRUE(device.CreateRenderTarget(512, 512, first, error)) << error;
  device.BeginRenderTarget(first);
  device.Clear(0xFFFF0000);
  device.EndRenderTarget();
  device.BindTexture(0, first.texture);
  const uint32_t texture = first.texture;
  device.DeleteRenderTarget(first);
  EXPECT_EQ(first.texture, 0u);
  Quad(30, 30, 2, 2, 0xFF00FF00);
  EXPECT_EQ(Pixel(30, 30), 0xFF00FF00u);  // white texel times the vertex colour

  RenderTarget again;
  ASSERT_TRUE(device.CreateRenderTarget(512, 512, again, error)) << error;
  EXPECT_EQ(again.texture, texture);
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device.ReadRenderTarget(again, pixels));
  ASSERT_EQ(pixels.size(), 512u * 512u);
  EXPECT_EQ(pixels.front(), 0u);
  EXPECT_EQ(pixels.back(), 0u);
  // Another size gets a target of its own.
  RenderTarget other;
  ASSERT_TRUE(device.CreateRenderTarget(256, 512, other, error)) << error;
  EXPECT_NE(other.texture, texture);
  device.DeleteRenderTarget(again);
  device.DeleteRenderTarget(other);
}

// A target made ready ahead is the one the next request of its size gets; asking twice keeps one.
TEST_F(DeviceTest, SpareRenderTargetMadeAheadServesTheNextRequest) {
  const size_t before = device.TextureCount();
  device.KeepSpareRenderTarget(512, 512);
  device.KeepSpareRenderTarget(512, 512);
  EXPECT_EQ(device.TextureCount(), before + 1);
  device.KeepSpareRenderTarget(4, 4);  // small targets are cheap: none is kept
  EXPECT_EQ(device.TextureCount(), before + 1);
  std::string error;
  RenderTarget target;
  ASSERT_TRUE(device.CreateRenderTarget(512, 512, target, error)) << error;
  EXPECT_EQ(device.TextureCount(), before + 1);
  device.BeginRenderTarget(target);
  device.Clear(0xFF00FF00);
  device.EndRenderTarget();
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(device.ReadRenderTarget(target, pixels));
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  device.DeleteRenderTarget(target);
}

// Runs of sprites that each bind a texture of their own are one upload and one draw apiece: the
// stream buffers stay bound from one draw to the next, and InvalidateState unbinds them for a loop
// that draws from client memory next.
TEST_F(DeviceTest, StreamBuffersStayBoundUntilStateIsInvalidated) {
  const auto bound = [](GLenum which) {
    GLint name = 0;
    glGetIntegerv(which, &name);
    return name;
  };
  Quad(2, 2, 4, 4, 0xFFFF0000);
  device.Flush();
  EXPECT_NE(bound(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_NE(bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  device.InvalidateState();
  EXPECT_EQ(bound(GL_ARRAY_BUFFER_BINDING), 0);
  EXPECT_EQ(bound(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
  const float l = 19.5f, t = 19.5f, r = 23.5f, b = 23.5f;
  const V quad[6] = {{l, b, 0, 1, 0xFF00FF00, 0, 1}, {l, t, 0, 1, 0xFF00FF00, 0, 0}, {r, b, 0, 1, 0xFF00FF00, 1, 1},
                     {r, t, 0, 1, 0xFF00FF00, 1, 0}, {r, b, 0, 1, 0xFF00FF00, 1, 1}, {l, t, 0, 1, 0xFF00FF00, 0, 0}};
  RawDrawQuads(quad, 1, nullptr, 0, 1, 64, 48);
  device.InvalidateState();
  EXPECT_EQ(Pixel(21, 21), 0xFF00FF00u);
  EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
}

TEST_F(DeviceTest, LinesAndIndexedDraws) {
  V line[2] = {{2, 5, 0, 1, 0xFFFFFFFF, 0, 0}, {12, 5, 0, 1, 0xFFFFFFFF, 0, 0}};
  device.Draw(line, 2, kScreenLayout, Primitive::Lines);
  EXPECT_EQ(Pixel(6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(6, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(6, 6), 0xFF000000u);
  V quad[4] = {{29.5f, 29.5f, 0, 1, 0xFF00FF00, 0, 0},
               {31.5f, 29.5f, 0, 1, 0xFF00FF00, 0, 0},
               {29.5f, 31.5f, 0, 1, 0xFF00FF00, 0, 0},
               {31.5f, 31.5f, 0, 1, 0xFF00FF00, 0, 0}};
  const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  device.SetCull(Cull::None);
  device.Draw(quad, 4, kScreenLayout, Primitive::Triangles, idx, 6);
  EXPECT_EQ(Pixel(30, 30), 0xFF00FF00u);
  EXPECT_EQ(Pixel(31, 31), 0xFF00FF00u);
  EXPECT_EQ(Pixel(32, 32), 0xFF000000u);
}

TEST_F(DeviceTest, LogicalSizeScalesIntoCentredRectangle) {
  // 64x48 drawable, 32x32 logical: scale 1.5 into a 48x48 rectangle at x 8.
  device.SetLogicalSize(32, 32);
  int x, y, w, h;
  device.OutputRect(x, y, w, h);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 48);
  device.ClearOutsideOutput();
  device.Clear(0xFFFF0000);
  std::vector<uint32_t> shot;
  int sw, sh;
  ASSERT_TRUE(device.ReadBackBuffer(shot, sw, sh));
  ASSERT_EQ(sw, 48);
  ASSERT_EQ(sh, 48);
  EXPECT_EQ(shot[0], 0xFFFF0000u);
  device.SetLogicalSize(0, 0);
  EXPECT_EQ(device.TargetWidth(), 64);
  uint32_t p = 0;
  ASSERT_TRUE(device.ReadPixels(2, 2, 1, 1, &p));
  EXPECT_EQ(p, 0xFF000000u);  // outside the scaled rectangle
}

// However fast frames are presented, a frame starts only when at most the allowed number of
// earlier frames is still queued; the frames still draw what they drew, and a device detached
// with frames queued lets them go.
TEST_F(DeviceTest, FramesQueuedAheadStayWithinTheBound) {
  for (const int ahead : {0, 1, 2}) {
    for (int frame = 0; frame < 6; ++frame) {
      device.BoundFramesAhead(ahead);
      EXPECT_LE(device.QueuedFrames(), static_cast<size_t>(ahead)) << "ahead " << ahead << ", frame " << frame;
      device.Clear(0xFF000000);
      Quad(0, 0, 64, 48, frame % 2 ? 0xFF00FF00 : 0xFF0000FF);
      device.Present();
    }
  }
  device.BoundFramesAhead(1);
  Quad(4, 4, 8, 8, 0xFFFF0000);
  EXPECT_EQ(Pixel(5, 5), 0xFFFF0000u);
  device.BoundFramesAhead(2);
  device.Present();
  device.BoundFramesAhead(2);
  EXPECT_GT(device.QueuedFrames(), 0u);
  device.Detach();
  EXPECT_EQ(device.QueuedFrames(), 0u);
  std::string error;
  ASSERT_TRUE(device.Attach(window.Handle(), error)) << error;
  device.BoundFramesAhead(1);
  EXPECT_LE(device.QueuedFrames(), 1u);
}

// A backdrop drawn alike frame after frame is shown from the copy kept of it, under the frame's
// own foreground, with the pixels of drawing it; and whatever changes what it draws (a corner, a
// texture's texels, a render target drawn again, a state, the clear, a texture made anew, the
// logical size) has it drawn again, until it has been drawn alike twice and is kept anew.
TEST_F(DeviceTest, ABackdropDrawnAlikeIsShownFromItsCopyAndAnyChangeDrawsItAgain) {
  struct Scene {
    uint32_t clear = 0xFF102030;
    float shift = 0.0f;
    uint32_t alpha = 0x80;
    uint32_t magFilter = filter::Linear;
    int texels = 0;  // which of the ground's pictures
    uint32_t targetColour = 0xFF00FF00;
    bool newTexture = false;
    int logicalWidth = 0;
  };
  const uint32_t pictures[2][4] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF},
                                   {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}};
  uint32_t ground = device.CreateTexture(2, 2, pictures[0]);
  const uint32_t spriteTexels[4] = {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00};
  const uint32_t sprite = device.CreateTexture(2, 2, spriteTexels);
  ASSERT_NE(ground, 0u);
  ASSERT_NE(sprite, 0u);
  std::string error;
  RenderTarget target;
  ASSERT_TRUE(device.CreateRenderTarget(4, 4, target, error)) << error;
  Scene loaded;
  bool groundNew = false;
  const auto frame = [&](const Scene& scene, bool mark, int step) {
    // What the scene's textures hold is set before its frame, as a game loads and draws them.
    if (scene.texels != loaded.texels) device.UpdateTexture(ground, 0, 0, 2, 2, pictures[scene.texels]);
    if (scene.newTexture != groundNew) {
      device.DeleteTexture(ground);
      ground = device.CreateTexture(2, 2, pictures[scene.texels]);
      groundNew = scene.newTexture;
    }
    if (scene.targetColour != loaded.targetColour) {
      device.BeginRenderTarget(target);
      device.Clear(scene.targetColour);
      device.EndRenderTarget();
    }
    if (scene.logicalWidth != loaded.logicalWidth)
      device.SetLogicalSize(scene.logicalWidth, scene.logicalWidth ? 48 : 0);
    loaded = scene;
    device.Clear(scene.clear);
    // The backdrop: a filtered, stretched ground, a blended quad over it, a render target's texels,
    // and a line drawn at once.
    device.SetAlphaBlend(true);
    device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
    device.BindTexture(0, ground);
    device.SetStageState(0, StageState::MinFilter, filter::Linear);
    device.SetStageState(0, StageState::MagFilter, scene.magFilter);
    V v[6];
    Corners(2 + scene.shift, 2, 40, 30, 0xFFFFFFFF, v);
    device.QueueTriangles(v, 6, kScreenLayout);
    Corners(20, 10, 30, 30, scene.alpha << 24 | 0xFFFFFF, v);
    device.QueueTriangles(v, 6, kScreenLayout);
    device.SetStageState(0, StageState::MinFilter, filter::Point);
    device.SetStageState(0, StageState::MagFilter, filter::Point);
    device.BindTexture(0, target.texture);
    Corners(44, 4, 8, 8, 0xFFFFFFFF, v);
    device.QueueTriangles(v, 6, kScreenLayout);
    device.BindTexture(0, 0);
    const V line[2] = {{1, 40, 0, 1, 0xFFFF00FF, 0, 0}, {60, 40, 0, 1, 0xFFFF00FF, 0, 0}};
    device.Draw(line, 2, kScreenLayout, Primitive::Lines);
    if (mark) device.MarkBackdrop();
    // The foreground moves every frame.
    device.BindTexture(0, sprite);
    Corners(static_cast<float>(4 + step % 5 * 6), 20, 6, 6, 0xFFFFFFFF, v);
    device.QueueTriangles(v, 6, kScreenLayout);
    device.BindTexture(0, 0);
    device.SetAlphaBlend(false);
    return PresentedFrame();
  };
  // Each change on top of the ones before it.
  const std::vector<std::pair<const char*, void (*)(Scene&)>> changes = {
      {"nothing", [](Scene&) {}},
      {"a corner moves", [](Scene& s) { s.shift = 1.0f; }},
      {"the ground's texels", [](Scene& s) { s.texels = 1; }},
      {"the render target drawn again", [](Scene& s) { s.targetColour = 0xFF0000FF; }},
      {"a vertex alpha", [](Scene& s) { s.alpha = 0x40; }},
      {"a filter", [](Scene& s) { s.magFilter = filter::Point; }},
      {"the clear", [](Scene& s) { s.clear = 0xFF302010; }},
      {"the ground made anew", [](Scene& s) { s.newTexture = true; }},
      {"the logical size", [](Scene& s) { s.logicalWidth = 32; }},
  };
  Scene scene;
  int step = 0;
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change(scene);
    std::vector<std::vector<uint32_t>> expected;
    for (int k = 0; k < 5; ++k) expected.push_back(frame(scene, false, step + k));
    const uint64_t kept = device.backdropsKept, shown = device.backdropsShown;
    // The first frame marks (recording starts with the next), the second records, the third
    // finds it drawn alike and keeps it, the fourth and fifth show the copy.
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(frame(scene, true, step + k), expected[static_cast<size_t>(k)]) << "frame " << k;
      EXPECT_EQ(device.backdropsKept - kept, k >= 2 ? 1u : 0u) << "frame " << k;
      EXPECT_EQ(device.backdropsShown - shown, k >= 3 ? static_cast<uint64_t>(k - 2) : 0u) << "frame " << k;
    }
    step += 5;
  }
  device.SetLogicalSize(0, 0);
  device.DeleteRenderTarget(target);
  device.DeleteTexture(ground);
  device.DeleteTexture(sprite);
}

// A frame that shows a backdrop from its copy makes no clear of the window (the copy covers every
// pixel of it); any other way of reaching the window after the clear has it made first: drawing
// at once, drawing into a render target, reading the window, a backdrop drawn otherwise.
TEST_F(DeviceTest, AClearIsLeftOutUnderAShownBackdropAndMadeBeforeAnythingElseReachesTheWindow) {
  const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const uint32_t ground = device.CreateTexture(2, 2, texels);
  ASSERT_NE(ground, 0u);
  std::string error;
  RenderTarget target;
  ASSERT_TRUE(device.CreateRenderTarget(8, 8, target, error)) << error;
  constexpr uint32_t kGroundClear = 0xFF102030, kOtherClear = 0xFF405060, kLine = 0xFFFF00FF;
  const auto read = [&] {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(device.ReadBackBuffer(pixels, w, h));
    return pixels;
  };
  const auto queueGround = [&](float shift) {
    device.BindTexture(0, ground);
    V v[6];
    Corners(4 + shift, 4, 20, 16, 0xFFFFFFFF, v);
    device.QueueTriangles(v, 6, kScreenLayout);
    device.BindTexture(0, 0);
  };
  // A frame of the ground alone, marked as the backdrop: its pixels as the frame ends.
  const auto groundFrame = [&](float shift) {
    device.Clear(kGroundClear);
    queueGround(shift);
    device.MarkBackdrop();
    const std::vector<uint32_t> pixels = read();
    device.Present();
    return pixels;
  };
  // Until the copy is kept, every frame clears; then the frames shown from it clear nothing.
  std::vector<uint32_t> drawn;
  for (int k = 0; k < 3; ++k) {
    const uint64_t clears = device.clearsMade;
    drawn = groundFrame(0);
    EXPECT_EQ(device.clearsMade - clears, 1u) << "frame " << k;
  }
  ASSERT_EQ(device.backdropsKept, 1u);
  const auto shownFrame = [&] {
    const uint64_t clears = device.clearsMade, shown = device.backdropsShown;
    EXPECT_EQ(groundFrame(0), drawn);
    EXPECT_EQ(device.backdropsShown - shown, 1u);
    EXPECT_EQ(device.clearsMade - clears, 0u);
  };
  shownFrame();
  // Frames after which the copy is still the one kept; each starts from a frame shown from it.
  const auto lineAt = [](std::vector<uint32_t> p) {
    for (int x = 1; x < 60; ++x) p[static_cast<size_t>(40 * 64 + x)] = kLine;
    return p;
  };
  const std::vector<uint32_t> cleared(64 * 48, kOtherClear);
  const std::vector<uint32_t> groundOverOther = [&] {
    std::vector<uint32_t> p = drawn;
    for (uint32_t& c : p)
      if (c == kGroundClear) c = kOtherClear;
    return p;
  }();
  struct Case {
    const char* what;
    std::function<void()> frame;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {"nothing drawn", [] {}, cleared},
      {"a line drawn at once",
       [&] {
         const V line[2] = {{1, 40, 0, 1, kLine, 0, 0}, {60, 40, 0, 1, kLine, 0, 0}};
         device.Draw(line, 2, kScreenLayout, Primitive::Lines);
       },
       lineAt(cleared)},
      {"a render target drawn",
       [&] {
         device.BeginRenderTarget(target);
         device.Clear(0xFF00FF00);
         V v[6];
         Corners(0, 0, 4, 4, 0xFFFFFFFF, v);
         device.QueueTriangles(v, 6, kScreenLayout);
         device.EndRenderTarget();
       },
       cleared},
      {"the ground moved", [&] { queueGround(1); }, {}},
      {"the ground marked over another clear",
       [&] {
         queueGround(0);
         device.MarkBackdrop();
       },
       groundOverOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t clears = device.clearsMade, shown = device.backdropsShown;
    device.Clear(kOtherClear);
    c.frame();
    const std::vector<uint32_t> pixels = read();
    device.Present();
    EXPECT_EQ(device.backdropsShown, shown);
    EXPECT_GE(device.clearsMade - clears, 1u);
    if (!c.expected.empty()) {
      EXPECT_EQ(pixels, c.expected);
    } else {
      // Moved by a pixel: the clear shows in the column the ground left.
      EXPECT_EQ(pixels[static_cast<size_t>(10 * 64 + 4)], kOtherClear);
      EXPECT_NE(pixels[static_cast<size_t>(10 * 64 + 24)], kOtherClear);
    }
    // Two frames alike again, and the copy shows once more.
    groundFrame(0);
    groundFrame(0);
    shownFrame();
  }
  device.DeleteRenderTarget(target);
  device.DeleteTexture(ground);
}

// A backdrop shown from its copy waits with the frame's runs after it, and what their opaque
// quads replace is left out of it, cell by cell of the grid the covers lie in; each frame's
// pixels are those of the same frame drawn without a backdrop. A window of several cells, with
// the foreground across the cells' edges. A sprite faded below full alpha covers nothing, and the
// copy goes whole under it.
TEST_F(DeviceTest, AShownBackdropLeavesOutWhatLaterOpaqueQuadsCover) {
  constexpr int kWidth = 256, kHeight = 192, kSide = 16;
  device.Detach();
  window.Close();
  std::string error;
  ASSERT_TRUE(window.Open(kWidth, kHeight, error)) << error;
  ASSERT_TRUE(device.Attach(window.Handle(), error)) << error;
  std::vector<uint32_t> groundTexels(kWidth * kHeight);
  for (uint32_t i = 0; i < groundTexels.size(); ++i) groundTexels[i] = 0xFF000000u | (i * 0x1F3D5Bu & 0xFFFFFFu);
  const uint32_t ground = device.CreateTexture(kWidth, kHeight, groundTexels.data());
  // An atlas whose sprite is a body with a soft rim over a clear margin, beside an opaque picture.
  std::vector<uint32_t> image(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool margin = x < 2 || x >= 14 || y >= 14, rim = x < 3 || x >= 13 || y >= 13;
      const uint32_t alpha = margin ? 0 : rim ? 0x80 : 0xFF;
      image[static_cast<size_t>(y * kSide + x)] =
          alpha << 24 | (static_cast<uint32_t>(x * 0x0B0713 + y * 0x050B11) & 0xFFFFFFu);
    }
  const uint32_t atlas = device.CreateTexture(64, 32, nullptr);
  ASSERT_TRUE(ground && atlas);
  const std::vector<uint32_t> beside(40 * 32, 0xFF336699u);
  device.UpdateTexture(atlas, 24, 0, 40, 32, beside.data());
  device.UpdateTexture(atlas, 4, 8, kSide, kSide, image.data());
  const uint32_t panelTexels[4] = {0xFF804020, 0xFF208040, 0xFF402080, 0xFF808080};
  const uint32_t panel = device.CreateTexture(2, 2, panelTexels);
  ASSERT_NE(panel, 0u);
  struct Case {
    const char* name;
    uint32_t spriteColour;  // 0: no sprite
    bool panel;             // an opaque panel, unblended, over four cells
    long covered;           // -1: some, no more than the sprite's opaque texels
  } cases[] = {
      {"an atlas sprite's opaque body across a cell's edge", 0xFFFFFFFF, false, -1},
      {"the sprite half faded", 0x80FFFFFF, false, 0},
      {"an opaque panel drawn unblended", 0, true, 40 * 30},
      {"the panel and the faded sprite over it", 0x80FFFFFF, true, 40 * 30},
  };
  const auto quad = [&](float x, float y, float w, float h, uint32_t colour, float u0, float v0, float u1, float v1) {
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    const V v[6] = {{l, b, 0, 1, colour, u0, v1}, {l, t, 0, 1, colour, u0, v0}, {r, b, 0, 1, colour, u1, v1},
                    {r, t, 0, 1, colour, u1, v0}, {r, b, 0, 1, colour, u1, v1}, {l, t, 0, 1, colour, u0, v0}};
    device.QueueTriangles(v, 6, kScreenLayout, nullptr, true);
  };
  uint32_t clear = 0xFF102030;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++clear;  // a backdrop of its own: the copy the case before kept is not shown
    const auto frame = [&](bool mark) {
      device.SetDepthTest(false);
      device.SetAlphaBlend(false);
      device.SetAlphaTest(false);
      device.SetStageState(0, StageState::MinFilter, filter::Point);
      device.SetStageState(0, StageState::MagFilter, filter::Point);
      device.Clear(clear);
      device.BindTexture(0, ground);
      quad(0, 0, kWidth, kHeight, 0xFFFFFFFF, 0, 0, 1, 1);
      if (mark) device.MarkBackdrop();
      if (c.panel) {
        device.BindTexture(0, panel);
        quad(44, 50, 40, 30, 0xFFFFFFFF, 0, 0, 1, 1);
      }
      if (c.spriteColour) {
        device.SetAlphaBlend(true);
        device.SetBlendFunc(Blend::SrcAlpha, Blend::InvSrcAlpha);
        device.BindTexture(0, atlas);
        quad(56, 60, kSide, kSide, c.spriteColour, 4.0f / 64, 8.0f / 32, 20.0f / 64, 24.0f / 32);
      }
      device.BindTexture(0, 0);
      device.SetAlphaBlend(false);
      return PresentedFrame();
    };
    const std::vector<uint32_t> expected = frame(false);
    // The first frame marks, the second records, the third keeps the copy, the rest show it.
    for (int k = 0; k < 5; ++k) {
      const uint64_t shown = device.backdropsShown, covered = device.backdropPixelsCovered;
      EXPECT_EQ(frame(true), expected) << "frame " << k;
      const long left = static_cast<long>(device.backdropPixelsCovered - covered);
      if (k < 3) {
        EXPECT_EQ(device.backdropsShown, shown) << "frame " << k;
        EXPECT_EQ(left, 0) << "frame " << k;
      } else if (c.covered >= 0) {
        EXPECT_EQ(device.backdropsShown - shown, 1u) << "frame " << k;
        EXPECT_EQ(left, c.covered) << "frame " << k;
      } else {
        EXPECT_EQ(device.backdropsShown - shown, 1u) << "frame " << k;
        EXPECT_GT(left, 0) << "frame " << k;
        EXPECT_LE(left, 10 * 13) << "frame " << k;  // the body's opaque texels
      }
    }
  }
  device.DeleteTexture(panel);
  device.DeleteTexture(atlas);
  device.DeleteTexture(ground);
}

}  // namespace
}  // namespace platform::gl

// UI sprites on a recording Graphics: loading rules, Create's result, animation, quads and
// clipping, drawing states, hit masks and shared copies.
#include <cmath>

#include "engine/render/image.h"
#include "engine/render/vertex_builders.h"
#include "engine/sprites/ui_sprite.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

using ui::UISprite;

class UISpriteTest : public SpriteTest {
 protected:
  void AddStrip() {
    gfx().AddImageFile("img/strip.png", 128, 32);
    ASSERT_NE(ui::SpriteSet::Get().AddSprite("walk", "img/strip.png", 4, 0.1f, false, false, 0, 0, false), nullptr);
  }
};

TEST_F(UISpriteTest, LoadImageNameRules) {
  gfx().AddImageFile("ui/button.png", 64, 32);
  UISprite s;
  s.LoadImage("ui/button.png");
  ASSERT_NE(s.GetImage(), nullptr);
  EXPECT_EQ(s.fileName, "ui/button.png");

  // A name without a three-letter extension that names no sprite loads nothing, and the log
  // hears of that name once, whatever its letter case, however often it is asked for.
  s.LoadImage("ui/button");
  EXPECT_FALSE(s.HasImage());
  EXPECT_EQ(s.fileName, "ui/button");
  s.LoadImage("UI/Button");
  UISprite other;
  other.LoadImage("ui/button");
  EXPECT_EQ(log().Count("No sprite is named "), 1) << log().All();
  EXPECT_TRUE(log().Contains("No sprite is named ui/button  [MSG_WARNING]")) << log().All();
  other.LoadImage("ui/other");
  EXPECT_EQ(log().Count("No sprite is named "), 2) << log().All();
  // Forgetting the sprites (a reload of the set) forgets what was reported.
  ui::SpriteSet::Get().Clear();
  other.LoadImage("ui/other");
  EXPECT_EQ(log().Count("No sprite is named ui/other"), 2) << log().All();
  log().Clear();

  s.LoadImage("ui/button.png");
  s.LoadImage("ui/missing.png");
  EXPECT_FALSE(s.HasImage());
  EXPECT_EQ(s.fileName, "ui/button.png");  // the previous name stays
  EXPECT_TRUE(log().Contains("Unable to load image ui/missing.png into the UI sprite"));

  s.reloadPending = false;
  gfx().ClearRecords();
  s.ReloadImage();
  EXPECT_TRUE(gfx().loadRequests.empty());
  s.reloadPending = true;
  s.ReloadImage();
  EXPECT_NE(s.GetImage(), nullptr);

  s.LoadImage("");
  EXPECT_FALSE(s.HasImage());
  EXPECT_TRUE(s.fileName.empty());
  EXPECT_FALSE(s.reloadPending);
}

TEST_F(UISpriteTest, CreateReportsWhetherAnImageIsShown) {
  gfx().AddImageFile("ui/button.png", 64, 32);
  AddStrip();
  UISprite s;
  EXPECT_TRUE(s.Create("ui/button.png", {0, 0}, {1, 1}, true));
  EXPECT_TRUE(s.additive);
  EXPECT_FLOAT_EQ(s.size.x, 64.0f / 800.0f);
  EXPECT_FLOAT_EQ(s.size.y, 32.0f / 600.0f);

  log().Clear();
  EXPECT_FALSE(s.Create("ui/missing.png", {0, 0}, {1, 1}, false));
  EXPECT_EQ(log().Count("Unable to load image ui/missing.png into the UI sprite"), 1);
  log().Clear();
  EXPECT_FALSE(s.Create("no_such_sprite", {0, 0}, {1, 1}, false));
  EXPECT_FALSE(s.Create("no_such_sprite", {0, 0}, {1, 1}, false));
  EXPECT_EQ(log().Count("no_such_sprite"), 1) << "once, however often it is asked for: " << log().All();
  EXPECT_TRUE(log().Contains("No sprite is named no_such_sprite"));
  EXPECT_FALSE(s.Create("", {0, 0}, {1, 1}, false));
  EXPECT_FALSE(s.HasImage());

  // A sprite-set sprite shows frame 0 and is one frame big.
  EXPECT_TRUE(s.Create("walk", {0, 0}, {1, 1}, false));
  EXPECT_FLOAT_EQ(s.uvMax.x, 0.25f);
  EXPECT_FLOAT_EQ(s.size.x, 32.0f / 800.0f);
  EXPECT_FLOAT_EQ(s.GetAnimLength(), 0.4f);
}

TEST_F(UISpriteTest, AnimateWrapsAndShowsTheFrameBeforeTheStep) {
  AddStrip();
  UISprite s;
  ASSERT_TRUE(s.Create("walk", {0, 0}, {1, 1}, false));
  EXPECT_TRUE(s.Animate(0.25f));
  EXPECT_FLOAT_EQ(s.uvMin.x, 0.0f);  // the frame at time 0, taken before advancing
  EXPECT_FALSE(s.Animate(0.25f));    // 0.5 >= 0.4 wraps
  EXPECT_FLOAT_EQ(s.uvMin.x, 0.5f);  // frame 2 at 0.25 s
  EXPECT_EQ(s.cycles, 1u);
  EXPECT_FLOAT_EQ(s.animTime, 0.0f);

  s.paused = true;
  EXPECT_TRUE(s.Animate(1.0f));
  EXPECT_FLOAT_EQ(s.animTime, 0.0f);

  s.SetAnimProgress(0.5f);
  EXPECT_FLOAT_EQ(s.GetAnimTime(), 0.2f);

  UISprite plain;
  gfx().AddImageFile("p.png", 8, 8);
  plain.LoadImage("p.png");
  EXPECT_FALSE(plain.Animate(0.1f));
  EXPECT_FLOAT_EQ(plain.GetAnimLength(), 1.0f);
}

struct ClipCase {
  const char* what;
  math::Vec2 position, size, clipMin, clipMax;
  bool mirror;
  float u0, u1, v0, v1;  // UV at the left, right, top, bottom of the drawn quad
  float left, right;     // pixels, before the half-pixel offset
};

TEST_F(UISpriteTest, ClippedQuadUVs) {
  gfx().AddImageFile("p.png", 100, 100);
  const ClipCase cases[] = {
      {"both sides",
       {0.1f, 0.0f},
       {0.2f, 0.5f},
       {0.2f, 0.0f},
       {0.25f, 1.0f},
       false,
       0.5f,
       0.75f,
       0.0f,
       1.0f,
       160.0f,
       200.0f},
      {"mirrored",
       {0.1f, 0.0f},
       {0.2f, 0.5f},
       {0.2f, 0.0f},
       {0.25f, 1.0f},
       true,
       0.75f,
       0.5f,
       0.0f,
       1.0f,
       160.0f,
       200.0f},
      {"top and bottom",
       {0.0f, 0.1f},
       {0.5f, 0.4f},
       {0.0f, 0.2f},
       {1.0f, 0.4f},
       false,
       0.0f,
       1.0f,
       0.25f,
       0.75f,
       0.0f,
       400.0f},
      {"inside", {0.1f, 0.1f}, {0.2f, 0.2f}, {0.0f, 0.0f}, {1.0f, 1.0f}, false, 0.0f, 1.0f, 0.0f, 1.0f, 80.0f, 240.0f},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.what);
    UISprite s;
    s.LoadImage("p.png");
    s.SetRect(c.position, c.size, 0.0f, 1.0f, 0xFFFFFFFF);
    s.mirror = c.mirror;
    ScreenVertex v[6];
    ASSERT_EQ(s.BuildClippedQuad(v, c.clipMin, c.clipMax), 6);
    // Vertex 1 is the top-left corner, vertex 2 the bottom-right one.
    EXPECT_NEAR(v[1].u, c.u0, 1e-5);
    EXPECT_NEAR(v[2].u, c.u1, 1e-5);
    EXPECT_NEAR(v[1].v, c.v0, 1e-5);
    EXPECT_NEAR(v[2].v, c.v1, 1e-5);
    EXPECT_NEAR(v[1].x, c.left - 0.5f, 1e-3);
    EXPECT_NEAR(v[2].x, c.right - 0.5f, 1e-3);
  }
}

TEST_F(UISpriteTest, ClippedQuadIsNotSnappedOnACutEdge) {
  gfx().AddImageFile("p.png", 100, 100);
  UISprite s;
  s.LoadImage("p.png");
  s.SetRect({0.1f, 0.0f}, {0.2f, 0.1f}, 0.0f, 1.0f, 0xFFFFFFFF);
  g_pixelSnap = true;
  ScreenVertex v[6];
  s.BuildClippedQuad(v, {0.10051f, 0.0f}, {1.0f, 1.0f});  // cut at 80.408 pixels
  EXPECT_TRUE(g_pixelSnap);
  g_pixelSnap = false;
  EXPECT_NEAR(v[1].x, 0.10051f * 800.0f - 0.5f, 1e-3);
}

TEST_F(UISpriteTest, DrawsRecordTextureBlendAndSkipRules) {
  gfx().AddImageFile("p.png", 16, 16);
  UISprite empty;
  EXPECT_FALSE(empty.Render());
  EXPECT_FALSE(empty.RenderRotated());
  EXPECT_FALSE(empty.RenderClipped({0, 0}, {1, 1}));
  EXPECT_TRUE(gfx().draws.empty());

  UISprite s;
  ASSERT_TRUE(s.Create("p.png", {0, 0}, {1, 1}, true));
  s.SetRect({0.5f, 0.5f}, {0.25f, 0.25f}, 90.0f, 1.0f, 0x80FF0000);
  ASSERT_TRUE(s.Render());
  ASSERT_EQ(gfx().draws.size(), 1u);
  EXPECT_EQ(gfx().draws[0].texture, s.GetImage());
  EXPECT_EQ(gfx().draws[0].vertices.size(), 6u);
  EXPECT_EQ(gfx().draws[0].kind, kPrimTriangleList);
  EXPECT_TRUE(gfx().draws[0].Additive());
  EXPECT_EQ(gfx().draws[0].vertices[0].color, 0x80FF0000u);
  EXPECT_EQ(gfx().renderStates[kRsDestBlend], kBlendInvSrcAlpha);  // back to normal after

  ASSERT_TRUE(s.RenderRotated());
  EXPECT_TRUE(gfx().draws[1].Additive());
  float l, t, r, b;
  gfx().draws[1].Bounds(l, t, r, b);
  // A quarter turn about the centre (0.5, 0.5): 200 x 150 pixels become 150 x 200 (the builder's
  // angle constant is a hair off a true degree).
  EXPECT_NEAR(r - l, 150.0f, 0.5f);
  EXPECT_NEAR(b - t, 200.0f, 0.5f);
  EXPECT_NEAR((l + r) / 2, 400.0f, 0.5f);

  ASSERT_TRUE(s.RenderClipped({0.0f, 0.0f}, {0.6f, 0.6f}));
  EXPECT_FALSE(gfx().draws[2].Additive());  // clipped drawing never adds
  // Wholly outside: skipped.
  EXPECT_FALSE(s.RenderClipped({0.0f, 0.0f}, {0.4f, 0.4f}));
  s.SetRect({0.0f, 0.5f}, {0.1f, 0.1f}, 0.0f, 1.0f, 0xFFFFFFFF);
  EXPECT_FALSE(s.RenderClipped({0.2f, 0.0f}, {1.0f, 1.0f}));
  EXPECT_EQ(gfx().draws.size(), 3u);
}

TEST_F(UISpriteTest, MirrorAndQuadModeReachTheBuilder) {
  gfx().AddImageFile("p.png", 16, 16);
  UISprite s;
  s.Create("p.png", {0.0f, 0.0f}, {0.5f, 1.0f}, false);
  s.SetRect({0, 0}, {0.1f, 0.1f}, 0.0f, 1.0f, 0xFFFFFFFF);
  ScreenVertex plain[6], mirrored[6];
  s.BuildQuad(plain);
  s.mirror = true;
  s.BuildQuad(mirrored);
  EXPECT_FLOAT_EQ(plain[1].u, 0.0f);
  EXPECT_FLOAT_EQ(mirrored[1].u, 0.5f);
  s.mirror = false;
  s.quadMode = 2;  // half a turn: UV corners exchanged
  s.BuildQuad(plain);
  EXPECT_FLOAT_EQ(plain[1].u, 0.5f);
  EXPECT_FLOAT_EQ(plain[1].v, 1.0f);
}

struct HitCase {
  const char* what;
  math::Vec2 point;
  bool hit;
};

TEST_F(UISpriteTest, HitMaskFromTheAlphaPlane) {
  // 8 x 8 texels, opaque only in column 4 and row 6 (+2 is the mask's fixed offset).
  std::vector<uint8_t> alpha(64, 0);
  for (int y = 0; y < 8; ++y) alpha[static_cast<size_t>(y * 8 + 4)] = 255;
  for (int x = 0; x < 8; ++x) alpha[static_cast<size_t>(6 * 8 + x)] = 11;
  gfx().AddImageFile("m.png", 8, 8).SetAlpha(alpha);
  UISprite s;
  ASSERT_TRUE(s.Create("m.png", {0, 0}, {1, 1}, false));
  ASSERT_TRUE(s.CreateMask());
  // 8 x 8 pixels at (80, 60) on the 800 x 600 screen.
  s.SetRect({0.1f, 0.1f}, {8.0f / 800, 8.0f / 600}, 0.0f, 1.0f, 0xFFFFFFFF);
  const HitCase cases[] = {
      {"texel column 2 + 2", {(80 + 2.5f) / 800, (60 + 1.5f) / 600}, true},
      {"texel column 1 + 2", {(80 + 1.5f) / 800, (60 + 1.5f) / 600}, false},
      {"row 4 + 2 at alpha 11", {(80 + 0.5f) / 800, (60 + 4.5f) / 600}, true},
      {"right edge clamps to column 7", {(80 + 8.0f) / 800, (60 + 0.5f) / 600}, false},
      {"bottom edge clamps to row 7", {(80 + 0.5f) / 800, (60 + 8.0f) / 600}, false},
      {"outside", {(80 + 9.0f) / 800, (60 + 4.5f) / 600}, false},
  };
  for (const HitCase& c : cases) EXPECT_EQ(s.HitTestMask(c.point), c.hit) << c.what;

  // No extent: no texel, and no undefined conversion on the way.
  s.SetRect({0.1f, 0.1f}, {0.0f, 0.0f}, 0.0f, 1.0f, 0xFFFFFFFF);
  EXPECT_FALSE(s.HitTestMask({0.1f, 0.1f}));
  // A big sprite maps far points way past the mask: clamped, never read outside.
  s.SetRect({0.0f, 0.0f}, {1e-30f, 1e-30f}, 0.0f, 1.0f, 0xFFFFFFFF);
  EXPECT_FALSE(s.HitTestMask({1e-30f, 1e-30f}));

  // A re-created sprite that had a mask gets one again; Release drops it.
  ASSERT_TRUE(s.Create("m.png", {0, 0}, {1, 1}, false));
  EXPECT_TRUE(s.HasMask());
  s.Release();
  EXPECT_FALSE(s.HasMask());

  gfx().AddImageFile("opaque.png", 8, 8);  // no alpha plane, as for a format without one
  UISprite o;
  o.Create("opaque.png", {0, 0}, {1, 1}, false);
  EXPECT_FALSE(o.CreateMask());
  EXPECT_FALSE(o.HitTestMask({0.0f, 0.0f}));
}

TEST_F(UISpriteTest, HitMaskOfAnAnimatedSpriteLooksInTheShownFrame) {
  std::vector<uint8_t> alpha(32 * 8, 0);
  alpha[static_cast<size_t>(2 * 32 + 8 + 2)] = 200;  // frame 1, texel (0, 0) + offset 2
  gfx().AddImageFile("anim.png", 32, 8).SetAlpha(alpha);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("blink", "anim.png", 4, 0.1f, false, false, 0, 0, false), nullptr);
  UISprite s;
  ASSERT_TRUE(s.Create("blink", {0, 0}, {1, 1}, false));
  ASSERT_TRUE(s.CreateMask());
  s.SetRect({0.0f, 0.0f}, {8.0f / 800, 8.0f / 600}, 0.0f, 1.0f, 0xFFFFFFFF);
  const math::Vec2 p(0.5f / 800, 0.5f / 600);
  EXPECT_FALSE(s.HitTestMask(p));
  s.SetAnimTime(0.15f);
  EXPECT_TRUE(s.HitTestMask(p));
}

TEST_F(UISpriteTest, CopiesShareImageAndMaskSafely) {
  std::vector<uint8_t> alpha(16, 255);
  gfx().AddImageFile("m.png", 4, 4).SetAlpha(alpha);
  auto original = std::make_unique<UISprite>();
  ASSERT_TRUE(original->Create("m.png", {0, 0}, {1, 1}, false));
  ASSERT_TRUE(original->CreateMask());
  UISprite copy(*original);
  UISprite assigned;
  assigned = *original;
  EXPECT_EQ(copy.GetImage(), original->GetImage());
  original.reset();  // the copies keep what they share
  copy.SetRect({0, 0}, {0.5f, 0.5f}, 0.0f, 1.0f, 0xFFFFFFFF);
  EXPECT_TRUE(copy.Render());
  EXPECT_TRUE(copy.HitTestMask({0.1f, 0.1f}));
  copy.Release();
  EXPECT_NE(assigned.GetImage(), nullptr);
  std::vector<UISprite> cells(3, assigned);
  cells.resize(40, assigned);  // growth copies and destroys them
  EXPECT_EQ(cells[39].GetImage(), assigned.GetImage());
}

TEST_F(UISpriteTest, ReleasedSpriteSetTextureComesBackOnTheNextDraw) {
  AddStrip();
  gfx().AddImageFile("img/kept.png", 16, 16);
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("kept", "img/kept.png", 1, 0.1f, false, false, 0, 0, true), nullptr);
  UISprite a, b, forced;
  ASSERT_TRUE(a.Create("walk", {0, 0}, {1, 1}, false));
  ASSERT_TRUE(b.Create("walk", {0, 0}, {1, 1}, false));
  ASSERT_TRUE(forced.Create("kept", {0, 0}, {1, 1}, false));
  a.ReleaseTexture();
  EXPECT_EQ(a.GetImage(), nullptr);
  EXPECT_EQ(b.GetImage(), nullptr);  // read through the set, never a stale copy
  EXPECT_TRUE(b.HasImage());
  gfx().ClearRecords();
  a.SetRect({0, 0}, {0.1f, 0.1f}, 0.0f, 1.0f, 0xFFFFFFFF);
  EXPECT_TRUE(a.Render());
  EXPECT_EQ(gfx().loadRequests.size(), 1u);
  EXPECT_NE(b.GetImage(), nullptr);
  Image* kept = forced.GetImage();
  forced.ReleaseTexture();
  EXPECT_EQ(forced.GetImage(), kept);
}

TEST_F(UISpriteTest, SizesOfTheUVRectangle) {
  gfx().AddImageFile("p.png", 200, 100);
  UISprite s;
  s.size = {0.3f, 0.3f};
  EXPECT_FLOAT_EQ(s.GetSize(1.0f).x, 0.3f);  // no image: the sprite's own size
  EXPECT_FLOAT_EQ(s.GetNativeSize().x, 0.0f);
  s.LoadImage("p.png");
  s.uvMin = {1.0f, 0.0f};
  s.uvMax = {0.5f, 1.0f};
  EXPECT_FLOAT_EQ(s.GetSize(2.0f).x, -0.5f * 200 * 2 / 800);  // keeps the flip's sign
  EXPECT_FLOAT_EQ(s.GetNativeSize().x, 0.5f * 200 / 800);
  EXPECT_FLOAT_EQ(s.GetNativeSize().y, 100.0f / 600);
  EXPECT_TRUE(s.Contains({0.0f, 0.0f}));
}

}  // namespace
}  // namespace sprite_test

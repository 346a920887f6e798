// Strip sprites: corners to vertices, tapered depth, the language folder and draw states.
#include <cmath>

#include "engine/sprites/ui_trsprite.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

// Drives a strip sprite against a recording graphics object, then reads back the vertices, draw
// states and log lines it left behind. Each test first registers the image files it needs, because
// a load of an unregistered name fails. Values of the moment of drawing are read from the recorded
// draws, while the graphics object's own state tables show what is left afterwards.
class TrSpriteTest : public SpriteTest {
 protected:
  void TearDown() override {
    // The source is static and would outlive the test, so a later one would still resolve names to
    // this folder.
    TrSprite::SetLanguageFolderSource(nullptr);
    SpriteTest::TearDown();
  }
};

TEST_F(TrSpriteTest, CornersBecomeSixVerticesWithTheirColours) {
  gfx().AddImageFile("ui/line.png", 32, 8);
  TrSprite s;
  s.Setup("ui/line.png", false, false, true, false, 0xFF112233, {0.0f, 0.0f}, {1.0f, 0.5f});
  // The second argument is a size, not a corner: x runs from 0.1 * 800 - 0.5 = 79.5 to (0.1 + 0.3)
  // * 800 - 0.5 = 319.5, and y from 0.2 * 600 - 0.5 = 119.5 to 359.5.
  s.SetRect({0.1f, 0.2f}, {0.3f, 0.4f});
  s.colours[TrSprite::kBottomRight] = 0xFF0000FF;
  ASSERT_TRUE(s.Render());
  ASSERT_EQ(gfx().draws.size(), 1u);
  const auto& v = gfx().draws[0].vertices;
  ASSERT_EQ(v.size(), 6u);
  // Bottom-left, top-left, top-right, top-right, bottom-right, bottom-left.
  const float xs[6] = {79.5f, 79.5f, 319.5f, 319.5f, 319.5f, 79.5f};
  const float ys[6] = {359.5f, 119.5f, 119.5f, 119.5f, 359.5f, 359.5f};
  const float us[6] = {0, 0, 1, 1, 1, 0}, vs[6] = {0.5f, 0, 0, 0, 0.5f, 0.5f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[i].x, xs[i], 1e-3) << i;
    EXPECT_NEAR(v[i].y, ys[i], 1e-3) << i;
    EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
    EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
    // A plain Render gives every vertex the same depth; only RenderTapered varies it by edge.
    EXPECT_FLOAT_EQ(v[i].rhw, 0.5f) << i;
  }
  EXPECT_EQ(v[4].color, 0xFF0000FFu);
  EXPECT_EQ(v[1].color, 0xFF112233u);
  EXPECT_FLOAT_EQ(s.nativeSize.x, 32.0f / 800);
  EXPECT_EQ(gfx().draws[0].alphaTest, 0);  // set to the sprite's flag at every draw

  s.visible = false;
  EXPECT_FALSE(s.Render());
  EXPECT_EQ(gfx().draws.size(), 1u);
}

TEST_F(TrSpriteTest, TaperedEdgesGetDepthFromTheirHeights) {
  gfx().AddImageFile("ui/line.png", 32, 8);
  TrSprite s;
  s.Load("ui/line.png");
  s.corners[TrSprite::kTopLeft] = {0.1f, 0.1f};
  s.corners[TrSprite::kBottomLeft] = {0.1f, 0.5f};  // 0.4 high
  s.corners[TrSprite::kTopRight] = {0.3f, 0.2f};
  s.corners[TrSprite::kBottomRight] = {0.3f, 0.4f};  // 0.2 high
  // Depth follows edge height over reference height: the left edge gives 0.4 / 0.4 = 1, the right
  // 0.2 / 0.4 = 0.5.
  ASSERT_TRUE(s.RenderTapered(0.4f));
  const auto& v = gfx().draws[0].vertices;
  EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
  EXPECT_FLOAT_EQ(v[1].rhw, 1.0f);
  EXPECT_FLOAT_EQ(v[2].rhw, 0.5f);
  EXPECT_FLOAT_EQ(v[4].rhw, 0.5f);
  // A flat edge or no reference height gives a small positive depth, not 0 or infinity.
  s.corners[TrSprite::kBottomRight] = s.corners[TrSprite::kTopRight];
  ASSERT_TRUE(s.RenderTapered(0.0f));
  for (const ScreenVertex& x : gfx().draws[1].vertices) {
    EXPECT_GT(x.rhw, 0.0f);
    EXPECT_TRUE(std::isfinite(x.rhw));
  }
}

TEST_F(TrSpriteTest, LanguageFolderReplacesTheMarker) {
  gfx().AddImageFile("English/title.png", 64, 16);
  TrSprite::SetLanguageFolderSource([] { return std::string("English"); });
  TrSprite s;
  s.Load("###/title.png");
  // Only the English path is registered, so an image here proves the marker was replaced before
  // loading, while fileName keeps the marker.
  EXPECT_NE(s.GetImage(), nullptr);
  EXPECT_EQ(s.fileName, "###/title.png");
  EXPECT_TRUE(s.languageDependent);
  gfx().AddImageFile("plain.png", 8, 8);
  s.Load("plain.png");
  EXPECT_FALSE(s.languageDependent);
}

TEST_F(TrSpriteTest, MissingImageLogsAndDrawsNothing) {
  gfx().AddImageFile("ok.png", 8, 8);
  TrSprite s;
  s.Load("ok.png");
  s.Load("gone.png");
  EXPECT_TRUE(log().Contains("Unable to load image gone.png into the TrSprite"));
  EXPECT_EQ(s.fileName, "ok.png");
  // The failed load keeps the old name but drops the old image, so nothing of ok.png is drawn.
  EXPECT_FALSE(s.Render());
  EXPECT_TRUE(gfx().draws.empty());
  s.Load("");
  EXPECT_TRUE(s.fileName.empty());
}

TEST_F(TrSpriteTest, StatesSwitchedForTheDrawAreSwitchedBack) {
  gfx().AddImageFile("ok.png", 8, 8);
  TrSprite s;
  s.Setup("ok.png", true, true, true, true, 0xFFFFFFFF, {0, 0}, {1, 1});
  s.SetCorners({0.1f, 0.1f}, {0.2f, 0.2f});
  ASSERT_TRUE(s.Render());
  const testing_support::RecordedDraw& d = gfx().draws[0];
  EXPECT_TRUE(d.Additive());
  EXPECT_EQ(d.mipFilter, kTsvLinear);
  EXPECT_EQ(d.alphaTest, 1);
  EXPECT_EQ(gfx().renderStates[kRsDestBlend], kBlendInvSrcAlpha);
  EXPECT_EQ(gfx().stageStates[0][kTsMipFilter], kTsvNone);
  // A sprite-set sprite gives its frame size.
  gfx().AddImageFile("strip.png", 64, 16);
  // Four frames across 64 pixels make each 16 wide, hence the native width of 16 / 800.
  ASSERT_NE(ui::SpriteSet::Get().AddSprite("wave", "strip.png", 4, 0.1f, false, false, 0, 0, false), nullptr);
  s.Load("wave");
  EXPECT_FLOAT_EQ(s.nativeSize.x, 16.0f / 800);
  EXPECT_NE(s.GetSpriteInstance(), nullptr);
}

}  // namespace
}  // namespace sprite_test

// Debug drawing: drop tests, pool limits, emptied queues and pixels of each shape.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/math/math_spline.h"
#include "tests/engine/render/render_fixture.h"

namespace {

class DebugDrawTest : public render_test::GraphicsTest {
 protected:
  dd::DebugDraw& d = dd::DebugDraw::Instance();
  static math::Vec2 Px(float x, float y) { return math::Vec2(x / 64.0f, y / 48.0f); }
  bool Lit(int x, int y) { return (Pixel(x, y) & 0xFFFFFF) != 0; }
};

TEST_F(DebugDrawTest, OffscreenShapesAreDropped) {
  d.AddLine2D({-0.5f, 0.2f}, {-0.1f, 0.8f}, 0xFFFFFFFF, false);
  EXPECT_EQ(d.lines2D, 0);
  d.AddLine2D({-0.5f, 0.2f}, {0.5f, 0.2f}, 0xFFFFFFFF, false);
  EXPECT_EQ(d.lines2D, 1);
  d.AddBox2D({1.1f, 0.1f}, {1.5f, 0.5f}, 0xFFFFFFFF, false);
  EXPECT_EQ(d.boxes2D, 0);
  d.AddCircle2D({1.05f, 0.5f}, 0.1f, 0xFFFFFFFF, false);
  EXPECT_EQ(d.circles2D, 1);
  d.AddCircle2D({1.2f, 0.5f}, 0.1f, 0xFFFFFFFF, false);
  EXPECT_EQ(d.circles2D, 1);
  EXPECT_TRUE(d.DrawScreen());
  EXPECT_EQ(
      d.lines2D + d.boxes2D + d.circles2D + d.splines2D + d.lines + d.boxes + d.spheres + d.planes + d.orientedBoxes,
      0);
}

TEST_F(DebugDrawTest, FullPoolsDropInsteadOfOverrunning) {
  for (int i = 0; i < 5000; ++i) d.AddBox2D({0.1f, 0.1f}, {0.2f, 0.2f}, 0xFFFFFFFF, false);
  EXPECT_EQ(d.boxes2D, dd::DebugDraw::kMaxBoxes2D);
  EXPECT_EQ(d.dropped, 1000);
  EXPECT_TRUE(render_test::Logged("Debug draw pool full"));
  d.DrawScreen();
  EXPECT_EQ(d.boxes2D, 0);
  EXPECT_EQ(d.dropped, 0);
}

TEST_F(DebugDrawTest, LinesBoxesAndCirclesLandOnTheirPixels) {
  d.AddLine2D(Px(2, 40), Px(30, 40), 0xFFFFFFFF, false);
  // Given with B above and left of A, still filled.
  d.AddBox2D(Px(20, 20), Px(10, 10), 0xFF00FF00, true);
  d.AddCircle2D(Px(48, 24), 8.0f / 48, 0xFFFFFFFF, false);
  d.DrawScreen();
  EXPECT_TRUE(Lit(15, 40));
  EXPECT_FALSE(Lit(15, 38));
  EXPECT_EQ(Pixel(15, 15) & 0xFF0000, 0x800000u);  // the fixed half-transparent red fill
  EXPECT_EQ(Pixel(10, 15) & 0x00FF00, 0x00FF00u);  // the edge in the shape's colour
  // Equal radius across and down: 8 pixels on a 64x48 screen.
  EXPECT_TRUE(Lit(56, 24) || Lit(55, 24));
  EXPECT_TRUE(Lit(48, 16) || Lit(48, 17));
  EXPECT_FALSE(Lit(48, 24));
}

TEST_F(DebugDrawTest, SplinesAndArrows) {
  math::SplineCache2D spline(0);
  spline.AddPoint(Px(10, 30));
  spline.AddPoint(Px(40, 30));
  d.AddSpline2D(&spline, 1.0f, 0xFFFFFFFF, true, {0, 0});
  d.AddLine2D(Px(5, 5), Px(25, 5), 0xFFFFFFFF, true);
  d.DrawScreen();
  EXPECT_TRUE(Lit(25, 30));
  EXPECT_TRUE(Lit(15, 5));
  EXPECT_TRUE(Lit(22, 3) || Lit(21, 3) || Lit(22, 4));  // a barb of the head
}

// A spline queued by a scene that closes before the pass: the pass draws what was queued and reads
// nothing of the freed spline (which the sanitizers would report).
TEST_F(DebugDrawTest, ASplineFreedBeforeThePassStillDrawsWhatWasQueued) {
  {
    auto spline = std::make_unique<math::SplineCache2D>(0);
    spline->AddPoint(Px(10, 30));
    spline->AddPoint(Px(40, 30));
    d.AddSpline2D(spline.get(), 1.0f, 0xFFFFFFFF, true, {0, 0});
    spline->SetPoint(1, Px(40, 10));  // a change after queueing does not reach this frame
  }
  d.DrawScreen();
  EXPECT_TRUE(Lit(25, 30));
  EXPECT_FALSE(Lit(25, 20));
  EXPECT_EQ(d.splines2D, 0);
}

// The world pass takes the screen pass's stage set-up: a draw after it shows the vertex
// colour even when stage 0 was left selecting the (white) unbound texture.
TEST_F(DebugDrawTest, WorldPassSelectsVertexColour) {
  g->SetTextureStageOp(0, kTsColorOp, kTsvSelectArg1);
  g->SetTextureStageOp(0, kTsColorArg1, kTsvTexture);
  EXPECT_TRUE(d.DrawWorld());
  g->SetRenderState(kRsDepthTest, 0);
  g->SetRenderState(kRsDepthWrite, 0);
  const ScreenVertex v[3] = {
      {0, 0, 0, 1, 0xFFFF0000, 0, 0}, {64, 0, 0, 1, 0xFFFF0000, 0, 0}, {0, 48, 0, 1, 0xFFFF0000, 0, 0}};
  g->DrawArray(v, 3, kPrimTriangleList);
  EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace

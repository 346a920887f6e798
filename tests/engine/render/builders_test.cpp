// Golden values of the quad, line and trail builders and the row copy.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/gl_graphics.h"
#include "engine/render/vertex_builders.h"

namespace {

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateGraphics();
    GetGraphics()->SetScreenSize(1024, 768);
    g_letterboxX = g_letterboxY = 0;
    g_pixelSnap = false;
  }
  void TearDown() override {
    g_pixelSnap = false;
    g_letterboxX = g_letterboxY = 0;
    DestroyGraphics();
  }
  ScreenVertex v[12];
};

// Expected corners are fraction times screen size, less half a pixel, plus the letterbox: 0.5 x
// 1024 - 0.5 = 511.5, and 639.5 with a letterbox of 128.
TEST_F(BuilderTest, QuadCornersWithHalfPixelAndLetterbox) {
  ASSERT_EQ(BuildQuad({0.5f, 0.5f}, {0.25f, 0.25f}, {0, 0}, {1, 1}, 0xFF112233, v), 6);
  EXPECT_FLOAT_EQ(v[1].x, 511.5f);  // left top
  EXPECT_FLOAT_EQ(v[1].y, 383.5f);
  EXPECT_FLOAT_EQ(v[2].x, 767.5f);  // right bottom
  EXPECT_FLOAT_EQ(v[2].y, 575.5f);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[0].v, 1.0f);
  EXPECT_EQ(v[3].u, 1.0f);
  EXPECT_EQ(v[3].v, 0.0f);
  EXPECT_EQ(v[5].color, 0xFF112233u);
  EXPECT_EQ(v[4].rhw, 1.0f);
  g_letterboxX = 128;
  g_letterboxY = 4;
  BuildQuad({0.5f, 0.5f}, {0.25f, 0.25f}, {0, 0}, {1, 1}, 0, v);
  EXPECT_FLOAT_EQ(v[1].x, 639.5f);
  EXPECT_FLOAT_EQ(v[1].y, 387.5f);
}

TEST_F(BuilderTest, PixelSnapRoundsPositionAndSize) {
  g_pixelSnap = true;
  // The position 100.4 becomes 100, less the half pixel. Sizes round up past a tiny tolerance:
  // 10.0006 gives 11, but 10.0004 gives 10.
  BuildQuad({100.4f / 1024, 0}, {10.0006f / 1024, 10.0004f / 768}, {0, 0}, {1, 1}, 0, v);
  EXPECT_FLOAT_EQ(v[1].x, 99.5f);
  EXPECT_FLOAT_EQ(v[2].x - v[1].x, 11.0f);
  EXPECT_FLOAT_EQ(v[2].y - v[1].y, 10.0f);
}

TEST_F(BuilderTest, RotatedQuadAtZeroIsTheRectangle) {
  // The position is the quad's centre here: 512 - 128 = 384 for the left edge, 384 - 192 = 192 for
  // the top.
  BuildRotatedQuad(v, 0xFFFFFFFF, {1, 1}, {0, 0}, {0.5f, 0.5f}, {0.25f, 0.5f}, 0.0f);
  EXPECT_NEAR(v[0].x, 384.0f, 0.05f);  // top left, no half-pixel offset
  EXPECT_NEAR(v[0].y, 192.0f, 0.05f);
  EXPECT_NEAR(v[2].x, 640.0f, 0.05f);  // bottom right
  EXPECT_NEAR(v[2].y, 576.0f, 0.05f);
  EXPECT_EQ(v[5].u, 0.0f);
  EXPECT_EQ(v[5].v, 1.0f);
}

TEST_F(BuilderTest, QuadExModes) {
  BuildQuadEx(2, {1, 1}, {0, 0}, 0, {0.5f, 0.5f}, {0, 0}, v);
  EXPECT_EQ(v[1].u, 1.0f);  // half turn: UVs exchanged
  EXPECT_EQ(v[1].v, 1.0f);
  // Quarter turn: the quad keeps its pixel size with width and height exchanged.
  BuildQuadEx(1, {1, 1}, {0, 0}, 0, {0.25f, 0.5f}, {0, 0}, v);
  EXPECT_FLOAT_EQ(v[0].y - v[1].y, 256.0f);  // corner order 1, 0: bottom left minus top left
  EXPECT_FLOAT_EQ(v[2].x - v[0].x, 384.0f);
}

TEST_F(BuilderTest, ThickLineAndTrailEdges) {
  // Equal end points give no direction to widen along; all vertices must collapse onto the point
  // instead of becoming NaN.
  ASSERT_EQ(BuildThickLine({0.5f, 0.5f}, {0.5f, 0.5f}, 0.01f, 1, 2, {0, 0}, {1, 1}, v), 12);
  for (const ScreenVertex& p : v) {
    EXPECT_FLOAT_EQ(p.x, 512.0f);
    EXPECT_FLOAT_EQ(p.y, 384.0f);
  }
  const math::Vec2 pts[2] = {{0, 0}, {0.1f, 0}};
  // Two points need 12 vertices, yet a capacity of 12 is refused: it has to exceed the count.
  EXPECT_EQ(BuildTrailStrip({0, 0}, 1.0f, pts, 2, 0.01f, v, 12), 0);
  EXPECT_EQ(BuildTrailStrip({0, 0}, 1.0f, pts, 2, 0.01f, v, 13), 12);
  EXPECT_EQ(BuildTrailStrip({0, 0}, 1.0f, pts, 1, 0.01f, v, 100), 0);
  EXPECT_EQ(v[2].color, 0x00FFFFFFu);  // start fades from transparent
  EXPECT_EQ(v[0].color, 0x7FFFFFFFu);  // end alpha (1/2 x 255)
}

TEST(CopyRect, BlockRowsOrNothing) {
  std::vector<uint8_t> src(100 * 4 * 3, 7), dst(512 * 3, 0);
  EXPECT_TRUE(CopyRect(dst.data(), src.data(), 100, 3, 400, 4));
  EXPECT_EQ(dst[1199], 7);
  std::fill(dst.begin(), dst.end(), 0);
  // With a 512-byte pitch only the 400 pixel bytes of a row are written, so byte 400 keeps its 0
  // and the second row starts at 512.
  EXPECT_TRUE(CopyRect(dst.data(), src.data(), 100, 3, 512, 4));
  EXPECT_EQ(dst[399], 7);
  EXPECT_EQ(dst[400], 0);
  EXPECT_EQ(dst[512], 7);
  EXPECT_FALSE(CopyRect(dst.data(), src.data(), 100, 3, 256, 4));
}

TEST(VertexScratch, OneSharedArray) {
  EXPECT_EQ(GetVertexScratch(), GetVertexScratch());
  GetVertexScratch()[kVertexScratchSize - 1].x = 1.0f;  // the whole array is there
}

}  // namespace

// Whether a scene's tile grid hides what was drawn below it, judged against the real GL renderer:
// the grid is drawn over a red and over a blue ground, and it covers the game area exactly when
// both pictures come out alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/render/graphics.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace scene_cover_test {
namespace {

using background::BGScene;

class TileCoverTest : public render_test::DiskImagesTest {
 protected:
  TileCoverTest() : render_test::DiskImagesTest("velandra_tile_cover") {}
  void SetUp() override {
    render_test::DiskImagesTest::SetUp();
    snapping_ = g_pixelSnap;
    std::vector<uint32_t> sand(8 * 6, 0xFF806040u), holed = sand;
    holed[2 * 8 + 3] = 0x80806040u;
    Write("tiles/sand.png", testing_support::EncodePng(8, 6, sand));
    Write("tiles/holed.png", testing_support::EncodePng(8, 6, holed));
  }
  void TearDown() override {
    g_pixelSnap = snapping_;
    render_test::DiskImagesTest::TearDown();
  }
  // The game area after the scene's DrawBelow over a cleared ground of that colour.
  std::vector<uint32_t> DrawnOver(BGScene& scene, uint32_t ground) {
    g->SetDefaultStates();
    g->Clear(ground, 1.0f, 0, 1);
    scene.DrawBelow(1.0f);
    g->FlushDraws();
    return Read(0, 0, kWidth, kHeight);
  }

  bool snapping_ = false;
};

// The 64 by 48 game area holds two by two cells of 32 by 24 pixels, repeated as the grid wraps.
TEST_F(TileCoverTest, CoversTheGameAreaExactlyWhenNothingBelowShows) {
  struct Case {
    const char* name;
    bool snap;
    math::Vec2 tileSize;
    math::Vec2 cameraPixels;
    const char* lastCell;  // the tile image of cell (1, 1); the others are sand
    int32_t rotation;
    uint32_t colour;
    bool additive;
    bool covers;
  } cases[] = {
      {"opaque tiles snapped to pixels", true, {0.5f, 0.5f}, {0, 0}, "sand", 0, 0xFFFFFFFF, false, true},
      {"scrolled by fractions of a pixel", true, {0.5f, 0.5f}, {0.3f, 0.7f}, "sand", 0, 0xFFFFFFFF, false, true},
      {"scrolled by cells and more", true, {0.5f, 0.5f}, {75.0f, 50.0f}, "sand", 0, 0xFFFFFFFF, false, true},
      {"turned tiles of square cells", false, {0.5f, 32.0f / 48}, {0, 0}, "sand", 1, 0xFFFFFFFF, false, true},
      {"a cell without an image", true, {0.5f, 0.5f}, {0, 0}, "", 0, 0xFFFFFFFF, false, false},
      {"a tile with a translucent texel", true, {0.5f, 0.5f}, {0, 0}, "holed", 0, 0xFFFFFFFF, false, false},
      {"tiles at less than full alpha", true, {0.5f, 0.5f}, {0, 0}, "sand", 0, 0xF0FFFFFF, false, false},
      {"tiles added to the ground", true, {0.5f, 0.5f}, {0, 0}, "sand", 0, 0xFFFFFFFF, true, false},
      // Cells a little over 32 pixels wide are drawn 32 wide, and where their snapped corners round
      // apart a column between them stays open.
      {"a column left open", true, {32.0003f / 64, 0.5f}, {0.5001f, 0}, "sand", 0, 0xFFFFFFFF, false, false},
      {"turned tiles of wide cells", false, {0.5f, 0.5f}, {0, 0}, "sand", 1, 0xFFFFFFFF, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_pixelSnap = c.snap;
    BGScene scene;
    scene.Resize(2, 2, c.tileSize);
    const std::string last = *c.lastCell ? std::string("tiles/") + c.lastCell + ".png" : std::string();
    for (int32_t cell = 0; cell < 4; ++cell)
      scene.SetTile(cell % 2, cell / 2, cell < 3 ? std::string("tiles/sand.png") : last, c.rotation);
    for (background::BGTile& tile : scene.Tiles) {
      tile.Sprite.colour = c.colour;
      tile.Sprite.additive = c.additive;
    }
    scene.Camera = math::Vec2(c.cameraPixels.x / kWidth, c.cameraPixels.y / kHeight);
    EXPECT_EQ(scene.TilesCoverScreen(1.0f), c.covers);
    EXPECT_EQ(DrawnOver(scene, 0xFFFF0000u) == DrawnOver(scene, 0xFF0000FFu), c.covers);
  }
}

// Without a grid, or with one that draws nothing, nothing is covered.
TEST_F(TileCoverTest, NoGridCoversNothing) {
  BGScene scene;
  EXPECT_FALSE(scene.TilesCoverScreen(1.0f));
  scene.Resize(2, 2, math::Vec2(0.5f, 0.5f));
  EXPECT_FALSE(scene.TilesCoverScreen(1.0f));
}

}  // namespace
}  // namespace scene_cover_test

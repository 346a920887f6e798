// The island drawn by the GL renderer and read back: a road piece on its tile, a building over
// the ground with its transparent part showing what lies below, the selection outline, and a
// guest cut by the edges of the game area.
#include <gtest/gtest.h>

#include "game/world/critter.h"

#include "game/world/road_shapes.h"
#include "tests/game/world/island_gl_fixture.h"

namespace island_test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

class IslandPixelsTest : public IslandGlTest {
 protected:
  void SetUp() override {
    IslandGlTest::SetUp();
    WriteText("info/buildings.lua", "Buildings = { { Name = 'Hut', Desc = 'HUT', Type = 'cabin' } }");
    WriteText("info/building_sprites.lua", "BuildingSprites = { { Name = 'Hut', BaseSprite = 'hut' } }");
    // The hut: opaque blue below, transparent above.
    std::vector<uint32_t> hut(32 * 32, kBlue);
    for (size_t i = 0; i < 32 * 16; ++i) hut[i] = 0;
    Write("img/hut.png", testing_support::EncodePng(32, 32, hut));
    Write("img/road.png", testing_support::EncodePng(32, 32, std::vector<uint32_t>(32 * 32, kRed)));
    Write("img/border.png", testing_support::EncodePng(8, 8, std::vector<uint32_t>(64, kGreen)));
    Sprite("hut", "img/hut.png");
    MakeIsland();
    for (int32_t v = 0; v < kGroundVariants; ++v)
      Sprite(RoadSpriteName(island->RoadPrefix(), RoadShapeFor(0), v), "img/road.png");
    for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p)
      Sprite("border2_" + VDABorderBuilding().PieceName(p), "img/border.png");
  }
};

TEST_F(IslandPixelsTest, RoadBuildingAndOutlineLandOnTheirTiles) {
  island->GetTile(2, 2)->kind = kTileRoad;
  island->RefreshAllTileSprites();
  std::unique_ptr<VDABuilding> hut = CreateBuilding("Hut", island.get());
  ASSERT_NE(hut, nullptr);
  hut->SetPosition(5, 2);
  VDABuilding* placed = island->AddBuilding(std::move(hut));
  island->Render();
  EXPECT_EQ(Pixel(2 * 32 + 16, 2 * 32 + 16), kRed);    // the road piece
  EXPECT_EQ(Pixel(3 * 32 + 16, 2 * 32 + 16), kBlack);  // bare ground beside it
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 24), kBlue);   // the hut's opaque half
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 4), kBlack);   // its transparent half shows the ground

  // The outline around the hut's tile, its pieces centred in the cell.
  g->Clear(0xFF000000, 1.0f, 0, 1);
  VDABorderBuilding& border = VDABorderBuilding::Get(*placed);
  border.UpdateCell(5, 2);
  border.Render(math::Vec2(0.0f, 0.0f), 0xFFFFFFFF);
  EXPECT_EQ(Pixel(5 * 32 + 16, 2 * 32 + 16), kGreen);
  EXPECT_EQ(Pixel(5 * 32 + 2, 2 * 32 + 2), kBlack);
}

// A guest reaching over an edge shows its part inside; one just past an edge draws nothing.
TEST_F(IslandPixelsTest, AGuestOverTheEdgesShowsItsInsidePart) {
  Solid("guest", kBlue, 32);
  VDACritter guest(island.get());
  ASSERT_TRUE(guest.sprite.Create("guest", math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false));
  guest.worldPos = math::Vec2(0.5f, 0.5f);
  math::Vec2 min, max;
  guest.GetBounds(min, max, false);
  const math::Vec2 px(1.0f / 800.0f, 1.0f / 600.0f);
  struct Row {
    const char* what;
    float left, top;  // the guest's corner on the screen, in pixels
    int x, y;
    uint32_t colour;
  };
  const Row rows[] = {
      {"over the top left corner", -24, -24, 4, 4, kBlue},
      {"over the bottom right corner", 796, 596, 798, 598, kBlue},
      {"one pixel in at the right", 799, 300, 799, 310, kBlue},
      {"just past the right", 801, 300, 799, 310, kBlack},
      {"just past the bottom", 300, 601, 310, 599, kBlack},
  };
  for (const Row& r : rows) {
    g->Clear(0xFF000000, 1.0f, 0, 1);
    guest.Render(min - math::Vec2(r.left * px.x, r.top * px.y));
    g->FlushDraws();
    EXPECT_EQ(Pixel(r.x, r.y), r.colour) << r.what;
  }
}

}  // namespace
}  // namespace island_test

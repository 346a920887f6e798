// The building tool's picture read back from the GL renderer: where the ghost may go, the tiles
// it would take, the darkened footprints of standing buildings, and the red warning where it
// cannot stand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/world/road_shapes.h"
#include "game/world/tools/brush.h"
#include "tests/game/world/island_gl_fixture.h"

namespace tools_test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kYellow = 0xFFFFFF00, kRed = 0xFFFF0000,
                   kGrey = 0xFF404040, kBlack = 0xFF000000, kRoad = 0xFF808000;

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFFu); }

class BuildingPreviewPixelsTest : public island_test::IslandGlTest {
 protected:
  void SetUp() override {
    folder_ = "velandra_preview_pixels";
    IslandGlTest::SetUp();
    // A one-tile workshop: it needs a way beside it, and no builders to reach it.
    WriteText("info/buildings.lua", "Buildings = { { Name = 'Shed', Desc = 'SHED', Type = 'workshop' } }");
    WriteText("info/building_sprites.lua", "BuildingSprites = { { Name = 'Shed', BaseSprite = 'shed' } }");
    Solid("shed", kBlue, 32);
    Solid("valid_tile", kGreen, 32);
    Solid("build_tile", kYellow, 32);
    Solid("invalid_tile", kRed, 32);
    Solid("dark_tile", kGrey, 32);
    Solid("road", kRoad, 32);
    // The outline's pieces are left see-through so they do not hide the tiles under test.
    for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p) Solid("border1_" + VDABorderBuilding().PieceName(p), 0u, 8);
    MakeIsland();
    for (int32_t v = 0; v < kGroundVariants; ++v)
      for (int32_t shape = 0; shape < kRoadShapeCount; ++shape)
        Sprite(RoadSpriteName(island->RoadPrefix(), shape, v), "img/road.png");
    for (int32_t x = 0; x < 10; ++x) island->GetTile(x, 0)->kind = kTileRoad;
    island->RefreshAllTileSprites();
    island->RoadNetwork().Invalidate(true, true);
  }
  VDABuilding* PlaceShed(int32_t x, int32_t y) {
    std::unique_ptr<VDABuilding> b = CreateBuilding("Shed", island.get());
    EXPECT_NE(b, nullptr);
    b->SetPosition(x, y);
    VDABuilding* placed = island->AddBuilding(std::move(b));
    placed->ApplyTileMarks();
    return placed;
  }
  // The pointer over a tile's centre, which holds a one-tile ghost on that tile.
  math::Vec2 Over(int32_t x, int32_t y) const {
    return island->TileToWorld(x, y) + island->TileSize() * 0.5f - island->CameraPosition();
  }
  uint32_t TileCentre(int32_t x, int32_t y) { return Pixel(x * 32 + 16, y * 32 + 16); }
  void Redraw() {
    g->Clear(kBlack, 1.0f, 0, 1);
    island->Render();
  }
};

TEST_F(BuildingPreviewPixelsTest, TheValidAreaTheGhostAndTheTakenTilesShow) {
  PlaceShed(8, 1);
  island->BuildBuilding("Shed");
  auto* brush = dynamic_cast<VDABuildingBrush*>(island->Brush());
  ASSERT_NE(brush, nullptr);
  brush->SetMousePos(Over(3, 1));
  Redraw();

  EXPECT_EQ(TileCentre(5, 1), kGreen);  // a place it could go
  EXPECT_EQ(TileCentre(0, 1), kGreen);
  EXPECT_EQ(TileCentre(8, 1), kBlue);   // the standing shed hides its darkened tile
  EXPECT_EQ(TileCentre(5, 3), kBlack);  // away from the road: nowhere to stand
  EXPECT_EQ(TileCentre(5, 0), kRoad);

  // The ghost at its place: the build tile shows faintly through it.
  const uint32_t ghost = TileCentre(3, 1);
  EXPECT_GT(Channel(ghost, 0), 180) << std::hex << ghost;
  EXPECT_GT(Channel(ghost, 16), 30) << std::hex << ghost;
  EXPECT_LT(Channel(ghost, 16), 90) << std::hex << ghost;
  EXPECT_EQ(Channel(ghost, 16), Channel(ghost, 8)) << std::hex << ghost;
}

TEST_F(BuildingPreviewPixelsTest, AStandingBuildingsFootprintIsDarkened) {
  VDABuilding* shed = PlaceShed(8, 1);
  // Without its picture the footprint's dark tile is what the ground pass left there.
  shed->baseSpriteName.clear();
  shed->currentSprite.clear();
  island->BuildBuilding("Shed");
  ASSERT_NE(island->Brush(), nullptr);
  island->Brush()->SetMousePos(Over(3, 1));
  Redraw();
  EXPECT_EQ(TileCentre(8, 1), kGrey);
  EXPECT_EQ(TileCentre(7, 1), kGreen);

  // Without a tool, no overlay.
  island->ClearBrush();
  Redraw();
  EXPECT_EQ(TileCentre(8, 1), kBlack);
  EXPECT_EQ(TileCentre(7, 1), kBlack);
}

TEST_F(BuildingPreviewPixelsTest, AnInvalidPlaceIsMarkedAndTheGhostStaysUnderThePointer) {
  island->BuildBuilding("Shed");
  ASSERT_NE(island->Brush(), nullptr);
  island->Brush()->SetMousePos(Over(4, 5));
  Redraw();
  // The invalid tile under a faint reddened ghost: mostly red, a little blue, no green.
  const uint32_t p = TileCentre(4, 5);
  EXPECT_GT(Channel(p, 16), 130) << std::hex << p;
  EXPECT_LT(Channel(p, 16), 180) << std::hex << p;
  EXPECT_GT(Channel(p, 0), 10) << std::hex << p;
  EXPECT_LT(Channel(p, 0), 45) << std::hex << p;
  EXPECT_LT(Channel(p, 8), 10) << std::hex << p;
  // Its neighbours are untouched, the valid area still shows along the road.
  EXPECT_EQ(TileCentre(5, 5), kBlack);
  EXPECT_EQ(TileCentre(4, 4), kBlack);
  EXPECT_EQ(TileCentre(4, 1), kGreen);
}

// One passer-by, standing on a tile the test names.
class OnePasserBy : public IslandCritters {
 public:
  bool IsCritterNear(int32_t x, int32_t y, int32_t r) const override {
    return here && std::abs(at.x - x) <= r && std::abs(at.y - y) <= r;
  }
  VDAObject* CritterAt(const math::Vec2&) const override { return nullptr; }
  bool SendTo(VDAObject&, const math::Vec2&) override { return false; }
  TilePos at{0, 0};
  bool here = false;
};

TEST_F(BuildingPreviewPixelsTest, APasserByInTheWayReddensTheGhostBeforeTheClick) {
  OnePasserBy walker;
  island->InputLinks().critters = &walker;
  island->BuildBuilding("Shed");
  ASSERT_NE(island->Brush(), nullptr);
  island->Brush()->SetMousePos(Over(3, 1));
  // On the road beside the place: the place is good, the passer-by is in the way.
  walker.at = TilePos{4, 0};
  walker.here = true;
  Redraw();
  const uint32_t blocked = TileCentre(3, 1);
  EXPECT_GT(Channel(blocked, 16), 130) << std::hex << blocked;
  EXPECT_LT(Channel(blocked, 8), 10) << std::hex << blocked;
  EXPECT_EQ(TileCentre(6, 1), kGreen);  // the rest of the valid area is as it was
  // Gone on: the ghost shows free again.
  walker.here = false;
  Redraw();
  const uint32_t free = TileCentre(3, 1);
  EXPECT_GT(Channel(free, 0), 180) << std::hex << free;
  EXPECT_LT(Channel(free, 16), 90) << std::hex << free;
  island->InputLinks().critters = nullptr;
}

TEST_F(BuildingPreviewPixelsTest, TheRoadToolDarkensWhatCannotTakeAWay) {
  PlaceShed(8, 1);
  island->GetTile(5, 4)->kind = kTileBlocked;
  island->RebuildRoadNetwork(true);
  island->SetBrush(std::make_unique<VDARoadBrush>(island.get()));
  ASSERT_NE(island->Brush(), nullptr);
  island->Brush()->SetMousePos(Over(2, 6));
  Redraw();
  EXPECT_EQ(TileCentre(5, 4), kGrey);
  EXPECT_EQ(TileCentre(5, 3), kBlack);
  EXPECT_EQ(TileCentre(5, 0), kRoad);
}

}  // namespace
}  // namespace tools_test

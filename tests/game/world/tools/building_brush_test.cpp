// The building tools: where a ghost may stand, what a release needs before it places anything,
// upgrades in place and the costed tool that keeps placing.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/sprites/sprite_set.h"
#include "game/world/path_graph.h"
#include "game/world/text_fx.h"
#include "tests/game/world/tools/tools_fixture.h"

namespace tools_test {
namespace {

class BuildingBrushTest : public ToolsTest {
 protected:
  // The validity map's byte over the top-left w x h tiles, one string per row.
  std::vector<std::string> Bytes(const VDABuildingBrush& brush, int byte, int32_t w, int32_t h) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
      std::string row;
      for (int32_t x = 0; x < w; ++x)
        row += brush.Validity()[(static_cast<size_t>(y) * island->GridWidth() + x) * 4 + byte] ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }
  int CountSet(const VDABuildingBrush& brush, int byte) {
    int n = 0;
    for (size_t i = byte; i < brush.Validity().size(); i += 4) n += brush.Validity()[i] != 0;
    return n;
  }
};

TEST_F(BuildingBrushTest, ValidityGoldenMap) {
  Paint({"==========..", "............", "............", "....X.......", "............", "............"});
  Place("Workshop", 0, 1);
  Place("Cabin", 6, 1);
  island->RebuildRoadNetwork(true);
  VDABuildingBrush brush(island.get(), "Hut");
  ASSERT_NE(brush.Ghost(), nullptr);
  // The hut needs a way beside it joined to the workshop's network, and free walk land under it:
  // row 1 under the road, minus the cabin and the workshop, and the corner right of the road's end.
  EXPECT_EQ(Bytes(brush, 0, 12, 5), (std::vector<std::string>{
                                        "..........#.",
                                        "..###...##..",
                                        "............",
                                        "............",
                                        "............",
                                    }));
  EXPECT_EQ(Bytes(brush, 1, 12, 5), (std::vector<std::string>{
                                        "..........##",
                                        "..####..####",
                                        "..####..###.",
                                        "............",
                                        "............",
                                    }));
  // Nothing is valid anywhere else on the grid.
  EXPECT_EQ(CountSet(brush, 0), 6);
  EXPECT_EQ(CountSet(brush, 1), 17);
  EXPECT_FALSE(brush.IsValidAt(-1, 1));
  EXPECT_FALSE(brush.IsValidAt(island->GridWidth(), 1));
}

// The map is built from a summed table of buildable tiles; it must agree corner by corner
// with the placement test asked directly, for plain, upgrade and water footprints.
TEST_F(BuildingBrushTest, TheMapAgreesWithThePlacementTestEverywhere) {
  Paint({"==========..", "..~~~.......", "..~~~..X....", "=.....=.....", "=======.....", "......~~~~~~"});
  Place("Workshop", 0, 1);
  Place("Cafe", 7, 0);
  Place("Cafe", 8, 5);
  island->RebuildRoadNetwork(true);
  for (const char* name : {"Hut", "Cafe2", "Pier", "Kitchen"}) {
    SCOPED_TRACE(name);
    VDABuildingBrush brush(island.get(), name);
    ASSERT_NE(brush.Ghost(), nullptr);
    const std::vector<uint8_t> map = brush.Validity();
    brush.rebuilding = true;  // asks the tiles, not the map
    int valid = 0;
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x) {
        const bool direct = brush.IsValidAt(x, y);
        valid += direct;
        ASSERT_EQ(map[(static_cast<size_t>(y) * island->GridWidth() + x) * 4] != 0, direct) << x << "," << y;
      }
    brush.rebuilding = false;
    if (std::string(name) == "Cafe2") {
      EXPECT_EQ(valid, 2);
    }
  }
}

// A ghost that needs staff shows the way from the source that would staff it, green within the
// source's staff area and red beyond it.
TEST_F(BuildingBrushTest, AStaffedGhostShowsItsSourceByServiceLevel) {
  Paint({"====================", "....................", "...................."});
  Place("Workshop", 0, 1);
  Place("Kitchen", 3, 1);  // staff area 4
  island->RebuildRoadNetwork(true);
  // The outline's pieces and the path's, as sprites over small images.
  std::vector<std::string> sprites;
  for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p) sprites.push_back("border2_" + VDABorderBuilding().PieceName(p));
  for (int32_t i = 0; i < kPathSpriteCount; ++i) sprites.push_back(kPathSpriteNames[i]);
  for (const std::string& name : sprites) {
    gfx().AddImageFile(name + ".png", 8, 8);
    ASSERT_NE(ui::SpriteSet::Get().AddSprite(name, name + ".png", 1, 0.1f, false, false, 0.0f, 0.0f, false), nullptr);
  }
  struct Case {
    int32_t x;
    uint32_t colour;
  };
  // One tool, the pointer moving: the path follows it, and back.
  VDABuildingBrush brush(island.get(), "Cafe");
  ASSERT_NE(brush.Ghost(), nullptr);
  for (const Case& c : {Case{6, 0xFF00FF00u}, Case{16, 0xFFFF0000u}, Case{6, 0xFF00FF00u}}) {
    SCOPED_TRACE(c.x);
    brush.SetMousePos(GhostPointer(c.x, 1, 2, 2));
    ASSERT_TRUE(brush.IsValidAt(c.x, 1));
    gfx().ClearRecords();
    brush.RenderPreview(0, 0, 19, 5);
    int coloured = 0, other = 0;
    for (const auto& d : gfx().draws)
      for (const ScreenVertex& v : d.vertices) {
        coloured += v.color == c.colour;
        other += v.color == (c.colour == 0xFF00FF00u ? 0xFFFF0000u : 0xFF00FF00u);
      }
    EXPECT_GT(coloured, 0);
    EXPECT_EQ(other, 0);
  }
  VDABorderBuilding::Destroy();
  ui::SpriteSet::Get().Clear();
}

TEST_F(BuildingBrushTest, ApplyGating) {
  constexpr int kSiteSelected = 8;  // the new site is selected before the placing sound
  struct Case {
    const char* what;
    const char* building;
    bool costed;
    float age;
    bool rebuilding;
    bool critter;
    TilePos at;
    int64_t gold, wood;
    bool placed;
    std::vector<int> sounds;
    int64_t goldAfter;
    const char* why;  // the refusal's text key; none for a click that is only early or placed
  };
  // One case a line reads as a table.
  // clang-format off
  const std::vector<Case> cases = {
      {"young ghost", "Hut", false, 0.4f, false, false, {2, 1}, 100, 0, false, {}, 100, nullptr},
      {"map being rebuilt", "Hut", false, 1.0f, true, false, {2, 1}, 100, 0, false, {}, 100, nullptr},
      {"critter beside the footprint", "Hut", false, 1.0f, false, true, {2, 1}, 100, 0, false, {kSoundInvalid}, 100, "PLACE_BLOCKED_BY_GUESTS"},
      {"invalid place", "Hut", false, 1.0f, false, false, {2, 3}, 100, 0, false, {kSoundInvalid}, 100, "PLACE_NOT_HERE"},
      {"placed", "Hut", false, 1.0f, false, false, {2, 1}, 100, 0, true, {kSiteSelected, kSoundBuildingPlaced}, 90, nullptr},
      {"Gold short under the plain tool", "Hut", false, 1.0f, false, false, {2, 1}, 9, 0, false, {kSoundInvalid}, 9, "PLACE_CANT_AFFORD"},
      {"Wood short", "Lodge", false, 1.0f, false, false, {2, 1}, 100, 4, false, {kSoundInvalid}, 100, "PLACE_CANT_AFFORD"},
      {"Wood enough", "Lodge", false, 1.0f, false, false, {2, 1}, 100, 5, true, {kSiteSelected, kSoundBuildingPlaced}, 50, nullptr},
      {"costed, Gold = cost", "Hut", true, 1.0f, false, false, {2, 1}, 10, 0, true, {kSiteSelected, kSoundBuildingPlaced}, 0, nullptr},
      {"costed, Gold = cost - 1", "Hut", true, 1.0f, false, false, {2, 1}, 9, 0, false, {kSoundInvalid}, 9, "PLACE_CANT_AFFORD"},
      {"costed, Wood short", "Lodge", true, 1.0f, false, false, {2, 1}, 100, 0, false, {kSoundInvalid}, 100, "PLACE_CANT_AFFORD"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    island->RemoveAllBuildings();
    RoadAndWorkshop();
    SetGold(c.gold);
    SetWood(c.wood);
    Sounds().clear();
    purchases.bought = 0;
    critters.standing.clear();
    if (c.critter) critters.standing.push_back(TilePos{4, 2});
    std::unique_ptr<VDABuildingBrush> brush =
        c.costed ? std::make_unique<VDABuildingCostedBrush>(island.get(), c.building)
                 : std::make_unique<VDABuildingBrush>(island.get(), c.building);
    ASSERT_NE(brush->Ghost(), nullptr);
    brush->Update(c.age);
    brush->rebuilding = c.rebuilding;
    brush->SetMousePos(GhostPointer(c.at.x, c.at.y, 2, 2));
    const size_t before = island->Buildings().size();
    LetTextsGo();
    brush->Apply();
    EXPECT_EQ(island->Buildings().size(), before + (c.placed ? 1 : 0));
    EXPECT_EQ(purchases.bought, c.placed ? 1 : 0);
    // Every refusal names its reason over the island, beside its sound.
    EXPECT_EQ(ShownTexts(), c.why ? std::vector<std::string>{c.why} : std::vector<std::string>{});
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(Gold(), c.goldAfter);
    // A refused ghost stays with the tool; the costed tool makes a new one after placing.
    EXPECT_NE(brush->Ghost() != nullptr, c.placed && !c.costed);
    EXPECT_EQ(brush->done, c.placed && !c.costed);
    if (c.placed) {
      VDABuilding* b = island->GetBuildingAt(c.at.x, c.at.y);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->name, c.building);
      EXPECT_TRUE(b->constructing);
      EXPECT_TRUE(b->saveFlag);
      // The plain tool leaves the new building selected; the costed one moves on to a new ghost.
      if (!c.costed) {
        EXPECT_EQ(island->SelectionList(), std::vector<VDAObject*>{b});
      }
    }
  }
}

TEST_F(BuildingBrushTest, AnUpgradeReplacesOnlyItsOwnBuildingInPlace) {
  RoadAndWorkshop();
  VDABuilding* cafe = Place("Cafe", 4, 1);
  SetGold(500);
  SetWood(50);
  VDABuildingBrush brush(island.get(), "Cafe2");
  ASSERT_NE(brush.Ghost(), nullptr);
  brush.Update(1.0f);
  // Only the cafe's own top-left tile takes the upgrade.
  EXPECT_TRUE(brush.IsValidAt(4, 1));
  EXPECT_FALSE(brush.IsValidAt(5, 1));
  EXPECT_FALSE(brush.IsValidAt(2, 1));
  brush.SetMousePos(GhostPointer(5, 1, 2, 2));
  brush.Apply();
  EXPECT_EQ(cafe->name, "Cafe");
  brush.SetMousePos(GhostPointer(4, 1, 2, 2));
  const size_t before = island->Buildings().size();
  brush.Apply();
  // The same building, now the upgrade, paid once: no second building and no lost one.
  EXPECT_EQ(island->Buildings().size(), before);
  EXPECT_EQ(island->GetBuildingAt(4, 1), cafe);
  EXPECT_EQ(cafe->name, "Cafe2");
  EXPECT_TRUE(cafe->upgrading);
  EXPECT_EQ(Gold(), 430);
  EXPECT_EQ(GetResource().GetResourceC("Wood"), 45);
  EXPECT_TRUE(brush.done);
}

TEST_F(BuildingBrushTest, ClicksRefusedAgainAndAgainShowOneReasonAtATime) {
  RoadAndWorkshop();
  SetGold(100);
  critters.standing.push_back(TilePos{4, 2});
  VDABuildingBrush brush(island.get(), "Hut");
  brush.Update(1.0f);
  brush.SetMousePos(GhostPointer(2, 1, 2, 2));
  LetTextsGo();
  for (int click = 0; click < 5; ++click) brush.Apply();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"PLACE_BLOCKED_BY_GUESTS"});
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), kSoundInvalid), 5);
  // The island's other texts are left alone, also one that took the entry of a reason gone by.
  LetTextsGo();
  island->TextFx().ShowMoneyAt(25, math::Vec2(0.5f, 0.5f), 0xff00ff00u);
  brush.SetMousePos(GhostPointer(2, 3, 2, 2));
  brush.Apply();
  brush.Apply();
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"+$25", "PLACE_NOT_HERE"}));
  // The passer-by gone on, the same click places the hut.
  critters.standing.clear();
  brush.SetMousePos(GhostPointer(2, 1, 2, 2));
  brush.Apply();
  EXPECT_TRUE(brush.done);
  EXPECT_NE(island->GetBuildingAt(2, 1), nullptr);
}

TEST_F(BuildingBrushTest, ASiteBeingTornDownHoldsItsGroundUntilItIsGone) {
  RoadAndWorkshop();
  VDABuilding* hut = Place("Hut", 2, 1);
  ASSERT_TRUE(hut->Destroy());
  ASSERT_TRUE(hut->demolishing);
  island->RefreshBuildingStates(true);
  EXPECT_EQ(island->GetTile(2, 1)->kind, kTileBuildingFootprint);
  SetGold(100);
  island->BuildBuilding("Hut");
  auto* brush = static_cast<VDABuildingBrush*>(island->Brush());
  ASSERT_NE(brush, nullptr);
  for (int32_t y = 0; y <= 2; ++y)
    for (int32_t x = 1; x <= 3; ++x) EXPECT_FALSE(brush->IsValidAt(x, y)) << x << "," << y;
  brush->Update(1.0f);
  brush->SetMousePos(GhostPointer(2, 1, 2, 2));
  brush->Apply();
  EXPECT_EQ(island->GetBuildingAt(2, 1), hut);
  EXPECT_FALSE(brush->done);
  // Gone: its ground takes the new building.
  island->RemoveBuilding(hut);
  EXPECT_TRUE(brush->IsValidAt(2, 1));
  brush->Apply();
  EXPECT_TRUE(brush->done);
}

TEST_F(BuildingBrushTest, RemovingABuildingRefreshesTheValidArea) {
  RoadAndWorkshop();
  VDABuilding* cabin = Place("Cabin", 2, 1);
  SetGold(100);
  island->BuildBuilding("Hut");
  auto* brush = static_cast<VDABuildingBrush*>(island->Brush());
  ASSERT_NE(brush, nullptr);
  EXPECT_FALSE(brush->IsValidAt(2, 1));
  island->RemoveBuilding(cabin);
  EXPECT_TRUE(brush->IsValidAt(2, 1));
}

TEST_F(BuildingBrushTest, AnUnknownNameEndsTheToolAndTheEditorWheelWalksTheRecords) {
  VDABuildingBrush unknown(island.get(), "Nothing");
  EXPECT_TRUE(unknown.done);
  EXPECT_EQ(unknown.Ghost(), nullptr);
  VDABuildingBrush brush(island.get(), "Workshop");
  brush.OnWheel(-1, 0);
  EXPECT_EQ(brush.name, "Workshop");  // only in the editor
  island->SetEditorOpen(true);
  brush.OnWheel(-1, 0);
  EXPECT_EQ(brush.name, "Kitchen");
  brush.OnWheel(1, 0);
  brush.OnWheel(1, 0);
  EXPECT_EQ(brush.name, "Rock");  // wraps to the last record
  island->SetEditorOpen(false);
}

TEST_F(BuildingBrushTest, APointerFarOffTheMapPlacesNothing) {
  RoadAndWorkshop();
  SetGold(100);
  VDABuildingBrush brush(island.get(), "Hut");
  brush.Update(1.0f);
  for (const math::Vec2& p : {math::Vec2(1.0e30f, 0.5f), math::Vec2(-1.0e30f, -1.0e30f),
                              math::Vec2(std::nanf(""), 0.5f), math::Vec2(-0.01f, -0.01f)}) {
    brush.SetMousePos(p);
    int32_t x = 0, y = 0;
    brush.Candidate(x, y);
    EXPECT_FALSE(brush.IsValidAt(x, y));
    brush.Apply();
    brush.Render(island->CameraPosition());
  }
  EXPECT_EQ(island->Buildings().size(), 1u);
  EXPECT_FALSE(brush.done);
}

}  // namespace
}  // namespace tools_test

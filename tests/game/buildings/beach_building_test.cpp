// The beach as a building on the island: where it may stand, the tiles it marks, a figure for
// each visitor inside (also for visitors put back by a restored island), and a beach object's
// variant kept across a save.
#include <gtest/gtest.h>

#include "game/buildings/beach.h"
#include "game/buildings/beach_save.h"
#include "game/buildings/building_kinds.h"
#include "game/world/glade_save.h"
#include "tests/game/world/living_fixture.h"
#include "tests/support/log_capture.h"

namespace island_test {
namespace {

class BeachBuildingTest : public LivingTest {
 protected:
  void SetUp() override {
    LivingTest::SetUp();
    std::string buildings = kBuildings;
    buildings.replace(buildings.rfind('}'), 1, std::string(kLivingBuildings).substr(0, std::string(kLivingBuildings).rfind('}')) + R"(
  { Name = 'Beach', Desc = 'BEACH', Type = 'beach', Occupancy = 4, Fun = 3, VisitTime = 6 },
  { Name = 'Parasol', Desc = 'PARASOL', Type = 'beachobj', Occupancy = 1, Fun = 1, VisitTime = 3, CustomData1 = 3 },
})");
    WriteFile("info/buildings.lua", buildings);
    std::string sprites = kSprites;
    sprites.replace(sprites.rfind('}'), 1, R"(  { Name = 'Beach', BaseSprite = 'beach', Width = 6, Height = 6 },
  { Name = 'Parasol', BaseSprite = 'parasol' },
})");
    WriteFile("info/building_sprites.lua", sprites);
  }
  // Road on row 0, three rows of sand, three of sea, a workshop beside the beach's place.
  void Shore() {
    Paint({"==========", "..........", "..........", "..........", "~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~",
           "~~~~~~~~~~", "~~~~~~~~~~", "~~~~~~~~~~"});
    Place("Workshop", 7, 1);
    island->RebuildRoadNetwork(true);
  }
  VDABuildingBeach* PlaceBeach() {
    auto* beach = PlaceAs<VDABuildingBeach>("Beach", 0, 1);
    return beach;
  }
};

TEST_F(BeachBuildingTest, PlacedOnlyAcrossTheShore) {
  Shore();
  std::unique_ptr<VDABuilding> ghost = CreateBuilding("Beach", island.get());
  ASSERT_NE(dynamic_cast<VDABuildingBeach*>(ghost.get()), nullptr);
  struct Case {
    int32_t x, y;
    bool placeable;
  };
  // (0, 1): sand and sea beside the road; (0, 4): sea only.
  for (const Case& c : {Case{0, 1, true}, Case{0, 4, false}}) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(ghost->CanPlaceAt(c.x, c.y, false), c.placeable);
  }
  // The road is no ground for a beach; sand and sea are, and margins are not asked about kind.
  EXPECT_FALSE(ghost->CanBuildOnTile(0, 0, false));
  EXPECT_TRUE(ghost->CanBuildOnTile(0, 1, false));
  EXPECT_TRUE(ghost->CanBuildOnTile(0, 5, false));
  EXPECT_TRUE(ghost->CanBuildOnTile(0, 0, true));
  EXPECT_FALSE(ghost->CanBuildOnTile(-1, 0, false));
}

TEST_F(BeachBuildingTest, ItsFootprintIsNeverWalkedOnAndComesBackAsItWas) {
  Shore();
  VDABuildingBeach* beach = PlaceBeach();
  ASSERT_NE(beach, nullptr);
  EXPECT_EQ(island->GetTile(0, 1)->kind, kTileBuildingFootprint);
  EXPECT_EQ(island->GetTile(0, 5)->kind, kTileWaterFootprint);
  // The island lifts and lays every footprint again (as the building tool does).
  for (VDABuilding* b : island->Buildings()) b->ClearTileMarks();
  EXPECT_EQ(island->GetTile(0, 1)->kind, kTileWalk);
  EXPECT_EQ(island->GetTile(0, 5)->kind, kTileWater);
  for (VDABuilding* b : island->Buildings()) b->ApplyTileMarks();
  EXPECT_EQ(island->GetTile(3, 3)->kind, kTileBuildingFootprint);
  EXPECT_EQ(island->GetTile(3, 4)->kind, kTileWaterFootprint);
}

TEST_F(BeachBuildingTest, EachVisitorHasAFigureThatFadesWhenItLeaves) {
  Shore();
  VDABuildingBeach* beach = PlaceBeach();
  ASSERT_NE(beach, nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(beach->AdmitVisitor(*MakeTourist(8, 0), 1.0f));
  ASSERT_NE(beach->figures, nullptr);
  EXPECT_EQ(beach->figures->FigureCount(), 3u);
  for (const auto& f : beach->figures->figures) {
    const int32_t kind = f->CellKind();
    EXPECT_TRUE(kind == kCellSand || kind == kCellWater) << kind;
  }
  beach->Update(0.1f);
  beach->RenderExtras(math::Vec2(0.0f, 0.0f), 0xFFFFFFFFu, true);
  // Leaving: the figure fades and is then gone; the others stay.
  beach->EjectVisitor(0, 0, 0);
  EXPECT_EQ(beach->visitors.size(), 2u);
  for (int i = 0; i < 40; ++i) beach->Update(0.05f);
  EXPECT_EQ(beach->figures->FigureCount(), 2u);
}

TEST_F(BeachBuildingTest, VisitorsPutBackByARestoreGetTheirFigures) {
  Shore();
  VDABuildingBeach* beach = PlaceBeach();
  ASSERT_NE(beach, nullptr);
  // As a restored island puts them: inside, off the map, with no admission.
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<VDACritter> c = VDACritterData::Instance().CreateCritter(kCritterTourist, island.get());
    ASSERT_NE(c, nullptr);
    beach->visitors.push_back(VDABuildingAttractor::Visitor{std::move(c), 5.0f});
  }
  EXPECT_EQ(beach->figures, nullptr);
  beach->Update(0.05f);
  ASSERT_NE(beach->figures, nullptr);
  EXPECT_EQ(beach->figures->FigureCount(), beach->visitors.size());
  // Once is enough: later frames add no second figure for the same visitor.
  for (int i = 0; i < 10; ++i) beach->Update(0.05f);
  EXPECT_EQ(beach->figures->FigureCount(), 2u);
}

TEST_F(BeachBuildingTest, ABeachObjectKeepsItsVariantAcrossASave) {
  Paint({"==========", ".........."});
  auto* parasol = PlaceAs<VDABuildingBeachObj>("Parasol", 0, 1);
  ASSERT_NE(parasol, nullptr);
  IslandSaveParticipant& participant = island_save::BeachParticipant();
  struct Case {
    int32_t saved;
    int32_t variant;
    const char* sprite;
  };
  for (const Case& c : {Case{2, 2, "parasol2"}, Case{3, 3, "parasol3"}, Case{0, 0, "parasol"},
                        Case{-5, 0, "parasol"}, Case{1 << 30, 64, "parasol64"}}) {
    SCOPED_TRACE(c.saved);
    saves::BuildingSaveEntry entry;
    entry.classData[1] = c.saved;
    testing_support::LogCapture log;
    participant.RestoreBuilding(*parasol, entry);
    EXPECT_EQ(parasol->variant, c.variant);
    EXPECT_EQ(parasol->baseSpriteName, c.sprite);
    EXPECT_EQ(parasol->currentSprite, c.sprite);
    // Every image of the object is of its variant: only the numbered ones exist.
    EXPECT_EQ(parasol->workSpriteName, c.sprite);
    EXPECT_EQ(parasol->constructSpriteName, c.sprite);
    EXPECT_EQ(log.Contains("variant"), c.saved != c.variant);
    saves::BuildingSaveEntry out;
    participant.SaveBuilding(*parasol, out);
    EXPECT_EQ(out.classData[1], c.variant);
  }
  // Other kinds are left alone.
  saves::BuildingSaveEntry entry;
  entry.classData[1] = 7;
  VDABuilding* hut = Place("Hut", 4, 1);
  participant.RestoreBuilding(*hut, entry);
  saves::BuildingSaveEntry out;
  participant.SaveBuilding(*hut, out);
  EXPECT_EQ(out.classData[1], 0);
}

}  // namespace
}  // namespace island_test

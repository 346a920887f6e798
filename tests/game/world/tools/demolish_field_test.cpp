// The demolition tool (orders, cancels, cool-down, clearing ways) and the field and action tools.
#include <algorithm>

#include "tests/game/world/tools/tools_fixture.h"
#include "game/world/trash.h"

namespace tools_test {
namespace {

// Drives the tools by hand, as input would: SetMousePos moves the pointer, OnMouseDown starts a
// press, Update passes time and Apply acts as the release. Results are read back from tile kinds,
// building flags, the Gold and Wood amounts and the recorded sounds. Most brushes are locals
// working on the fixture's island, so a test that links its own fake or plant into that island
// unlinks it again before returning. Field work is checked in two stages: the tools mark tiles,
// and TurnFieldMarks later turns those marks into fields or plain land.
class DemolishTest : public ToolsTest {
 protected:
  void ClickOn(VDABrush& brush, int32_t x, int32_t y) {
    brush.SetMousePos(TilePointer(x, y));
    brush.OnMouseDown();
    brush.Apply();
  }
};

// Gold goes 60, 10, 10, 60 over the three clicks: the order takes 50, the click inside the
// cool-down does nothing, and the cancel gives the full 50 back. The hut is placed at (2, 1) but
// clicked at (3, 2), so a building is found by its footprint and not only by the tile it was
// placed at.
TEST_F(DemolishTest, OrderCoolDownAndCancelWithRefund) {
  RoadAndWorkshop();
  VDABuilding* hut = Place("Hut", 2, 1);
  SetGold(60);
  VDADemolishBrush brush(island.get());
  ClickOn(brush, 3, 2);
  EXPECT_TRUE(hut->demolitionOrdered);
  EXPECT_EQ(Gold(), 10);
  EXPECT_TRUE(hut->saveFlag);
  brush.Update(0.1f);
  ClickOn(brush, 3, 2);  // within the cool-down: ignored
  EXPECT_TRUE(hut->demolitionOrdered);
  EXPECT_EQ(Gold(), 10);
  // Brings the time since the order to 0.3, which is past the cool-down; at 0.1 the click was
  // still ignored.
  brush.Update(0.2f);
  ClickOn(brush, 3, 2);
  EXPECT_FALSE(hut->demolitionOrdered);
  EXPECT_EQ(Gold(), 60);
  // Two entries for three clicks: ordering and cancelling make the same sound, and the ignored
  // click makes none, not even the invalid one.
  EXPECT_EQ(Sounds(), (std::vector<int>{kSoundDemolish, kSoundDemolish}));
  EXPECT_FALSE(brush.done);  // the tool stays until cancelled
}

// Every refusal is the invalid sound alone: nothing changes, no text is shown and the tool stays.
TEST_F(DemolishTest, EveryRefusalIsTheSoundAloneAndKeepsTheTool) {
  RoadAndWorkshop();
  VDABuilding* airport = Place("Airport", 2, 1);
  VDABuilding* site = Place("Hut", 6, 1);
  site->constructing = true;
  Place("Hut", 8, 4);  // no way touches it
  VDABuilding* hut = Place("Hut", 9, 1);
  struct Case {
    const char* what;
    TilePos press, release;
    int64_t gold;
  };
  // Press and release differ only in the last row, where the press is on the good hut and the
  // release on the site. The 49 in the Gold row is one less than the 50 a hut's demolition costs,
  // so it tests the exact limit.
  const std::vector<Case> cases = {
      {"the level's own building", {2, 1}, {2, 1}, 100},
      {"a site under construction", {6, 1}, {6, 1}, 100},
      {"a building no builder can reach", {8, 4}, {8, 4}, 100},
      {"Gold short", {9, 1}, {9, 1}, 49},
      {"released over another building", {9, 1}, {6, 1}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGold(c.gold);
    Sounds().clear();
    LetTextsGo();
    // A new brush for each case keeps a pressed target or a running cool-down from leaking into
    // the next one; a click ignored by the cool-down would make no sound and fail the check below.
    VDADemolishBrush brush(island.get());
    brush.SetMousePos(TilePointer(c.press.x, c.press.y));
    brush.OnMouseDown();
    brush.SetMousePos(TilePointer(c.release.x, c.release.y));
    brush.Apply();
    EXPECT_EQ(Sounds(), std::vector<int>{kSoundInvalid});
    EXPECT_TRUE(ShownTexts().empty());
    EXPECT_FALSE(brush.done);
    EXPECT_EQ(Gold(), c.gold);
  }
  EXPECT_FALSE(airport->demolitionOrdered);
  EXPECT_FALSE(hut->demolitionOrdered);
}

// CanDemolish is asked directly first, with no pointer or press involved, so the table shows the
// rule by itself. The clicks after it show the two outcomes an order does not cover: immediate
// removal and a release on the wrong building.
TEST_F(DemolishTest, CanDemolishTable) {
  RoadAndWorkshop();
  VDABuilding* airport = Place("Airport", 2, 1);
  VDABuilding* building = Place("Hut", 6, 1);
  building->constructing = true;
  VDABuilding* bush = Place("Bush", 3, 4);
  VDABuilding* lonely = Place("Hut", 8, 4);
  VDABuilding* hut = Place("Hut", 9, 1);
  VDADemolishBrush brush(island.get());
  struct Case {
    const char* what;
    VDABuilding* building;
    bool can;
  };
  const std::vector<Case> cases = {
      {"not player-buildable (DemolishCost -1)", airport, false},
      {"under construction", building, false},
      {"vegetation, removed at once without builders", bush, true},
      {"needs builders but no way touches it", lonely, false},
      {"a finished, connected hut", hut, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(brush.CanDemolish(*c.building), c.can);
  }
  // Vegetation goes at once; another building under the release than the one pressed on is refused.
  ClickOn(brush, 3, 4);
  EXPECT_TRUE(bush->removed);
  // Lets any cool-down left by the bush run out. Otherwise the next release could be ignored in
  // silence instead of being refused with the invalid sound.
  brush.Update(0.3f);
  Sounds().clear();
  brush.SetMousePos(TilePointer(9, 1));
  brush.OnMouseDown();
  brush.SetMousePos(TilePointer(0, 1));
  brush.Apply();
  EXPECT_EQ(Sounds(), std::vector<int>{kSoundInvalid});
  EXPECT_FALSE(hut->demolitionOrdered);
}

TEST_F(DemolishTest, TheTargetIsForgottenWhenItsBuildingGoes) {
  RoadAndWorkshop();
  VDABuilding* hut = Place("Hut", 2, 1);
  VDADemolishBrush brush(island.get());
  brush.SetMousePos(TilePointer(2, 1));
  brush.OnMouseDown();
  ASSERT_EQ(brush.Target(), hut);
  island->RemoveBuilding(hut);
  // The brush is a local and was never set as the island's tool, so the test passes on the news of
  // the removal itself. ActionToolsLastWhileSomethingIsSelected covers the case where the island
  // holds the tool.
  brush.OnBuildingRemoved();
  EXPECT_EQ(brush.Target(), nullptr);
  // A new building in the same place is not the old target.
  VDABuilding* again = Place("Hut", 2, 1);
  // Gold is ample here, so a missing order can only come from the forgotten target and not from a
  // lack of money.
  SetGold(100);
  brush.Apply();
  EXPECT_FALSE(again->demolitionOrdered);
  EXPECT_EQ(Gold(), 100);
}

TEST_F(DemolishTest, DraggingClearsRoadsButNotUnderATourist) {
  Paint({"==========..", "............", "............", "~~JJ~......."});
  Place("Workshop", 0, 1);
  SetGold(100);
  critters.standing.push_back(TilePos{6, 0});
  VDADemolishBrush brush(island.get());
  brush.SetMousePos(TilePointer(3, 0));
  brush.OnMouseDown();
  // A press on a way with no building on it puts the tool in tile mode, where dragging clears
  // tiles instead of ordering a demolition.
  ASSERT_EQ(brush.mode, VDADemolishBrush::kModeTile);
  // The pointer moves one tile per Update, so every tile from 3 to 9 is visited. Tile 3 is both
  // pressed on and visited by the loop, yet it must be paid for only once.
  for (int32_t x = 3; x <= 9; ++x) {
    brush.SetMousePos(TilePointer(x, 0));
    brush.Update(0.016f);
  }
  brush.Apply();
  // The tourist at (6, 0) keeps that tile and the ones beside it.
  std::string row;
  for (int32_t x = 0; x < 10; ++x) row += island->GetTile(x, 0)->kind == kTileRoad ? '=' : '.';
  EXPECT_EQ(row, "===..===..");
  // Tiles 3, 4, 8 and 9 are cleared at 2 Gold each, 8 in all. Tiles 5, 6 and 7 lie within one tile
  // of the tourist, so they stay, cost nothing and give one invalid sound each.
  EXPECT_EQ(Gold(), 100 - 4 * 2);
  EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), kSoundInvalid), 3);
  // A jetty costs its own price and turns back into water.
  brush.SetMousePos(TilePointer(2, 3));
  brush.OnMouseDown();
  brush.Apply();
  EXPECT_EQ(island->GetTile(2, 3)->kind, kTileWater);
  EXPECT_EQ(Gold(), 100 - 8 - 4);
}

class FieldToolsTest : public ToolsTest {
 protected:
  void DragWith(VDABrush& brush, TilePos from, TilePos to) {
    brush.SetMousePos(TilePointer(from.x, from.y));
    brush.OnMouseDown();
    brush.SetMousePos(TilePointer(to.x, to.y));
    // Drawing once during the drag runs the tool's render path as well, though nothing here checks
    // what it draws.
    brush.Render(island->CameraPosition());
    brush.Apply();
  }
  // Writes each tile's kind as one digit, which is readable only for kinds 0 to 9. In these tests
  // 0 is walk land, 1 a road, 3 land set aside for tilling and 4 a tilled field.
  std::string Row(int32_t y, int32_t w) {
    std::string s;
    for (int32_t x = 0; x < w; ++x) s += static_cast<char>('0' + island->GetTile(x, y)->kind);
    return s;
  }
};

TEST_F(FieldToolsTest, TillingSetsAsideOnlyWalkLand) {
  Paint({"......", ".=~X..", "......"});
  VDATillBrush till(island.get());
  // The drag spans columns 0 to 4 of both rows, so column 5 keeps its 0. In the second row the
  // road, '~' and 'X' tiles keep their kinds 1, 8 and 2, while the walk land around them becomes
  // 3.
  DragWith(till, {0, 0}, {4, 1});
  EXPECT_EQ(Row(0, 6), "333330");
  EXPECT_EQ(Row(1, 6), "318230");
  EXPECT_TRUE(island->GetTile(0, 1)->edited);
  EXPECT_TRUE(till.done);
}

// Land only set aside goes back to walk land at once, but a tilled field merely gets its marked
// flag and keeps its kind until TurnFieldMarks runs.
TEST_F(FieldToolsTest, UprootFlagsFieldsAndReturnsSetAsideLand) {
  Paint({"......", "......"});
  island->GetTile(0, 0)->kind = kTileTillMarked;
  island->GetTile(1, 0)->kind = kTileTilledField;
  VDAUprootBrush single(island.get());
  single.SetMousePos(TilePointer(0, 0));
  single.Apply();  // a click: one tile, and the tool stays
  EXPECT_EQ(island->GetTile(0, 0)->kind, kTileWalk);
  EXPECT_FALSE(single.done);
  DragWith(single, {1, 0}, {2, 1});
  EXPECT_TRUE(island->GetTile(1, 0)->marked);
  EXPECT_FALSE(island->GetTile(2, 0)->marked);  // plain walk land is left alone
  EXPECT_TRUE(single.done);
}

class FakePlant : public FakeCritter {
 public:
  explicit FakePlant(GladeView* glade) : FakeCritter(glade) { kind = kObjectPlant; }
};

// Stands in for the island's plant source. It knows one crop, counts the previews it makes, and
// owns what was planted, while the tiles hold only raw pointers to those plants.
class FakePlants : public IslandPlants {
 public:
  explicit FakePlants(VDAGlade* island) : island_(island) {}
  std::unique_ptr<VDAObject> MakePreview(const std::string& crop) override {
    if (crop != "corn") return nullptr;
    ++made;
    return std::make_unique<FakePlant>(island_);
  }
  void PlantOn(std::unique_ptr<VDAObject> plant, int32_t x, int32_t y) override {
    island_->GetTile(x, y)->object = plant.get();
    planted.push_back(std::move(plant));
  }
  std::vector<std::unique_ptr<VDAObject>> planted;
  int made = 0;

 private:
  VDAGlade* island_;
};

TEST_F(FieldToolsTest, PlantingFillsFreeFieldsAndKeepsAPreview) {
  Paint({"......"});
  FakePlants plants(island.get());
  island->InputLinks().plants = &plants;
  for (int32_t x = 0; x < 3; ++x) island->GetTile(x, 0)->kind = kTileTilledField;
  VDAPlantBrush brush(island.get(), "corn");
  DragWith(brush, {0, 0}, {4, 0});
  EXPECT_EQ(plants.planted.size(), 3u);
  EXPECT_NE(brush.Preview(), nullptr);
  // Three plants went into the ground and one more is held as the preview: a planted preview is
  // replaced by a new one, so 3 + 1 were made.
  EXPECT_EQ(plants.made, 4);
  EXPECT_TRUE(brush.done);
  // An unknown crop makes no preview and plants nothing, with a log line.
  VDAPlantBrush unknown(island.get(), "nothing");
  EXPECT_EQ(unknown.Preview(), nullptr);
  EXPECT_TRUE(log().Contains("No plant nothing"));
  // The plants die with the local fake, before the fixture's island does, so the tiles and the
  // link must let go of them first.
  for (int32_t x = 0; x < 3; ++x) island->GetTile(x, 0)->object = nullptr;
  island->InputLinks().plants = nullptr;
}

TEST_F(FieldToolsTest, ActionToolsLastWhileSomethingIsSelected) {
  RoadAndWorkshop();
  VDABuilding* hut = Place("Hut", 2, 1);
  VDAActionChopWood idle(island.get());
  idle.Update(0.01f);
  EXPECT_TRUE(idle.done);
  FakeCritter worker(island.get());
  island->SelectObject(&worker);
  VDAActionChopWood chop(island.get());
  chop.Update(0.01f);
  EXPECT_FALSE(chop.done);
  chop.SetMousePos(TilePointer(2, 1));
  chop.Apply();
  EXPECT_EQ(chop.looked, hut);
  EXPECT_TRUE(chop.done);
  VDAActionHarvest harvest(island.get());
  harvest.SetMousePos(TilePointer(8, 4));
  harvest.Apply();
  EXPECT_EQ(harvest.looked, nullptr);
  EXPECT_TRUE(harvest.done);
  // As the island's tool, a building removed before the finished tool goes takes the tool's
  // look at it along.
  island->SetBrush(std::make_unique<VDAActionChopWood>(island.get()));
  auto* held = dynamic_cast<VDAActionChopWood*>(island->Brush());
  ASSERT_NE(held, nullptr);
  held->SetMousePos(TilePointer(2, 1));
  held->Apply();
  ASSERT_EQ(held->looked, hut);
  island->RemoveBuilding(hut);
  EXPECT_EQ(held->looked, nullptr);
  // The selected worker is a local, so the island must drop it before the test returns.
  island->ClearSelection(true);
}

TEST_F(FieldToolsTest, MarksBecomeFieldsOrLandAtTheNextTimeUnit) {
  Paint({"......"});
  FakeCritter crop(island.get());
  island->GetTile(0, 0)->kind = kTileTillMarked;
  island->GetTile(1, 0)->kind = kTileTilledField;  // flagged, bare
  island->GetTile(1, 0)->marked = 1;
  island->GetTile(2, 0)->kind = kTileTilledField;  // flagged, with a crop on it
  island->GetTile(2, 0)->marked = 1;
  island->GetTile(2, 0)->object = &crop;
  island->GetTile(3, 0)->kind = kTileTilledField;  // a field left alone
  TurnFieldMarks(*island);
  // Tile 0 goes from set aside to field, tile 1 from flagged field to walk land. Tile 2 keeps both
  // kind and flag because a crop still stands on it, and tile 3 has no flag to act on.
  EXPECT_EQ(Row(0, 6), "404400");
  EXPECT_TRUE(island->GetTile(0, 0)->edited);
  EXPECT_EQ(island->GetTile(1, 0)->marked, 0);
  EXPECT_EQ(island->GetTile(2, 0)->marked, 1);
  // Once the crop is gone the flagged field follows.
  island->GetTile(2, 0)->object = nullptr;
  TurnFieldMarks(*island);
  EXPECT_EQ(Row(0, 6), "400400");
}

TEST_F(FieldToolsTest, ChoppingFellsVegetationForWood) {
  RoadAndWorkshop();
  VDABuilding* hut = Place("Hut", 2, 1);
  VDABuilding* bush = Place("Bush", 6, 3);
  VDABuilding* young = Place("Bush", 8, 3);
  young->constructing = true;
  SetWood(0);
  // The Wood store has no room: felling still clears the land, the wood is lost.
  struct Case {
    TilePos at;
    bool felled;
  };
  // In order: a building that is not vegetation, a bush still under construction, a grown bush,
  // and a spot where this test placed nothing. Only the grown bush is felled.
  for (const Case& c : {Case{{2, 1}, false}, Case{{8, 3}, false}, Case{{6, 3}, true}, Case{{10, 5}, false}}) {
    SCOPED_TRACE(c.at.x);
    Sounds().clear();
    const int64_t wood = GetResource().GetResourceC("Wood");
    VDAActionChopWood chop(island.get());
    chop.SetMousePos(TilePointer(c.at.x, c.at.y));
    chop.Apply();
    EXPECT_TRUE(chop.done);
    EXPECT_EQ(GetResource().GetResourceC("Wood"), wood);
    EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), kSoundDemolish), c.felled ? 1 : 0);
  }
  EXPECT_TRUE(bush->removed);
  EXPECT_FALSE(hut->removed);
  EXPECT_FALSE(young->removed);
}

TEST_F(FieldToolsTest, HarvestingPicksOnlyGrownCrops) {
  // Written before the tables are destroyed, so that the next use of them reads Corn. Its Stage3
  // of 7 is the timer value expected after a pick.
  WriteFile("info/resources.lua", "Resources = { { Name = 'Gold' }, { Name = 'Wood' }, "
                                  "{ Name = 'Corn', BaseSprite = 'corn', Stage1 = 5, Stage2 = 6, Stage3 = 7 } }");
  DestroyResourceTables();
  Paint({"......"});
  std::unique_ptr<VDAPlant> plant = VDAPlant::Create(island.get(), "Corn");
  ASSERT_NE(plant, nullptr);
  plant->tileX = 1;
  plant->tileY = 0;
  island->GetTile(1, 0)->kind = kTileTilledField;
  island->GetTile(1, 0)->object = plant.get();
  struct Case {
    const char* crop;  // the resource the crop gives
    int32_t stage;
    bool seed;
    bool picked;
    int sound;  // 0: none
  };
  // Wood has no store: a grown crop that gives Wood stays grown.
  for (const Case& c : {Case{"Corn", 0, true, false, 0}, Case{"Corn", 3, false, false, 0},
                        Case{"Corn", 4, false, true, kSoundHarvest}, Case{"Corn", 5, false, true, kSoundHarvest},
                        Case{"Corn", 5, true, false, 0}, Case{"Wood", 5, false, false, kSoundInvalid}}) {
    SCOPED_TRACE(std::string(c.crop) + " " + std::to_string(c.stage));
    // One plant serves all the cases: its resource, stage and seed flag are set anew each time,
    // which also undoes the fall to stage 2 after a pick.
    plant->resource = GetResource().FindEntry(c.crop);
    ASSERT_NE(plant->resource, nullptr);
    plant->stage = c.stage;
    plant->seed = c.seed;
    Sounds().clear();
    const int64_t before = GetResource().GetResourceC(c.crop);
    VDAActionHarvest harvest(island.get());
    harvest.SetMousePos(TilePointer(1, 0));
    harvest.Apply();
    EXPECT_EQ(harvest.looked, plant.get());
    EXPECT_EQ(GetResource().GetResourceC(c.crop) - before, c.picked ? 1 : 0);
    EXPECT_EQ(plant->stage, c.picked ? 2 : c.stage);
    if (c.picked) {
      EXPECT_FLOAT_EQ(plant->stageTimer.remaining, 7.0f);
    }
    EXPECT_EQ(Sounds(), c.sound ? std::vector<int>{c.sound} : std::vector<int>{});
  }
  EXPECT_FALSE(HarvestPlant(*island, nullptr));
  // The plant is owned by this test and is destroyed before the island, so the tile must not keep
  // pointing at it.
  island->GetTile(1, 0)->object = nullptr;
}

}  // namespace
}  // namespace tools_test

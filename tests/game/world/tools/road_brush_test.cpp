// The road and jetty tool: the L-shaped path and its pieces, the connection rule and the price.
#include <ostream>

#include "tests/game/world/tools/tools_fixture.h"

// Steps print as (column, row, code) when a table row fails.
void PrintTo(const VDARoadBrush::Step& s, std::ostream* os) {
  *os << "(" << s.x << ", " << s.y << ", " << static_cast<int32_t>(s.piece) << ")";
}

namespace tools_test {
namespace {

using Step = VDARoadBrush::Step;
using P = VDARoadBrush::Piece;

// Drives a road tool by writing its drag fields directly, so a test picks the exact start and end
// tiles without pointer positions or a drawn frame.
class RoadBrushTest : public ToolsTest {
 protected:
  // A drag from one tile to another, released.
  void Lay(VDARoadBrush& brush, TilePos from, TilePos to) {
    // Apply works out the path itself from the aimed tiles, so no BuildPath call is needed in
    // between.
    Aim(brush, from, to);
    brush.Apply();
  }
  void Aim(VDARoadBrush& brush, TilePos from, TilePos to) {
    brush.startX = from.x;
    brush.startY = from.y;
    brush.endX = to.x;
    brush.endY = to.y;
    // Stands in for the button press: with the end tile already set, Apply then acts as the
    // release of a drag in progress.
    brush.dragging = true;
  }
};

TEST_F(RoadBrushTest, BuildPathTable) {
  // The one blocked tile is (4, 6), directly below the start of the case that begins at (4, 5); it
  // lies on none of the expected paths.
  Paint({"............", "............", "............", "............", "............", "............",
         "....X.......", "............", "............", "............"});
  island->SetEditorOpen(true);  // no workshop needed to hold the tool
  struct Case {
    const char* what;
    TilePos start, end;
    // The axis the drag had already settled on. With kAxisNone the longer side goes first; a tie
    // goes vertical unless the tile below the start is blocked. In the case from (5, 5) to (6, 8),
    // dx = 1 and dy = 3 would choose vertical, but the preset horizontal axis wins.
    VDARoadBrush::Axis axisBefore;
    std::vector<Step> path;
  };
  const std::vector<Case> cases = {
      {"wider than tall: horizontal first", {5, 5}, {9, 7}, VDARoadBrush::kAxisNone,
       {{5, 5, P::kEndLeft}, {6, 5, P::kHorizontal}, {7, 5, P::kHorizontal}, {8, 5, P::kHorizontal},
        {9, 5, P::kCornerTopRight}, {9, 6, P::kVertical}, {9, 7, P::kEndBottom}}},
      {"a single click", {5, 5}, {5, 5}, VDARoadBrush::kAxisHorizontal, {{5, 5, P::kHorizontal}}},
      {"dx = dy, the tile below free: vertical first", {5, 5}, {7, 7}, VDARoadBrush::kAxisNone,
       {{5, 5, P::kEndTop}, {5, 6, P::kVertical}, {5, 7, P::kCornerBottomLeft}, {6, 7, P::kHorizontal},
        {7, 7, P::kEndRight}}},
      {"dx = dy, the tile below blocked: horizontal first", {4, 5}, {6, 7}, VDARoadBrush::kAxisNone,
       {{4, 5, P::kEndLeft}, {5, 5, P::kHorizontal}, {6, 5, P::kCornerTopRight}, {6, 6, P::kVertical},
        {6, 7, P::kEndBottom}}},
      {"dragging back keeps the chosen L", {5, 5}, {6, 8}, VDARoadBrush::kAxisHorizontal,
       {{5, 5, P::kEndLeft}, {6, 5, P::kCornerTopRight}, {6, 6, P::kVertical}, {6, 7, P::kVertical},
        {6, 8, P::kEndBottom}}},
      {"leftwards", {5, 5}, {2, 5}, VDARoadBrush::kAxisNone,
       {{5, 5, P::kEndRight}, {4, 5, P::kHorizontal}, {3, 5, P::kHorizontal}, {2, 5, P::kEndLeft}}},
      {"up then left", {5, 5}, {4, 2}, VDARoadBrush::kAxisNone,
       {{5, 5, P::kEndBottom}, {5, 4, P::kVertical}, {5, 3, P::kVertical}, {5, 2, P::kCornerTopRight},
        {4, 2, P::kEndLeft}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new tool for each case, so no axis or path carries over from the one before.
    VDARoadBrush brush(island.get());
    brush.startX = c.start.x;
    brush.startY = c.start.y;
    brush.endX = c.end.x;
    brush.endY = c.end.y;
    brush.firstAxis = c.axisBefore;
    brush.BuildPath();
    EXPECT_EQ(brush.path, c.path);
    // Every path here runs over plain land, so each step counts as a land tile.
    EXPECT_EQ(brush.landTiles, static_cast<int32_t>(c.path.size()));
  }
  island->SetEditorOpen(false);
}

TEST_F(RoadBrushTest, AReleaseBeforeAnyDrawingBuildsTheStartTile) {
  RoadAndWorkshop();
  SetGold(100);
  VDARoadBrush brush(island.get());
  // The constructor sets done when the island has no workshop, so this confirms that the setup
  // supplied one.
  ASSERT_FALSE(brush.done);
  brush.SetMousePos(TilePointer(2, 1));
  brush.OnMouseDown();
  brush.Apply();  // no Render ran: the end is the start
  EXPECT_EQ(island->GetTile(2, 1)->kind, kTileRoad);
  // One land tile at 5 Gold: 100 - 5 = 95.
  EXPECT_EQ(Gold(), 95);
  EXPECT_EQ(Sounds(), std::vector<int>{kSoundRoadPlaced});
  EXPECT_EQ(island->GetTile(3, 1)->kind, kTileWalk);
}

TEST_F(RoadBrushTest, ConnectionRuleAndCosts) {
  // Workshop at (0..1, 1..2) under the road of row 0; water, beach and a blocked tile further on.
  struct Case {
    const char* what;
    TilePos start, end;
    bool connected;
    // Tiles that are charged. Beach and blocked tiles count in neither: (2, 2) to (2, 6) spans
    // five tiles, but (2, 4) is blocked, which leaves 4.
    int32_t land, water;
  };
  // Beach does not break the connection, so (5, 2) still joins through (3, 2) and (4, 2). A
  // blocked tile does: (2, 5) and (2, 6) touch no road or workshop, and that refuses the whole
  // drag, including the tiles beside the workshop.
  const std::vector<Case> cases = {
      {"beside the workshop", {2, 1}, {2, 3}, true, 3, 0},
      {"from the road", {7, 1}, {7, 3}, true, 3, 0},
      {"one tile away from any way", {5, 6}, {8, 6}, false, 4, 0},
      {"three land and two water", {2, 1}, {6, 1}, true, 3, 2},
      {"beach neither built nor charged", {2, 2}, {5, 2}, true, 2, 0},
      {"after an obstacle the rest must join on its own", {2, 2}, {2, 6}, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A connected case leaves new road behind, so the ground, the workshop and the road network
    // are set up again, in that order, before each drag.
    island->RemoveAllBuildings();
    Paint({"==========..", ".....~~.....", "...bb.......", "............", "..X.........", "............",
           "............", "............"});
    Place("Workshop", 0, 1);
    island->RebuildRoadNetwork(true);
    SetGold(1000);
    // Emptied after the setup, so that the checks below see only what this drag causes.
    Scripts().clear();
    Sounds().clear();
    VDARoadBrush brush(island.get());
    Aim(brush, c.start, c.end);
    // Called here only so the counts, connection and price can be read before Apply spends
    // anything.
    brush.BuildPath();
    EXPECT_EQ(brush.landTiles, c.land);
    EXPECT_EQ(brush.waterTiles, c.water);
    EXPECT_EQ(brush.IsConnected(), c.connected);
    // For three land and two water tiles this is 15 + 20 = 35, leaving 965 Gold.
    const int32_t cost = 5 * c.land + 10 * c.water;  // RoadCost and JettyCost of the sample constants
    EXPECT_EQ(brush.PathCost(), cost);
    brush.Apply();
    if (c.connected) {
      EXPECT_EQ(Gold(), 1000 - cost);
      EXPECT_EQ(Sounds(), std::vector<int>{kSoundRoadPlaced});
      EXPECT_TRUE(Scripts().empty());
    } else {
      // A refused drag is free and silent; the prompt is the player's only answer.
      EXPECT_EQ(Gold(), 1000);
      EXPECT_EQ(Scripts(), std::vector<std::string>{"CreatePrompt('ROAD_MUST_BE_CONNECTED','')"});
      EXPECT_TRUE(Sounds().empty());
    }
    // Built or refused, the drag ends with its axis forgotten, so the next one chooses its L
    // afresh.
    EXPECT_EQ(brush.firstAxis, VDARoadBrush::kAxisNone);
    EXPECT_FALSE(brush.dragging);
  }
}

TEST_F(RoadBrushTest, WaterBecomesJettyAndBeachStaysBeach) {
  Paint({"==========..", ".....~~.....", "...bb.......", "............"});
  Place("Workshop", 0, 1);
  island->RebuildRoadNetwork(true);
  SetGold(1000);
  VDARoadBrush brush(island.get());
  // Crosses land at columns 2 to 4 and water at 5 and 6, so a single drag lays both road and
  // jetty.
  Lay(brush, {2, 1}, {6, 1});
  EXPECT_EQ(island->GetTile(5, 1)->kind, kTileJetty);
  EXPECT_EQ(island->GetTile(2, 1)->kind, kTileRoad);
  EXPECT_TRUE(island->GetTile(2, 1)->edited);
  VDARoadBrush beach(island.get());
  Lay(beach, {2, 2}, {5, 2});
  // The drag passes over the beach without changing it and goes on building at (5, 2).
  EXPECT_EQ(island->GetTile(3, 2)->kind, kTileWalk);
  EXPECT_TRUE(island->GetTile(3, 2)->beach);
  EXPECT_EQ(island->GetTile(5, 2)->kind, kTileRoad);
}

TEST_F(RoadBrushTest, GoldShortDropsTheDragSilentlyAndNoWorkshopEndsTheTool) {
  RoadAndWorkshop();
  // One short of the 15 Gold that three land tiles cost.
  SetGold(14);
  VDARoadBrush brush(island.get());
  Aim(brush, {2, 1}, {4, 1});
  brush.firstAxis = VDARoadBrush::kAxisHorizontal;
  brush.Apply();
  EXPECT_EQ(Gold(), 14);
  EXPECT_EQ(island->GetTile(2, 1)->kind, kTileWalk);
  EXPECT_TRUE(Sounds().empty());
  // Unlike a missing connection, a lack of Gold gives no prompt. The tool also stays active, and
  // only the drag is dropped.
  EXPECT_TRUE(Scripts().empty());
  EXPECT_FALSE(brush.done);
  EXPECT_FALSE(brush.dragging);
  island->RemoveAllBuildings();
  // With no workshop left, the constructor alone sends the prompt and marks the tool done, before
  // any drag.
  VDARoadBrush alone(island.get());
  EXPECT_TRUE(alone.done);
  EXPECT_EQ(Scripts(), std::vector<std::string>{"CreatePrompt('ROAD_MUST_BE_CONNECTED','')"});
}

}  // namespace
}  // namespace tools_test

// The tile path graph and paths: a conformance table of small grids, the equal-estimate rule
// for the nearest tile, random grids against a breadth-first search, re-solving after the map
// changed, a grid rebuilt under the paths, and the pieces a path draws itself with.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/base/util/random.h"
#include "game/world/path_graph.h"
#include "tests/game/world/world_fixture.h"

namespace {

using world_test::FakeGlade;

struct Expect {
  PathResult result;
  int32_t cost;
  int32_t lastX, lastY;  // -1: no nodes
};

struct Case {
  const char* name;
  std::vector<std::string> rows;
  bool nextTo;
  Expect expect;
};

std::string Describe(PathResult r) { return std::to_string(static_cast<int>(r)); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"straight road", {"S===G"}, false, {PathResult::kFound, 4, 4, 0}},
      {"around a corner", {"S==X", "X=XX", "X==G"}, false, {PathResult::kFound, 5, 3, 2}},
      {"footprint goal falls back to the nearest tile", {"S==.g"}, false, {PathResult::kNearest, 2, 2, 0}},
      {"footprint goal reached next to it", {"S==g"}, true, {PathResult::kFound, 3, 3, 0}},
      {"start beside its goal goes around", {"===", "Sg."}, true, {PathResult::kFound, 3, 1, 1}},
      {"start beside its goal with no way round is stuck", {"Sg", "XX"}, true, {PathResult::kStuck, 0, -1, -1}},
      {"a wall stops short", {"S=X=G"}, false, {PathResult::kNearest, 1, 1, 0}},
      {"walled-in start is stuck, not there", {"XXX", "XSX", "XXX", "..G"}, false, {PathResult::kStuck, 0, -1, -1}},
      {"beach tile bridges two roads", {"S=b=G"}, false, {PathResult::kFound, 4, 4, 0}},
      {"plain walk tile blocks", {"S=.=G"}, false, {PathResult::kNearest, 1, 1, 0}},
      {"jetty crosses water", {"S=JJ=G"}, false, {PathResult::kFound, 5, 5, 0}},
      {"water blocks", {"S=~=G"}, false, {PathResult::kNearest, 1, 1, 0}},
      {"walk-on footprint is walked over", {"S=WW=G"}, false, {PathResult::kFound, 5, 5, 0}},
      {"a start on a building leaves it", {"s==G"}, false, {PathResult::kFound, 3, 3, 0}},
      {"next-to goal entered from another side", {"=====", "=XgX=", "==S=="}, true, {PathResult::kFound, 7, 2, 1}},
      {"next-to mode does not open other buildings", {"S=B=g"}, true, {PathResult::kNearest, 1, 1, 0}},
  };
  return cases;
}

TEST(PathGraph, ConformanceTable) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    FakeGlade glade(c.rows);
    VDAGraph graph(&glade);
    VDAPath* path = graph.CreatePath();
    VDATile* start = glade.Find('S') ? glade.Find('S') : glade.Find('s');
    VDATile* goal = glade.Find('G') ? glade.Find('G') : glade.Find('g');
    ASSERT_TRUE(start && goal);
    const int32_t cost = path->Solve(start, goal, c.nextTo);
    EXPECT_EQ(Describe(path->Result()), Describe(c.expect.result));
    EXPECT_EQ(cost, c.expect.cost);
    VDATile* last = path->GetLastNode();
    if (c.expect.lastX < 0) {
      EXPECT_EQ(last, nullptr);
      EXPECT_EQ(path->NodeCount(), 0);
    } else {
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->x, c.expect.lastX);
      EXPECT_EQ(last->y, c.expect.lastY);
      EXPECT_EQ(path->GetFirstNode(), start);
      EXPECT_EQ(path->NodeCount(), cost + 1);
    }
    EXPECT_EQ(path->ReachedGoal(), c.expect.result == PathResult::kFound);
    // The solve's marks are gone afterwards.
    EXPECT_EQ(start->pathStart + goal->pathGoal, 0);
  }
}

TEST(PathGraph, StartEqualsGoalAndMissingTilesGiveZeroWithTheirOwnResult) {
  FakeGlade glade({"S==G"});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  EXPECT_EQ(path->Solve(glade.Find('S'), glade.Find('S'), false), 0);
  EXPECT_EQ(path->Result(), PathResult::kAtGoal);
  EXPECT_TRUE(path->ReachedGoal());
  EXPECT_EQ(path->NodeCount(), 0);

  EXPECT_EQ(path->FindPath(0, 0, 9, 0, false), 0);
  EXPECT_EQ(path->Result(), PathResult::kMissing);
  EXPECT_EQ(path->FindPath(-1, 0, 3, 0, false), 0);
  EXPECT_EQ(path->Result(), PathResult::kMissing);
  EXPECT_FALSE(path->ReachedGoal());
  EXPECT_EQ(path->GetCurrentNode(), nullptr);
}

// Out of reach, two tiles one step from the goal cost the same: the one expanded first wins.
// Neighbours open up, right, down, left, and equal totals and estimates go first-opened-first,
// so the right-hand branch is walked first.
TEST(PathGraph, NearestTileOnEqualEstimatesIsTheFirstExpanded) {
  FakeGlade glade({"=S=", "=X=", "=X=", "=X="});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  EXPECT_EQ(path->FindPath(1, 0, 1, 3, false), 4);
  EXPECT_EQ(path->Result(), PathResult::kNearest);
  ASSERT_NE(path->GetLastNode(), nullptr);
  EXPECT_EQ(path->GetLastNode()->x, 2);
  EXPECT_EQ(path->GetLastNode()->y, 3);
  // The same solve again gives the same route: nothing depends on what came before.
  const std::vector<int32_t> first = path->NodeIndexes();
  path->FindPath(1, 0, 1, 3, false);
  EXPECT_EQ(path->NodeIndexes(), first);
}

// Breadth-first distances from a tile over the same passability rule (no next-to goal).
std::vector<int32_t> Distances(FakeGlade& glade, int32_t from) {
  const int32_t w = glade.width, h = glade.height;
  std::vector<int32_t> dist(static_cast<size_t>(w * h), -1);
  std::deque<int32_t> queue{from};
  dist[static_cast<size_t>(from)] = 0;
  auto passable = [&](const VDATile& t) {
    return t.kind == kTileRoad || t.kind == kTileWalkOnFootprint || t.kind == kTileJetty ||
           (t.kind == kTileWalk && t.beach);
  };
  while (!queue.empty()) {
    const int32_t s = queue.front();
    queue.pop_front();
    const int32_t x = s % w, y = s / w;
    const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x, y + 1}, {x - 1, y}};
    for (const auto& n : next) {
      VDATile* t = glade.GetTile(n[0], n[1]);
      if (!t || !passable(*t) || dist[static_cast<size_t>(n[1] * w + n[0])] >= 0) continue;
      dist[static_cast<size_t>(n[1] * w + n[0])] = dist[static_cast<size_t>(s)] + 1;
      queue.push_back(n[1] * w + n[0]);
    }
  }
  return dist;
}

TEST(PathGraph, RandomGridsMatchBreadthFirstDistances) {
  num::Random random;
  random.Seed(20261214);
  const int32_t kinds[] = {kTileRoad, kTileRoad, kTileRoad, kTileWalk, kTileBlocked, kTileJetty, kTileWalkOnFootprint,
                           kTileWater, kTileBuildingFootprint};
  for (int32_t round = 0; round < 200; ++round) {
    const int32_t w = random.Int(2, 14), h = random.Int(2, 11);
    FakeGlade glade(w, h);
    for (int32_t i = 0; i < w * h; ++i) {
      VDATile& t = glade.tiles[static_cast<size_t>(i)];
      t.kind = kinds[random.Int(0, 8)];
      t.beach = t.kind == kTileWalk && random.Int(0, 1) == 1;
    }
    VDAGraph graph(&glade);
    VDAPath* path = graph.CreatePath();
    const int32_t from = random.Int(0, w * h - 1), to = random.Int(0, w * h - 1);
    SCOPED_TRACE("round " + std::to_string(round));
    const int32_t cost = path->Solve(glade.TileAt(from), glade.TileAt(to), false);
    const std::vector<int32_t> dist = Distances(glade, from);
    const VDATile& goal = *glade.TileAt(to);
    if (from == to) {
      EXPECT_EQ(path->Result(), PathResult::kAtGoal);
      continue;
    }
    // Reachable goal: the route is as short as breadth-first says. Otherwise it ends on the
    // reachable tile nearest the goal by the estimate, by its own shortest route.
    int32_t end = to;
    if (dist[static_cast<size_t>(to)] < 0) {
      int32_t best = -1;
      for (int32_t s = 0; s < w * h; ++s)
        if (dist[static_cast<size_t>(s)] >= 0) {
          const int32_t d = std::abs(s % w - goal.x) + std::abs(s / w - goal.y);
          if (best < 0 || d < best) best = d;
        }
      ASSERT_NE(path->Result(), PathResult::kFound);
      if (path->Result() == PathResult::kStuck) {
        EXPECT_EQ(std::abs(from % w - goal.x) + std::abs(from / w - goal.y), best);
        EXPECT_EQ(cost, 0);
        continue;
      }
      ASSERT_EQ(path->Result(), PathResult::kNearest);
      end = path->NodeIndexes().back();
      EXPECT_EQ(std::abs(end % w - goal.x) + std::abs(end / w - goal.y), best);
    } else {
      ASSERT_EQ(path->Result(), PathResult::kFound);
    }
    EXPECT_EQ(cost, dist[static_cast<size_t>(end)]);
    const std::vector<int32_t>& nodes = path->NodeIndexes();
    ASSERT_EQ(static_cast<int32_t>(nodes.size()), cost + 1);
    EXPECT_EQ(nodes.front(), from);
    EXPECT_EQ(nodes.back(), end);
    for (size_t i = 1; i < nodes.size(); ++i) {
      const int32_t a = nodes[i - 1], b = nodes[i];
      EXPECT_EQ(std::abs(a % w - b % w) + std::abs(a / w - b / w), 1) << "step " << i;
      EXPECT_GE(dist[static_cast<size_t>(b)], 0) << "step " << i << " onto an impassable tile";
    }
  }
}

TEST(PathGraph, ResolveAfterARoadGoesStartsFromTheCurrentNode) {
  FakeGlade glade({"S=====G", "=.....=", "======="});
  VDAGraph graph(&glade);
  VDAPath* walker = graph.CreatePath();
  VDAPath* other = graph.CreatePath();
  ASSERT_EQ(walker->Solve(glade.Find('S'), glade.Find('G'), false), 6);
  other->FindPath(0, 2, 6, 2, false);
  walker->index = 2;
  glade.GetTile(3, 0)->kind = kTileBlocked;
  graph.ResolveAllPaths();
  EXPECT_EQ(walker->index, 0);
  ASSERT_NE(walker->GetFirstNode(), nullptr);
  EXPECT_EQ(walker->GetFirstNode()->x, 2);
  EXPECT_EQ(walker->GetLastNode(), glade.Find('G'));
  EXPECT_EQ(walker->cost, 12.0f);  // back to the corner, down, along the bottom, up
  EXPECT_EQ(other->Result(), PathResult::kFound);
  // A path whose index has run off its nodes has no start: it empties.
  walker->index = 99;
  EXPECT_EQ(walker->Resolve(), 0);
  EXPECT_EQ(walker->Result(), PathResult::kMissing);
  EXPECT_EQ(walker->NodeCount(), 0);
}

TEST(PathGraph, ResolveDropsNextToMode) {
  FakeGlade glade({"S==g"});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  ASSERT_EQ(path->Solve(glade.Find('S'), glade.Find('g'), true), 3);
  EXPECT_EQ(path->Resolve(), 2);
  EXPECT_EQ(path->Result(), PathResult::kNearest);
}

// Paths keep tile indexes: a grid built again (a second level load) frees the old tiles, and
// nothing a path hands out points into them.
TEST(PathGraph, RebuiltGridLeavesNoPathInFreedTiles) {
  FakeGlade glade({"S===G", "....."});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  ASSERT_EQ(path->Solve(glade.Find('S'), glade.Find('G'), false), 4);
  glade.SetRows({"S=.=G", "====="});
  EXPECT_EQ(path->GetNodeAt(1), glade.GetTile(1, 0));
  EXPECT_EQ(path->GoalTile(), glade.GetTile(4, 0));
  graph.ResolveAllPaths();
  EXPECT_EQ(path->Result(), PathResult::kFound);
  EXPECT_EQ(path->cost, 6.0f);
  EXPECT_EQ(path->GetLastNode(), glade.GetTile(4, 0));
  glade.SetRows({"S="});
  EXPECT_EQ(path->GetLastNode(), nullptr);  // index 4 is past the 2 x 1 grid
  EXPECT_EQ(path->GetFirstNode(), glade.GetTile(0, 0));
  EXPECT_EQ(path->Resolve(), 0);
  EXPECT_EQ(path->Result(), PathResult::kMissing);
  glade.SetRows({});
  EXPECT_EQ(path->Resolve(), 0);
  EXPECT_EQ(path->Result(), PathResult::kMissing);
}

TEST(PathGraph, CreateAndDeletePaths) {
  FakeGlade glade(4, 4);
  VDAGraph graph(&glade);
  VDAPath* a = graph.CreatePath();
  VDAPath* b = graph.CreatePath();
  VDAGraph other(&glade);
  VDAPath* stranger = other.CreatePath();
  graph.DeletePath(stranger);
  EXPECT_EQ(graph.Paths().size(), 2u);
  graph.DeletePath(a);
  ASSERT_EQ(graph.Paths().size(), 1u);
  EXPECT_EQ(graph.Paths()[0].get(), b);
  EXPECT_EQ(other.Paths().size(), 1u);
}

TEST(PathGraph, NeighboursComeUpRightDownLeftAndTheEstimateIsManhattan) {
  FakeGlade glade({"===", "===", "==="});
  VDAGraph graph(&glade);
  graph.BeginSolve();
  std::vector<pathing::StateCost> out;
  graph.AdjacentCost(4, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].state, 1);
  EXPECT_EQ(out[1].state, 5);
  EXPECT_EQ(out[2].state, 7);
  EXPECT_EQ(out[3].state, 3);
  for (const auto& n : out) EXPECT_EQ(n.cost, 1.0f);
  out.clear();
  graph.AdjacentCost(0, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_EQ(graph.LeastCostEstimate(0, 8), 4.0f);
  EXPECT_EQ(graph.LeastCostEstimate(2, 6), 4.0f);
}

// The piece for the middle node of three (P, C, N), by where P and N lie.
TEST(PathSprites, ChoiceByNeighbours) {
  auto tile = [](int32_t x, int32_t y) {
    VDATile t;
    t.x = x;
    t.y = y;
    return t;
  };
  const VDATile c = tile(5, 5);
  struct Row {
    VDATile prev, next;
    PathSprite expect;
  };
  const Row rows[] = {
      {tile(5, 4), tile(5, 6), kPathHorizontal},  // a run along a column
      {tile(4, 5), tile(6, 5), kPathVertical},    // a run along a row
      {tile(5, 4), tile(4, 5), kPathTopLeft},     {tile(4, 5), tile(5, 4), kPathTopLeft},
      {tile(5, 4), tile(6, 5), kPathTopRight},    {tile(6, 5), tile(5, 4), kPathTopRight},
      {tile(5, 6), tile(4, 5), kPathBottomLeft},  {tile(4, 5), tile(5, 6), kPathBottomLeft},
      {tile(5, 6), tile(6, 5), kPathBottomRight}, {tile(6, 5), tile(5, 6), kPathBottomRight},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.prev.x) + "," + std::to_string(r.prev.y) + " -> " + std::to_string(r.next.x) + "," +
                 std::to_string(r.next.y));
    EXPECT_EQ(ChoosePathSprite(&r.prev, c, &r.next, false, false, true), r.expect);
  }
  const VDATile left = tile(4, 5), right = tile(6, 5), up = tile(5, 4), down = tile(5, 6);
  EXPECT_EQ(ChoosePathSprite(&left, c, nullptr, false, true, true), kPathArrowRight);
  EXPECT_EQ(ChoosePathSprite(&right, c, nullptr, false, true, true), kPathArrowLeft);
  EXPECT_EQ(ChoosePathSprite(&down, c, nullptr, false, true, true), kPathArrowUp);
  EXPECT_EQ(ChoosePathSprite(&up, c, nullptr, false, true, true), kPathArrowDown);
  EXPECT_EQ(ChoosePathSprite(&up, c, nullptr, false, true, false), kPathNoSprite);
  EXPECT_EQ(ChoosePathSprite(nullptr, c, &down, true, false, true), kPathHorizontal);
  EXPECT_EQ(ChoosePathSprite(nullptr, c, &right, true, false, true), kPathVertical);
}

class PathDrawing : public world_test::DrawingTest {};

// A U-shaped path drawn from its second node: each piece once, centred on its tile.
TEST_F(PathDrawing, UShapedPathDrawsItsPiecesCentredOnTheTiles) {
  for (int32_t i = 0; i < kPathSpriteCount; ++i) AddSprite(kPathSpriteNames[i], 16, 16);
  FakeGlade glade({"S.G", "=.=", "==="});
  glade.camera = math::Vec2(0.0f, 0.0f);
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  ASSERT_EQ(path->Solve(glade.Find('S'), glade.Find('G'), false), 6);
  path->Draw(glade.camera, 0xFFFFFFFFu, true);
  // Nodes 1..6: (0,1) run down, (0,2) bottom-left corner... as the path turns.
  const std::vector<std::pair<const char*, int>> expect = {
      {"Path_Horizontal", 2}, {"Path_Top_Right", 1}, {"Path_Vertical", 1}, {"Path_Top_Left", 1}, {"arrow_up", 1}};
  for (const auto& [name, count] : expect) EXPECT_EQ(DrawsOf(name).size(), static_cast<size_t>(count)) << name;
  EXPECT_EQ(graphics->draws.size(), 6u);
  // The end arrow on tile (2, 0): a 16-pixel piece centred in the 32-pixel tile.
  float l, t, r, b;
  DrawsOf("arrow_up")[0].Bounds(l, t, r, b);
  EXPECT_NEAR(l, 2 * 32 + 8 - 0.5f, 0.01f);
  EXPECT_NEAR(t, 0 * 32 + 8 - 0.5f, 0.01f);

  graphics->ClearRecords();
  path->index = path->NodeCount() - 1;
  path->Draw(glade.camera, 0xFFFFFFFFu, true);
  EXPECT_TRUE(graphics->draws.empty());
}

}  // namespace

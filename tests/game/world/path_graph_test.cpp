// The tile path graph and paths: a conformance table of small grids, the equal-estimate rule
// for the nearest tile, random grids against a breadth-first search, re-solving after the map
// changed, a grid rebuilt under the paths, and the pieces a path draws itself with.
#include <gtest/gtest.h>

#include <algorithm>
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

// Random kinds from the table over the whole grid, sand on half the walk tiles.
template <size_t N>
void Scatter(FakeGlade& glade, num::Random& random, const int32_t (&kinds)[N]) {
  for (int32_t i = 0; i < glade.width * glade.height; ++i) {
    VDATile& t = glade.tiles[static_cast<size_t>(i)];
    t.kind = kinds[random.Int(0, static_cast<int32_t>(N) - 1)];
    t.beach = t.kind == kTileWalk && random.Int(0, 1) == 1;
  }
}

TEST(PathGraph, RandomGridsMatchBreadthFirstDistances) {
  num::Random random;
  random.Seed(20261214);
  const int32_t kinds[] = {kTileRoad, kTileRoad, kTileRoad, kTileWalk, kTileBlocked, kTileJetty, kTileWalkOnFootprint,
                           kTileWater, kTileBuildingFootprint};
  for (int32_t round = 0; round < 200; ++round) {
    const int32_t w = random.Int(2, 14), h = random.Int(2, 11);
    FakeGlade glade(w, h);
    Scatter(glade, random, kinds);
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

// A plain A* over the graph's own estimate and neighbour listing, ordering its open list by
// total, then estimate, then opening order in a binary heap: the rules written out the slow
// way, against which the solver must give the same route, not only one as short.
struct Reference {
  PathResult result;
  std::vector<int32_t> nodes;
};

Reference SlowSolve(FakeGlade& glade, VDAGraph& graph, int32_t from, int32_t to, bool nextTo) {
  struct Open {
    float f, h;
    uint32_t order;
    int32_t state;
    float g;
  };
  auto later = [](const Open& a, const Open& b) {
    if (a.f != b.f) return a.f > b.f;
    if (a.h != b.h) return a.h > b.h;
    return a.order > b.order;
  };
  const size_t n = static_cast<size_t>(glade.width * glade.height);
  std::vector<float> g(n, -1.0f);
  std::vector<int32_t> parent(n, -1);
  std::vector<char> closed(n, 0);
  graph.BeginSolve();
  graph.goalX = nextTo ? to % glade.width : -1;
  graph.goalY = nextTo ? to / glade.width : -1;
  glade.TileAt(from)->pathStart = 1;
  glade.TileAt(to)->pathGoal = 1;
  std::vector<Open> open{{graph.LeastCostEstimate(from, to), graph.LeastCostEstimate(from, to), 0, from, 0.0f}};
  g[static_cast<size_t>(from)] = 0.0f;
  uint32_t order = 1;
  int32_t closest = -1;
  float closestH = 0.0f;
  auto route = [&](int32_t end) {
    std::vector<int32_t> nodes;
    for (int32_t s = end; s >= 0; s = parent[static_cast<size_t>(s)]) nodes.push_back(s);
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
  };
  Reference out{PathResult::kNoPath, {}};
  while (!open.empty()) {
    std::pop_heap(open.begin(), open.end(), later);
    const Open e = open.back();
    open.pop_back();
    const size_t i = static_cast<size_t>(e.state);
    if (closed[i] || e.g > g[i]) continue;
    closed[i] = 1;
    if (closest < 0 || e.h < closestH) {
      closest = e.state;
      closestH = e.h;
    }
    if (e.state == to) {
      out = {PathResult::kFound, route(to)};
      break;
    }
    std::vector<pathing::StateCost> next;
    graph.AdjacentCost(e.state, next);
    for (const auto& m : next) {
      const size_t j = static_cast<size_t>(m.state);
      const float ng = e.g + m.cost;
      if (closed[j] || (g[j] >= 0.0f && ng >= g[j])) continue;
      g[j] = ng;
      parent[j] = e.state;
      const float h = graph.LeastCostEstimate(m.state, to);
      open.push_back({ng + h, h, order++, m.state, ng});
      std::push_heap(open.begin(), open.end(), later);
    }
  }
  if (out.result != PathResult::kFound) {
    if (closest == from) out = {PathResult::kStuck, {}};
    else if (closest >= 0) out = {PathResult::kNearest, route(closest)};
  }
  glade.TileAt(from)->pathStart = 0;
  glade.TileAt(to)->pathGoal = 0;
  graph.goalX = graph.goalY = -1;
  return out;
}

TEST(PathGraph, RandomGridsGiveTheSameRouteAsASlowAStar) {
  num::Random random;
  random.Seed(53);
  const int32_t kinds[] = {kTileRoad, kTileRoad, kTileRoad, kTileRoad, kTileWalk, kTileBlocked, kTileJetty,
                           kTileWater, kTileBuildingFootprint};
  for (int32_t round = 0; round < 300; ++round) {
    const int32_t w = random.Int(2, 24), h = random.Int(2, 18);
    FakeGlade glade(w, h);
    Scatter(glade, random, kinds);
    VDAGraph graph(&glade);
    VDAPath* path = graph.CreatePath();
    const int32_t from = random.Int(0, w * h - 1), to = random.Int(0, w * h - 1);
    if (from == to) continue;
    const bool nextTo = random.Int(0, 2) == 0;
    SCOPED_TRACE("round " + std::to_string(round) + (nextTo ? " next-to" : ""));
    const Reference want = SlowSolve(glade, graph, from, to, nextTo);
    path->Solve(glade.TileAt(from), glade.TileAt(to), nextTo);
    EXPECT_EQ(Describe(path->Result()), Describe(want.result));
    EXPECT_EQ(path->NodeIndexes(), want.nodes);
    // The components answer what a plain solve would.
    path->Solve(glade.TileAt(from), glade.TileAt(to), false);
    EXPECT_EQ(graph.CanReach(from, to), path->ReachedGoal());
  }
}

// The walkable components follow the map once told it may have changed (the island tells the
// graph each frame and whenever ways change), and are labelled again only when the walkable
// tiles differ.
TEST(PathGraph, ComponentsFollowTheMap) {
  FakeGlade glade({"S==.=G", "......"});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  const int32_t s = 0, g = 5, roadBeforeGap = 2;
  EXPECT_FALSE(graph.CanReach(s, g));
  EXPECT_TRUE(graph.CanReach(s, roadBeforeGap));
  EXPECT_TRUE(graph.CanReach(6, roadBeforeGap)) << "a walker off the ways steps onto the road beside it";
  EXPECT_TRUE(graph.CanReach(9, 9)) << "a tile reaches itself";
  EXPECT_FALSE(graph.CanReach(s, 9)) << "the goal itself must be walkable";
  EXPECT_EQ(graph.Labellings(), 1);

  struct Change {
    const char* name;
    int32_t tile, kind, beach;
    int32_t labellings;  // in all so far
  };
  const Change changes[] = {
      {"the gap filled: joined", 3, kTileRoad, 0, 2},
      {"a plain walk tile becomes a building: still joined, not labelled again", 8, kTileBuildingFootprint, 0, 2},
      {"sand in the gap: walkable as the road was, not labelled again", 3, kTileWalk, 1, 2},
      {"plain walk in the gap: cut", 3, kTileWalk, 0, 3},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    glade.TileAt(c.tile)->kind = c.kind;
    glade.TileAt(c.tile)->beach = static_cast<uint8_t>(c.beach);
    graph.TilesMayHaveChanged();
    EXPECT_EQ(graph.CanReach(s, g), pathing::IsPassableTile(*glade.TileAt(3)));
    EXPECT_EQ(graph.Labellings(), c.labellings);
  }
  // A solve with the goal out of reach stops short as a full search would.
  EXPECT_EQ(path->Solve(glade.TileAt(s), glade.TileAt(g), false), 2);
  EXPECT_EQ(Describe(path->Result()), Describe(PathResult::kNearest));
  EXPECT_EQ(path->GetLastNode(), glade.TileAt(roadBeforeGap));
  // A grid built again is labelled again without being told.
  glade.SetRows({"S====G"});
  EXPECT_TRUE(graph.CanReach(s, g));
  EXPECT_EQ(graph.Labellings(), 4);
  EXPECT_FALSE(graph.CanReach(s, 99));
}

// Whether any of some tiles reaches any of others (a building's border against another's) is
// what asking each pair would answer, out-of-grid tiles reaching nothing.
TEST(PathGraph, ReachBetweenTileSetsIsReachOfAnyPair) {
  // Two roads apart (top left, bottom right) and plain walk tiles beside them.
  FakeGlade glade({"===...", "......", "...===", "......"});
  VDAGraph graph(&glade);
  struct Case {
    const char* name;
    std::vector<int32_t> from, to;
    bool want;
  };
  const Case cases[] = {
      {"both sets on one road", {0, 1}, {2}, true},
      {"on two roads apart", {0, 1, 2}, {15, 16, 17}, false},
      {"one pair of many joined", {0, 16}, {23, 17}, true},
      {"a plain walk tile steps onto the road beside it", {9}, {17}, true},
      {"a plain walk tile beside neither road", {19}, {0, 17}, false},
      {"a tile in both sets reaches itself", {23, 4}, {5, 23}, true},
      {"outside the grid", {-1, 24, 99}, {0, -1, 99}, false},
      {"no tiles to reach", {0}, {}, false},
      {"no tiles to start from", {}, {0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool anyPair = false;
    for (const int32_t f : c.from)
      for (const int32_t t : c.to) anyPair = anyPair || graph.CanReach(f, t);
    EXPECT_EQ(anyPair, c.want);
    EXPECT_EQ(graph.CanReachAny(c.from, c.to), c.want);
    // One start asked of many targets answers as each single question does.
    for (const int32_t f : c.from) {
      const VDAGraph::Reach reach = graph.ReachFrom(f);
      for (const int32_t t : c.to) EXPECT_EQ(reach.Reaches(t), graph.CanReach(f, t)) << f << " to " << t;
    }
  }
  // The sets follow the map as single questions do.
  glade.TileAt(14)->kind = kTileRoad;
  glade.TileAt(8)->kind = kTileRoad;
  graph.TilesMayHaveChanged();
  EXPECT_TRUE(graph.CanReachAny({0, 1, 2}, {15, 16, 17}));
}

// A question asked again while the walkable tiles stay as they were gets the kept answer; any
// change of what is walkable (told, or a grid built again) makes the graph search again, and
// the answers always equal what a graph that never kept one finds.
TEST(PathGraph, AKeptAnswerIsUsedOnlyWhileTheWalkableTilesStay) {
  FakeGlade glade({"S=====G", "=.....=", "======="});
  VDAGraph graph(&glade);
  VDAPath* first = graph.CreatePath();
  VDAPath* second = graph.CreatePath();
  const auto fresh = [&](bool nextTo) {
    VDAGraph other(&glade);
    VDAPath* p = other.CreatePath();
    p->Solve(glade.TileAt(0), glade.TileAt(6), nextTo);
    return std::make_pair(p->NodeIndexes(), p->cost);
  };
  struct Step {
    const char* name;
    int32_t x, y, kind, beach;  // x < 0: no change
    bool tell;
    bool rebuild;    // the grid built again, the graph not told
    bool firstKept;  // the first path's solve finds the answer kept from the step before
  };
  const Step steps[] = {
      {"the first question", -1, 0, 0, 0, false, false, false},
      {"the same question again", -1, 0, 0, 0, false, false, true},
      {"the top road cut", 3, 0, kTileBlocked, 0, true, false, false},
      {"a building footprint beside the way: nothing walkable changed", 2, 1, kTileBuildingFootprint, 0, true, false,
       true},
      {"sand where the cut was: walkable again", 3, 0, kTileWalk, 1, true, false, false},
      {"the grid rebuilt with the top road cut", -1, 0, 0, 0, false, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.rebuild) glade.SetRows({"S=X===G", "=.....=", "======="});
    if (step.x >= 0) {
      glade.GetTile(step.x, step.y)->kind = step.kind;
      glade.GetTile(step.x, step.y)->beach = static_cast<uint8_t>(step.beach);
    }
    if (step.tell) graph.TilesMayHaveChanged();
    const int64_t before = graph.Recalled();
    first->Solve(glade.TileAt(0), glade.TileAt(6), false);
    EXPECT_EQ(graph.Recalled() - before, step.firstKept ? 1 : 0);
    second->Solve(glade.TileAt(0), glade.TileAt(6), false);
    EXPECT_EQ(graph.Recalled() - before, step.firstKept ? 2 : 1);
    const auto want = fresh(false);
    EXPECT_EQ(first->NodeIndexes(), want.first);
    EXPECT_EQ(second->NodeIndexes(), want.first);
    EXPECT_EQ(second->cost, want.second);
    EXPECT_EQ(Describe(second->Result()), Describe(first->Result()));
  }
  // Next-to mode is another question, with its own answer.
  const int64_t before = graph.Recalled();
  first->Solve(glade.TileAt(0), glade.TileAt(6), true);
  EXPECT_EQ(graph.Recalled(), before);
  EXPECT_EQ(first->NodeIndexes(), fresh(true).first);
}

TEST(PathGraph, ResolveAfterARoadGoesStartsFromTheCurrentNode) {
  // The other path is solved before the road goes, or after it (and so the graph has seen the
  // change before it is asked to solve everything again).
  for (const bool otherSolvedAfter : {false, true}) {
    SCOPED_TRACE(otherSolvedAfter ? "other solved after the change" : "other solved before");
    FakeGlade glade({"S=====G", "=.....=", "======="});
    VDAGraph graph(&glade);
    VDAPath* walker = graph.CreatePath();
    VDAPath* other = graph.CreatePath();
    ASSERT_EQ(walker->Solve(glade.Find('S'), glade.Find('G'), false), 6);
    if (!otherSolvedAfter) other->FindPath(0, 2, 6, 2, false);
    walker->index = 2;
    glade.GetTile(3, 0)->kind = kTileBlocked;
    if (otherSolvedAfter) {
      graph.TilesMayHaveChanged();
      other->FindPath(0, 2, 6, 2, false);
    }
    graph.ResolveAllPaths();
    EXPECT_EQ(walker->index, 0);
    ASSERT_NE(walker->GetFirstNode(), nullptr);
    EXPECT_EQ(walker->GetFirstNode()->x, 2);
    EXPECT_EQ(walker->GetLastNode(), glade.Find('G'));
    EXPECT_EQ(walker->cost, 12.0f);  // back to the corner, down, along the bottom, up
    EXPECT_EQ(other->Result(), PathResult::kFound);
    EXPECT_EQ(other->cost, 6.0f);
  }
  FakeGlade glade({"S=====G", "=.....=", "======="});
  VDAGraph graph(&glade);
  VDAPath* walker = graph.CreatePath();
  walker->Solve(glade.Find('S'), glade.Find('G'), false);
  // A path whose index has run off its nodes has no start: it empties.
  walker->index = 99;
  EXPECT_EQ(walker->Resolve(), 0);
  EXPECT_EQ(walker->Result(), PathResult::kMissing);
  EXPECT_EQ(walker->NodeCount(), 0);
}

// A walker sent next to a building keeps that aim through every re-solve after a map change:
// it still stops beside the building (not on the reachable tile nearest it), and still may
// not enter it in one step from where its walk began, though it may from any later tile.
TEST(PathGraph, ResolveKeepsNextToMode) {
  struct Row {
    const char* name;
    std::vector<std::string> rows;
    int32_t index;  // where the walker stands when the map changes
    int32_t cost;   // of the re-solve
  };
  const Row rows[] = {
      {"from the start", {"S==g"}, 0, 3},
      {"half way", {"S==g"}, 1, 2},
      {"at the start beside the goal: around again", {"===", "Sg."}, 0, 3},
      {"on the far side beside the goal: straight in", {"===", "Sg."}, 2, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FakeGlade glade(r.rows);
    VDAGraph graph(&glade);
    VDAPath* path = graph.CreatePath();
    ASSERT_EQ(path->Solve(glade.Find('S'), glade.Find('g'), true), 3);
    path->index = r.index;
    graph.ResolveAllPaths();
    EXPECT_EQ(Describe(path->Result()), Describe(PathResult::kFound));
    EXPECT_EQ(path->cost, static_cast<float>(r.cost));
    EXPECT_EQ(path->GetLastNode(), glade.Find('g'));
    EXPECT_EQ(path->Resolve(), r.cost);  // and again: nothing drifts
    EXPECT_EQ(glade.Find('S')->pathStart + glade.Find('g')->pathGoal, 0);
  }
  // A plain solve after a next-to one is plain again.
  FakeGlade glade({"S==g"});
  VDAGraph graph(&glade);
  VDAPath* path = graph.CreatePath();
  path->Solve(glade.Find('S'), glade.Find('g'), true);
  path->Solve(glade.Find('S'), glade.Find('g'), false);
  EXPECT_EQ(path->Resolve(), 2);
  EXPECT_EQ(Describe(path->Result()), Describe(PathResult::kNearest));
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

// Solving every path again while the walkable tiles stay as they were (a building's state
// refreshed, a footprint beside the way) leaves each walker, from the node it stands on, with
// the result and cost a graph that never saw it would find from there, over a route a walker
// can take: one step at a time, on walkable tiles, into the goal from a tile other than the
// walk's start when it is a next-to goal.
TEST(PathGraph, ResolveWithNothingWalkableChangedGivesAsShortARoute) {
  num::Random random;
  random.Seed(7);
  const int32_t mixed[] = {kTileRoad,  kTileRoad,  kTileRoad,
                           kTileRoad,  kTileWalk,  kTileBlocked,
                           kTileJetty, kTileWater, kTileBuildingFootprint};
  // Mostly road: many routes as short as each other.
  const int32_t open[] = {kTileRoad, kTileRoad, kTileRoad,    kTileRoad,
                          kTileRoad, kTileRoad, kTileBlocked, kTileBuildingFootprint};
  for (int32_t round = 0; round < 300; ++round) {
    const int32_t w = random.Int(2, 30), h = random.Int(2, 24);
    FakeGlade glade(w, h);
    if (round % 2)
      Scatter(glade, random, open);
    else
      Scatter(glade, random, mixed);
    VDAGraph graph(&glade);
    struct Walk {
      VDAPath* path;
      int32_t from, to;
      bool nextTo;
    };
    std::vector<Walk> walks;
    for (int32_t i = 0; i < 6; ++i) {
      const Walk walk{graph.CreatePath(), random.Int(0, w * h - 1), random.Int(0, w * h - 1), random.Int(0, 2) == 0};
      walk.path->Solve(glade.TileAt(walk.from), glade.TileAt(walk.to), walk.nextTo);
      walk.path->index = random.Int(0, std::max(walk.path->NodeCount() - 1, 0));
      walks.push_back(walk);
    }
    // A tile that was not walkable becomes another kind that is not either.
    for (int32_t s = 0; s < w * h; ++s)
      if (glade.TileAt(s)->kind == kTileBuildingFootprint) {
        glade.TileAt(s)->kind = kTileBlocked;
        break;
      }
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<int32_t> standing;
    for (const Walk& walk : walks) standing.push_back(walk.path->GetCurrentNode() ? walk.path->index : -1);
    std::vector<int32_t> standingTile;
    for (const Walk& walk : walks)
      standingTile.push_back(
          walk.path->GetCurrentNode() ? walk.path->NodeIndexes()[static_cast<size_t>(walk.path->index)] : -1);
    graph.ResolveAllPaths();
    for (size_t i = 0; i < walks.size(); ++i) {
      SCOPED_TRACE("walk " + std::to_string(i));
      const Walk& walk = walks[i];
      VDAGraph fresh(&glade);
      VDAPath* want = fresh.CreatePath();
      want->Solve(glade.TileAt(walk.from), glade.TileAt(walk.to), walk.nextTo);
      want->index = standing[i] < 0 ? want->NodeCount() : standing[i];
      want->Resolve();
      VDAPath& got = *walk.path;
      EXPECT_EQ(got.index, 0);
      EXPECT_EQ(Describe(got.Result()), Describe(want->Result()));
      EXPECT_EQ(got.cost, want->cost);
      ASSERT_EQ(got.NodeCount(), want->NodeCount());
      if (got.NodeCount() == 0) continue;
      const std::vector<int32_t>& nodes = got.NodeIndexes();
      EXPECT_EQ(nodes.front(), standingTile[i]);
      EXPECT_EQ(nodes.back(), want->NodeIndexes().back());
      for (size_t k = 1; k < nodes.size(); ++k) {
        const int32_t a = nodes[k - 1], b = nodes[k];
        EXPECT_EQ(std::abs(a % w - b % w) + std::abs(a / w - b / w), 1) << "step " << k;
        const bool last = k + 1 == nodes.size();
        if (last && walk.nextTo && b == walk.to)
          EXPECT_NE(a, walk.from) << "into a next-to goal from the walk's start";
        else
          EXPECT_TRUE(pathing::IsPassableTile(*glade.TileAt(b))) << "step " << k << " onto an impassable tile";
      }
    }
  }
}

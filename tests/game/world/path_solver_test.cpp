// The grid solver against the straightforward bucket-queue solver it replaced, kept here as
// the oracle: over many seeded grids (open fields, street grids, mazes, scattered tiles) and
// queries (plain, next-to with the refused first step, unreachable goals, stop marks, starts or
// goals outside the grid) both must give the same result, route, cost, closest tile, number of
// expansions and routes to expanded tiles, with one solver reused across all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/base/util/random.h"
#include "game/world/path_solver.h"

namespace {

using pathing::GridQuery;
using pathing::SolveResult;

// The earlier solver, unchanged but for its names: one vector per (total, estimate) bucket over
// a ring of three totals, a 16-byte node with separate open and closed stamps.
class OracleSolver {
 public:
  // A* over four-way unit steps with the Manhattan distance as estimate. Entries leave the lowest
  // total first, within it the lowest estimate, and within one bucket in the order pushed. That
  // order settles which of several equal routes wins, so the routes can be compared tile by tile.
  SolveResult Solve(const GridQuery& q, std::vector<int32_t>& path, float& cost, int32_t& closest,
                    const uint8_t* stopAtAny) {
    path.clear();
    cost = 0.0f;
    closest = -1;
    expanded = 0;
    // Raising the generation makes all stamps of earlier solves stale without touching nodes_. It
    // comes before the early returns, so after those RouteTo refuses every tile.
    ++generation_;
    // Tested before the bounds, so an equal start and goal outside the grid also give
    // kStartEndSame.
    if (q.start == q.goal) return SolveResult::kStartEndSame;
    const int32_t width = q.width, height = q.height;
    // Missing tiles or an empty grid give a count of 0, which the range check below turns into
    // kNoSolution.
    const int32_t count = width > 0 && height > 0 && q.tiles ? width * height : 0;
    if (count > static_cast<int32_t>(nodes_.size())) nodes_.resize(static_cast<size_t>(count));
    if (q.start < 0 || q.goal < 0 || q.start >= count || q.goal >= count) return SolveResult::kNoSolution;
    // The arrays only grow. The largest estimate is width + height - 2, so a 40x30 grid needs 70
    // buckets per slot, 210 in all; a smaller grid later keeps that stride.
    if (width + height > estimates_) {
      estimates_ = width + height;
      buckets_.assign(static_cast<size_t>(kRing * estimates_), Bucket());
      lowestH_.assign(kRing, estimates_);
      highestH_.assign(kRing, -1);
      slotF_.assign(kRing, -1);
    }
    const int32_t goal = q.goal, gx = goal % width, gy = goal / width;
    const uint32_t gen = generation_;
    auto estimate = [&](int32_t x, int32_t y) { return std::abs(x - gx) + std::abs(y - gy); };
    Node& first = nodes_[static_cast<size_t>(q.start)];
    first.stamp = gen;
    first.g = 0;
    first.parent = -1;
    int32_t f = estimate(q.start % width, q.start / width);
    Push(f, f, q.start, 0);
    // Has no meaning until closest is set; the closest < 0 test below lets the first expansion
    // fill both.
    int32_t closestH = 0;
    SolveResult result = SolveResult::kNoSolution;
    int32_t empty = 0;
    // A step leaves the total unchanged or raises it by 2, so three totals in a row without
    // entries mean nothing is open.
    while (empty < kRing) {
      const int32_t slot = f % kRing;
      if (slotF_[static_cast<size_t>(slot)] != f) {
        ++f;
        ++empty;
        continue;
      }
      // A reference, so the scan resumes where it left off, while a Push with a smaller estimate
      // can still move it back.
      int32_t& lowest = lowestH_[static_cast<size_t>(slot)];
      const int32_t highest = highestH_[static_cast<size_t>(slot)];
      Bucket* bucket = nullptr;
      for (; lowest <= highest; ++lowest) {
        Bucket& b = buckets_[static_cast<size_t>(slot * estimates_ + lowest)];
        if (b.head != b.entries.size()) {
          bucket = &b;
          break;
        }
        // A drained bucket is emptied as the scan passes it, since the closing sweep starts at
        // lowest and would not reach it.
        b.entries.clear();
        b.head = 0;
      }
      if (!bucket) {
        lowest = estimates_;
        highestH_[static_cast<size_t>(slot)] = -1;
        slotF_[static_cast<size_t>(slot)] = -1;
        ++f;
        ++empty;
        continue;
      }
      empty = 0;
      const int32_t h = lowest;
      const Entry entry = bucket->entries[bucket->head++];
      Node& node = nodes_[static_cast<size_t>(entry.state)];
      // An improved tile is pushed again and its older entry stays queued. That leftover is
      // dropped here, either because the tile is closed or because the entry's cost is above the
      // node's.
      if (node.closed == gen || entry.g > node.g) continue;
      node.closed = gen;
      ++expanded;
      // The strict comparison keeps the first expanded tile among those equally near the goal.
      if (closest < 0 || h < closestH) {
        closest = entry.state;
        closestH = h;
      }
      if (entry.state == goal) {
        cost = static_cast<float>(node.g);
        for (int32_t s = goal; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path.push_back(s);
        std::reverse(path.begin(), path.end());
        closest = -1;
        result = SolveResult::kSolved;
        break;
      }
      // Checked after the goal, so a marked goal still counts as solved. A stop leaves the result
      // at kNoSolution and reports the marked tile, even if another expanded tile was nearer.
      if (stopAtAny && stopAtAny[entry.state]) {
        closest = entry.state;
        break;
      }
      const int32_t s = entry.state, x = s % width, y = s / width, g = entry.g + 1;
      // The order up, right, down, left decides the push order and with it the choice between
      // equal routes. An edge yields -1 so that a step cannot wrap into the neighbouring row.
      const int32_t next[4] = {y > 0 ? s - width : -1, x + 1 < width ? s + 1 : -1, y + 1 < height ? s + width : -1,
                               x > 0 ? s - 1 : -1};
      const int32_t nx[4] = {x, x + 1, x, x - 1};
      const int32_t ny[4] = {y - 1, y, y + 1, y};
      for (int32_t i = 0; i < 4; ++i) {
        const int32_t n = next[i];
        if (n < 0) continue;
        // In a next-to query the goal may be entered whether or not it is passable, except from
        // refusedFrom. On an open grid of width 3 with start 0, goal 1 and refusedFrom 0, the
        // route is 0, 3, 4, 1 at cost 3.
        const bool open = (q.nextTo && n == goal) ? s != q.refusedFrom
                          : q.passable            ? q.passable[n] != 0
                                                  : pathing::IsPassableTile(q.tiles[n]);
        if (!open) continue;
        Node& m = nodes_[static_cast<size_t>(n)];
        if (m.stamp == gen) {
          // An equal cost does not replace the parent, so the first route found to a tile stands.
          if (m.closed == gen || g >= m.g) continue;
        } else {
          m.stamp = gen;
        }
        m.g = g;
        m.parent = s;
        const int32_t nh = estimate(nx[i], ny[i]);
        // With the start at (0,0) and the goal at (3,0) the total is 3. A step right has g 1 and
        // estimate 2, total 3 again; a step down has estimate 4, total 5, which lands in slot 2.
        Push(g + nh, nh, n, g);
      }
    }
    // Reaching the goal or a stop mark leaves entries queued. Without this sweep a later solve
    // whose total matched slotF_ would pop them as its own.
    for (int32_t slot = 0; slot < kRing; ++slot) {
      for (int32_t h = lowestH_[static_cast<size_t>(slot)]; h <= highestH_[static_cast<size_t>(slot)]; ++h) {
        Bucket& b = buckets_[static_cast<size_t>(slot * estimates_ + h)];
        b.entries.clear();
        b.head = 0;
      }
      lowestH_[static_cast<size_t>(slot)] = estimates_;
      highestH_[static_cast<size_t>(slot)] = -1;
      slotF_[static_cast<size_t>(slot)] = -1;
    }
    return result;
  }

  bool RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const {
    path.clear();
    cost = 0.0f;
    // nodes_ can be longer than the current grid after a larger one, so this bound alone does not
    // reject tiles outside it; the stamp test does.
    if (state < 0 || state >= static_cast<int32_t>(nodes_.size())) return false;
    const Node& target = nodes_[static_cast<size_t>(state)];
    // Tiles that were reached but not expanded are refused as well, since a cheaper route to them
    // could still have turned up.
    if (target.stamp != generation_ || target.closed != generation_) return false;
    cost = static_cast<float>(target.g);
    for (int32_t s = state; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path.push_back(s);
    std::reverse(path.begin(), path.end());
    return true;
  }

  int32_t expanded = 0;

 private:
  struct Node {
    // g and parent count only while this equals generation_; otherwise they are left from an
    // earlier solve, perhaps of a grid with another width.
    uint32_t stamp = 0;
    int32_t g = 0;
    int32_t parent = -1;
    uint32_t closed = 0;
  };
  struct Entry {
    int32_t state;
    // The cost when pushed, compared with the node's current cost to recognise an outdated entry.
    int32_t g;
  };
  struct Bucket {
    std::vector<Entry> entries;
    // Index of the next entry to take. Advancing it gives first-in, first-out order without
    // erasing from the front.
    size_t head = 0;
  };
  // While total f is being expanded, pushes go to f or f + 2. Three slots keep those apart, so a
  // slot holds one total at a time.
  static constexpr int32_t kRing = 3;

  // Needs h below estimates_, or the entry would land in the next slot's buckets. The bounds widen
  // to take in h, which works from the reset state of lowest = estimates_ and highest = -1.
  void Push(int32_t f, int32_t h, int32_t state, int32_t g) {
    const int32_t slot = f % kRing;
    buckets_[static_cast<size_t>(slot * estimates_ + h)].entries.push_back({state, g});
    slotF_[static_cast<size_t>(slot)] = f;
    lowestH_[static_cast<size_t>(slot)] = std::min(lowestH_[static_cast<size_t>(slot)], h);
    highestH_[static_cast<size_t>(slot)] = std::max(highestH_[static_cast<size_t>(slot)], h);
  }

  std::vector<Node> nodes_;
  std::vector<Bucket> buckets_;
  // Per slot, the range of estimates that may hold entries and the total stored there, with -1 for
  // none.
  std::vector<int32_t> lowestH_, highestH_, slotF_;
  int32_t estimates_ = 0;
  uint32_t generation_ = 0;
};

// The first test casts round % 4 to this type, so the values have to stay 0 to 3.
enum class Layout { kScatter, kOpenField, kStreets, kMaze };

struct Grid {
  int32_t w = 0, h = 0;
  std::vector<VDATile> tiles;
  std::vector<uint8_t> passable;
};

// kTileWalk appears on both sides, told apart by beach: 1 when meant to be walkable, 0 when not.
void SetWalkable(VDATile& t, bool walkable, num::Random& random) {
  if (walkable) {
    const int32_t k = random.Int(0, 9);
    t.kind = k < 7 ? kTileRoad : k == 7 ? kTileJetty : k == 8 ? kTileWalkOnFootprint : kTileWalk;
    t.beach = t.kind == kTileWalk ? 1 : 0;
  } else {
    const int32_t k = random.Int(0, 3);
    t.kind = k == 0 ? kTileWalk : k == 1 ? kTileBlocked : k == 2 ? kTileWater : kTileBuildingFootprint;
    t.beach = 0;
  }
}

Grid MakeGrid(Layout layout, int32_t w, int32_t h, num::Random& random) {
  Grid grid;
  grid.w = w;
  grid.h = h;
  grid.tiles.resize(static_cast<size_t>(w * h));
  std::vector<uint8_t> open(static_cast<size_t>(w * h), 0);
  switch (layout) {
    case Layout::kScatter: {
      const int32_t density = random.Int(45, 85);
      for (auto& o : open) o = random.Int(0, 99) < density ? 1 : 0;
      break;
    }
    case Layout::kOpenField: {
      for (auto& o : open) o = random.Int(0, 99) < 95 ? 1 : 0;
      break;
    }
    case Layout::kStreets: {
      // With every = 4, the streets run along columns and rows 0, 4, 8 and so on, with about one
      // street tile in twenty missing.
      const int32_t every = random.Int(2, 6);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          open[static_cast<size_t>(y * w + x)] = (x % every == 0 || y % every == 0) && random.Int(0, 19) != 0;
      break;
    }
    case Layout::kMaze: {
      // A depth-first maze on the odd cells, with a few walls knocked out to make loops.
      std::vector<int32_t> stack{0};
      // Carving starts at tile 0 and moves two tiles at a time, so cells have even x and y. From
      // (2,0) a move right opens the wall (3,0) and the cell (4,0).
      open[0] = 1;
      while (!stack.empty()) {
        const int32_t c = stack.back(), cx = c % w, cy = c / w;
        int32_t options[4], n = 0;
        const int32_t dx[4] = {0, 2, 0, -2}, dy[4] = {-2, 0, 2, 0};
        for (int32_t i = 0; i < 4; ++i) {
          const int32_t x = cx + dx[i], y = cy + dy[i];
          if (x >= 0 && y >= 0 && x < w && y < h && !open[static_cast<size_t>(y * w + x)]) options[n++] = i;
        }
        // A dead end steps back to the previous cell. Each cell is opened once, so the stack runs
        // empty in the end.
        if (n == 0) {
          stack.pop_back();
          continue;
        }
        const int32_t i = options[random.Int(0, n - 1)];
        open[static_cast<size_t>((cy + dy[i] / 2) * w + cx + dx[i] / 2)] = 1;
        open[static_cast<size_t>((cy + dy[i]) * w + cx + dx[i])] = 1;
        stack.push_back((cy + dy[i]) * w + cx + dx[i]);
      }
      for (int32_t k = random.Int(0, w * h / 10); k > 0; --k) open[static_cast<size_t>(random.Int(0, w * h - 1))] = 1;
      break;
    }
  }
  for (size_t i = 0; i < open.size(); ++i) SetWalkable(grid.tiles[i], open[i] != 0, random);
  grid.passable.resize(open.size());
  // Taken from the predicate rather than from open, so that queries with this table and queries
  // that pass none see the same grid.
  for (size_t i = 0; i < open.size(); ++i) grid.passable[i] = pathing::IsPassableTile(grid.tiles[i]) ? 1 : 0;
  return grid;
}

// A random tile, a tile next to the start, or (rarely) one outside the grid.
int32_t PickGoal(const Grid& grid, int32_t start, num::Random& random) {
  const int32_t count = grid.w * grid.h;
  const int32_t kind = random.Int(0, 19);
  // The value count is also the start used for queries beginning outside the grid, so start and
  // goal can coincide there.
  if (kind == 0) return random.Int(0, 1) ? -1 : count + random.Int(0, 3);
  if (kind <= 4 && start >= 0 && start < count) {
    const int32_t x = start % grid.w, y = start / grid.w;
    const int32_t dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
    const int32_t i = random.Int(0, 3);
    if (x + dx[i] >= 0 && x + dx[i] < grid.w && y + dy[i] >= 0 && y + dy[i] < grid.h)
      return (y + dy[i]) * grid.w + x + dx[i];
  }
  return random.Int(0, count - 1);
}

// Stop marks as the graph sets them: the reachable tiles nearest an unreachable goal, found
// here by a flood from the start. Sometimes random marks instead.
std::vector<uint8_t> StopMarks(const Grid& grid, const GridQuery& q, num::Random& random) {
  // Start and goal must both lie inside the grid, because they index the arrays below directly.
  const int32_t count = grid.w * grid.h;
  std::vector<uint8_t> marks(static_cast<size_t>(count), 0);
  if (random.Int(0, 2) == 0) {
    for (auto& m : marks) m = random.Int(0, 29) == 0 ? 1 : 0;
    return marks;
  }
  std::vector<uint8_t> seen(static_cast<size_t>(count), 0);
  std::vector<int32_t> queue{q.start};
  seen[static_cast<size_t>(q.start)] = 1;
  // The queue doubles as the list of reached tiles. It is walked by index because push_back may
  // reallocate it. The goal is kept out, or it would be the nearest tile itself at distance 0.
  for (size_t i = 0; i < queue.size(); ++i) {
    const int32_t s = queue[i], x = s % grid.w, y = s / grid.w;
    const int32_t next[4] = {y > 0 ? s - grid.w : -1, x + 1 < grid.w ? s + 1 : -1, y + 1 < grid.h ? s + grid.w : -1,
                             x > 0 ? s - 1 : -1};
    for (const int32_t n : next)
      if (n >= 0 && !seen[static_cast<size_t>(n)] && grid.passable[static_cast<size_t>(n)] && n != q.goal) {
        seen[static_cast<size_t>(n)] = 1;
        queue.push_back(n);
      }
  }
  const int32_t gx = q.goal % grid.w, gy = q.goal / grid.w;
  int32_t best = -1;
  for (const int32_t s : queue) {
    const int32_t d = std::abs(s % grid.w - gx) + std::abs(s / grid.w - gy);
    if (best < 0 || d < best) best = d;
  }
  // Ties are all marked, so whichever of them is expanded first ends the search.
  for (const int32_t s : queue)
    if (std::abs(s % grid.w - gx) + std::abs(s / grid.w - gy) == best) marks[static_cast<size_t>(s)] = 1;
  return marks;
}

// Solves q with both and requires the same answer to the tile; the solver's result and closest
// tile come back for the caller's own checks.
void SolveBothAlike(OracleSolver& oracle, pathing::AStarSolver& solver, const GridQuery& q, const uint8_t* stop,
                    SolveResult& result, int32_t& closest) {
  std::vector<int32_t> want, got;
  float wantCost = -1.0f, gotCost = -1.0f;
  // Neither -1 nor a tile, so a solver that fails to write its closest tile does not pass
  // unnoticed.
  int32_t wantClosest = -2;
  closest = -2;
  const SolveResult wantResult = oracle.Solve(q, want, wantCost, wantClosest, stop);
  result = solver.Solve(q, got, gotCost, closest, stop);
  ASSERT_EQ(static_cast<int>(result), static_cast<int>(wantResult));
  ASSERT_EQ(got, want);
  ASSERT_EQ(gotCost, wantCost);
  ASSERT_EQ(closest, wantClosest);
  // Equal expansion counts show that the searches did the same amount of work, beyond agreeing on
  // the answer.
  ASSERT_EQ(solver.ExpandedLastSolve(), oracle.expanded);
}

TEST(PathSolver, EveryAnswerIsTheOracleSolversToTheTile) {
  num::Random random;
  random.Seed(6703);
  pathing::AStarSolver solver;
  OracleSolver oracle;
  int32_t solved = 0, unsolved = 0, stopped = 0;
  for (int32_t round = 0; round < 400; ++round) {
    const Layout layout = static_cast<Layout>(round % 4);
    // Every tenth round allows larger grids. Those rounds are even, so they fall on kScatter and
    // kStreets: 10 % 4 is 2.
    const int32_t w = random.Int(1, round % 10 == 0 ? 90 : 40), h = random.Int(1, round % 10 == 0 ? 70 : 30);
    const Grid grid = MakeGrid(layout, w, h, random);
    for (int32_t query = 0; query < 25; ++query) {
      GridQuery q;
      q.tiles = grid.tiles.data();
      q.width = w;
      q.height = h;
      q.start = random.Int(0, 30) == 0 ? w * h : random.Int(0, w * h - 1);
      q.goal = PickGoal(grid, q.start, random);
      q.nextTo = random.Int(0, 2) == 0;
      // The random choice can be -1, which matches no tile and so refuses no step.
      q.refusedFrom = q.nextTo && random.Int(0, 3) != 0 ? q.start : random.Int(-1, w * h - 1);
      q.passable = random.Int(0, 3) != 0 ? grid.passable.data() : nullptr;
      std::vector<uint8_t> marks;
      const bool inGrid = q.start >= 0 && q.start < w * h && q.goal >= 0 && q.goal < w * h;
      if (inGrid && random.Int(0, 4) == 0) marks = StopMarks(grid, q, random);
      const uint8_t* stop = marks.empty() ? nullptr : marks.data();
      // Resetting at random points checks that answers do not depend on what earlier queries left
      // in the solver.
      if (random.Int(0, 5) == 0) solver.Reset();
      SCOPED_TRACE("round " + std::to_string(round) + " query " + std::to_string(query) + " " + std::to_string(w) +
                   "x" + std::to_string(h) + " start " + std::to_string(q.start) + " goal " + std::to_string(q.goal) +
                   (q.nextTo ? " next-to" : "") + (stop ? " stop marks" : ""));

      SolveResult gotResult = SolveResult::kNoSolution;
      int32_t gotClosest = -2;
      // A failed ASSERT returns only from the helper; this macro ends the test as well, with the
      // trace above naming the query.
      ASSERT_NO_FATAL_FAILURE(SolveBothAlike(oracle, solver, q, stop, gotResult, gotClosest));
      if (gotResult == SolveResult::kSolved) ++solved;
      if (gotResult == SolveResult::kNoSolution) ++unsolved;
      // Expanding a marked tile other than the goal ends the search, so a marked closest tile
      // shows that a mark stopped it.
      if (stop && gotResult == SolveResult::kNoSolution && gotClosest >= 0 && marks[static_cast<size_t>(gotClosest)])
        ++stopped;

      // The routes to expanded tiles (the closest among them) and the refusal of others.
      std::vector<int32_t> want, got;
      float wantCost = -1.0f, gotCost = -1.0f;
      // The closest tile is -1 after a solved query, and the random probe can fall just outside
      // either end of the grid, so refusals are compared along with routes.
      const int32_t probes[3] = {gotClosest, random.Int(-1, w * h), q.start};
      for (const int32_t probe : probes) {
        const bool wantKnown = oracle.RouteTo(probe, want, wantCost);
        ASSERT_EQ(solver.RouteTo(probe, got, gotCost), wantKnown) << "probe " << probe;
        ASSERT_EQ(got, want) << "probe " << probe;
        ASSERT_EQ(gotCost, wantCost) << "probe " << probe;
      }
    }
  }
  // The table reached every kind of ending.
  EXPECT_GT(solved, 2000);
  // These minimums, out of 400 * 25 = 10000 queries, fail if a change to the generators leaves an
  // ending barely exercised.
  EXPECT_GT(unsolved, 1000);
  EXPECT_GT(stopped, 50);
}

// Long open fields, mazes and streets, and grids far wider than high or higher than wide:
// many equal routes, buckets holding many entries, estimates spread over many words of the
// upper total's bucket bits, and, with goals walled off or on blocked tiles, searches that
// run until nothing is open or stop at the marked tiles nearest the goal.
TEST(PathSolver, LargeGridsAgreeWithTheOracleToo) {
  struct Case {
    Layout layout;
    int32_t w, h;
  };
  // The odd sizes 201 and 161 let maze cells, which sit on even coordinates, reach the far edges.
  const Case cases[] = {{Layout::kOpenField, 201, 161}, {Layout::kMaze, 201, 161},     {Layout::kStreets, 201, 161},
                        {Layout::kScatter, 160, 120},   {Layout::kOpenField, 1500, 3}, {Layout::kOpenField, 2, 900},
                        {Layout::kStreets, 700, 9}};
  num::Random random;
  random.Seed(67);
  pathing::AStarSolver solver;
  OracleSolver oracle;
  int32_t unsolved = 0, stopped = 0;
  for (const Case& c : cases) {
    const Grid grid = MakeGrid(c.layout, c.w, c.h, random);
    for (int32_t query = 0; query < 40; ++query) {
      GridQuery q;
      q.tiles = grid.tiles.data();
      q.width = grid.w;
      q.height = grid.h;
      q.start = random.Int(0, grid.w * grid.h - 1);
      q.goal = random.Int(0, grid.w * grid.h - 1);
      // The periods 3, 4 and 5 share no factor, so the options mix; query 39 has next-to, no
      // passable table and stop marks together.
      q.nextTo = query % 3 == 0;
      q.refusedFrom = q.start;
      q.passable = query % 4 == 3 ? nullptr : grid.passable.data();
      std::vector<uint8_t> marks;
      if (query % 5 == 4) marks = StopMarks(grid, q, random);
      const uint8_t* stop = marks.empty() ? nullptr : marks.data();
      SCOPED_TRACE("layout " + std::to_string(static_cast<int>(c.layout)) + " " + std::to_string(c.w) + "x" +
                   std::to_string(c.h) + " query " + std::to_string(query));
      SolveResult result = SolveResult::kNoSolution;
      int32_t closest = -2;
      ASSERT_NO_FATAL_FAILURE(SolveBothAlike(oracle, solver, q, stop, result, closest));
      if (result == SolveResult::kNoSolution) ++unsolved;
      if (stop && result == SolveResult::kNoSolution && closest >= 0 && marks[static_cast<size_t>(closest)]) ++stopped;
    }
  }
  // Out of 7 * 40 = 280 queries, of which 8 per case, 56 in all, carry stop marks.
  EXPECT_GT(unsolved, 20);
  EXPECT_GT(stopped, 5);
}

}  // namespace

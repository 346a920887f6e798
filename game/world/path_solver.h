// Our A* solver over the island's tile grid: four neighbours taken up, right, down, left, unit
// step costs and the Manhattan estimate.
//
// Searches are deterministic: among open states of equal estimated total cost the one with
// the smaller estimate to the goal is expanded first, and among those the one opened first.
// Which of several equally short routes comes back is therefore always the same for the same
// grid.
//
// With unit steps and the Manhattan estimate a step changes the total estimate by 0 or 2, so
// the open states fit a bucket queue: one first-in-first-out bucket per (total, estimate), and
// only two totals are ever open, the one being expanded and the one two above it. A bucket is a
// list threaded through one entry pool, so a push is a store and two links, with nothing
// compared and nothing called per neighbour. An entry needs no cost: in bucket (f, h) it is
// f - h. Nor coordinates: each state's column and row are kept in a table that lasts while the
// grid's width does, so an entry is a state and a link.
//
// Finding the lowest non-empty bucket of the total being expanded takes no search: a step
// toward the goal lands one bucket below the one expanded, which is the lowest, so its buckets
// holding entries stay a stack sorted by estimate, lowest on top. The total above gets its
// entries in any order and marks its non-empty buckets in a bit set, read into the stack from
// the highest estimate down when that total's turn comes.
//
// The pool is sized for the most entries a solve can push (a state is pushed only when one of
// its at most four neighbours is expanded, and each state is expanded once), so a push never
// checks for room.
//
// The per-state scratch is stamped with a generation number, so starting a solve or Reset
// costs nothing however large the grid is, and nothing one solve learned is seen by the next
// (the neighbours depend on the solve: next-to goals). An expanded state keeps its cost
// complemented (negative): no later step is cheaper than it and no queued entry is as cheap, so
// one comparison with the stored cost turns away both the closed and the not-improved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/tile.h"

namespace pathing {

struct StateCost {
  int32_t state;
  float cost;
};

// Road, walk-on footprint and jetty tiles are walked on, and sand (a Walk tile with the beach
// flag); nothing else.
inline bool IsPassableTile(const VDATile& tile) {
  switch (tile.kind) {
    case kTileRoad:
    case kTileWalkOnFootprint:
    case kTileJetty:
      return true;
    case kTileWalk:
      return tile.beach != 0;
    default:
      return false;
  }
}

// One solve over a row-major tile grid.
struct GridQuery {
  const VDATile* tiles = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t start = -1;
  int32_t goal = -1;
  // Next-to mode: the goal tile is entered whatever its kind, but never in one step from
  // refusedFrom (the start of the walk).
  bool nextTo = false;
  int32_t refusedFrom = -1;
  // Optional, one byte per tile: IsPassableTile of each, read instead of the tiles (a byte a
  // tile keeps the search in the cache; the tiles are dozens of bytes apart).
  const uint8_t* passable = nullptr;
};

enum class SolveResult : int32_t { kSolved = 0, kNoSolution = 1, kStartEndSame = 2 };

class AStarSolver {
 public:
  explicit AStarSolver(int32_t stateCount = 0);

  // Grows (never shrinks) the scratch to hold that many states.
  void Reserve(int32_t stateCount);
  // Forgets every state's data; O(1).
  void Reset();

  // kSolved: path runs start..goal inclusive and cost is the number of steps.
  // kStartEndSame: cost 0, path empty. kNoSolution: path empty, cost 0, and closest is the
  // expanded state with the smallest estimate to the goal (the first expanded among equals),
  // -1 when nothing was expanded (a start or goal outside the grid).
  // stopAtAny (optional, one byte per state): the search ends without a solution as soon as it
  // expands a marked state, which becomes closest. A caller that knows the goal is out of reach
  // marks the reachable states nearest it, and so learns the state a full search would have
  // named closest without expanding everything.
  SolveResult Solve(const GridQuery& query, std::vector<int32_t>& path, float& cost, int32_t& closest,
                    const uint8_t* stopAtAny = nullptr);

  // After a solve: the cheapest route to a state that solve expanded, start..state inclusive,
  // and its cost. With a consistent estimate an expanded state's cost is final, so this is what
  // a second solve to that state would find. False when the state was not expanded.
  bool RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const;

  int32_t Capacity() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t ExpandedLastSolve() const { return expanded_; }

 private:
  struct Node {
    uint32_t mark = 0;  // the generation of the solve that opened it; g and its parent are that solve's
    int32_t g = 0;      // open: the cost so far; expanded: ~cost
  };
  struct Entry {
    int32_t state;
    int32_t next;  // the entry after it in its bucket, -1 at the tail
  };
  struct Coord {
    int32_t x, y;
  };
  struct Bucket {
    int32_t head;  // -1 when empty
    int32_t tail;
  };
  // The buckets of one total, by estimate; bits marks the non-empty ones while it is the upper.
  struct Layer {
    std::vector<Bucket> buckets;
    std::vector<uint64_t> bits;
  };

  void NextGeneration();
  template <typename Open, bool kNextTo, bool kStop>
  SolveResult Search(const GridQuery& query, const Open& open, std::vector<int32_t>& path, float& cost,
                     int32_t& closest, const uint8_t* stopAtAny);
  template <typename Open>
  SolveResult SearchWith(const GridQuery& query, const Open& open, std::vector<int32_t>& path, float& cost,
                         int32_t& closest, const uint8_t* stopAtAny);

  std::vector<Node> nodes_;
  std::vector<int32_t> parents_;   // apart from the nodes: written on opening, read only for routes
  std::unique_ptr<Entry[]> pool_;  // left uninitialised: only the entries a solve pushes are touched
  Layer layers_[2];
  std::vector<Coord> coords_;  // each state's column and row in a grid coordsWidth_ wide
  int32_t coordsWidth_ = 0;
  std::vector<int32_t> stack_;  // the lower total's non-empty buckets, lowest estimate last
  int32_t estimates_ = 0;       // estimates run 0 .. estimates_ - 1
  uint32_t generation_ = 1;
  int32_t expanded_ = 0;
};

}  // namespace pathing

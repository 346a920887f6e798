#include "game/world/path_solver.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace pathing {

AStarSolver::AStarSolver(int32_t stateCount) { Reserve(stateCount); }

void AStarSolver::Reserve(int32_t stateCount) {
  if (stateCount <= Capacity()) return;
  nodes_.resize(static_cast<size_t>(stateCount));
  parents_.resize(static_cast<size_t>(stateCount), -1);
  // Every push but the start's follows the expansion of one of the state's neighbours.
  pool_.reset(new Entry[static_cast<size_t>(stateCount) * 4 + 1]);
}

void AStarSolver::Reset() { NextGeneration(); }

void AStarSolver::NextGeneration() {
  // Past four billion solves a mark could match a stale node, so the count starts again.
  if (++generation_ == 0) {
    for (Node& n : nodes_) n = Node();
    generation_ = 1;
  }
}

SolveResult AStarSolver::Solve(const GridQuery& q, std::vector<int32_t>& path, float& cost, int32_t& closest,
                               const uint8_t* stopAtAny) {
  path.clear();
  cost = 0.0f;
  closest = -1;
  expanded_ = 0;
  NextGeneration();
  if (q.start == q.goal) return SolveResult::kStartEndSame;
  const int32_t count = q.width > 0 && q.height > 0 && q.tiles ? q.width * q.height : 0;
  Reserve(count);
  if (q.start < 0 || q.goal < 0 || q.start >= count || q.goal >= count) return SolveResult::kNoSolution;
  if (q.width + q.height > estimates_) {
    estimates_ = q.width + q.height;
    for (Layer& layer : layers_) {
      layer.buckets.assign(static_cast<size_t>(estimates_), Bucket{-1, -1});
      layer.bits.assign((static_cast<size_t>(estimates_) + 63) / 64, 0);
    }
    stack_.assign(static_cast<size_t>(estimates_), 0);
  }
  if (q.width != coordsWidth_ || static_cast<int32_t>(coords_.size()) < count) {
    coordsWidth_ = q.width;
    coords_.resize(static_cast<size_t>(count));
    for (int32_t s = 0; s < count; ++s) coords_[static_cast<size_t>(s)] = {s % q.width, s / q.width};
  }
  if (q.passable) {
    const uint8_t* passable = q.passable;
    return SearchWith(
        q, [passable](int32_t n) { return passable[n] != 0; }, path, cost, closest, stopAtAny);
  }
  const VDATile* tiles = q.tiles;
  return SearchWith(
      q, [tiles](int32_t n) { return IsPassableTile(tiles[n]); }, path, cost, closest, stopAtAny);
}

// Almost every solve is a plain one without stop marks: those run without either test.
template <typename Open>
SolveResult AStarSolver::SearchWith(const GridQuery& q, const Open& open, std::vector<int32_t>& path, float& cost,
                                    int32_t& closest, const uint8_t* stopAtAny) {
  if (q.nextTo) {
    if (stopAtAny) return Search<Open, true, true>(q, open, path, cost, closest, stopAtAny);
    return Search<Open, true, false>(q, open, path, cost, closest, stopAtAny);
  }
  if (stopAtAny) return Search<Open, false, true>(q, open, path, cost, closest, stopAtAny);
  return Search<Open, false, false>(q, open, path, cost, closest, stopAtAny);
}

template <typename Open, bool kNextTo, bool kStop>
SolveResult AStarSolver::Search(const GridQuery& q, const Open& openRef, std::vector<int32_t>& path, float& cost,
                                int32_t& closest, const uint8_t* stopAtAny) {
  const Open open = openRef;  // a copy of its own stays in a register
  const int32_t width = q.width, height = q.height;
  const int32_t goal = q.goal, gx = goal % width, gy = goal / width;
  const int32_t refusedFrom = q.refusedFrom;
  const uint32_t mark = generation_;
  Node* const nodes = nodes_.data();
  int32_t* const parents = parents_.data();
  Entry* const pool = pool_.get();
  const Coord* const coords = coords_.data();
  int32_t* const stack = stack_.data();
  const int32_t words = static_cast<int32_t>(layers_[0].bits.size());
  // The two open totals, swapped when the lower one is spent; raw pointers, so that the stores
  // into the nodes and the pool are not taken to change them.
  Bucket* cur = layers_[0].buckets.data();
  Bucket* above = layers_[1].buckets.data();
  uint64_t* aboveBits = layers_[1].bits.data();
  uint64_t* spareBits = layers_[0].bits.data();
  int32_t top = 0;  // stack[0 .. top - 1]: cur's non-empty buckets, the lowest last
  int32_t used = 0;
  auto append = [&](Bucket & b, int32_t state) __attribute__((always_inline)) {
    const int32_t index = used++;
    pool[index] = {state, -1};
    const bool wasEmpty = b.head < 0;
    if (wasEmpty)
      b.head = index;
    else
      pool[b.tail].next = index;
    b.tail = index;
    return wasEmpty;
  };

  const int32_t sx = q.start % width, sy = q.start / width;
  nodes[q.start] = {mark, 0};
  parents[q.start] = -1;
  const int32_t h0 = std::abs(sx - gx) + std::abs(sy - gy);
  int32_t f = h0;  // the total of cur; above holds f + 2
  append(cur[h0], q.start);
  stack[top++] = h0;
  int32_t closestH = INT32_MAX, closestState = -1;
  int32_t expanded = 0;
  SolveResult result = SolveResult::kNoSolution;

  for (;;) {
    if (top == 0) {
      // This total is spent: the one two above follows, unless nothing was opened there.
      for (int32_t w = words - 1; w >= 0; --w) {
        for (uint64_t b = aboveBits[w]; b; b &= ~(uint64_t{1} << (63 - __builtin_clzll(b))))
          stack[top++] = w * 64 + 63 - __builtin_clzll(b);
        aboveBits[w] = 0;
      }
      if (top == 0) break;
      std::swap(cur, above);
      std::swap(aboveBits, spareBits);
      f += 2;
    }
    const int32_t h = stack[top - 1];
    Bucket& bucket = cur[h];
    const Entry entry = pool[bucket.head];
    bucket.head = entry.next;
    if (entry.next < 0) --top;
    const int32_t s = entry.state;
    Node& node = nodes[s];
    const int32_t entryG = f - h;
    // Older entries of a state opened again at a lower cost, and of a state already expanded
    // (its cost complemented), are left behind.
    if (entryG > node.g) continue;
    node.g = ~entryG;
    ++expanded;
    if (h < closestH) {
      closestState = s;
      closestH = h;
    }
    if (h == 0) {  // only the goal is no step from it
      cost = static_cast<float>(entryG);
      path.resize(static_cast<size_t>(entryG) + 1);
      size_t at = path.size();
      for (int32_t t = goal; t >= 0; t = parents[t]) path[--at] = t;
      closestState = -1;
      result = SolveResult::kSolved;
      break;
    }
    if (kStop && stopAtAny[s]) {
      closestState = s;
      break;
    }
    const int32_t x = coords[s].x, y = coords[s].y, g = entryG + 1;
    // A step toward the goal keeps the total and lands just below the lowest bucket, so on top
    // of the stack; one away raises the total by two.
    auto visit = [&](int32_t n, bool nearer) __attribute__((always_inline)) {
      // A next-to goal is entered whatever its kind, but not in one step from the walk's start.
      if (kNextTo ? !(n == goal ? s != refusedFrom : open(n)) : !open(n)) return;
      Node& m = nodes[n];
      if (m.mark == mark && g >= m.g) return;
      m = {mark, g};
      parents[n] = s;
      if (nearer) {
        if (append(cur[h - 1], n)) stack[top++] = h - 1;
      } else if (append(above[h + 1], n)) {
        aboveBits[(h + 1) >> 6] |= uint64_t{1} << ((h + 1) & 63);
      }
    };
    // up, right, down, left
    if (y > 0) visit(s - width, y > gy);
    if (x + 1 < width) visit(s + 1, x < gx);
    if (y + 1 < height) visit(s + width, y < gy);
    if (x > 0) visit(s - 1, x > gx);
  }
  expanded_ = expanded;
  closest = closestState;
  // Leave every bucket empty for the next solve.
  for (int32_t i = 0; i < top; ++i) cur[stack[i]].head = -1;
  for (int32_t w = 0; w < words; ++w) {
    for (uint64_t b = aboveBits[w]; b; b &= b - 1) above[w * 64 + __builtin_ctzll(b)].head = -1;
    aboveBits[w] = 0;
  }
  return result;
}

bool AStarSolver::RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const {
  path.clear();
  cost = 0.0f;
  if (state < 0 || state >= Capacity()) return false;
  const Node& target = nodes_[static_cast<size_t>(state)];
  if (target.mark != generation_ || target.g >= 0) return false;
  const int32_t g = ~target.g;
  cost = static_cast<float>(g);
  path.resize(static_cast<size_t>(g) + 1);
  size_t at = path.size();
  for (int32_t s = state; s >= 0; s = parents_[static_cast<size_t>(s)]) path[--at] = s;
  return true;
}

}  // namespace pathing

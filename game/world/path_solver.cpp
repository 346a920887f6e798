#include "game/world/path_solver.h"

#include <algorithm>
#include <cstdlib>

namespace pathing {

AStarSolver::AStarSolver(int32_t stateCount) { Reserve(stateCount); }

void AStarSolver::Reserve(int32_t stateCount) {
  if (stateCount > Capacity()) nodes_.resize(static_cast<size_t>(stateCount));
}

void AStarSolver::Reset() { NextGeneration(); }

void AStarSolver::NextGeneration() {
  if (++generation_ == 0) {
    // After four billion solves the stamps could match a stale node: start the count again.
    for (Node& n : nodes_) n = Node();
    generation_ = 1;
  }
}

void AStarSolver::Push(int32_t f, int32_t h, int32_t state, int32_t g) {
  const int32_t slot = f % kRing;
  At(f, h).entries.push_back({state, g});
  slotF_[static_cast<size_t>(slot)] = f;
  int32_t& lowest = lowestH_[static_cast<size_t>(slot)];
  if (h < lowest) lowest = h;
  int32_t& highest = highestH_[static_cast<size_t>(slot)];
  if (h > highest) highest = h;
}

void AStarSolver::ClearBuckets() {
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
}

SolveResult AStarSolver::Solve(const GridQuery& q, std::vector<int32_t>& path, float& cost, int32_t& closest,
                               const uint8_t* stopAtAny) {
  path.clear();
  cost = 0.0f;
  closest = -1;
  expanded_ = 0;
  NextGeneration();
  if (q.start == q.goal) return SolveResult::kStartEndSame;
  const int32_t width = q.width, height = q.height;
  const int32_t count = width > 0 && height > 0 && q.tiles ? width * height : 0;
  Reserve(count);
  if (q.start < 0 || q.goal < 0 || q.start >= count || q.goal >= count) return SolveResult::kNoSolution;
  if (width + height > estimates_) {
    estimates_ = width + height;
    buckets_.assign(static_cast<size_t>(kRing * estimates_), Bucket());
    lowestH_.assign(kRing, estimates_);
    highestH_.assign(kRing, -1);
    slotF_.assign(kRing, -1);
  }

  const VDATile* tiles = q.tiles;
  const uint8_t* passable = q.passable;
  const int32_t goal = q.goal, gx = goal % width, gy = goal / width;
  const bool nextTo = q.nextTo;
  const uint32_t gen = generation_;
  auto estimate = [&](int32_t x, int32_t y) { return std::abs(x - gx) + std::abs(y - gy); };

  Node& first = nodes_[static_cast<size_t>(q.start)];
  first.stamp = gen;
  first.g = 0;
  first.parent = -1;
  int32_t f = estimate(q.start % width, q.start / width);
  Push(f, f, q.start, 0);
  int32_t closestH = 0;
  SolveResult result = SolveResult::kNoSolution;
  int32_t empty = 0;  // ring slots found empty in a row: all three means nothing is open

  while (empty < kRing) {
    const int32_t slot = f % kRing;
    if (slotF_[static_cast<size_t>(slot)] != f) {
      ++f;
      ++empty;
      continue;
    }
    int32_t& lowest = lowestH_[static_cast<size_t>(slot)];
    const int32_t highest = highestH_[static_cast<size_t>(slot)];
    Bucket* bucket = nullptr;
    for (; lowest <= highest; ++lowest) {
      Bucket& b = buckets_[static_cast<size_t>(slot * estimates_ + lowest)];
      if (!b.Empty()) {
        bucket = &b;
        break;
      }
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
    // A state opened again at a lower cost leaves its older entries behind.
    if (node.closed == gen || entry.g > node.g) continue;
    node.closed = gen;
    ++expanded_;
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
    if (stopAtAny && stopAtAny[entry.state]) {
      closest = entry.state;
      break;
    }
    const int32_t s = entry.state, x = s % width, y = s / width, g = entry.g + 1;
    // up, right, down, left
    const int32_t next[4] = {y > 0 ? s - width : -1, x + 1 < width ? s + 1 : -1, y + 1 < height ? s + width : -1,
                             x > 0 ? s - 1 : -1};
    const int32_t nx[4] = {x, x + 1, x, x - 1};
    const int32_t ny[4] = {y - 1, y, y + 1, y};
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t n = next[i];
      if (n < 0) continue;
      // A next-to goal is entered whatever its kind, but not in one step from the walk's start.
      const bool open = (nextTo && n == goal) ? s != q.refusedFrom
                        : passable            ? passable[n] != 0
                                              : IsPassableTile(tiles[n]);
      if (!open) continue;
      Node& m = nodes_[static_cast<size_t>(n)];
      if (m.stamp == gen) {
        if (m.closed == gen || g >= m.g) continue;
      } else {
        m.stamp = gen;
      }
      m.g = g;
      m.parent = s;
      const int32_t nh = estimate(nx[i], ny[i]);
      Push(g + nh, nh, n, g);
    }
  }
  ClearBuckets();
  return result;
}

bool AStarSolver::RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const {
  path.clear();
  cost = 0.0f;
  if (state < 0 || state >= Capacity()) return false;
  const Node& target = nodes_[static_cast<size_t>(state)];
  if (target.stamp != generation_ || target.closed != generation_) return false;
  cost = static_cast<float>(target.g);
  for (int32_t s = state; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path.push_back(s);
  std::reverse(path.begin(), path.end());
  return true;
}

}  // namespace pathing

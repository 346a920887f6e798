#include "game/world/path_solver.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pathing {

AStarSolver::AStarSolver(int32_t stateCount) { Reserve(stateCount); }

void AStarSolver::Reserve(int32_t stateCount) {
  if (stateCount > Capacity()) nodes_.resize(static_cast<size_t>(stateCount));
}

void AStarSolver::Reset() { NextGeneration(); }

void AStarSolver::NextGeneration() {
  // The marks hold the generation shifted by one: past two billion solves they could match a
  // stale node, so the count starts again.
  if (++generation_ >= 0x7FFFFFFFu) {
    for (Node& n : nodes_) n = Node();
    generation_ = 1;
  }
}

inline void AStarSolver::Push(Layer& layer, int32_t h, int32_t state, int32_t x, int32_t y) {
  if (used_ == static_cast<int32_t>(pool_.size())) pool_.resize(std::max<size_t>(256, pool_.size() * 2));
  const int32_t index = used_++;
  pool_[static_cast<size_t>(index)] = {state, x, y, -1};
  int32_t& head = layer.head[static_cast<size_t>(h)];
  int32_t& tail = layer.tail[static_cast<size_t>(h)];
  if (head < 0)
    head = index;
  else
    pool_[static_cast<size_t>(tail)].next = index;
  tail = index;
  if (h < layer.lowest) layer.lowest = h;
  if (h > layer.highest) layer.highest = h;
}

void AStarSolver::ClearLayer(Layer& layer) {
  for (int32_t h = std::max(layer.lowest, 0); h <= layer.highest; ++h) layer.head[static_cast<size_t>(h)] = -1;
  layer.lowest = estimates_;
  layer.highest = -1;
  layer.f = -1;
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
      layer.head.assign(static_cast<size_t>(estimates_), -1);
      layer.tail.assign(static_cast<size_t>(estimates_), -1);
      layer.lowest = estimates_;
      layer.highest = -1;
    }
  }
  if (q.passable) {
    const uint8_t* passable = q.passable;
    return Search(
        q, [passable](int32_t n) { return passable[n] != 0; }, path, cost, closest, stopAtAny);
  }
  const VDATile* tiles = q.tiles;
  return Search(
      q, [tiles](int32_t n) { return IsPassableTile(tiles[n]); }, path, cost, closest, stopAtAny);
}

template <typename Open>
SolveResult AStarSolver::Search(const GridQuery& q, const Open& open, std::vector<int32_t>& path, float& cost,
                                int32_t& closest, const uint8_t* stopAtAny) {
  const int32_t width = q.width, height = q.height;
  const int32_t goal = q.goal, gx = goal % width, gy = goal / width;
  // A next-to goal is entered whatever its kind, but not in one step from the walk's start.
  const int32_t special = q.nextTo ? goal : -1;
  const int32_t refusedFrom = q.refusedFrom;
  const uint32_t openMark = OpenMark(), closedMark = ClosedMark();
  Node* const nodes = nodes_.data();

  const int32_t sx = q.start % width, sy = q.start / width;
  Node& first = nodes[q.start];
  first.mark = openMark;
  first.g = 0;
  first.parent = -1;
  const int32_t h0 = std::abs(sx - gx) + std::abs(sy - gy);
  Layer* cur = &layers_[0];
  Layer* above = &layers_[1];
  cur->f = h0;
  above->f = h0 + 2;
  used_ = 0;
  Push(*cur, h0, q.start, sx, sy);
  int32_t closestH = 0;
  SolveResult result = SolveResult::kNoSolution;

  for (;;) {
    int32_t h = cur->lowest;
    const int32_t highest = cur->highest;
    while (h <= highest && cur->head[static_cast<size_t>(h)] < 0) ++h;
    if (h > highest) {
      // This total is spent: the one two above follows, unless nothing was opened there.
      cur->lowest = estimates_;
      cur->highest = -1;
      if (above->highest < 0) break;
      std::swap(cur, above);
      above->f = cur->f + 2;
      continue;
    }
    cur->lowest = h;
    int32_t& head = cur->head[static_cast<size_t>(h)];
    const Entry entry = pool_[static_cast<size_t>(head)];
    head = entry.next;
    const int32_t s = entry.state;
    Node& node = nodes[s];
    const int32_t entryG = cur->f - h;
    // A state opened again at a lower cost leaves its older entries behind.
    if (node.mark == closedMark || entryG > node.g) continue;
    node.mark = closedMark;
    ++expanded_;
    if (closest < 0 || h < closestH) {
      closest = s;
      closestH = h;
    }
    if (s == goal) {
      cost = static_cast<float>(node.g);
      path.resize(static_cast<size_t>(node.g) + 1);
      size_t at = path.size();
      for (int32_t t = goal; t >= 0; t = nodes[t].parent) path[--at] = t;
      closest = -1;
      result = SolveResult::kSolved;
      break;
    }
    if (stopAtAny && stopAtAny[s]) {
      closest = s;
      break;
    }
    const int32_t x = entry.x, y = entry.y, g = entryG + 1;
    // A step toward the goal keeps the total (into this layer), one away raises it by two.
    auto visit = [&](int32_t n, int32_t nx, int32_t ny, bool nearer) __attribute__((always_inline)) {
      if (!(n == special ? s != refusedFrom : open(n))) return;
      Node& m = nodes[n];
      if (m.mark == closedMark || (m.mark == openMark && g >= m.g)) return;
      m.mark = openMark;
      m.g = g;
      m.parent = s;
      if (nearer)
        Push(*cur, h - 1, n, nx, ny);
      else
        Push(*above, h + 1, n, nx, ny);
    };
    // up, right, down, left
    if (y > 0) visit(s - width, x, y - 1, y > gy);
    if (x + 1 < width) visit(s + 1, x + 1, y, x < gx);
    if (y + 1 < height) visit(s + width, x, y + 1, y < gy);
    if (x > 0) visit(s - 1, x - 1, y, x > gx);
  }
  ClearLayer(layers_[0]);
  ClearLayer(layers_[1]);
  used_ = 0;
  return result;
}

bool AStarSolver::RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const {
  path.clear();
  cost = 0.0f;
  if (state < 0 || state >= Capacity()) return false;
  const Node& target = nodes_[static_cast<size_t>(state)];
  if (target.mark != ClosedMark()) return false;
  cost = static_cast<float>(target.g);
  path.resize(static_cast<size_t>(target.g) + 1);
  size_t at = path.size();
  for (int32_t s = state; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path[--at] = s;
  return true;
}

}  // namespace pathing

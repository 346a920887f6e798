#include "game/world/path_solver.h"

#include <algorithm>

namespace pathing {

AStarSolver::AStarSolver(SolverGraph* graph, int32_t stateCount) : graph_(graph) { Reserve(stateCount); }

void AStarSolver::Reserve(int32_t stateCount) {
  if (stateCount > Capacity()) nodes_.resize(static_cast<size_t>(stateCount));
}

void AStarSolver::Reset() { NextGeneration(); }

void AStarSolver::NextGeneration() {
  if (++generation_ == 0) {
    // After four billion solves the stamps could match a stale node: start the count again.
    for (Node& n : nodes_) n.stamp = 0;
    generation_ = 1;
  }
}

AStarSolver::Node& AStarSolver::Touch(int32_t state) {
  Node& n = nodes_[static_cast<size_t>(state)];
  if (n.stamp != generation_) {
    n.stamp = generation_;
    n.g = 0.0f;
    n.parent = -1;
    n.closed = 0;
  }
  return n;
}

// Heap order: the entry that should come out later sinks.
bool AStarSolver::Later(const OpenEntry& a, const OpenEntry& b) {
  if (a.f != b.f) return a.f > b.f;
  if (a.h != b.h) return a.h > b.h;
  return a.order > b.order;
}

SolveResult AStarSolver::Solve(int32_t start, int32_t goal, std::vector<int32_t>& path, float& cost,
                               int32_t& closest) {
  path.clear();
  cost = 0.0f;
  closest = -1;
  expanded_ = 0;
  NextGeneration();
  if (start == goal) return SolveResult::kStartEndSame;
  const int32_t count = Capacity();
  if (start < 0 || goal < 0 || start >= count || goal >= count) return SolveResult::kNoSolution;

  open_.clear();
  uint32_t order = 0;
  Node& first = Touch(start);
  first.g = 0.0f;
  const float h0 = graph_->LeastCostEstimate(start, goal);
  open_.push_back({h0, h0, order++, start, 0.0f});
  float closestH = 0.0f;

  while (!open_.empty()) {
    std::pop_heap(open_.begin(), open_.end(), Later);
    const OpenEntry entry = open_.back();
    open_.pop_back();
    Node& node = nodes_[static_cast<size_t>(entry.state)];
    // A state opened again at a lower cost leaves its older entries behind.
    if (node.closed || entry.g > node.g) continue;
    node.closed = 1;
    ++expanded_;
    if (closest < 0 || entry.h < closestH) {
      closest = entry.state;
      closestH = entry.h;
    }
    if (entry.state == goal) {
      cost = node.g;
      for (int32_t s = goal; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path.push_back(s);
      std::reverse(path.begin(), path.end());
      closest = -1;
      return SolveResult::kSolved;
    }
    neighbours_.clear();
    graph_->AdjacentCost(entry.state, neighbours_);
    for (const StateCost& next : neighbours_) {
      if (next.state < 0 || next.state >= count) continue;
      Node& n = Touch(next.state);
      if (n.closed) continue;
      const float g = node.g + next.cost;
      const bool fresh = n.parent < 0 && next.state != start;
      if (!fresh && g >= n.g) continue;
      n.g = g;
      n.parent = entry.state;
      const float h = graph_->LeastCostEstimate(next.state, goal);
      open_.push_back({g + h, h, order++, next.state, g});
      std::push_heap(open_.begin(), open_.end(), Later);
    }
  }
  return SolveResult::kNoSolution;
}

bool AStarSolver::RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const {
  path.clear();
  cost = 0.0f;
  if (state < 0 || state >= Capacity()) return false;
  const Node& target = nodes_[static_cast<size_t>(state)];
  if (target.stamp != generation_ || !target.closed) return false;
  cost = target.g;
  for (int32_t s = state; s >= 0; s = nodes_[static_cast<size_t>(s)].parent) path.push_back(s);
  std::reverse(path.begin(), path.end());
  return true;
}

}  // namespace pathing

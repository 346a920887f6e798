// Our A* solver over a graph of dense integer states (the island's tile indexes).
//
// Searches are deterministic: among open states of equal estimated total cost the one with
// the smaller estimate to the goal is expanded first, and among those the one opened first;
// the graph hands over neighbours in its own fixed order. Which of several equally short
// routes comes back is therefore always the same for the same graph.
//
// The per-state scratch is stamped with a generation number, so starting a solve or Reset
// costs nothing however large the graph is, and nothing one solve learned is seen by the next
// (the graph's neighbours may depend on the solve: next-to goals, start flags).
#pragma once

#include <cstdint>
#include <vector>

namespace pathing {

struct StateCost {
  int32_t state;
  float cost;
};

class SolverGraph {
 public:
  virtual ~SolverGraph() = default;
  virtual float LeastCostEstimate(int32_t from, int32_t to) = 0;
  // Appends the states reachable in one step from state, with the step's cost.
  virtual void AdjacentCost(int32_t state, std::vector<StateCost>& out) = 0;
};

enum class SolveResult : int32_t { kSolved = 0, kNoSolution = 1, kStartEndSame = 2 };

class AStarSolver {
 public:
  AStarSolver(SolverGraph* graph, int32_t stateCount);

  // Grows (never shrinks) the scratch to hold that many states.
  void Reserve(int32_t stateCount);
  // Forgets every state's data; O(1).
  void Reset();

  // kSolved: path runs start..goal inclusive and cost is the sum of the steps.
  // kStartEndSame: cost 0, path empty. kNoSolution: path empty, cost 0, and closest is the
  // expanded state with the smallest estimate to the goal (the first expanded among equals),
  // -1 when nothing was expanded (a start or goal outside the graph).
  SolveResult Solve(int32_t start, int32_t goal, std::vector<int32_t>& path, float& cost, int32_t& closest);

  // After a solve: the cheapest route to a state that solve expanded, start..state inclusive,
  // and its cost. With a consistent estimate an expanded state's cost is final, so this is what
  // a second solve to that state would find. False when the state was not expanded.
  bool RouteTo(int32_t state, std::vector<int32_t>& path, float& cost) const;

  int32_t Capacity() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t ExpandedLastSolve() const { return expanded_; }

 private:
  struct Node {
    uint32_t stamp = 0;  // generation that wrote g and parent
    float g = 0.0f;
    int32_t parent = -1;
    uint8_t closed = 0;
  };
  struct OpenEntry {
    float f;
    float h;
    uint32_t order;  // opening order, for first-opened-first
    int32_t state;
    float g;
  };

  void NextGeneration();
  Node& Touch(int32_t state);
  static bool Later(const OpenEntry& a, const OpenEntry& b);

  SolverGraph* graph_;
  std::vector<Node> nodes_;
  std::vector<OpenEntry> open_;
  std::vector<StateCost> neighbours_;
  uint32_t generation_ = 1;
  int32_t expanded_ = 0;
};

}  // namespace pathing

// The island's tile grid seen as a path graph, and the reusable paths critters walk and
// buildings measure their reach with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/path_solver.h"

class GladeView;
struct VDATile;
class VDAPath;

// The ten pieces a path draws itself with.
enum PathSprite : int32_t {
  kPathHorizontal = 0,
  kPathVertical,
  kPathArrowLeft,
  kPathArrowRight,
  kPathArrowUp,
  kPathArrowDown,
  kPathTopLeft,
  kPathTopRight,
  kPathBottomLeft,
  kPathBottomRight,
  kPathSpriteCount,
  kPathNoSprite = -1,
};
extern const char* const kPathSpriteNames[kPathSpriteCount];

// The piece for node C of a path, with P the node before it and N the one after (null when
// there is none).
PathSprite ChoosePathSprite(const VDATile* prev, const VDATile& cur, const VDATile* next, bool first, bool last,
                            bool showEndArrow);

class VDAGraph : public pathing::SolverGraph {
 public:
  explicit VDAGraph(GladeView* glade);
  ~VDAGraph() override;
  VDAGraph(const VDAGraph&) = delete;
  VDAGraph& operator=(const VDAGraph&) = delete;

  VDAPath* CreatePath();
  // A path the graph did not make is left alone.
  void DeletePath(VDAPath* path);
  // Every path again from its current node, after roads or buildings changed.
  void ResolveAllPaths();

  float LeastCostEstimate(int32_t from, int32_t to) override;
  void AdjacentCost(int32_t state, std::vector<pathing::StateCost>& out) override;
  // Tile kinds, marks and (with drawPaths) every path's nodes as debug lines; editorDots adds
  // the level editor's per-tile dots.
  void DrawDebug(const math::Vec2& camera, bool drawPaths, bool editorDots = false);

  GladeView* Glade() const { return glade_; }
  const std::vector<std::unique_ptr<VDAPath>>& Paths() const { return paths_; }
  // The one scratch solver every path of this graph solves with (solves run one at a time).
  pathing::AStarSolver& Solver() { return solver_; }
  // Reads the grid's current size and tiles; called by a path before it solves, since a level
  // load may have rebuilt the grid.
  bool BeginSolve();
  // Loaded on first use, so a graph that never draws needs no images.
  ui::UISprite& Sprite(PathSprite which);

  int32_t goalX = -1;
  int32_t goalY = -1;

 private:
  GladeView* glade_;
  std::vector<std::unique_ptr<VDAPath>> paths_;
  pathing::AStarSolver solver_;
  VDATile* tiles_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::array<ui::UISprite, kPathSpriteCount> sprites_;
  bool spritesLoaded_ = false;
};

// How the last solve of a path ended. The integer a solve returns cannot tell "there", "no
// tile" and "boxed in" apart (all 0); this can.
enum class PathResult : int32_t {
  kNone,       // never solved, or cleared
  kMissing,    // no start or no goal tile: 0, empty
  kFound,      // reached the goal
  kAtGoal,     // start was the goal: 0, empty
  kNearest,    // the goal is out of reach: the path ends on the reachable tile nearest to it
  kStuck,      // the goal is out of reach and no other tile is nearer than the start: 0, empty
  kNoPath,     // nothing could be reached at all: 999999, empty
};

class VDAPath {
 public:
  static constexpr int32_t kNoPathCost = 999999;

  explicit VDAPath(VDAGraph* graph);

  int32_t Solve(VDATile* start, VDATile* goal, bool nextTo);
  int32_t FindPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool nextTo);
  int32_t Resolve();
  void Clear();

  int32_t NodeCount() const { return static_cast<int32_t>(nodes_.size()); }
  VDATile* GetCurrentNode() const { return NodeAt(index); }
  VDATile* GetNextNode() const { return NodeAt(static_cast<int64_t>(index) + 1); }
  VDATile* GetFirstNode() const { return NodeAt(0); }
  VDATile* GetLastNode() const { return NodeAt(static_cast<int64_t>(nodes_.size()) - 1); }
  VDATile* GetNodeAt(int32_t offset) const { return NodeAt(static_cast<int64_t>(index) + offset); }

  void Draw(const math::Vec2& camera, uint32_t colour, bool showEndArrow);

  PathResult Result() const { return result_; }
  // True when the path ends on its goal (or the walker already stands there).
  bool ReachedGoal() const { return result_ == PathResult::kFound || result_ == PathResult::kAtGoal; }
  // Tile indexes, start first; they stay valid through a grid rebuild (a lookup past the new
  // grid gives null).
  const std::vector<int32_t>& NodeIndexes() const { return nodes_; }
  VDAGraph* Graph() const { return graph_; }
  VDATile* StartTile() const;
  VDATile* GoalTile() const;

  float cost = 0.0f;
  int32_t index = 0;

 private:
  VDATile* NodeAt(int64_t position) const;
  int32_t IndexOf(const VDATile* tile) const;

  VDAGraph* graph_;
  std::vector<int32_t> nodes_;
  int32_t start_ = -1;
  int32_t goal_ = -1;
  PathResult result_ = PathResult::kNone;
};

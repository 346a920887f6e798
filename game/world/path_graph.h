// The island's tile grid seen as a path graph, and the reusable paths critters walk and
// buildings measure their reach with.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "game/world/path_solver.h"

class GladeView;
struct VDATile;
class VDAPath;
enum class PathResult : int32_t;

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

class VDAGraph {
 public:
  explicit VDAGraph(GladeView* glade);
  ~VDAGraph();
  VDAGraph(const VDAGraph&) = delete;
  VDAGraph& operator=(const VDAGraph&) = delete;

  VDAPath* CreatePath();
  // A path the graph did not make is left alone.
  void DeletePath(VDAPath* path);
  // Every path again from its current node, after roads or buildings changed.
  void ResolveAllPaths();

  // The estimate and the neighbours the solver works with, for a look from outside (the
  // solver itself walks the grid without calls).
  float LeastCostEstimate(int32_t from, int32_t to);
  void AdjacentCost(int32_t state, std::vector<pathing::StateCost>& out);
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
  // A query over the grid BeginSolve read.
  pathing::GridQuery Query(int32_t start, int32_t goal, bool nextTo, int32_t refusedFrom) const;
  // The solver's answer to a query (after BeginSolve). A goal out of reach is known from the
  // walkable components: the search then stops at the first of the reachable tiles nearest the
  // goal instead of expanding all of them, with the same answer.
  pathing::SolveResult Search(const pathing::GridQuery& query, std::vector<int32_t>& path, float& cost,
                              int32_t& closest);

  // Tile kinds may have changed (a new frame, a road laid, a building finished): the walkable
  // tiles are compared again before the next question that needs the components, and the
  // components labelled again only when they differ.
  void TilesMayHaveChanged() { checkComponents_ = true; }
  // Whether a walker on tile `from` reaches tile `to`: the answer of a plain path solve's
  // ReachedGoal, read from the components without a search.
  bool CanReach(int32_t from, int32_t to);
  // CanReach from one tile to many (a building's border, each candidate of a tourist's choice):
  // the components are brought up to date and the start's looked up once. Valid until the
  // tiles next change.
  class Reach {
   public:
    bool Reaches(int32_t to) const;

   private:
    friend class VDAGraph;
    const int32_t* component_ = nullptr;  // null: reaches nothing
    int32_t count_ = 0;
    int32_t from_ = -1;
    int32_t mine_[5] = {};
  };
  Reach ReachFrom(int32_t from);
  // Whether CanReach holds for any pair of a tile in `from` and one in `to`, with the
  // components brought up to date once rather than for each pair.
  bool CanReachAny(const std::vector<int32_t>& from, const std::vector<int32_t>& to);
  // How often the components were labelled, for the benchmarks and tests.
  int32_t Labellings() const { return labellings_; }

  // What a path's solve between two tiles came to. A solve reads nothing of the grid but which
  // tiles are walkable, so the same question asked again while those stay as they were has the
  // same answer: a crowd sent from one gate to one door, or a path solved again where it stands.
  struct SolveKey {
    int32_t from = -1;
    int32_t to = -1;
    int32_t refusedFrom = -1;
    bool nextTo = false;
    bool operator==(const SolveKey& o) const {
      return from == o.from && to == o.to && refusedFrom == o.refusedFrom && nextTo == o.nextTo;
    }
  };
  struct SolveAnswer {
    std::vector<int32_t> nodes;
    float cost = 0.0f;
    PathResult result{};
    int32_t answer = 0;
    uint32_t version = 0;  // the walkable tiles it was found for
  };
  // The answer kept for that question, null when there is none for the walkable tiles as they
  // are now (after BeginSolve; the tiles are compared again first when they may have changed).
  const SolveAnswer* Recall(const SolveKey& key);
  // Returns the walkable tiles' version the answer belongs to, 0 when it could not be kept (the
  // tiles were not looked at for it).
  uint32_t Remember(const SolveKey& key, const std::vector<int32_t>& nodes, float cost, PathResult result,
                    int32_t answer);
  // How many solves an answer kept spared, for the benchmarks and tests.
  int64_t Recalled() const { return recalled_; }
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
  // Brings the walkable components up to date with the grid BeginSolve read; false without
  // a grid.
  bool RefreshComponents();
  void LabelComponents();
  // The components a walk from start can enter: its own and its neighbours' (0 = none).
  void StartComponents(int32_t start, int32_t out[5]) const;
  // ReachFrom on components already brought up to date.
  Reach LabelledReachFrom(int32_t from) const;
  bool GoalOutOfReach(const pathing::GridQuery& q) const;

  std::vector<uint8_t> walkable_;
  std::vector<int32_t> component_;  // per tile: its walkable component, 0 when not walkable
  std::vector<int32_t> flood_;
  std::vector<uint8_t> nearest_;  // the reachable tiles nearest an unreachable goal
  std::vector<int32_t> marked_;   // which tiles of nearest_ are set (the rest stay clear)
  std::vector<uint8_t> entered_;  // per component: one a walk from the start enters, while looking
  const VDATile* labelledTiles_ = nullptr;
  int32_t labelledWidth_ = 0;
  int32_t labelledHeight_ = 0;
  bool checkComponents_ = true;
  int32_t labellings_ = 0;
  // Moves on whenever the walkable tiles differ from the last look (or the grid is another):
  // every kept answer belongs to one value of it.
  uint32_t walkableVersion_ = 0;
  struct KeyHash {
    size_t operator()(const SolveKey& k) const;
  };
  std::unordered_map<SolveKey, SolveAnswer, KeyHash> answers_;
  uint32_t answersVersion_ = 0;
  size_t freshAnswers_ = 0;  // kept answers of the current walkable tiles
  int64_t recalled_ = 0;
  std::array<ui::UISprite, kPathSpriteCount> sprites_;
  bool spritesLoaded_ = false;
};

// What a walker on one start tile reaches, looked up when first asked and kept for the questions
// that follow (every candidate of a tourist's choice starts where the tourist stands). Valid
// while the tiles stay as they are; a null graph reaches nothing.
class TileReach {
 public:
  TileReach(VDAGraph* graph, int32_t from) : graph_(graph), from_(from) {}
  bool Reaches(int32_t to) {
    if (!looked_) {
      looked_ = true;
      if (graph_) reach_ = graph_->ReachFrom(from_);
    }
    return reach_.Reaches(to);
  }

 private:
  VDAGraph* graph_;
  int32_t from_;
  bool looked_ = false;
  VDAGraph::Reach reach_;
};

// How the last solve of a path ended. The integer a solve returns cannot tell "there", "no
// tile" and "boxed in" apart (all 0); this can.
enum class PathResult : int32_t {
  kNone,     // never solved, or cleared
  kMissing,  // no start or no goal tile: 0, empty
  kFound,    // reached the goal
  kAtGoal,   // start was the goal: 0, empty
  kNearest,  // the goal is out of reach: the path ends on the reachable tile nearest to it
  kStuck,    // the goal is out of reach and no other tile is nearer than the start: 0, empty
  kNoPath,   // nothing could be reached at all: 999999, empty
};

class VDAPath {
 public:
  static constexpr int32_t kNoPathCost = 999999;

  explicit VDAPath(VDAGraph* graph);

  int32_t Solve(VDATile* start, VDATile* goal, bool nextTo);
  int32_t FindPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool nextTo);
  // Solves again from the current node to the goal in the mode of the last solve: a walker
  // sent next to a building still stops beside it, and still may not reach it in one step
  // from where its walk began.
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
  friend class VDAGraph;
  // Resolve without asking the graph to look at the tiles again (it did, for all its paths).
  int32_t SolveAgain();
  // When the route reached its goal over walkable tiles of that version, which they still are:
  // keeps it from the current node on (a shortest route from there, as Resolve would give), and
  // true. False, with nothing changed, when the route must be solved again.
  bool KeepRemainingRoute(uint32_t walkableVersion);
  // refusedFrom: the tile that may not step into a next-to goal (the walk's start).
  int32_t SolveBetween(VDATile* start, VDATile* goal, bool nextTo, VDATile* refusedFrom);

  VDAGraph* graph_;
  std::vector<int32_t> nodes_;
  int32_t start_ = -1;
  int32_t goal_ = -1;
  int32_t origin_ = -1;  // where the walk began: the start of the last Solve, kept by Resolve
  bool nextTo_ = false;
  PathResult result_ = PathResult::kNone;
  uint32_t foundFor_ = 0;  // the walkable tiles' version the nodes were found for; 0: unknown
};

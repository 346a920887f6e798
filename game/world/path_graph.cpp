#include "game/world/path_graph.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/render/graphics.h"
#include "game/world/glade_view.h"
#include "game/world/tile.h"

const char* const kPathSpriteNames[kPathSpriteCount] = {
    "Path_Horizontal", "Path_Vertical", "arrow_left",     "arrow_right",      "arrow_up",
    "arrow_down",      "Path_Top_Left", "Path_Top_Right", "Path_Bottom_Left", "Path_Bottom_Right"};

namespace {

uint32_t DebugKindColour(int32_t kind) {
  switch (kind) {
    case kTileWalk: return 0xFF00FF00u;
    case kTileBlocked: return 0xFFFF0000u;
    case kTileWalkOnFootprint: return 0xFF000064u;
    case kTileBuildingFootprint:
    case kTileWaterFootprint: return 0xFF0000FFu;
    case kTileUnnamed7: return 0xFFFF00FFu;
    case kTileWater: return 0xFF00FFFFu;
    default: return 0xFF646464u;
  }
}

}  // namespace

PathSprite ChoosePathSprite(const VDATile* prev, const VDATile& cur, const VDATile* next, bool first, bool last,
                            bool showEndArrow) {
  if (last) {
    if (!showEndArrow || !prev) return kPathNoSprite;
    if (cur.x > prev->x) return kPathArrowRight;
    if (cur.x < prev->x) return kPathArrowLeft;
    if (cur.y < prev->y) return kPathArrowUp;
    if (cur.y > prev->y) return kPathArrowDown;
    return kPathNoSprite;
  }
  if (first) {
    if (next && next->x == cur.x) return kPathHorizontal;
    if (next && next->y == cur.y) return kPathVertical;
    return kPathNoSprite;
  }
  if (prev && next) {
    // The sprite names are the wrong way round: "Horizontal" is the piece of a vertical run.
    if (prev->x == cur.x && next->x == cur.x) return kPathHorizontal;
    if (prev->y == cur.y && next->y == cur.y) return kPathVertical;
    auto above = [&](const VDATile* t) { return t->x == cur.x && t->y == cur.y - 1; };
    auto below = [&](const VDATile* t) { return t->x == cur.x && t->y == cur.y + 1; };
    auto left = [&](const VDATile* t) { return t->y == cur.y && t->x == cur.x - 1; };
    auto right = [&](const VDATile* t) { return t->y == cur.y && t->x == cur.x + 1; };
    auto joins = [&](auto& a, auto& b) { return (a(next) && b(prev)) || (a(prev) && b(next)); };
    if (joins(above, left)) return kPathTopLeft;
    if (joins(above, right)) return kPathTopRight;
    if (joins(below, left)) return kPathBottomLeft;
    if (joins(below, right)) return kPathBottomRight;
  }
  if (next && next->x == cur.x) return kPathHorizontal;
  if (next && next->y == cur.y) return kPathVertical;
  return kPathNoSprite;
}

VDAGraph::VDAGraph(GladeView* glade) : glade_(glade) {}

VDAGraph::~VDAGraph() = default;

VDAPath* VDAGraph::CreatePath() {
  paths_.push_back(std::make_unique<VDAPath>(this));
  return paths_.back().get();
}

void VDAGraph::DeletePath(VDAPath* path) {
  auto it = std::find_if(paths_.begin(), paths_.end(), [&](const auto& p) { return p.get() == path; });
  if (it != paths_.end()) paths_.erase(it);
}

void VDAGraph::ResolveAllPaths() {
  TilesMayHaveChanged();
  // The island asks for this whenever its building states are refreshed, which on a busy
  // island is mostly for a change that leaves every walkable tile as it was. The rest of a
  // route found for the walkable tiles as they still are is a shortest route from the walker's
  // node: as long as the one a new search would find, and nearly always the same one (among
  // routes as short, a new search may break a tie the other way). So it is kept, and only a
  // walk the tiles have changed under is searched again; a busy island's several hundred
  // walkers would otherwise all be searched again in one frame.
  const bool looked = BeginSolve() && RefreshComponents();
  for (const auto& path : paths_) {
    solver_.Reset();
    if (looked && path->KeepRemainingRoute(walkableVersion_)) continue;
    path->SolveAgain();
  }
}

bool VDAGraph::BeginSolve() {
  tiles_ = glade_ ? glade_->Tiles() : nullptr;
  width_ = tiles_ ? std::max(glade_->GridWidth(), 0) : 0;
  height_ = tiles_ ? std::max(glade_->GridHeight(), 0) : 0;
  solver_.Reserve(width_ * height_);
  return tiles_ != nullptr && width_ > 0 && height_ > 0;
}

bool VDAGraph::RefreshComponents() {
  if (!tiles_ || width_ <= 0 || height_ <= 0) return false;
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  const bool sameGrid = labelledTiles_ == tiles_ && labelledWidth_ == width_ && labelledHeight_ == height_;
  if (sameGrid && !checkComponents_) return true;
  checkComponents_ = false;
  bool changed = !sameGrid;
  walkable_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t w = pathing::IsPassableTile(tiles_[i]) ? 1 : 0;
    changed |= walkable_[i] != w;
    walkable_[i] = w;
  }
  labelledTiles_ = tiles_;
  labelledWidth_ = width_;
  labelledHeight_ = height_;
  if (changed) {
    ++walkableVersion_;
    LabelComponents();
  }
  return true;
}

size_t VDAGraph::KeyHash::operator()(const SolveKey& k) const {
  uint64_t h = static_cast<uint32_t>(k.from);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.to);
  h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(k.refusedFrom);
  h = h * 0x9E3779B97F4A7C15ull ^ (k.nextTo ? 1u : 0u);
  return static_cast<size_t>(h ^ (h >> 29));
}

// A bound on what is kept: a busy island asks a few hundred different questions between two
// changes of its walkable tiles.
constexpr size_t kMostAnswers = 2048;
// Answers of older walkable tiles are never used again, but their room is, by the next answers
// to the same questions; this many of all kinds are kept at most.
constexpr size_t kMostKept = 2 * kMostAnswers;

const VDAGraph::SolveAnswer* VDAGraph::Recall(const SolveKey& key) {
  if (!RefreshComponents()) return nullptr;
  if (answersVersion_ != walkableVersion_) {
    if (answers_.size() >= kMostKept) answers_.clear();
    answersVersion_ = walkableVersion_;
    freshAnswers_ = 0;
    return nullptr;
  }
  const auto it = answers_.find(key);
  if (it == answers_.end() || it->second.version != walkableVersion_) return nullptr;
  ++recalled_;
  return &it->second;
}

uint32_t VDAGraph::Remember(const SolveKey& key, const std::vector<int32_t>& nodes, float cost, PathResult result,
                            int32_t answer) {
  // Recall (just before the solve) brought the version up to date; the tiles are not compared
  // again here, as the solve changed none.
  if (answersVersion_ != walkableVersion_ || labelledTiles_ != tiles_) return 0;
  if (freshAnswers_ >= kMostAnswers) {
    answers_.clear();
    freshAnswers_ = 0;
  }
  // The versions start at one with the first look at the tiles: a new slot's 0 is no version.
  SolveAnswer& kept = answers_[key];
  if (kept.version != walkableVersion_) ++freshAnswers_;
  kept.nodes.assign(nodes.begin(), nodes.end());
  kept.cost = cost;
  kept.result = result;
  kept.answer = answer;
  kept.version = walkableVersion_;
  return walkableVersion_;
}

void VDAGraph::LabelComponents() {
  ++labellings_;
  const int32_t count = width_ * height_;
  component_.assign(static_cast<size_t>(count), 0);
  int32_t label = 0;
  for (int32_t seed = 0; seed < count; ++seed) {
    if (!walkable_[static_cast<size_t>(seed)] || component_[static_cast<size_t>(seed)]) continue;
    ++label;
    flood_.clear();
    flood_.push_back(seed);
    component_[static_cast<size_t>(seed)] = label;
    for (size_t head = 0; head < flood_.size(); ++head) {
      const int32_t s = flood_[head], x = s % width_, y = s / width_;
      const int32_t next[4] = {y > 0 ? s - width_ : -1, x + 1 < width_ ? s + 1 : -1, y + 1 < height_ ? s + width_ : -1,
                               x > 0 ? s - 1 : -1};
      for (const int32_t n : next) {
        if (n < 0 || !walkable_[static_cast<size_t>(n)] || component_[static_cast<size_t>(n)]) continue;
        component_[static_cast<size_t>(n)] = label;
        flood_.push_back(n);
      }
    }
  }
  entered_.assign(static_cast<size_t>(label) + 1, 0);
}

void VDAGraph::StartComponents(int32_t start, int32_t out[5]) const {
  const int32_t x = start % width_, y = start / width_;
  out[0] = component_[static_cast<size_t>(start)];
  const int32_t next[4] = {y > 0 ? start - width_ : -1, x + 1 < width_ ? start + 1 : -1,
                           y + 1 < height_ ? start + width_ : -1, x > 0 ? start - 1 : -1};
  for (int32_t i = 0; i < 4; ++i) out[i + 1] = next[i] < 0 ? 0 : component_[static_cast<size_t>(next[i])];
}

VDAGraph::Reach VDAGraph::ReachFrom(int32_t from) {
  if (!BeginSolve() || !RefreshComponents()) return Reach();
  return LabelledReachFrom(from);
}

VDAGraph::Reach VDAGraph::LabelledReachFrom(int32_t from) const {
  Reach r;
  const int32_t count = width_ * height_;
  if (from < 0 || from >= count) return r;
  r.component_ = component_.data();
  r.count_ = count;
  r.from_ = from;
  StartComponents(from, r.mine_);
  return r;
}

bool VDAGraph::Reach::Reaches(int32_t to) const {
  if (!component_ || to < 0 || to >= count_) return false;
  if (to == from_) return true;
  const int32_t target = component_[static_cast<size_t>(to)];
  if (!target) return false;
  for (const int32_t c : mine_)
    if (c == target) return true;
  return false;
}

bool VDAGraph::CanReach(int32_t from, int32_t to) { return ReachFrom(from).Reaches(to); }

bool VDAGraph::CanReachAny(const std::vector<int32_t>& from, const std::vector<int32_t>& to) {
  // An airport asks this of every lodging at each arrival: the grid and its components are
  // looked at once for all the pairs, as nothing changes them between two pairs.
  if (to.empty() || from.empty() || !BeginSolve() || !RefreshComponents()) return false;
  for (const int32_t f : from) {
    const Reach reach = LabelledReachFrom(f);
    for (const int32_t t : to)
      if (reach.Reaches(t)) return true;
  }
  return false;
}

bool VDAGraph::GoalOutOfReach(const pathing::GridQuery& q) const {
  int32_t mine[5];
  StartComponents(q.start, mine);
  auto entered = [&](int32_t tile) {
    const int32_t c = component_[static_cast<size_t>(tile)];
    if (!c) return false;
    for (const int32_t m : mine)
      if (m == c) return true;
    return false;
  };
  if (!q.nextTo) return !entered(q.goal);
  // A next-to goal is out of reach when no tile beside it can be reached (the start counts
  // unless it is the tile that may not step in).
  const int32_t x = q.goal % width_, y = q.goal / width_;
  const int32_t next[4] = {y > 0 ? q.goal - width_ : -1, x + 1 < width_ ? q.goal + 1 : -1,
                           y + 1 < height_ ? q.goal + width_ : -1, x > 0 ? q.goal - 1 : -1};
  for (const int32_t n : next) {
    if (n < 0) continue;
    if (n == q.start ? n != q.refusedFrom : entered(n)) return false;
  }
  return true;
}

pathing::SolveResult VDAGraph::Search(const pathing::GridQuery& q, std::vector<int32_t>& path, float& cost,
                                      int32_t& closest) {
  const int32_t count = width_ * height_;
  const bool inGrid = q.start >= 0 && q.goal >= 0 && q.start < count && q.goal < count && q.start != q.goal;
  if (!inGrid || !RefreshComponents()) return solver_.Solve(q, path, cost, closest);
  pathing::GridQuery query = q;
  query.passable = walkable_.data();
  if (!GoalOutOfReach(q)) return solver_.Solve(query, path, cost, closest);
  // Out of reach, a search expands every reachable tile and names the first expanded of
  // those nearest the goal. Mark those nearest, and let the search stop at the first of them.
  // They are found ring by ring around the goal, nearest ring first: the first ring holding a
  // reachable tile is theirs, and the start's own ring is as far as the look goes.
  int32_t mine[5];
  StartComponents(q.start, mine);
  // Label 0 (not walkable) is never set, so one look answers whether a tile can be reached.
  for (const int32_t m : mine) entered_[static_cast<size_t>(m)] = m != 0;
  auto reachable = [&](int32_t s) { return entered_[static_cast<size_t>(component_[static_cast<size_t>(s)])] != 0; };
  const int32_t gx = q.goal % width_, gy = q.goal / width_;
  const int32_t startEstimate = std::abs(q.start % width_ - gx) + std::abs(q.start / width_ - gy);
  if (nearest_.size() != static_cast<size_t>(count)) nearest_.assign(static_cast<size_t>(count), 0);
  marked_.clear();
  for (int32_t d = 0; d < startEstimate && marked_.empty(); ++d) {
    const int32_t top = std::max(gy - d, 0), bottom = std::min(gy + d, height_ - 1);
    for (int32_t y = top; y <= bottom; ++y) {
      const int32_t across = d - std::abs(y - gy);
      const int32_t left = gx - across, right = gx + across;
      if (left >= 0 && reachable(y * width_ + left)) marked_.push_back(y * width_ + left);
      if (across > 0 && right < width_ && reachable(y * width_ + right)) marked_.push_back(y * width_ + right);
    }
  }
  for (const int32_t m : mine) entered_[static_cast<size_t>(m)] = 0;
  if (marked_.empty()) {
    // The start is expanded first: nothing reachable comes nearer.
    path.clear();
    cost = 0.0f;
    closest = q.start;
    solver_.Reset();
    return pathing::SolveResult::kNoSolution;
  }
  for (const int32_t s : marked_) nearest_[static_cast<size_t>(s)] = 1;
  const pathing::SolveResult result = solver_.Solve(query, path, cost, closest, nearest_.data());
  for (const int32_t s : marked_) nearest_[static_cast<size_t>(s)] = 0;
  return result;
}

pathing::GridQuery VDAGraph::Query(int32_t start, int32_t goal, bool nextTo, int32_t refusedFrom) const {
  pathing::GridQuery q;
  q.tiles = tiles_;
  q.width = width_;
  q.height = height_;
  q.start = start;
  q.goal = goal;
  q.nextTo = nextTo;
  q.refusedFrom = refusedFrom;
  return q;
}

float VDAGraph::LeastCostEstimate(int32_t from, int32_t to) {
  if (width_ <= 0) return 0.0f;
  const int32_t dx = from % width_ - to % width_;
  const int32_t dy = from / width_ - to / width_;
  return static_cast<float>(std::abs(dx) + std::abs(dy));
}

void VDAGraph::AdjacentCost(int32_t state, std::vector<pathing::StateCost>& out) {
  if (!tiles_ || state < 0 || state >= width_ * height_) return;
  const VDATile& here = tiles_[state];
  const int32_t x = state % width_, y = state / width_;
  static constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // up, right, down, left
  const bool hasGoal = goalX >= 0 && goalY >= 0;
  for (const auto& step : kSteps) {
    const int32_t nx = x + step[0], ny = y + step[1];
    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
    const int32_t next = ny * width_ + nx;
    const VDATile& tile = tiles_[next];
    if (hasGoal && nx == goalX && ny == goalY) {
      // A next-to goal closes the path, but not as the very first step from the start.
      if (!(here.pathStart && tile.pathGoal)) out.push_back({next, 1.0f});
      continue;
    }
    if (pathing::IsPassableTile(tile)) out.push_back({next, 1.0f});
  }
}

ui::UISprite& VDAGraph::Sprite(PathSprite which) {
  if (!spritesLoaded_) {
    spritesLoaded_ = true;
    for (int32_t i = 0; i < kPathSpriteCount; ++i)
      sprites_[static_cast<size_t>(i)].Create(kPathSpriteNames[i], math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f),
                                              false);
  }
  return sprites_[static_cast<size_t>(which)];
}

void VDAGraph::DrawDebug(const math::Vec2& camera, bool drawPaths, bool editorDots) {
  if (!BeginSolve()) return;
  dd::DebugDraw& draw = dd::DebugDraw::Instance();
  const math::Vec2 ts = glade_->TileSize();
  const math::Vec2 dot(g_screenWidth > 0 ? 5.0f / static_cast<float>(g_screenWidth) : 0.0f,
                       g_screenHeight > 0 ? 5.0f / static_cast<float>(g_screenHeight) : 0.0f);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const math::Vec2 p = glade_->TileToWorld(x, y) - camera;
      if (!(p.x > -ts.x && p.x < 1.0f && p.y > -ts.y && p.y < 1.0f)) continue;
      const VDATile& tile = tiles_[y * width_ + x];
      if (tile.kind > 0) draw.AddLine2D(p, p + ts, DebugKindColour(tile.kind), false);
      if (editorDots) {
        if (tile.edited)
          draw.AddLine2D(p + dot, p + dot + dot, 0xFF00FF00u, false);
        else
          draw.AddCircle2D(p + dot + dot * 0.5f, dot.y * 0.5f, 0xFFFF0000u, false);
      }
      if (tile.prime) draw.AddCircle2D(p + ts * 0.5f, ts.y * 0.5f, 0xFFFFFF00u, false);
      if (tile.eco) draw.AddLine2D(math::Vec2(p.x, p.y + ts.y), math::Vec2(p.x + ts.x, p.y), 0xFF00C800u, false);
      if (tile.beach)
        draw.AddLine2D(math::Vec2(p.x, p.y + ts.y * 0.5f), math::Vec2(p.x + ts.x, p.y + ts.y * 0.5f), 0xFF808000u,
                       false);
    }
  }
  const math::Vec2 middleRow = glade_->TileToWorld(0, height_ / 2) + math::Vec2(0.0f, ts.y * 0.5f) - camera;
  draw.AddLine2D(middleRow, middleRow + math::Vec2(ts.x * static_cast<float>(width_), 0.0f), 0xFFFFFF00u, false);
  const math::Vec2 middleColumn = glade_->TileToWorld(width_ / 2, 0) + math::Vec2(ts.x * 0.5f, 0.0f) - camera;
  draw.AddLine2D(middleColumn, middleColumn + math::Vec2(0.0f, ts.y * static_cast<float>(height_)), 0xFFFFFF00u, false);
  if (!drawPaths) return;
  for (const auto& path : paths_) {
    const std::vector<int32_t>& nodes = path->NodeIndexes();
    for (size_t i = 1; i < nodes.size(); ++i) {
      const VDATile* a = glade_->TileAt(nodes[i - 1]);
      const VDATile* b = glade_->TileAt(nodes[i]);
      if (!a || !b) continue;
      draw.AddLine2D(glade_->TileToWorld(a->x, a->y) + ts * 0.5f - camera,
                     glade_->TileToWorld(b->x, b->y) + ts * 0.5f - camera, 0xFF800000u, false);
    }
  }
}

VDAPath::VDAPath(VDAGraph* graph) : graph_(graph) {}

VDATile* VDAPath::NodeAt(int64_t position) const {
  if (position < 0 || position >= static_cast<int64_t>(nodes_.size())) return nullptr;
  return graph_->Glade()->TileAt(nodes_[static_cast<size_t>(position)]);
}

VDATile* VDAPath::StartTile() const { return graph_->Glade()->TileAt(start_); }
VDATile* VDAPath::GoalTile() const { return graph_->Glade()->TileAt(goal_); }

int32_t VDAPath::IndexOf(const VDATile* tile) const {
  if (!tile) return -1;
  GladeView* glade = graph_->Glade();
  // Only a tile of the island's current grid counts; one kept from an older grid does not.
  if (glade->GetTile(tile->x, tile->y) != tile) return -1;
  return tile->y * glade->GridWidth() + tile->x;
}

void VDAPath::Clear() {
  index = 0;
  cost = 0.0f;
  nodes_.clear();
  result_ = PathResult::kNone;
  foundFor_ = 0;
}

bool VDAPath::KeepRemainingRoute(uint32_t walkableVersion) {
  // Only a route that reaches its goal (one to the tile nearest an unreachable goal is rare and
  // simply solved again). A walker already on its last node is at its goal, which a solve says
  // with no nodes.
  if (result_ != PathResult::kFound || foundFor_ != walkableVersion || index < 0) return false;
  const size_t at = static_cast<size_t>(index);
  if (at + 1 >= nodes_.size() || !graph_->Glade()->TileAt(nodes_[at])) return false;
  nodes_.erase(nodes_.begin(), nodes_.begin() + static_cast<std::ptrdiff_t>(at));
  index = 0;
  start_ = nodes_.front();
  cost = static_cast<float>(nodes_.size() - 1);
  return true;
}

int32_t VDAPath::Solve(VDATile* start, VDATile* goal, bool nextTo) {
  nextTo_ = nextTo;
  origin_ = IndexOf(start);
  return SolveBetween(start, goal, nextTo, start);
}

int32_t VDAPath::SolveBetween(VDATile* start, VDATile* goal, bool nextTo, VDATile* refusedFrom) {
  index = 0;
  cost = 0.0f;
  nodes_.clear();
  foundFor_ = 0;
  const bool ready = graph_->BeginSolve();
  const int32_t from = IndexOf(start), to = IndexOf(goal);
  if (!ready || from < 0 || to < 0) {
    result_ = PathResult::kMissing;
    return 0;
  }
  graph_->goalX = nextTo ? goal->x : -1;
  graph_->goalY = nextTo ? goal->y : -1;
  start_ = from;
  goal_ = to;
  const int32_t refused = IndexOf(refusedFrom);
  const VDAGraph::SolveKey key{from, to, refused, nextTo};
  if (from != to) {
    if (const VDAGraph::SolveAnswer* kept = graph_->Recall(key)) {
      nodes_ = kept->nodes;
      cost = kept->cost;
      result_ = kept->result;
      foundFor_ = kept->version;
      return kept->answer;
    }
  }
  goal->pathGoal = 1;
  if (refused >= 0) refusedFrom->pathStart = 1;

  pathing::AStarSolver& solver = graph_->Solver();
  float found = 0.0f;
  int32_t closest = -1;
  const pathing::SolveResult result = graph_->Search(graph_->Query(from, to, nextTo, refused), nodes_, found, closest);
  int32_t answer = 0;
  if (result == pathing::SolveResult::kSolved) {
    cost = found;
    result_ = PathResult::kFound;
  } else if (result == pathing::SolveResult::kStartEndSame) {
    result_ = PathResult::kAtGoal;
  } else if (closest == from) {
    // Nothing nearer the goal than where the walker stands: it stays, and says so.
    result_ = PathResult::kStuck;
  } else if (closest >= 0 && solver.RouteTo(closest, nodes_, found)) {
    cost = found;
    result_ = PathResult::kNearest;
  } else {
    nodes_.clear();
    result_ = PathResult::kNoPath;
    answer = kNoPathCost;
  }
  goal->pathGoal = 0;
  if (refused >= 0) refusedFrom->pathStart = 0;
  if (answer != kNoPathCost) answer = static_cast<int32_t>(cost);
  if (from != to) foundFor_ = graph_->Remember(key, nodes_, cost, result_, answer);
  return answer;
}

int32_t VDAPath::FindPath(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool nextTo) {
  GladeView* glade = graph_->Glade();
  return Solve(glade->GetTile(x0, y0), glade->GetTile(x1, y1), nextTo);
}

int32_t VDAPath::Resolve() {
  graph_->Solver().Reset();
  // The solve looks at the tiles again, since one may have changed kind meanwhile. A path
  // without a current node solves nothing: the tile writers tell the graph themselves, so the
  // components are not compared again for nothing (a new critter placed at an entrance).
  if (GetCurrentNode()) graph_->TilesMayHaveChanged();
  return SolveAgain();
}

int32_t VDAPath::SolveAgain() {
  return SolveBetween(GetCurrentNode(), GoalTile(), nextTo_, graph_->Glade()->TileAt(origin_));
}

void VDAPath::Draw(const math::Vec2& camera, uint32_t colour, bool showEndArrow) {
  GladeView* glade = graph_->Glade();
  const math::Vec2 ts = glade->TileSize();
  const int64_t last = static_cast<int64_t>(nodes_.size()) - 1;
  for (int64_t i = static_cast<int64_t>(index) + 1; i <= last; ++i) {
    const VDATile* cur = NodeAt(i);
    if (!cur) continue;
    const PathSprite which =
        ChoosePathSprite(i > 0 ? NodeAt(i - 1) : nullptr, *cur, NodeAt(i + 1), i == 0, i == last, showEndArrow);
    if (which == kPathNoSprite) continue;
    ui::UISprite& sprite = graph_->Sprite(which);
    sprite.position = glade->TileToWorld(cur->x, cur->y) + (ts - sprite.size) * 0.5f - camera;
    sprite.colour = colour;
    sprite.Render();
  }
}

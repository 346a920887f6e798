/*
 * Flood-fills the tile grid from two sets of seed tiles, one per layer, to learn which tiles join
 * up with a seed over passable ground. Invalidate only marks layers as out of date; Rebuild clears
 * and refills the marked ones. IsConnected and AnyConnected just read the stored flags, so after
 * Invalidate they give the old answers until Rebuild runs.
 */
#include "game/world/road_network.h"

#include "game/world/glade_view.h"
#include "game/world/path_graph.h"

namespace {

// Read in pairs by the same k; there are no diagonal pairs, so tiles touching only at a corner do
// not connect.
constexpr int32_t kNeighbourX[4] = {-1, 1, 0, 0};
constexpr int32_t kNeighbourY[4] = {0, 0, -1, 1};

}  // namespace

VDARoadNetwork::VDARoadNetwork(GladeView* glade) : glade_(glade) {}

void VDARoadNetwork::Init() {
  width_ = glade_ ? glade_->GridWidth() : 0;
  height_ = glade_ ? glade_->GridHeight() : 0;
  if (width_ < 0 || height_ < 0) width_ = height_ = 0;
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Cell());
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      Cell& c = cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      c.x = x;
      c.y = y;
    }
  dirty1_ = dirty2_ = true;
}

void VDARoadNetwork::Invalidate(bool layerOne, bool layerTwo) {
  // Requests add up: passing false does not withdraw an earlier mark.
  dirty1_ = dirty1_ || layerOne;
  dirty2_ = dirty2_ || layerTwo;
  if (graph_) graph_->TilesMayHaveChanged();
}

VDARoadNetwork::Cell* VDARoadNetwork::CellAt(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return &cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

const VDARoadNetwork::Cell* VDARoadNetwork::CellAt(int32_t x, int32_t y) const {
  return const_cast<VDARoadNetwork*>(this)->CellAt(x, y);
}

// The same rule as pathing::IsPassableTile; change both together, or connectivity and walking will
// disagree.
bool VDARoadNetwork::IsPassable(int32_t x, int32_t y) const {
  const VDATile* t = glade_ ? glade_->GetTile(x, y) : nullptr;
  if (!t) return false;
  switch (t->kind) {
    case kTileRoad:
    case kTileWalkOnFootprint:
    case kTileJetty:
      return true;
    case kTileWalk:
      return t->beach != 0;
    default:
      return false;
  }
}

void VDARoadNetwork::Rebuild(bool force, const std::vector<TilePos>& layerOneSeeds,
                             const std::vector<TilePos>& layerTwoSeeds) {
  // The grid may have been rebuilt at another size since the cells were made.
  const int32_t w = glade_ ? glade_->GridWidth() : 0;
  const int32_t h = glade_ ? glade_->GridHeight() : 0;
  // Init marks both layers, so a change of grid size refills them even without force.
  if (cells_.empty() || w != width_ || h != height_) Init();
  if (force) dirty1_ = dirty2_ = true;
  if (!dirty1_ && !dirty2_) return;
  for (Cell& c : cells_) {
    // The fill only ever sets flags, and a leftover visited flag would stop it at that tile. A
    // layer that is not marked keeps its result.
    if (dirty1_) c.connected1 = c.visited1 = 0;
    if (dirty2_) c.connected2 = c.visited2 = 0;
  }
  if (dirty1_) FillLayer(true, layerOneSeeds);
  if (dirty2_) FillLayer(false, layerTwoSeeds);
  dirty1_ = dirty2_ = false;
}

void VDARoadNetwork::FillLayer(bool layerOne, const std::vector<TilePos>& seeds) {
  auto visited = [layerOne](Cell& c) -> uint8_t& { return layerOne ? c.visited1 : c.visited2; };
  auto connected = [layerOne](Cell& c) -> uint8_t& { return layerOne ? c.connected1 : c.connected2; };
  // Each neighbour is marked visited before its kind is looked at, so a tile that cannot be
  // passed is looked at once; only passable tiles are filled on from. An explicit stack keeps
  // a grid-wide fill off the call stack.
  auto visit = [&](int32_t x, int32_t y) {
    Cell* n = CellAt(x, y);
    if (!n || visited(*n)) return;
    visited(*n) = 1;
    if (IsPassable(x, y)) {
      connected(*n) = 1;
      stack_.push_back(y * width_ + x);
    }
  };
  for (const TilePos& seed : seeds) {
    Cell* c = CellAt(seed.x, seed.y);
    if (!c) continue;
    // A seed counts as connected whatever its kind, and spreads to its neighbours even when it is
    // not passable itself.
    visited(*c) = 1;
    connected(*c) = 1;
    stack_.clear();
    for (int32_t k = 0; k < 4; ++k) visit(seed.x + kNeighbourX[k], seed.y + kNeighbourY[k]);
    while (!stack_.empty()) {
      const int32_t index = stack_.back();
      stack_.pop_back();
      // Undoes the row-major index: with width 10, tile (3, 2) was pushed as 23 and comes back as
      // 23 % 10 = 3 and 23 / 10 = 2.
      const int32_t x = index % width_;
      const int32_t y = index / width_;
      for (int32_t k = 0; k < 4; ++k) visit(x + kNeighbourX[k], y + kNeighbourY[k]);
    }
  }
}

bool VDARoadNetwork::IsConnected(int32_t x, int32_t y, bool layerOne, bool layerTwo) const {
  const Cell* c = CellAt(x, y);
  // Without this test, asking for neither layer would come out true below.
  if (!c || (!layerOne && !layerTwo)) return false;
  return (!layerOne || c->connected1) && (!layerTwo || c->connected2);
}

// With both layers asked for, one single tile must be connected in both; an empty list gives
// false.
bool VDARoadNetwork::AnyConnected(const std::vector<TilePos>& tiles, bool layerOne, bool layerTwo) const {
  for (const TilePos& t : tiles)
    if (IsConnected(t.x, t.y, layerOne, layerTwo)) return true;
  return false;
}

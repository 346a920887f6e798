// Which tiles the workshops' and the housekeeping buildings' staff reach over ways: two
// connectivity layers over the island grid, rebuilt when marked dirty.
#pragma once

#include <cstdint>
#include <vector>

class GladeView;
class VDAGraph;

struct TilePos {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TilePos& a, const TilePos& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const TilePos& a, const TilePos& b) { return !(a == b); }
};

class VDARoadNetwork {
 public:
  struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t connected1 = 0;
    uint8_t visited1 = 0;
    uint8_t connected2 = 0;
    uint8_t visited2 = 0;
  };

  explicit VDARoadNetwork(GladeView* glade);

  // One zeroed cell per tile of the grid as it is now; both layers dirty.
  void Init();
  // Ways changed: the layers asked are rebuilt, and the path graph told (see SetPathGraph).
  void Invalidate(bool layerOne, bool layerTwo);
  // The path graph over the same tiles, told whenever the ways are, so the tools that mark the
  // ways dirty keep its walkable components current as well.
  void SetPathGraph(VDAGraph* graph) { graph_ = graph; }
  bool IsDirty(bool layerOne) const { return layerOne ? dirty1_ : dirty2_; }
  // Roads, walk-on footprints and jetties carry staff, and walk land only where it is beach.
  bool IsPassable(int32_t x, int32_t y) const;
  // Refills the dirty layers (both with force) from the border tiles of their staff buildings.
  // Border tiles count as connected whatever their kind.
  void Rebuild(bool force, const std::vector<TilePos>& layerOneSeeds, const std::vector<TilePos>& layerTwoSeeds);
  // Connected in every layer asked; false when none is asked or off the grid.
  bool IsConnected(int32_t x, int32_t y, bool layerOne, bool layerTwo) const;
  bool AnyConnected(const std::vector<TilePos>& tiles, bool layerOne, bool layerTwo) const;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  Cell* CellAt(int32_t x, int32_t y);
  const Cell* CellAt(int32_t x, int32_t y) const;
  void FillLayer(bool layerOne, const std::vector<TilePos>& seeds);

  VDAGraph* graph_ = nullptr;
  GladeView* glade_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Cell> cells_;
  std::vector<int32_t> stack_;
  bool dirty1_ = true;
  bool dirty2_ = true;
};

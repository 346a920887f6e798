// What the map objects, paths, floating texts and statistics need of the island that owns
// them. The island implements it; tests use a small fake.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "game/world/tile.h"

class VDAObject;

class GladeView {
 public:
  virtual ~GladeView() = default;

  // Grid size in tiles: computed from the screen size when the grid is built, so it is a
  // run-time value (96 x 73 at 1024 x 768), never a constant.
  virtual int32_t GridWidth() const = 0;
  virtual int32_t GridHeight() const = 0;
  // The row-major tile array, GridWidth() * GridHeight() long; null before the grid is
  // built. A rebuilt grid may move it: callers keep indexes, never pointers.
  virtual VDATile* Tiles() = 0;
  // One tile in world units (fractions of the game area).
  virtual math::Vec2 TileSize() const = 0;
  virtual math::Vec2 CameraPosition() const = 0;
  // The objects under the pointer and the selected ones, in the island's order.
  virtual const std::vector<VDAObject*>& HoverList() const = 0;
  virtual const std::vector<VDAObject*>& SelectionList() const = 0;

  // The tile at (x, y); null off the grid.
  VDATile* GetTile(int32_t x, int32_t y) {
    VDATile* tiles = Tiles();
    if (!tiles || x < 0 || y < 0 || x >= GridWidth() || y >= GridHeight()) return nullptr;
    return tiles + (static_cast<int64_t>(y) * GridWidth() + x);
  }
  // The tile with that row-major index; null outside the grid.
  VDATile* TileAt(int32_t index) {
    VDATile* tiles = Tiles();
    if (!tiles || index < 0 || static_cast<int64_t>(index) >= static_cast<int64_t>(GridWidth()) * GridHeight())
      return nullptr;
    return tiles + index;
  }
  math::Vec2 TileToWorld(int32_t x, int32_t y) const {
    const math::Vec2 size = TileSize();
    return math::Vec2(static_cast<float>(x) * size.x, static_cast<float>(y) * size.y);
  }
};

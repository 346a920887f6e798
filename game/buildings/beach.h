// The beach's own parts: the map of its inner cells (sand, shore, water), the placement rules of
// a footprint laid across the shore, and the small figures that stand for the visitors inside.
// The beach building holds a BeachFigures and feeds it its visitors' arrivals and departures.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/lifetime/handle_pool.h"
#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"

class GladeView;
class VDAObject;

namespace num {
class Random;
}

enum BeachCellKind : int32_t { kCellSand = 0, kCellShore = 1, kCellWater = 2, kCellUnusable = 4 };

struct BeachCell {
  int32_t kind = kCellUnusable;
  int32_t column = 0, row = 0;  // relative to the footprint
};

class BeachCellMap {
 public:
  // Reads the footprint's tiles: border cells and foreign tiles are unusable; an inner cell is
  // shore when any neighbour differs from it in being water.
  void BuildCells(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height);
  bool Built() const { return !cells_.empty(); }
  // A sand or water cell drawn with equal weights; false when there is none.
  bool PickCell(int32_t& column, int32_t& row, num::Random* rng = nullptr) const;
  // The kind at a footprint cell; unusable outside.
  int32_t KindAt(int32_t column, int32_t row) const;
  // Sand, shore and water; the unusable cells are not counted.
  const std::array<int32_t, 3>& Counts() const { return counts_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  std::vector<BeachCell> cells_;
  std::array<int32_t, 3> counts_{};
  int32_t width_ = 0, height_ = 0;
};

// Placement: a beach goes on land or water tiles, and its footprint holds both.
bool BeachCanBuildOnTile(int32_t tileKind, bool ignoreKind);
bool BeachFootprintSpansShore(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height);
// A beach's footprint is never walk-on: water tiles become building-on-water, others footprint;
// cleared, they go back to water or walk.
void BeachMarkTiles(GladeView& view, int32_t x, int32_t y, int32_t width, int32_t height, bool apply);

class BeachFigures;

class VDABeachCritter {
 public:
  enum State : int32_t { kIdle = 0, kMoving = 1, kAction = 2, kNotPlaced = 4, kLeaving = 5 };
  // A figure that leaves with no animation loaded still fades out at this rate.
  static constexpr float kMinFadeRate = 1.0f;

  VDABeachCritter(BeachFigures& ownerIn, util::Handle<VDAObject> visitorIn, const std::string& prefix);
  virtual ~VDABeachCritter() = default;

  void SetState(int32_t s);
  void Update(float dt);
  void Render(const math::Vec2& camera);
  bool IsDrawnBefore(const VDABeachCritter& other) const;
  int32_t CellKind() const;

  BeachFigures& owner;
  util::Handle<VDAObject> visitor;
  int32_t state = kNotPlaced;
  int32_t cellX = -1, cellY = -1;
  int32_t prevX = -1, prevY = -1;
  int32_t targetX = -1, targetY = -1;
  int32_t steps = 0;
  std::string spritePrefix;
  ui::UISprite sprite;
  math::Vec2 drawOffset{0.0f, 0.0f};
  math::Vec2 jitter{0.0f, 0.0f};
  math::Counter timer;
  float alpha = 0.0f;
  float alphaTarget = 1.0f;
  float alphaRate = 1.0f;
  bool finished = false;

 private:
  void Play(const std::string& name);
  void PickTarget();
};

class BeachFigures {
 public:
  // The beach's footprint on the island's grid.
  BeachFigures(GladeView& viewIn, int32_t xIn, int32_t yIn, int32_t widthIn, int32_t heightIn)
      : view(viewIn), x(xIn), y(yIn), width(widthIn), height(heightIn) {}

  void OnVisitorAdded(util::Handle<VDAObject> visitor, const std::string& spritePrefix);
  void OnVisitorRemoved(util::Handle<VDAObject> visitor);
  // After a restore: the map afresh, then one figure per visitor inside.
  void Rebuild(const std::vector<std::pair<util::Handle<VDAObject>, std::string>>& visitorsInside);
  void Update(float dt);
  void Render(const math::Vec2& camera);
  size_t FigureCount() const { return figures.size(); }
  math::Vec2 CellWorld(int32_t column, int32_t row) const;

  GladeView& view;
  int32_t x, y, width, height;
  BeachCellMap cells;
  std::vector<std::unique_ptr<VDABeachCritter>> figures;
  num::Random* rng = nullptr;  // null: the program's generator
};

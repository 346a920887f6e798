// Which road or jetty piece a tile draws, from the ways around it.
#pragma once

#include <cstdint>
#include <string>

class GladeView;

enum RoadNeighbour : uint32_t {
  kRoadUp = 1u,
  kRoadDown = 2u,
  kRoadLeft = 4u,
  kRoadRight = 8u,
};

// The island's shape indexes, in the order of the sprite suffixes.
enum RoadShape : int32_t {
  kShapeTopLeft = 0,
  kShapeTop,
  kShapeTopRight,
  kShapeLeft,
  kShapeCentre,
  kShapeRight,
  kShapeBottomLeft,
  kShapeBottom,
  kShapeBottomRight,
  kShapeHorizontal,
  kShapeVertical,
  kShapeLeftEnd,
  kShapeRightEnd,
  kShapeTopEnd,
  kShapeBottomEnd,
};

constexpr int32_t kRoadShapeCount = 15;
constexpr int32_t kNoRoadShape = 16;
constexpr int32_t kGroundVariants = 5;

// The shape index (0..14) for a set of connecting neighbours (RoadNeighbour bits).
int32_t RoadShapeFor(uint32_t neighbours);
// The sprite suffix of a shape ("tl", "t", ... "bx"); empty outside 0..14.
const char* RoadShapeSuffix(int32_t shape);
// The road image of a shape for a ground variant 0..4: prefix + "road_" + suffix, with the
// straight pieces ("h", "v") told apart by variant ("_1" .. "_5").
std::string RoadSpriteName(const std::string& prefix, int32_t shape, int32_t variant);
std::string JettySpriteName(int32_t shape);

// The shape of the tile at (x, y): roads and jetties join roads, walk-on footprints and jetties
// on the grid; any other tile has no piece (kNoRoadShape).
int32_t ComputeRoadShape(GladeView& glade, int32_t x, int32_t y);

#include "game/world/road_shapes.h"

#include "game/world/glade_view.h"

namespace {

// Indexed by the neighbour bits: up 1, down 2, left 4, right 8. No neighbour at all shows the
// horizontal piece, the same as a road between left and right.
constexpr int32_t kShapeByNeighbours[16] = {
    9,   // none
    14,  // up
    13,  // down
    10,  // up down
    12,  // left
    8,   // up left
    2,   // down left
    5,   // up down left
    11,  // right
    6,   // up right
    0,   // down right
    3,   // up down right
    9,   // left right
    7,   // up left right
    1,   // down left right
    4,   // all four
};

constexpr const char* kSuffixes[kRoadShapeCount] = {"tl", "t",  "tr", "l",  "c",  "r",  "bl", "b",
                                                    "br", "h", "v",  "lx", "rx", "tx", "bx"};

bool Joins(GladeView& glade, int32_t x, int32_t y) {
  const VDATile* t = glade.GetTile(x, y);
  return t && (t->kind == kTileRoad || t->kind == kTileWalkOnFootprint || t->kind == kTileJetty);
}

}  // namespace

int32_t RoadShapeFor(uint32_t neighbours) { return kShapeByNeighbours[neighbours & 15u]; }

const char* RoadShapeSuffix(int32_t shape) {
  return shape >= 0 && shape < kRoadShapeCount ? kSuffixes[shape] : "";
}

std::string RoadSpriteName(const std::string& prefix, int32_t shape, int32_t variant) {
  std::string name = prefix + "road_" + RoadShapeSuffix(shape);
  if (shape == 9 || shape == 10) name += "_" + std::to_string((variant < 0 || variant >= kGroundVariants ? 0 : variant) + 1);
  return name;
}

std::string JettySpriteName(int32_t shape) { return std::string("jetty_") + RoadShapeSuffix(shape); }

int32_t ComputeRoadShape(GladeView& glade, int32_t x, int32_t y) {
  const VDATile* t = glade.GetTile(x, y);
  if (!t || (t->kind != kTileRoad && t->kind != kTileJetty)) return kNoRoadShape;
  uint32_t bits = 0;
  if (Joins(glade, x, y - 1)) bits |= kRoadUp;
  if (Joins(glade, x, y + 1)) bits |= kRoadDown;
  if (Joins(glade, x - 1, y)) bits |= kRoadLeft;
  if (Joins(glade, x + 1, y)) bits |= kRoadRight;
  return RoadShapeFor(bits);
}

// One cell of the island's tile grid and the kinds a cell can have.
#pragma once

#include <cstdint>

class VDAObject;

enum VDATileKind : int32_t {
  kTileWalk = 0,
  kTileRoad = 1,
  kTileBlocked = 2,
  kTileTillMarked = 3,
  kTileTilledField = 4,
  kTileWalkOnFootprint = 5,
  kTileBuildingFootprint = 6,
  kTileUnnamed7 = 7,  // only a level file can hold it
  kTileWater = 8,
  kTileJetty = 9,
  kTileWaterFootprint = 10,
};

struct VDATile {
  int32_t kind = kTileWalk;
  int32_t x = 0;
  int32_t y = 0;
  VDAObject* object = nullptr;  // the plant on a tilled field
  VDAObject* trash = nullptr;
  float growthDelay = 0.0f;
  float atmValue = 0.0f;  // revenue bonus stamped by cash machines
  int32_t decorValue = 0;
  uint8_t edited = 0;
  uint8_t marked = 0;
  uint8_t prime = 0;
  uint8_t eco = 0;
  uint8_t beach = 0;
  // Set on the start and goal tiles for the length of one path solve only.
  uint8_t pathStart = 0;
  uint8_t pathGoal = 0;
};

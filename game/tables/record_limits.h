// Limits on record values that later drive loops and allocations, applied once at load.
#pragma once

#include <cstdint>
#include <string_view>

namespace building_data {

constexpr int32_t kMaxFootprint = 16;  // tiles per side
constexpr int32_t kMaxWorkers = 16;
constexpr int32_t kMaxRadius = 75;     // the island grid's longer side
constexpr int32_t kMaxConstructFrames = 64;
// A building's occupancy, fun, refreshment, eco and staffing figures: the island sums them
// over all its buildings, and every sum must stay far inside the 32-bit range.
constexpr int32_t kMaxFigure = 100000;

// The value within lo..hi; a value outside is logged with the record and field it came from.
int32_t ClampLogged(int32_t value, int32_t lo, int32_t hi, std::string_view record, std::string_view field);
// A finite value as it is; NaN or an infinity is logged and replaced by def.
float FiniteLogged(float value, float def, std::string_view record, std::string_view field);

}  // namespace building_data

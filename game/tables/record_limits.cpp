// Load-time clamps of building record values, with one log line per value changed.
#include "game/tables/record_limits.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/script/write_lua.h"

namespace building_data {

// Replaces integers outside a range and floats that are not finite, logging each replacement; lo
// must not exceed hi, and a value of 40 with limits 1..16 comes back as 16.
int32_t ClampLogged(int32_t value, int32_t lo, int32_t hi, std::string_view record, std::string_view field) {
  if (value >= lo && value <= hi) return value;
  const int32_t clamped = value < lo ? lo : hi;
  LOG_WARNING("Building " << record << ": " << field << " " << value << " is outside " << lo << ".." << hi
                          << "; using " << clamped);
  return clamped;
}

float FiniteLogged(float value, float def, std::string_view record, std::string_view field) {
  // Only value is tested, so def has to be finite itself.
  if (std::isfinite(value)) return value;
  LOG_WARNING("Building " << record << ": " << field << " is not a finite number; using " << WriteLua::FormatNumber(def));
  return def;
}

}  // namespace building_data

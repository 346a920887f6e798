// Small pieces the economy's tables share: enumeration names both ways, a walk over the table
// entries of a data file's global array, and sums that stop at the 32-bit limits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/core/base/text/text_util.h"
#include "engine/script/state_holder.h"

namespace econ {

// names[value], or "invalid" outside 0..count-1.
template <size_t N>
std::string NameOf(const char* const (&names)[N], int value) {
  return value >= 0 && static_cast<size_t>(value) < N ? names[value] : "invalid";
}

// The first value whose name matches ignoring case; invalid when none does.
template <size_t N>
int ValueOf(const char* const (&names)[N], std::string_view name, int invalid) {
  for (size_t i = 0; i < N; ++i)
    if (EqualsIgnoreCase(name, names[i])) return static_cast<int>(i);
  return invalid;
}

// Calls read(entry) for each entry 1..n of the global array that is a table; nothing when the
// global is no table. Other entries are skipped without a word.
template <typename Read>
void ForEachTableEntry(const script::StateHolder& holder, std::string_view global, Read&& read) {
  const luakit::Object table = holder.GetGlobal(global);
  if (!table.IsTable()) return;
  const int count = table.GetCount();
  for (int i = 1; i <= count; ++i) {
    const luakit::Object entry = table.GetByIndex(i);
    if (entry.IsTable()) read(entry);
  }
}

// A 64-bit sum brought back to 32 bits at the nearer limit: counts and money never wrap.
inline int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// (int)(amount x factor): a price or an amount scaled by a multiplier out of the data files. A
// factor that is not a number counts as 1 and the product is held inside the integer range, so a
// price shown is the price charged.
inline int32_t Scaled(int32_t amount, float factor) {
  if (!std::isfinite(factor)) factor = 1.0f;
  const double v = static_cast<double>(amount) * static_cast<double>(factor);
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace econ

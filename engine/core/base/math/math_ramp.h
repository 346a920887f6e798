// A lookup curve: key values at positions 0..1 sampled into a 256-entry table.
#pragma once

#include <vector>

namespace math {

class Ramp {
 public:
  struct Key {
    float value;
    float position;
  };
  static constexpr int kTableSize = 256;

  Ramp();

  // Position clamped to 0..1. The table changes only at the next Recalc.
  void AddValue(float value, float position);
  // Sorts the keys and rebuilds the table; it spans the keys' own range, so
  // the first key lands on entry 0 and the last on entry 255.
  void Recalc();
  // t in 0..1 picks entry t*256; outside, the end entries.
  float GetValue(float t) const;

  const std::vector<Key>& Keys() const { return keys_; }
  float Entry(int index) const { return table_[index < 0 ? 0 : (index > 255 ? 255 : index)]; }

 private:
  std::vector<Key> keys_;
  float table_[kTableSize];
};

}  // namespace math

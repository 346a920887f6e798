// Ramp table building: linear pieces between keys sorted by position.
#include "engine/core/base/math/math_ramp.h"

#include <algorithm>

namespace math {

Ramp::Ramp() { std::fill(table_, table_ + kTableSize, 0.0f); }

void Ramp::AddValue(float value, float position) {
  if (!(position >= 0.0f)) position = 0.0f;  // NaN too
  if (position > 1.0f) position = 1.0f;
  keys_.push_back(Key{value, position});
}

namespace {

int TableIndex(float position, float first, float range) {
  float v = (position - first) / range * 256.0f;
  if (!(v >= 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<int>(v);
}

}  // namespace

void Ramp::Recalc() {
  if (keys_.empty()) {
    keys_.clear();
    std::fill(table_, table_ + kTableSize, 0.0f);
    return;
  }
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.position < b.position; });
  float first = keys_.front().position;
  float range = keys_.back().position - first;
  // One key, or every key at one position: there is no piece to draw, so the
  // curve is flat at the first key's value (never a division by zero).
  if (keys_.size() == 1 || !(range > 0.0f)) {
    std::fill(table_, table_ + kTableSize, keys_.front().value);
    return;
  }
  for (size_t k = 0; k + 1 < keys_.size(); ++k) {
    int f = TableIndex(keys_[k].position, first, range);
    int g = TableIndex(keys_[k + 1].position, first, range);
    if (g < f) continue;
    if (g == f) {
      // Two keys on one entry: the piece is a single point; a later piece
      // starting here overwrites it.
      table_[f] = keys_[k].value;
      continue;
    }
    float step = (keys_[k + 1].value - keys_[k].value) / static_cast<float>(g - f);
    for (int h = 0; h <= g - f; ++h) table_[f + h] = keys_[k].value + static_cast<float>(h) * step;
  }
}

float Ramp::GetValue(float t) const {
  float v = t * 256.0f;
  if (!(v > -1.0f)) return table_[0];  // truncates below 0, or NaN
  if (v >= 256.0f) return table_[255];
  int i = static_cast<int>(v);
  return table_[i < 0 ? 0 : i];
}

}  // namespace math

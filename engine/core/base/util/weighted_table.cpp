// Weighted random choice over a table of non-negative float weights.
#include "engine/core/base/util/weighted_table.h"

#include "engine/core/base/util/random.h"

namespace num {

WeightedTable::WeightedTable(uint32_t count) : WeightedTable(count, &Random::Instance()) {}

WeightedTable::WeightedTable(uint32_t count, Random* generator) : generator_(generator) { Resize(count); }

void WeightedTable::Resize(uint32_t count) {
  weights_.assign(count, 0.0f);
  hasWeights_ = true;
  count_ = count;
  sum_ = 0.0f;
}

void WeightedTable::Clear() {
  std::vector<float>().swap(weights_);
  hasWeights_ = false;
  count_ = 0;
  sum_ = 0.0f;
}

void WeightedTable::SetWeight(uint32_t index, float weight) {
  if (hasWeights_ && index < count_) weights_[index] = weight < 0.0f ? 0.0f : weight;
  Recompute();
}

void WeightedTable::Recompute() {
  float sum = 0.0f;
  for (float w : weights_) sum += w;
  sum_ = sum;
}

int32_t WeightedTable::Pick() {
  if (!hasWeights_) return 0;
  float x = generator_->Float(0.0f, sum_);
  if (count_ == 0) return -1;
  // Walking the weights skips zero entries: a draw of exactly 0, or float
  // rounding running past the end, must not land on a weight that is 0.
  int32_t lastPositive = -1;
  for (uint32_t i = 0; i < count_; ++i) {
    float w = weights_[i];
    if (!(w > 0.0f)) continue;
    lastPositive = static_cast<int32_t>(i);
    x -= w;
    if (x <= 0.0f) return lastPositive;
  }
  return lastPositive >= 0 ? lastPositive : 0;
}

}  // namespace num

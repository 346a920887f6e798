// Weighted random choice: an index drawn with probability proportional to its weight.
#pragma once

#include <cstdint>
#include <vector>

namespace num {

class Random;

class WeightedTable {
 public:
  // count zero weights, drawing from the program's generator.
  explicit WeightedTable(uint32_t count = 0);
  // Draws from the given generator instead (not owned; tests).
  WeightedTable(uint32_t count, Random* generator);

  // Replaces the weights by count zeros.
  void Resize(uint32_t count);
  // Frees the weights; Pick gives 0 until the next Resize.
  void Clear();
  // Negative weights are stored as 0; an invalid index changes nothing. The
  // sum is recomputed either way.
  void SetWeight(uint32_t index, float weight);
  void Recompute();
  // No weights: 0. Count 0: -1. All weights 0: 0. Otherwise an index of
  // positive weight; zero-weight entries are never chosen.
  int32_t Pick();

  float Sum() const { return sum_; }
  uint32_t Count() const { return count_; }
  float Weight(uint32_t index) const { return index < weights_.size() ? weights_[index] : 0.0f; }

 private:
  float sum_ = 0.0f;
  std::vector<float> weights_;
  bool hasWeights_ = false;
  uint32_t count_ = 0;
  Random* generator_;
};

}  // namespace num

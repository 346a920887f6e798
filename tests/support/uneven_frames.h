// Frame lengths a screen meets on a player's machine, for checks that what moves on the frame
// timer comes out the same however the frames come.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace testing_support {

struct FramePattern {
  const char* frames;
  std::vector<float> steps;  // repeated for as long as a check plays
};

// Even frames at the display's rate, uneven ones around it, slow uneven ones, and the frames the
// timer gives after a stall (one cut to a tenth of a second, then its smoothing going back).
inline const std::vector<FramePattern>& FramePatterns() {
  static const std::vector<FramePattern> patterns = {
      {"even, at the display's rate", {1.0f / 60.0f}},
      {"uneven, around the display's rate", {0.014f, 0.019f, 0.016f, 0.021f, 0.013f}},
      {"slow and uneven", {0.05f, 0.1f, 0.07f, 0.1f, 0.085f, 0.06f}},
      {"a stall now and then", {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 0.1f, 0.0244f, 0.02f}},
  };
  return patterns;
}

// Calls update(dt) with the pattern's steps, round and round, until `seconds` have been played.
template <typename Update>
void PlayFrames(const FramePattern& pattern, float seconds, Update update) {
  float played = 0.0f;
  for (size_t i = 0; played < seconds; ++i) {
    const float dt = pattern.steps[i % pattern.steps.size()];
    update(dt);
    played += dt;
  }
}

// Sorted, the heights stand `gap` apart one after another.
inline void ExpectEvenlySpaced(std::vector<float> heights, float gap, float tolerance, const FramePattern& pattern) {
  std::sort(heights.begin(), heights.end());
  for (size_t i = 0; i + 1 < heights.size(); ++i)
    EXPECT_NEAR(heights[i + 1] - heights[i], gap, tolerance) << pattern.frames << ": lines " << i << " and " << i + 1;
}

}  // namespace testing_support

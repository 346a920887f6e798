// Bench helper: a 1024 by 768 recording Graphics that only counts its draw calls, so a
// benchmark's figures are the drawing code's own work.
#pragma once

#include <cstdint>

#include "tests/support/recording_graphics.h"

namespace bench_support {

class CountingGraphics : public testing_support::RecordingGraphics {
 public:
  CountingGraphics() : RecordingGraphics(1024, 768) {}
  void DrawArray(const ScreenVertex*, int32_t, int32_t) override { ++drawCalls; }
  int64_t drawCalls = 0;
};

}  // namespace bench_support

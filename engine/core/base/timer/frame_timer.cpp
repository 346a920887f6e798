// Frame timer: clamped and smoothed frame steps over an injectable clock.
#include "engine/core/base/timer/frame_timer.h"

#include <chrono>

namespace util {

namespace {

const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// A function-local static is constructed on first use, so Now() also works while other static
// objects are being initialised.
FrameTimer::Clock& ClockOverride() {
  static FrameTimer::Clock clock;
  return clock;
}

float ClampStep(float seconds) {
  if (!(seconds >= 0.0f)) return 0.0f;  // a step backwards (or NaN) is no time
  return seconds > 0.1f ? 0.1f : seconds;
}

}  // namespace

FrameTimer& FrameTimer::Instance() {
  static FrameTimer instance;
  return instance;
}

FrameTimer::FrameTimer() : lastTime(Now()) {}

double FrameTimer::Now() {
  const Clock& clock = ClockOverride();
  if (clock) return clock();
  std::chrono::duration<double> since = std::chrono::steady_clock::now() - g_processStart;
  return since.count();
}

void FrameTimer::SetClock(Clock clock) { ClockOverride() = std::move(clock); }

void FrameTimer::Update() {
  ++frameCount;
  const double now = Now();
  // The subtraction is done in double and only the small difference is narrowed to float.
  const float raw = ClampStep(static_cast<float>(now - lastTime));
  lastTime = now;
  // One frame moves the step a tenth of the way: from 0.02 s, a stall clamped to 0.1 s gives 0.018
  // + 0.01 = 0.028 s.
  frameTime = ClampStep(0.9f * frameTime + 0.1f * raw);
  ++framesSinceFps;
  totalTime += frameTime;
  fpsAccumulator += frameTime;
  if (fpsAccumulator >= 1.0f) {
    fps = static_cast<float>(framesSinceFps) / fpsAccumulator;
    framesSinceFps = 0;
    // Carries the part above one second into the next measurement.
    fpsAccumulator -= 1.0f;
  }
}

}  // namespace util

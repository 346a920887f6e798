// The engine's one clock: smoothed frame time, total time and frames per second.
#pragma once

#include <cstdint>
#include <functional>

namespace util {

// Advanced once per frame by the application's tick; everything that moves
// reads frameTime rather than the wall clock. A frame counts as at most 0.1 s,
// so a stall slows the game down instead of making it jump.
class FrameTimer {
 public:
  // Seconds since process start, as a double. Tests install their own.
  using Clock = std::function<double()>;

  static FrameTimer& Instance();

  // A free-standing timer (tests); the engine uses Instance(). Its lastTime is
  // the clock at construction.
  FrameTimer();

  void Update();

  // Seconds since process start. A float would step in 15 ms after a day
  // and a half, so clock readings and sums of time stay in double.
  static double Now();
  // Replaces the clock (null restores the monotonic one).
  static void SetClock(Clock clock);

  float frameTime = 0.0f;  // smoothed, always 0..0.1
  float fpsAccumulator = 0.0f;
  int32_t framesSinceFps = 0;
  int32_t frameCount = 0;
  double totalTime = 0.0;
  float fps = 0.0f;
  double lastTime = 0.0;
};

}  // namespace util

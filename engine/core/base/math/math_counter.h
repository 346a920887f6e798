// The countdown timer every animated or timed part of the engine uses.
#pragma once

namespace math {

// Set by giving both fields the same duration; restarted by copying duration
// into remaining.
class Counter {
 public:
  Counter() = default;
  explicit Counter(float seconds) : duration(seconds), remaining(seconds) {}
  virtual ~Counter() = default;

  virtual void Update(float dt) { remaining -= dt; }
  // A finished timer stays just below zero instead of running far past it.
  virtual void UpdateClamped(float dt) {
    Update(dt);
    if (remaining < -0.00001f) remaining = -0.00001f;
  }
  bool IsDone() const { return remaining < 0.0f; }
  // Starts a finished timer's next run with the time already past its end, so that timers that
  // repeat side by side keep their spacing whatever the frames' lengths (a run missed whole starts
  // afresh).
  void Repeat() {
    remaining += duration;
    if (remaining < 0.0f) remaining = duration;
  }
  // 0 at the start, 1 when done. A zero or negative duration (data files
  // carry them) counts as already done rather than dividing by zero.
  float GetProgress() const {
    if (!(duration > 0.0f)) return 1.0f;
    float p = 1.0f - remaining / duration;
    if (!(p >= 0.0f)) return p < 0.0f ? 0.0f : 1.0f;  // NaN counts as done
    return p > 1.0f ? 1.0f : p;
  }

  float duration = 0.0f;   // seconds
  float remaining = 0.0f;  // seconds
};

}  // namespace math

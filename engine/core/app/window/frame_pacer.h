// A ceiling on the frame rate for a loop whose swap does not wait for the display.
#pragma once

#include <cstdint>

// Frames are kept at least one period apart, the time from the end of one wait to the end of
// the next. The period is a little shorter than the display's refresh: where the swap waits
// for the display the frames come one refresh apart and the ceiling never holds one back;
// where it does not (no vertical sync, an off-screen surface), nothing else would stop the
// loop from drawing frames no one can see as fast as the machine allows.
class FramePacer {
 public:
  // Refreshes a second when the display does not tell.
  static constexpr int kDefaultRefreshRate = 60;

  // refreshRate 0: the default. A ceiling of refresh rate times 21/20.
  void SetRefreshRate(int refreshRate);
  // Off: Wait returns at once (a run with a fixed frame step must not wait for the clock).
  void SetEnabled(bool on) { enabled_ = on; }
  bool Enabled() const { return enabled_; }
  int64_t PeriodMicroseconds() const { return periodUs_; }

  // Sleeps what is left of the period since the last Wait (whatever the caller slept since
  // counts towards it).
  void Wait();

  // The clock (microseconds) and the sleep (milliseconds), replaceable by tests.
  int64_t (*clock)() = nullptr;
  void (*sleep)(unsigned int) = nullptr;

 private:
  int64_t Now() const;

  bool enabled_ = true;
  int64_t periodUs_ = 0;
  int64_t last_ = -1;
};

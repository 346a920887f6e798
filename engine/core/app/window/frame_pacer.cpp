// A ceiling on the frame rate for a loop whose swap does not wait for the display.
#include "engine/core/app/window/frame_pacer.h"

#include <chrono>

#include "platform/sdl/system.h"

void FramePacer::SetRefreshRate(int refreshRate) {
  const int64_t rate = refreshRate > 0 ? refreshRate : kDefaultRefreshRate;
  periodUs_ = 1000000 * 20 / (rate * 21);
}

int64_t FramePacer::Now() const {
  if (clock) return clock();
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void FramePacer::Wait() {
  if (!enabled_) return;
  if (periodUs_ <= 0) SetRefreshRate(0);
  const int64_t now = Now();
  if (last_ >= 0) {
    // The nearest whole millisecond, the system's sleep's own unit: the period's margin below
    // the refresh takes the half a millisecond either way.
    const int64_t left = (periodUs_ - (now - last_) + 500) / 1000;
    if (left >= 1) (sleep ? sleep : platform::Sleep)(static_cast<unsigned int>(left));
  }
  last_ = Now();
}

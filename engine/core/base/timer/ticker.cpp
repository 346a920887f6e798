// Ticker and AutoTicker stepping.
#include "engine/core/base/timer/ticker.h"

#include <cmath>

void Ticker::Set(float target_, float rate_, bool snap) {
  target = target_;
  rate = std::fabs(rate_);
  if (snap) value = target;
}

bool Ticker::Tick(float dt) { return Advance(dt * rate); }

bool Ticker::Advance(float step) {
  if (value < target) {
    value += step;
    if (value > target) {
      value = target;
      return false;
    }
    return true;
  }
  if (value > target) {
    value -= step;
    if (value < target) {
      value = target;
      return false;
    }
    return true;
  }
  return false;
}

bool AutoTicker::Tick(float dt) {
  float d = std::fabs(value - target);
  if (d > 0.0f && d * distanceFactor > rate) {
    // Scaling dt by distance / rate would divide by zero at rate 0 and turn
    // the value into NaN for good; the step it means is dt * d * factor.
    if (rate > 0.0f) return Ticker::Tick(dt * (d * distanceFactor) / rate);
    return Advance(dt * d * distanceFactor);
  }
  return Ticker::Tick(dt);
}

// Value animators: Ticker moves a number toward a target at a rate per second.
#pragma once

class Ticker {
 public:
  virtual ~Ticker() = default;

  // rate is stored as its magnitude; snap jumps the value to the target.
  virtual void Set(float target_, float rate_, bool snap);
  // True while the value is still moving, false once it is on the target.
  virtual bool Tick(float dt);

  float rate = 1.0f;  // units per second, never negative
  float value = 0.0f;
  float target = 0.0f;

 protected:
  // Moves the value by step toward the target, landing on it exactly.
  bool Advance(float step);
};

// Approaches quickly when far: the speed is distance * distanceFactor per
// second while that beats the plain rate.
class AutoTicker : public Ticker {
 public:
  bool Tick(float dt) override;

  float distanceFactor = 1.0f;
};

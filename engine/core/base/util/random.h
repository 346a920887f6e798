// The program's one pseudo-random generator (MT19937 with 69069 seeding) and the start seed.
#pragma once

#include <cstdint>

#include "engine/core/base/math/math_vector.h"

namespace num {

// Mersenne Twister in the variant with linear-congruential seeding: seed s
// fills the state with (s|1), (s|1)*69069, ... A generator used before any
// Seed runs as if seeded with 4357.
class Random {
 public:
  static constexpr int kStateWords = 624;

  // The program's generator, seeded with StartSeed() on first use.
  static Random& Instance();

  // An unseeded free-standing generator (tests, tools); the engine uses Instance().
  Random() = default;
  // The state holds a pointer into itself; copies would share the cursor.
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;

  void Seed(uint32_t seed);
  uint32_t Next();

  // Inclusive range between a and b, in either order. Int(a, a) consumes nothing.
  int32_t Int(int32_t a, int32_t b);
  // [0, 1): Next() * 2^-32, kept below 1 where float rounding would reach it.
  float Unit();
  // Between a and b in either order; Float(a, a) consumes nothing.
  float Float(float a, float b);
  // Each coordinate between the corners' coordinates; y is drawn before x.
  math::Vec2 Vec2(const math::Vec2& a, const math::Vec2& b);

 private:
  uint32_t Reload();

  uint32_t state_[kStateWords + 1] = {};
  uint32_t* next_ = state_;
  int32_t left_ = -1;  // below -1 after a decrement: never seeded
};

// The seed for the program's generators (num::Random on first use, the C
// rand at start-up): the calendar time in seconds, unless a test fixed it so
// that a whole run repeats.
uint32_t StartSeed();
void FixStartSeed(uint32_t seed);
void UnfixStartSeed();

}  // namespace num

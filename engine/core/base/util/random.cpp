// MT19937 generator, its range helpers and the start seed.
#include "engine/core/base/util/random.h"

#include <ctime>

namespace num {

namespace {

// Word j of a new block mixes the old words j and j+1 with the word 397 places ahead, so the
// refill in Reload has to run in index order.
constexpr int kTwistOffset = 397;
constexpr uint32_t kMatrix = 0x9908B0DFu;
constexpr uint32_t kDefaultSeed = 4357u;

inline uint32_t Mix(uint32_t upper, uint32_t lower) { return (upper & 0x80000000u) | (lower & 0x7FFFFFFFu); }

inline uint32_t Twist(uint32_t m, uint32_t s0, uint32_t s1) {
  return m ^ (Mix(s0, s1) >> 1) ^ ((s1 & 1u) ? kMatrix : 0u);
}

inline uint32_t Temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  return y ^ (y >> 18);
}

bool g_seedFixed = false;
uint32_t g_fixedSeed = 0;

}  // namespace

Random& Random::Instance() {
  // The lambda runs once, so a FixStartSeed call counts only if it comes before the first
  // Instance(); later calls don't reseed.
  static Random* instance = [] {
    static Random r;
    r.Seed(StartSeed());
    return &r;
  }();
  return *instance;
}

void Random::Seed(uint32_t seed) {
  // Setting the low bit keeps every state word odd and so never zero, which also means seeds 4 and
  // 5 give the same sequence.
  uint32_t x = seed | 1u;
  state_[0] = x;
  for (int i = 1; i < kStateWords; ++i) {
    x *= 69069u;
    state_[i] = x;
  }
  left_ = 0;
}

uint32_t Random::Reload() {
  // Next has already decremented left_: a fresh generator arrives with -2 and gets the default
  // seed, a seeded or used-up one with -1.
  if (left_ < -1) Seed(kDefaultSeed);
  left_ = kStateWords - 1;
  next_ = state_ + 1;

  uint32_t* p0 = state_;
  uint32_t* p2 = state_ + 2;
  uint32_t* pM = state_ + kTwistOffset;
  uint32_t s0 = state_[0];
  uint32_t s1 = state_[1];
  for (int j = kStateWords - kTwistOffset; j > 0; --j) {
    *p0++ = Twist(*pM++, s0, s1);
    s0 = s1;
    s1 = *p2++;
  }
  // The first loop made 624 - 397 = 227 words; the next 396 read words already renewed. The final
  // *p2 read touches state_[624], the spare element, and its value is discarded.
  pM = state_;
  for (int j = kTwistOffset - 1; j > 0; --j) {
    *p0++ = Twist(*pM++, s0, s1);
    s0 = s1;
    s1 = *p2++;
  }
  // The last word wraps round to the first.
  s1 = state_[0];
  *p0 = Twist(*pM, s0, s1);
  return Temper(s1);
}

uint32_t Random::Next() {
  if (--left_ < 0) return Reload();
  return Temper(*next_++);
}

int32_t Random::Int(int32_t a, int32_t b) {
  if (a == b) return a;
  uint32_t lo = static_cast<uint32_t>(b < a ? b : a);
  uint32_t hi = static_cast<uint32_t>(b < a ? a : b);
  // Unsigned arithmetic keeps negative bounds right: Int(-3, 2) gives span 6, and offset 5 wraps
  // round to 2.
  uint32_t span = hi - lo + 1u;
  // The whole 32-bit range wraps the span to 0; every value is in range then.
  uint32_t offset = span == 0 ? Next() : Next() % span;
  return static_cast<int32_t>(lo + offset);
}

float Random::Unit() {
  // Words from 0xFFFFFF80 up would round to exactly 1.0f.
  float r = static_cast<float>(static_cast<double>(Next()) * (1.0 / 4294967296.0));
  return r < 1.0f ? r : 0x1.fffffep-1f;
}

float Random::Float(float a, float b) {
  if (a == b) return a;
  float lo = a < b ? a : b;
  float hi = a < b ? b : a;
  float r = lo + Unit() * (hi - lo);
  if (r < lo) r = lo;
  if (r > hi) r = hi;
  return r;
}

math::Vec2 Random::Vec2(const math::Vec2& a, const math::Vec2& b) {
  float y = Float(a.y, b.y);
  // Separate statements fix the draw order, which constructor arguments would leave unspecified.
  float x = Float(a.x, b.x);
  return math::Vec2(x, y);
}

uint32_t StartSeed() {
  if (g_seedFixed) return g_fixedSeed;
  return static_cast<uint32_t>(std::time(nullptr));
}

void FixStartSeed(uint32_t seed) {
  g_seedFixed = true;
  g_fixedSeed = seed;
}

void UnfixStartSeed() { g_seedFixed = false; }

}  // namespace num

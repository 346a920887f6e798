// Tests of the MT19937 generator: sequences against std::mt19937, ranges, draw order.
#include "engine/core/base/util/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>

namespace {

// Fills std::mt19937's state the way our seeding does ((s|1), then *69069),
// so the standard library's twister serves as an independent oracle.
struct LcgSeedSeq {
  using result_type = uint32_t;
  // Both 5488 and 5489 lead to the same fill, since generate sets the lowest bit.
  uint32_t seed;
  // std::mt19937 calls this from seed() to fill its 624 state words.
  template <typename It>
  void generate(It begin, It end) const {
    uint32_t x = seed | 1u;
    for (It it = begin; it != end; ++it) {
      *it = x;
      // Unsigned overflow wraps modulo 2^32, as the fill needs. Odd times odd stays odd, so no
      // word is zero and the standard's special handling of an all-zero state doesn't come into
      // play.
      x *= 69069u;
    }
  }
};

std::mt19937 Oracle(uint32_t seed) {
  // The sequence needs a name because seed() takes it by non-const reference.
  LcgSeedSeq seq{seed};
  std::mt19937 mt;
  mt.seed(seq);
  return mt;
}

TEST(RandomTest, SequencesMatchTheStandardTwisterWithLcgSeeding) {
  for (uint32_t seed : {1u, 4357u, 5489u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(seed);
    num::Random r;
    r.Seed(seed);
    std::mt19937 oracle = Oracle(seed);
    // Three reloads' worth, so the wrap-round word is checked too.
    for (int i = 0; i < 3 * 624 + 5; ++i) ASSERT_EQ(r.Next(), oracle()) << "word " << i;
  }
}

TEST(RandomTest, KnownFirstWordsOfSeed4357) {
  // Fixed values, so a change that broke both generator and oracle alike shows.
  num::Random r;
  r.Seed(4357);
  std::mt19937 oracle = Oracle(4357);
  uint32_t first = r.Next();
  EXPECT_EQ(first, oracle());
  EXPECT_EQ(first, 3510405877u);  // the first output of the classic mt19937.c demo (sgenrand(4357))
}

TEST(RandomTest, EvenSeedIsMadeOdd) {
  num::Random a, b;
  a.Seed(5489);
  b.Seed(5488);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.Next(), b.Next());
}

TEST(RandomTest, UnseededGeneratorRunsAsSeed4357) {
  num::Random unseeded, seeded;
  seeded.Seed(4357);
  // 1300 draws go through more than two full states of 624 words.
  for (int i = 0; i < 1300; ++i) ASSERT_EQ(unseeded.Next(), seeded.Next());
}

TEST(RandomTest, ReseedingRestartsTheSequence) {
  num::Random r;
  r.Seed(77);
  uint32_t first = r.Next();
  // Together with the first draw this is 701 words, past the first 624, so Seed has to reset the
  // reading position as well as the words.
  for (int i = 0; i < 700; ++i) r.Next();
  r.Seed(77);
  EXPECT_EQ(r.Next(), first);
}

TEST(RandomTest, IntIsModuloOfTheSpanFromTheLowerBound) {
  struct Case {
    int32_t a, b, lo;
    uint32_t span;
  } cases[] = {
      {2, 5, 2, 4},
      {5, 2, 2, 4},
      {-3, 3, -3, 7},
      {3, -3, -3, 7},
      {0, 1, 0, 2},
      {INT_MIN, INT_MIN + 9, INT_MIN, 10},
      {INT_MAX, INT_MAX - 1, INT_MAX - 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << ".." << c.b);
    // The twin has the same seed and supplies the raw word behind each Int. For bounds 5 and 2 a
    // word w must give 2 + w % 4.
    num::Random r, twin;
    r.Seed(9);
    twin.Seed(9);
    for (int i = 0; i < 200; ++i) {
      int32_t v = r.Int(c.a, c.b);
      // The sum is formed in 64 bits, so it can't overflow next to INT_MAX.
      int64_t expected = static_cast<int64_t>(c.lo) + twin.Next() % c.span;
      ASSERT_EQ(v, expected);
    }
  }
}

TEST(RandomTest, IntCoversWholeSmallRangeInEitherOrder) {
  num::Random r;
  r.Seed(1234);
  std::set<int> up, down;
  for (int i = 0; i < 400; ++i) {
    up.insert(r.Int(2, 5));
    down.insert(r.Int(5, 2));
  }
  EXPECT_EQ(up, (std::set<int>{2, 3, 4, 5}));
  EXPECT_EQ(down, (std::set<int>{2, 3, 4, 5}));
}

TEST(RandomTest, EqualBoundsConsumeNothing) {
  num::Random r, twin;
  r.Seed(31);
  twin.Seed(31);
  EXPECT_EQ(r.Int(7, 7), 7);
  EXPECT_EQ(r.Float(1.0f, 1.0f), 1.0f);
  // Equal next words show that neither call above took a word from r.
  EXPECT_EQ(r.Next(), twin.Next());
}

TEST(RandomTest, FullIntRangeDoesNotDivideByZero) {
  num::Random r, twin;
  r.Seed(5);
  twin.Seed(5);
  // The span here is 2^32, which is 0 in 32 bits. The expected value is the word shifted by
  // INT_MIN: word 0 gives INT_MIN and 0xFFFFFFFF gives INT_MAX.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(r.Int(INT_MIN, INT_MAX), static_cast<int32_t>(0x80000000u + twin.Next()));
}

TEST(RandomTest, UnitStaysBelowOneForTheTopWords) {
  // Seed 42621 yields 0xFFFFFFBA as its 209th word: times 2^-32 that rounds
  // to 1.0f in float, which would index one past the end of an n-array.
  num::Random probe;
  probe.Seed(42621);
  for (int i = 0; i < 208; ++i) probe.Next();
  // A float keeps 24 significant bits, so words from 0xFFFFFF80 up round to 2^32. This checks that
  // the seed still reaches such a word before the real test relies on it.
  ASSERT_GE(probe.Next(), 0xFFFFFF80u);

  num::Random r;
  r.Seed(42621);
  // Counts on Unit taking one word per call, so that the next call meets the 209th word.
  for (int i = 0; i < 208; ++i) r.Unit();
  float u = r.Unit();
  EXPECT_LT(u, 1.0f);
  EXPECT_GT(u, 0.99999f);
  EXPECT_LT(static_cast<int>(u * 10), 10);
}

TEST(RandomTest, UnitIsWordTimesTwoToTheMinus32) {
  num::Random r, twin;
  r.Seed(8);
  twin.Seed(8);
  for (int i = 0; i < 1000; ++i) {
    // Scaling by a power of two is exact; the rounding happens when the word becomes a float.
    float expected = static_cast<float>(twin.Next()) * (1.0f / 4294967296.0f);
    if (expected >= 1.0f) continue;
    ASSERT_EQ(r.Unit(), expected);
  }
}

TEST(RandomTest, FloatStaysBetweenBoundsInEitherOrder) {
  num::Random r;
  r.Seed(3);
  for (int i = 0; i < 2000; ++i) {
    float a = r.Float(3.0f, 1.0f);
    ASSERT_GE(a, 1.0f);
    ASSERT_LE(a, 3.0f);
    float b = r.Float(-1e6f, 1e-3f);
    ASSERT_GE(b, -1e6f);
    ASSERT_LE(b, 1e-3f);
  }
}

TEST(RandomTest, Vec2DrawsYBeforeX) {
  num::Random r, twin;
  r.Seed(99);
  twin.Seed(99);
  math::Vec2 v = r.Vec2(math::Vec2(0, 10), math::Vec2(1, 20));
  // The twin has to draw in this order too: the first word belongs to y with bounds 10 and 20, the
  // second to x with bounds 0 and 1.
  float y = twin.Float(10, 20);
  float x = twin.Float(0, 1);
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
}

TEST(RandomTest, FixedStartSeedSeedsAndCanBeReleased) {
  num::FixStartSeed(4242);
  EXPECT_EQ(num::StartSeed(), 4242u);
  // The fixed seed is held outside this test, so it has to be released before StartSeed can follow
  // the clock again.
  num::UnfixStartSeed();
  uint32_t now = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_LE(now - num::StartSeed(), 2u);
}

}  // namespace

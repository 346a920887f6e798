// Tests of the vectors, the counter and the free math helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_util.h"
#include "engine/core/base/math/math_vector.h"

namespace {

using math::Vec2;
using math::Vec3;
using math::Vec4;

// Worked values pin down the vector types, a countdown that reports its progress, and free helpers
// for angles, polygons, perpendiculars and curve interpolation. Results that float can hold
// exactly are compared exactly, while others get a tolerance. The countdown's duration and
// remaining time are open fields, and the tests write the remaining time directly to reach
// restarts and bad states.
TEST(VectorTest, NormalizeAndMagnitude) {
  Vec2 zero;
  zero.Normalize();
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  Vec2 v(3, 4);
  EXPECT_EQ(v.Magnitude(), 5.0f);
  EXPECT_EQ(v.MagSqr(), 25.0f);
  v.Normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);

  Vec3 z3;
  z3.Normalize();
  EXPECT_EQ(z3.MagSqr(), 0.0f);
  Vec3 w(2, 3, 6);
  EXPECT_EQ(w.Magnitude(), 7.0f);
  w.Normalize();
  EXPECT_FLOAT_EQ(w.Magnitude(), 1.0f);
}

TEST(VectorTest, Arithmetic) {
  Vec2 a(1, 2), b(3, -4);
  Vec2 c = a + b;
  EXPECT_EQ(c.x, 4);
  EXPECT_EQ(c.y, -2);
  c = a - b;
  EXPECT_EQ(c.x, -2);
  EXPECT_EQ(c.y, 6);
  c = 2.0f * a;
  EXPECT_EQ(c.x, 2);
  EXPECT_EQ(c.y, 4);
  c = a * 3.0f;
  EXPECT_EQ(c.y, 6);
  c = -a;
  EXPECT_EQ(c.x, -1);
  c = b / 2.0f;
  EXPECT_EQ(c.x, 1.5f);
  EXPECT_EQ(c.y, -2.0f);
  EXPECT_EQ(a.Dot(b), -5.0f);
  a += b;
  a -= Vec2(1, 1);
  // Traced: (1,2) + (3,-4) = (4,-2), minus (1,1) = (3,-3), doubled = (6,-6).
  a *= 2.0f;
  EXPECT_EQ(a.x, 6);
  EXPECT_EQ(a.y, -6);

  Vec4 p(1, 2, 3, 4), q(0.5f, 0.5f, 0.5f, 0.5f);
  Vec4 s = (p + q) * 2.0f - q;
  // x is (1 + 0.5) * 2 - 0.5 = 2.5, and w is (4 + 0.5) * 2 - 0.5 = 8.5.
  EXPECT_EQ(s.x, 2.5f);
  EXPECT_EQ(s.w, 8.5f);

  math::Matrix4 m;
  // An element off the diagonal is spoiled first, to show that SetIdentity also writes the zeros.
  // The diagonal lies at indices 0, 5, 10 and 15.
  m.m[3] = 7;
  m.SetIdentity();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST(CounterTest, ProgressAndClamping) {
  math::Counter c(2.0f);
  EXPECT_EQ(c.GetProgress(), 0.0f);
  c.Update(0.5f);
  // 1.5 of 2.0 is left, so progress is 1 - 1.5 / 2 = 0.25.
  EXPECT_EQ(c.GetProgress(), 0.25f);
  EXPECT_FALSE(c.IsDone());
  // Six steps take 3.0 from the 1.5 left; the clamp holds the rest just below zero where plain
  // updates would reach -1.5.
  for (int i = 0; i < 6; ++i) c.UpdateClamped(0.5f);
  EXPECT_EQ(c.remaining, -0.00001f);
  EXPECT_TRUE(c.IsDone());
  EXPECT_EQ(c.GetProgress(), 1.0f);
  // Unclamped updates run on below zero; progress still stays at 1.
  c.Update(10.0f);
  EXPECT_LT(c.remaining, -10.0f);
  EXPECT_EQ(c.GetProgress(), 1.0f);
  // More time than the duration left gives 0, never negative.
  c.remaining = 5.0f;
  // Unclamped this would be 1 - 5 / 2 = -1.5.
  EXPECT_EQ(c.GetProgress(), 0.0f);
  // Restart by copying the duration.
  c.remaining = c.duration;
  EXPECT_FALSE(c.IsDone());
}

TEST(CounterTest, ZeroOrBadDurationCountsAsDone) {
  // Each of these would spoil a plain division: zero divides by zero, -1 gives 1 - (-1 / -1) = 0,
  // and NaN spreads into the result.
  for (float duration : {0.0f, -1.0f, NAN}) {
    SCOPED_TRACE(duration);
    math::Counter c(duration);
    float p = c.GetProgress();
    EXPECT_EQ(p, 1.0f);
  }
  math::Counter c(1.0f);
  c.remaining = NAN;
  EXPECT_EQ(c.GetProgress(), 1.0f);
}

TEST(MathUtilTest, AngleBetween) {
  struct Case {
    Vec2 a, b;
    float degrees;
  } cases[] = {
      {Vec2(0, 0), Vec2(0, 1), 180.0f},
      {Vec2(0, 0), Vec2(1, 0), 270.0f},
      {Vec2(0, 0), Vec2(-1, 0), 90.0f},
      {Vec2(5, 5), Vec2(5, 4), 360.0f},
  };
  // The angle runs from -y through -x (90), +y (180) and +x (270) back to -y, which reads 360 and
  // not 0.
  for (const Case& c : cases) EXPECT_NEAR(math::AngleBetween(c.a, c.b), c.degrees, 0.01f);
}

TEST(MathUtilTest, AngleToDirection) {
  math::Angle a(180.0f, 0.0f);
  EXPECT_EQ(a.limit, 180.0f);
  EXPECT_EQ(a.baseAngle, 0.0f);
  EXPECT_EQ(a.flag, 1);
  Vec2 d = a.ToDirection();
  EXPECT_NEAR(d.x, 0.0f, 1e-5f);
  EXPECT_NEAR(d.y, -1.0f, 1e-5f);
  a.angle = 90.0f;
  // The direction is worked out from the field at each call, so writing the angle is enough to
  // turn it.
  d = a.ToDirection();
  // The truncated constants (0.01745, 1.57079) leave a few 1e-4 of error.
  EXPECT_NEAR(d.x, -1.0f, 1e-3f);
  EXPECT_NEAR(d.y, 0.0f, 1e-3f);
}

TEST(MathUtilTest, PointInPolygon) {
  const Vec2 square[] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)};
  // A "U": the notch between x 1..3 above y 1 is outside.
  const Vec2 u[] = {Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(3, 4), Vec2(3, 1), Vec2(1, 1), Vec2(1, 4), Vec2(0, 4)};
  struct Case {
    const Vec2* poly;
    int n;
    Vec2 p;
    bool inside;
  } cases[] = {
      {square, 4, Vec2(2, 2), true},   {square, 4, Vec2(5, 2), false}, {square, 4, Vec2(-1, 2), false},
      {square, 4, Vec2(2, 5), false},  {u, 8, Vec2(0.5f, 3), true},    {u, 8, Vec2(2, 3), false},
      {u, 8, Vec2(2, 0.5f), true},     {u, 8, Vec2(3.5f, 3.5f), true}, {square, 0, Vec2(2, 2), false},
      {nullptr, 4, Vec2(2, 2), false},
  };
  // The last two rows, a count of 0 and a null polygon, have to come out as outside.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
    EXPECT_EQ(math::PointInPolygon(c.p, c.poly, c.n), c.inside);
  }
}

TEST(MathUtilTest, Perpendiculars) {
  Vec3 cases[] = {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 2, 3), Vec3(0, 1, 0), Vec3(1, 0, 0.5f)};
  for (const Vec3& v : cases) {
    // Unit length and a zero dot product together prove the result. The inputs include the x and z
    // axes, where a cross product with the same axis would vanish.
    for (Vec3 p : {math::PerpendicularZ(v), math::PerpendicularX(v)}) {
      EXPECT_NEAR(p.Magnitude(), 1.0f, 1e-5f);
      EXPECT_NEAR(p.x * v.x + p.y * v.y + p.z * v.z, 0.0f, 1e-5f);
    }
  }
  // Along z the helper switches to W = (0,1,0): (0,1,0) x (0,0,1) = (1,0,0).
  Vec3 p = math::PerpendicularZ(Vec3(0, 0, 1));
  EXPECT_EQ(p.x, 1.0f);
  // (0,0,1) x (1,0,0) = (0,1,0).
  p = math::PerpendicularZ(Vec3(1, 0, 0));
  EXPECT_EQ(p.y, 1.0f);
}

TEST(MathUtilTest, CatmullRomPassesThroughItsInnerPoints) {
  // The outer points p0 and p3 only bend the curve; t runs from p1 to p2.
  Vec2 p0(0, 0), p1(1, 2), p2(3, 3), p3(4, 0);
  Vec2 a = math::CatmullRom(p0, p1, p2, p3, 0.0f);
  Vec2 b = math::CatmullRom(p0, p1, p2, p3, 1.0f);
  EXPECT_EQ(a.x, p1.x);
  EXPECT_EQ(a.y, p1.y);
  EXPECT_EQ(b.x, p2.x);
  EXPECT_EQ(b.y, p2.y);
  // Midpoint: weights (-1/16, 9/16, 9/16, -1/16).
  Vec2 m = math::CatmullRom(p0, p1, p2, p3, 0.5f);
  // x is (9 + 27 - 4) / 16 = 2, and y below is (18 + 27) / 16 = 2.8125.
  EXPECT_FLOAT_EQ(m.x, (-0.0f + 9 * 1 + 9 * 3 - 4) / 16.0f);
  EXPECT_FLOAT_EQ(m.y, (-0.0f + 9 * 2 + 9 * 3 - 0) / 16.0f);
}

}  // namespace

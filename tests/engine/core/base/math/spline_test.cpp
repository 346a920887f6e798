// Tests of the Catmull-Rom spline: editing, cached lengths, positions and picking.
#include "engine/core/base/math/math_spline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/base/util/random.h"

namespace {

using math::Vec2;

// Small splines are built point by point and the curve is then read in three ways: by span and t
// through EvaluateSpan, by distance through GetPositionAt, and by nearness through FindPoint and
// ClosestPoint. GetLength links the first two, since its result is the distance at which
// GetPositionAt arrives at the last point. Lengths are cached, so edits have to be followed by
// fresh values. Each test works on its own spline, and the random trials use a fixed seed, so they
// repeat the same curves.
float Dist(const Vec2& a, const Vec2& b) { return (a - b).Magnitude(); }

TEST(SplineTest, DefaultsOfTheCache) {
  math::SplineCache2D s(1234);
  EXPECT_EQ(s.maxPoints, 50);
  EXPECT_EQ(s.drawSegments, 10);
  EXPECT_EQ(s.lengthSamples, 20);
  EXPECT_EQ(s.aspect, 1.0f);
  EXPECT_EQ(s.pickRadius, 0.02f);
  EXPECT_EQ(s.reachRadius, 0.02f);
  EXPECT_EQ(s.PointCount(), 0);
  EXPECT_EQ(s.GetLength(), 0.0f);
  EXPECT_EQ(s.Value(), 1234);
}

TEST(SplineTest, AddInsertRemoveSet) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(2, 0));
  s.AddPoint(Vec2(1, 0), 1);   // inserted before index 1
  s.AddPoint(Vec2(-1, 0), 0);  // at the front
  s.AddPoint(Vec2(9, 9), 17);  // index past the end appends
  ASSERT_EQ(s.PointCount(), 5);
  // The steps above give 0,2 then 0,1,2 then -1,0,1,2, and index 17 puts 9 at the end.
  const float xs[] = {-1, 0, 1, 2, 9};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.GetPoint(i)->x, xs[i]);
  EXPECT_EQ(s.GetPoint(5), nullptr);
  EXPECT_EQ(s.GetPoint(-1), nullptr);

  s.RemovePoint(4);
  // Indices outside the list are ignored: these two removals leave the count at 4, and SetPoint(9)
  // below neither appends nor changes a point.
  s.RemovePoint(99);
  s.RemovePoint(-1);
  EXPECT_EQ(s.PointCount(), 4);
  s.SetPoint(0, Vec2(-2, 0));
  s.SetPoint(9, Vec2(5, 5));
  EXPECT_EQ(s.GetPoint(0)->x, -2.0f);
  s.Clear();
  EXPECT_EQ(s.PointCount(), 0);
}

TEST(SplineTest, At50PointsFurtherPointsAreIgnored) {
  math::SplineCache2D s;
  for (int i = 0; i < 51; ++i) s.AddPoint(Vec2(static_cast<float>(i), 0));
  EXPECT_EQ(s.PointCount(), 50);
  // The 51st point is dropped and does not replace the last one, so index 49 still holds 49.
  EXPECT_EQ(s.GetPoint(49)->x, 49.0f);
}

TEST(SplineTest, TwoPointsMakeAStraightLine) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(3, 4));
  EXPECT_NEAR(s.GetLength(), 5.0f, 1e-4f);
  Vec2 first = s.GetPositionAt(0.0f);
  Vec2 last = s.GetPositionAt(s.GetLength());
  EXPECT_EQ(first.x, 0.0f);
  EXPECT_EQ(last.x, 3.0f);
  EXPECT_EQ(last.y, 4.0f);
  // Only the direction is checked, 4x = 3y for the line through (3,4); how far along the line a
  // given t lies is left open.
  for (float t : {0.1f, 0.5f, 0.9f}) {
    Vec2 p = s.EvaluateSpan(0, t);
    EXPECT_NEAR(p.x * 4.0f - p.y * 3.0f, 0.0f, 1e-4f);  // on the line
  }
}

TEST(SplineTest, EvaluateSpanEdges) {
  math::SplineCache2D s;
  EXPECT_EQ(s.EvaluateSpan(0, 0.5f).x, 0.0f);
  s.AddPoint(Vec2(0, 0));
  EXPECT_EQ(s.EvaluateSpan(0, 0.5f).x, 0.0f);  // one point: (0,0)
  s.AddPoint(Vec2(1, 1));
  s.AddPoint(Vec2(2, 0));
  // Three points make spans 0 and 1. A span below 0 gives the first point, and span 2 gives the
  // last.
  EXPECT_EQ(s.EvaluateSpan(-3, 0.5f).x, 0.0f);
  EXPECT_EQ(s.EvaluateSpan(2, 0.5f).x, 2.0f);
  EXPECT_EQ(s.EvaluateSpan(0, -0.1f).x, 0.0f);
  // A t above 1 stops at the end of its own span and does not run on into the next.
  EXPECT_EQ(s.EvaluateSpan(0, 1.1f).x, 1.0f);
  EXPECT_EQ(s.EvaluateSpan(1, 0.0f).y, 1.0f);  // the curve passes through its points
}

TEST(SplineTest, AspectScalesVerticalDistances) {
  math::SplineCache2D s;
  s.aspect = 2.0f;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(0, 4));
  // Vertical distance is divided by the aspect, so 4 / 2 = 2.
  EXPECT_NEAR(s.GetLength(), 2.0f, 1e-4f);
  int index = -1;
  EXPECT_TRUE(s.FindPoint(Vec2(0, 3.97f), &index, 0.02f));  // 0.03 / 2 < 0.02
  EXPECT_EQ(index, 1);
  // Horizontal distance is not scaled: 0.03 stays above the radius of 0.02.
  EXPECT_FALSE(s.FindPoint(Vec2(0.03f, 4), &index, 0.02f));
}

TEST(SplineTest, FindPointReturnsTheFirstInOrderAndUsesPickRadius) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(0.01f, 0));
  int index = -1;
  // The query is 0.009 from point 0 and only 0.001 from point 1. Both are within reach, and the
  // lower index wins over the nearer point.
  EXPECT_TRUE(s.FindPoint(Vec2(0.009f, 0), &index));  // radius 0 -> pickRadius
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(s.FindPoint(Vec2(0.5f, 0), &index));
  EXPECT_TRUE(s.FindPoint(Vec2(0.5f, 0), &index, 1.0f));
}

TEST(SplineTest, CachedLengthsFollowEdits) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(1, 0));
  // The length is read after each edit so that the cache is filled before the next one; a cache
  // that missed an edit would then return the old length.
  EXPECT_NEAR(s.GetLength(), 1.0f, 1e-4f);
  s.AddPoint(Vec2(2, 0));
  EXPECT_NEAR(s.GetLength(), 2.0f, 1e-4f);
  s.SetPoint(2, Vec2(3, 0));
  EXPECT_NEAR(s.GetLength(), 3.0f, 1e-3f);
  s.RemovePoint(1);
  EXPECT_NEAR(s.GetLength(), 3.0f, 1e-3f);
  s.AddPoint(Vec2(1.5f, 0), 1);
  EXPECT_NEAR(s.GetLength(), 3.0f, 1e-3f);
  // The points are now 0, 1.5 and 3, so distance 1.5 lands on the middle one.
  EXPECT_NEAR(s.GetPositionAt(1.5f).x, 1.5f, 1e-3f);
}

TEST(SplineTest, PositionsAlongTheCurveWalkTheSpans) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0, 0));
  s.AddPoint(Vec2(1, 1));
  s.AddPoint(Vec2(2, 0));
  s.AddPoint(Vec2(3, 1));
  float total = s.GetLength();
  EXPECT_GT(total, 3.0f);
  EXPECT_EQ(s.GetPositionAt(total).x, 3.0f);
  EXPECT_EQ(s.GetPositionAt(-1.0f).x, 0.0f);
  EXPECT_EQ(s.GetPositionAt(total * 2).y, 1.0f);
  // The sum of the span lengths before a point lands on that point.
  float before = 0.0f;
  for (int i = 0; i < 3; ++i) {
    Vec2 p = s.GetPositionAt(before);
    EXPECT_NEAR(p.x, s.GetPoint(i)->x, 1e-4f) << i;
    EXPECT_NEAR(p.y, s.GetPoint(i)->y, 1e-4f) << i;
    // A span's length is stored with the point it starts from, so after this line the sum is the
    // distance of point i + 1.
    before += s.GetPoint(i)->spanLength;
  }
  EXPECT_NEAR(before, total, 1e-5f);
  // Within a span the distance maps linearly onto t: x rises steadily.
  float prevX = -1.0f;
  for (int i = 0; i <= 60; ++i) {
    float x = s.GetPositionAt(total * static_cast<float>(i) / 60.0f).x;
    EXPECT_GE(x, prevX);
    prevX = x;
  }
}

TEST(SplineTest, ClosestPointFindsCurvePointsAndRejectsFarOnes) {
  num::Random rng;
  rng.Seed(17);
  for (int trial = 0; trial < 40; ++trial) {
    math::SplineCache2D s;
    // A gently winding path left to right, as the scene paths are.
    for (int i = 0; i < 6; ++i) s.AddPoint(Vec2(0.15f * static_cast<float>(i), 0.5f + rng.Float(-0.05f, 0.05f)));
    // Six points make five spans, 0 to 4.
    int span = rng.Int(0, 4);
    float t = rng.Float(0.05f, 0.95f);
    Vec2 onCurve = s.EvaluateSpan(span, t);
    Vec2 found;
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " span " << span << " t " << t);
    ASSERT_TRUE(s.ClosestPoint(onCurve, 0.02f, &found));
    EXPECT_LT(Dist(found, onCurve), 0.02f);
    // The y values of the points stay within 0.45 to 0.55, so a shift of 0.3 lies far outside the
    // radius.
    EXPECT_FALSE(s.ClosestPoint(onCurve + Vec2(0, 0.3f), 0.02f, &found));
  }
}

TEST(SplineTest, CoincidentPointsStayFinite) {
  math::SplineCache2D s;
  s.AddPoint(Vec2(0.5f, 0.5f));
  s.AddPoint(Vec2(0.5f, 0.5f));
  s.AddPoint(Vec2(0.5f, 0.5f));
  EXPECT_NEAR(s.GetLength(), 0.0f, 1e-5f);  // weights sum to 1 only up to rounding
  // The distance lies beyond a total length of about zero, where dividing by the length could give
  // NaN or infinity.
  Vec2 p = s.GetPositionAt(0.1f);
  EXPECT_TRUE(std::isfinite(p.x));
  Vec2 found(7, 7);
  // Spans without length offer nothing to find, even for a query exactly on the points, and a
  // failed search leaves the output as it was.
  EXPECT_FALSE(s.ClosestPoint(Vec2(0.5f, 0.5f), 0.02f, &found));
  EXPECT_EQ(found.x, 7.0f);

  s.AddPoint(Vec2(0.7f, 0.5f));  // a real span after two empty ones
  EXPECT_TRUE(s.ClosestPoint(Vec2(0.6f, 0.505f), 0.02f, &found));
  EXPECT_NEAR(found.x, 0.6f, 0.01f);
}

}  // namespace

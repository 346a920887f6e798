// Free math helpers: angles, point in polygon, perpendiculars, Catmull-Rom.
#pragma once

#include "engine/core/base/math/math_vector.h"

namespace math {

// Degrees: atan2(b.x - a.x, b.y - a.y) * 57.2957 + 180 (x difference first).
float AngleBetween(const Vec2& a, const Vec2& b);

struct Angle {
  Angle(float limit_, float angle_) : angle(angle_), baseAngle(angle_), limit(limit_), flag(1) {}
  // (-sin r, -sin(r + 1.57079)) with r the angle in radians.
  Vec2 ToDirection() const;

  float angle;
  float baseAngle;
  float limit;
  int flag;
};

// Even-odd crossing test over n vertices.
bool PointInPolygon(const Vec2& point, const Vec2* vertices, int n);

// Normalised W x v with W = (0,0,1), or (0,1,0) when v is nearly along z.
Vec3 PerpendicularZ(const Vec3& v);
// Normalised W x v with W = (1,0,0), or (0,1,0) when v is nearly along x.
Vec3 PerpendicularX(const Vec3& v);

// Catmull-Rom interpolation between p1 (t = 0) and p2 (t = 1).
Vec2 CatmullRom(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t);

}  // namespace math

// Free math helpers: angles, point in polygon, perpendiculars, Catmull-Rom.
#include "engine/core/base/math/math_util.h"

#include <cmath>

namespace math {

// Converts between directions and degrees, tests points against polygons, builds perpendiculars
// and blends curve points, all without shared state. AngleBetween and Angle::ToDirection undo each
// other up to rounding: from (0, 0) to (0, 1) gives 180, which turns back into about (0, 1).
float AngleBetween(const Vec2& a, const Vec2& b) { return std::atan2(b.x - a.x, b.y - a.y) * 57.2957f + 180.0f; }

Vec2 Angle::ToDirection() const {
  float r = angle * 0.01745f;
  return Vec2(-std::sin(r), -std::sin(r + 1.57079f));
}

bool PointInPolygon(const Vec2& point, const Vec2* vertices, int n) {
  if (vertices == nullptr || n <= 0) return false;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const Vec2& pi = vertices[i];
    const Vec2& pj = vertices[j];
    // An edge counts only when its ends lie on different sides of point.y, so horizontal edges
    // drop out before the division by pj.y - pi.y.
    if ((pi.y > point.y) != (pj.y > point.y) && pi.x + (point.y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y) > point.x)
      inside = !inside;
  }
  return inside;
}

namespace {

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

}  // namespace

Vec3 PerpendicularZ(const Vec3& v) {
  // Crossing z with a vector almost along z would give nearly zero, hence the switch to y.
  Vec3 w = std::fabs(v.z) > 0.99f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  Vec3 r = Cross(w, v);
  r.Normalize();
  return r;
}

Vec3 PerpendicularX(const Vec3& v) {
  Vec3 w = std::fabs(v.x) > 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
  Vec3 r = Cross(w, v);
  r.Normalize();
  return r;
}

Vec2 CatmullRom(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  // The weights sum to 1; at t = 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
  float w0 = -0.5f * t3 + t2 - 0.5f * t;
  float w1 = 1.5f * t3 - 2.5f * t2 + 1.0f;
  float w2 = -1.5f * t3 + 2.0f * t2 + 0.5f * t;
  float w3 = 0.5f * t3 - 0.5f * t2;
  return Vec2(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
}

}  // namespace math

// Float vectors (Vec2, Vec3, Vec4) and the 4x4 matrix: plain values copied freely.
#pragma once

#include <cmath>

namespace math {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}

  // A zero vector stays zero: a length of 0 is divided as 1.
  void Normalize() {
    float length = Magnitude();
    if (length == 0.0f) length = 1.0f;
    x /= length;
    y /= length;
  }
  float Dot(const Vec2& o) const { return x * o.x + y * o.y; }
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  float MagSqr() const { return x * x + y * y; }

  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  Vec2 operator-() const { return Vec2(-x, -y); }
  Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
  Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
  Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
  // Division is multiplication by the reciprocal, as everywhere in the engine.
  Vec2 operator/(float s) const {
    float inv = 1.0f / s;
    return Vec2(x * inv, y * inv);
  }
};

inline Vec2 operator*(float s, const Vec2& v) { return Vec2(v.x * s, v.y * s); }

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  Vec3() = default;
  Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  void Normalize() {
    float length = Magnitude();
    if (length == 0.0f) length = 1.0f;
    x /= length;
    y /= length;
    z /= length;
  }
  float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float MagSqr() const { return x * x + y * y + z * z; }
};

// Also an RGBA colour (x=r, y=g, z=b, w=a, each 0..1) and a plane
// a*x + b*y + c*z + d = 0 (x=a, y=b, z=c, w=d).
struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  Vec4() = default;
  Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  Vec4 operator+(const Vec4& o) const { return Vec4(x + o.x, y + o.y, z + o.z, w + o.w); }
  Vec4 operator-(const Vec4& o) const { return Vec4(x - o.x, y - o.y, z - o.z, w - o.w); }
  Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
};

// Sixteen floats, row by row. The engine draws pre-transformed vertices, so
// it only ever needs the identity and copies.
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  void SetIdentity() {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  }
  static Matrix4 Identity() { return Matrix4(); }
};

}  // namespace math

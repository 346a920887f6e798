/*
 * Composes, inverts and measures 2D affine matrices, and composes and applies per-channel colour
 * transforms. Both Concat methods fold two transforms into one, so a chain of nested transforms
 * can be reduced to a single value.
 */
#include "platform/swf/swf_types.h"

#include <cmath>

namespace swf {

Matrix Matrix::Concat(const Matrix& n) const {
  Matrix r;
  r.a = a * n.a + b * n.c;
  r.b = a * n.b + b * n.d;
  r.c = c * n.a + d * n.c;
  r.d = c * n.b + d * n.d;
  // The inner offset passes through this matrix's linear part first: scale 2 with tx 10 around an
  // inner tx of 5 gives 2 * 5 + 10 = 20.
  r.tx = a * n.tx + b * n.ty + tx;
  r.ty = c * n.tx + d * n.ty + ty;
  return r;
}

Matrix Matrix::Inverse() const {
  const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
  if (std::fabs(det) < 1e-12 || !std::isfinite(det)) return Matrix{};
  const double inv = 1.0 / det;
  Matrix r;
  r.a = static_cast<float>(d * inv);
  r.b = static_cast<float>(-b * inv);
  r.c = static_cast<float>(-c * inv);
  r.d = static_cast<float>(a * inv);
  r.tx = static_cast<float>((static_cast<double>(b) * ty - static_cast<double>(d) * tx) * inv);
  r.ty = static_cast<float>((static_cast<double>(c) * tx - static_cast<double>(a) * ty) * inv);
  return r;
}

float Matrix::ScaleX() const { return std::sqrt(a * a + c * c); }
float Matrix::ScaleY() const { return std::sqrt(b * b + d * d); }

static uint8_t Channel(float v, float m, float add) {
  const float x = v * m + add;
  // The negated test also catches NaN, whose cast to uint8_t would be undefined.
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return static_cast<uint8_t>(x);
}

Rgba CxForm::Apply(Rgba c) const {
  return Rgba{Channel(c.r, mr, ar), Channel(c.g, mg, ag), Channel(c.b, mb, ab), Channel(c.a, ma, aa)};
}

CxForm CxForm::Concat(const CxForm& n) const {
  CxForm r;
  r.mr = mr * n.mr;
  r.mg = mg * n.mg;
  r.mb = mb * n.mb;
  r.ma = ma * n.ma;
  // The inner add is scaled by the outer multiplier, as Apply would do in two steps.
  r.ar = mr * n.ar + ar;
  r.ag = mg * n.ag + ag;
  r.ab = mb * n.ab + ab;
  r.aa = ma * n.aa + aa;
  return r;
}

}  // namespace swf

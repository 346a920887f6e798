// Value types the SWF player shares with its render and sound handlers.
#pragma once

#include <cstdint>

namespace swf {

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// Twips unless a caller says otherwise.
struct Rect {
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// x' = a x + b y + tx, y' = c x + d y + ty.
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  void Transform(float x, float y, float& outX, float& outY) const {
    outX = a * x + b * y + tx;
    outY = c * x + d * y + ty;
  }
  // this ∘ inner: inner applies first.
  Matrix Concat(const Matrix& inner) const;
  // The identity when the matrix cannot be inverted.
  Matrix Inverse() const;
  float ScaleX() const;  // length of the image of the x axis
  float ScaleY() const;
};

// Per channel: value × mult + add, clamped to 0..255.
struct CxForm {
  float mr = 1, mg = 1, mb = 1, ma = 1;
  float ar = 0, ag = 0, ab = 0, aa = 0;

  Rgba Apply(Rgba c) const;
  // this ∘ inner: inner applies first.
  CxForm Concat(const CxForm& inner) const;
};

}  // namespace swf

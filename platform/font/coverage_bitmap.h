// An 8-bit coverage bitmap: the off-screen surface glyphs are rasterised onto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::font {

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// Row-major, top row first; 0 is empty, 255 fully covered.
class CoverageBitmap {
 public:
  CoverageBitmap() = default;
  CoverageBitmap(int width, int height) { Resize(width, height); }

  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0 outside the bitmap.
  uint8_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  }
  uint8_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const uint8_t* Data() const { return pixels_.data(); }
  // Fills the part of the rectangle inside the bitmap.
  void Fill(Rect rect, uint8_t value);
  // The rectangle cut to the bitmap.
  Rect Clip(Rect rect) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace platform::font

// An 8-bit coverage bitmap: the off-screen surface glyphs are rasterised onto.
#include "platform/font/coverage_bitmap.h"

#include <algorithm>
#include <cstring>

namespace platform::font {

// Sizes, clips and fills a row-major grid of coverage bytes. Fill cuts its rectangle with Clip
// before it uses Row, which checks no bounds, so its writes stay inside the pixels.
void CoverageBitmap::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
}

Rect CoverageBitmap::Clip(Rect r) const {
  r.left = std::clamp(r.left, 0, width_);
  r.right = std::clamp(r.right, 0, width_);
  r.top = std::clamp(r.top, 0, height_);
  r.bottom = std::clamp(r.bottom, 0, height_);
  // An inside-out rectangle becomes empty, so Fill cannot turn a negative width into a huge
  // size_t.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

void CoverageBitmap::Fill(Rect rect, uint8_t value) {
  const Rect r = Clip(rect);
  for (int y = r.top; y < r.bottom; ++y) std::memset(Row(y) + r.left, value, static_cast<size_t>(r.right - r.left));
}

}  // namespace platform::font

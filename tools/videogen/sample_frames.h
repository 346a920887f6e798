// The pictures of the sample clip: a sun crossing the sky over the sea. The clip tool encodes
// them and the renderer's tests compare decoded frames with them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace videogen {

inline uint32_t Argb(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

inline int Mix(int a, int b, float t) { return a + static_cast<int>((b - a) * t + 0.5f); }

// Frame `index` of `count`, as ARGB pixels (B, G, R, A bytes in memory), rows from the top.
inline std::vector<uint32_t> SampleFrame(int index, int count, int width, int height) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int horizon = height * 3 / 5;
  const float progress = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0;
  const float sunX = width * (0.15f + 0.7f * progress);
  const float sunY = height * 0.3f;
  const float sunR = height / 8.0f;
  const float islandX = width * 0.5f, islandY = height * 0.82f;
  const float islandRx = width * 0.22f, islandRy = height * 0.07f;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t c;
      const float dx = x + 0.5f - sunX, dy = y + 0.5f - sunY;
      const float ix = (x + 0.5f - islandX) / islandRx, iy = (y + 0.5f - islandY) / islandRy;
      if (dx * dx + dy * dy <= sunR * sunR) {
        c = Argb(255, 220, 90);
      } else if (ix * ix + iy * iy <= 1.0f) {
        c = Argb(230, 200, 130);
      } else if (y < horizon) {
        const float t = static_cast<float>(y) / static_cast<float>(std::max(1, horizon - 1));
        c = Argb(Mix(30, 150, t), Mix(80, 200, t), Mix(170, 240, t));
      } else {
        const float t = static_cast<float>(y - horizon) / static_cast<float>(std::max(1, height - horizon - 1));
        c = Argb(Mix(20, 10, t), Mix(90, 50, t), Mix(140, 100, t));
      }
      px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
    }
  }
  return px;
}

}  // namespace videogen

// Test helper: PNG files made in memory by libpng, for tests that load images the way content
// ships them.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

// A w by h PNG with alpha of the ARGB pixels, rows from the top; empty when libpng fails.
inline std::vector<uint8_t> EncodePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, argb.data(), 0, nullptr);
  std::vector<uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, argb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

}  // namespace testing_support

// Test helper: PNG files made in memory by libpng, for tests that load images the way content
// ships them.
#pragma once

#include <png.h>
#include <zlib.h>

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

// A 1x1 PNG of one opaque red pixel whose one IDAT holds its row (filter byte and pixel) and then
// `extra` zero bytes in the same zlib stream, which no row takes. The caller links zlib.
inline std::vector<uint8_t> PngWithDataPastItsRows(size_t extra) {
  std::vector<uint8_t> raw(5 + extra, 0);
  raw[1] = 0xFF;
  raw[4] = 0xFF;
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&file](const char* type, const std::vector<uint8_t>& body) {
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(n >> shift));
    const size_t typeAt = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, file.data() + typeAt, static_cast<uInt>(4 + body.size())));
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(crc >> shift));
  };
  chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
  return file;
}

}  // namespace testing_support

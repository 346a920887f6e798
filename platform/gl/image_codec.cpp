// Image format detection, the BMP writer and the box downscale shared by screenshots.
#include "platform/gl/image_codec.h"

#include <cstring>
#include <functional>

namespace platform::gl {

// Picks a decoder by the first bytes of an image file, and writes ARGB pixels as BMP or halves
// them. DecodeImage tries the known signatures, then names formats it refuses, and leaves the rest
// to the TGA decoder. EncodeBmp is WriteBmp collecting into memory. CheckDimensions tests the
// sides before the product, so width * height cannot overflow; the pixel limit still matters,
// since 16384 x 16384 is 2^28 and the limit is 2^26.
bool CheckDimensions(uint64_t width, uint64_t height, std::string& error) {
  if (width == 0 || height == 0) {
    error = "image has no pixels";
    return false;
  }
  if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
    error = "image dimensions too large (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  return true;
}

namespace {

// The length is passed in because some signatures contain a zero byte. The size test comes first
// so that memcmp stays inside the data.
bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

// Formats the game does not read, known by their signatures; anything else
// may be a TGA, which has none.
const char* UnsupportedFormat(const uint8_t* data, size_t size) {
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return "GIF";
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return "TIFF";
  if (size >= 12 && StartsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0) return "WebP";
  // Icons and cursors: reserved 0, type 1 or 2, at least one image. A TGA
  // starting so would be colour-mapped without a colour map, which none is.
  if (size >= 6 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0 &&
      (data[4] | data[5]) != 0)
    return data[2] == 1 ? "ICO" : "CUR";
  return nullptr;
}

}  // namespace

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  if (!data || size == 0) {
    error = "empty image file";
    return false;
  }
  bool ok;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0)
    ok = DecodePng(data, size, out, error);
  else if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    ok = DecodeJpeg(data, size, out, error);
  else if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0)
    ok = DecodeDds(data, size, out, error);
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    ok = DecodeBmp(data, size, out, error);
  else if (const char* other = UnsupportedFormat(data, size)) {
    error = std::string("unknown image format (") + other + ")";
    ok = false;
  } else
    ok = DecodeTga(data, size, out, error);  // TGA has no signature
  // A decoder may fail after filling part of out, so it is emptied here for callers.
  if (!ok) out = DecodedImage{};
  return ok;
}

namespace {
// Low byte first, as BMP stores numbers: 0x1234 becomes 34 12.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
}  // namespace

// The row buffer is reused, so `write` must be done with the bytes before it returns.
bool WriteBmp(uint32_t width, uint32_t height, const uint32_t* pixels,
              const std::function<bool(const uint8_t*, size_t)>& write) {
  std::vector<uint8_t> v;
  // Rounds up to a multiple of 4: for width 5, 15 + 3 = 18, which is cut to 16.
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * height;
  v.reserve(54);
  v.push_back('B');
  v.push_back('M');
  Put32(v, 54 + imageBytes);
  Put32(v, 0);
  Put32(v, 54);
  Put32(v, 40);
  Put32(v, width);
  // A positive height declares the rows bottom-up, which the loop below has to match.
  Put32(v, height);
  Put16(v, 1);
  Put16(v, 24);
  Put32(v, 0);
  Put32(v, imageBytes);
  Put32(v, 2835);  // 72 dpi
  Put32(v, 2835);
  Put32(v, 0);
  Put32(v, 0);
  if (!write(v.data(), v.size())) return false;
  // The zeros stay in the padding at the end of a row, as the loop writes only the first width * 3
  // bytes.
  v.assign(rowBytes, 0);
  for (uint32_t r = 0; r < height; ++r) {
    const uint32_t* row = pixels + static_cast<size_t>(height - 1 - r) * width;
    for (uint32_t c = 0; c < width; ++c) {
      // Stored as blue, green, red; alpha is dropped.
      v[c * 3] = static_cast<uint8_t>(row[c]);
      v[c * 3 + 1] = static_cast<uint8_t>(row[c] >> 8);
      v[c * 3 + 2] = static_cast<uint8_t>(row[c] >> 16);
    }
    if (!write(v.data(), v.size())) return false;
  }
  return true;
}

// The callback cannot report failure, so WriteBmp's result needs no check. The reserve covers
// header and rows, which spares reallocation.
std::vector<uint8_t> EncodeBmp(uint32_t width, uint32_t height, const uint32_t* pixels) {
  std::vector<uint8_t> v;
  v.reserve(54 + static_cast<size_t>((width * 3 + 3) & ~3u) * height);
  WriteBmp(width, height, pixels, [&v](const uint8_t* bytes, size_t count) {
    v.insert(v.end(), bytes, bytes + count);
    return true;
  });
  return v;
}

// A width of 5 gives 2, leaving out column 4; a side of 1 gives an empty image.
std::vector<uint32_t> HalveImage(uint32_t width, uint32_t height, const uint32_t* pixels) {
  const uint32_t w = width / 2, h = height / 2;
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t* p = pixels + static_cast<size_t>(2 * y) * width + 2 * x;
      const uint32_t q[4] = {p[0], p[1], p[width], p[width + 1]};
      uint32_t result = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t s : q) sum += (s >> shift) & 0xFF;
        // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, where plain division would
        // give 1.
        result |= ((sum + 2) / 4) << shift;
      }
      out[static_cast<size_t>(y) * w + x] = result;
    }
  }
  return out;
}

}  // namespace platform::gl

// Small image files built in memory for the decoder tests.
#pragma once

#include <cstdint>
#include <vector>

namespace fixtures {

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// TGA of ARGB pixels (rows from the top), 24 or 32 bits, optionally RLE, either origin.
inline std::vector<uint8_t> Tga(uint32_t w, uint32_t h, const std::vector<uint32_t>& px, int bits, bool rle,
                                bool topOrigin) {
  std::vector<uint8_t> v = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(v, w);
  Put16(v, h);
  v.push_back(static_cast<uint8_t>(bits));
  v.push_back(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topOrigin ? 0x20 : 0)));
  auto put = [&](uint32_t c) {
    v.push_back(static_cast<uint8_t>(c));
    v.push_back(static_cast<uint8_t>(c >> 8));
    v.push_back(static_cast<uint8_t>(c >> 16));
    if (bits == 32) v.push_back(static_cast<uint8_t>(c >> 24));
  };
  for (uint32_t r = 0; r < h; ++r) {
    const uint32_t sy = topOrigin ? r : h - 1 - r;
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = px[sy * w + x];
      if (rle) {
        // A run of one for even columns, a raw packet of one for odd ones.
        v.push_back(x % 2 ? 0x00 : 0x80);
      }
      put(c);
    }
  }
  return v;
}

// DDS header for a FourCC or bit-mask format; data appended by the caller.
inline std::vector<uint8_t> DdsHeader(uint32_t w, uint32_t h, uint32_t fourcc, uint32_t bits, uint32_t rMask,
                                      uint32_t gMask, uint32_t bMask, uint32_t aMask, uint32_t caps2 = 0,
                                      uint32_t mips = 0) {
  std::vector<uint8_t> v = {'D', 'D', 'S', ' '};
  Put32(v, 124);
  Put32(v, 0x1007 | (mips ? 0x20000 : 0));
  Put32(v, h);
  Put32(v, w);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, mips);
  for (int i = 0; i < 11; ++i) Put32(v, 0);
  Put32(v, 32);
  Put32(v, fourcc ? 0x4 : (0x40 | (aMask ? 0x1 : 0)));
  Put32(v, fourcc);
  Put32(v, bits);
  Put32(v, rMask);
  Put32(v, gMask);
  Put32(v, bMask);
  Put32(v, aMask);
  Put32(v, 0x1000);
  Put32(v, caps2);
  Put32(v, 0);
  Put32(v, 0);
  Put32(v, 0);
  return v;
}

}  // namespace fixtures

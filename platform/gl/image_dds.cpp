// DDS decoding: DXT1/2/3/4/5 blocks and uncompressed bit-mask formats, plain or cube maps.
#include <algorithm>

#include "platform/gl/image_codec.h"
#include "platform/gl/image_reader.h"

namespace platform::gl {
namespace {

// Decodes the top level of a DDS image, or of the six faces of a cube map, into ARGB pixels.
// DecodeDds reads the header into a Layout, which LevelBytes uses to measure the data and
// DecodeLevel to unpack it. The size check in DecodeDds must come before DecodeLevel, which does
// no bounds checks on its source. Compressed data goes block by block through a 16-texel buffer,
// with colour filled in first and alpha laid over it.
constexpr uint32_t kHeaderBytes = 128;
constexpr uint32_t kFlagMipCount = 0x20000;
constexpr uint32_t kPfAlphaPixels = 0x1, kPfFourCC = 0x4, kPfRgb = 0x40, kPfLuminance = 0x20000, kPfAlpha = 0x2;
constexpr uint32_t kCaps2Cube = 0x200;
// Six bits, one for each cube face.
constexpr uint32_t kCaps2AllFaces = 0xFC00;

uint32_t Color565(uint32_t c) {
  return 0xFF000000u | (ExpandBits((c >> 11) & 31, 5) << 16) | (ExpandBits((c >> 5) & 63, 6) << 8) |
         ExpandBits(c & 31, 5);
}

// wa + wb must equal div, or a channel could pass 255 and spill into the next. Mixing 255 and 0
// with weights 2 and 1 over 3 gives 170.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb, uint32_t div) {
  uint32_t r = 0xFF000000u;
  for (int s = 0; s < 24; s += 8) r |= ((((a >> s) & 0xFF) * wa + ((b >> s) & 0xFF) * wb) / div) << s;
  return r;
}

// Colour part of a block: four palette entries, or three and transparent black for DXT1.
void DecodeColorBlock(const uint8_t* p, bool dxt1, uint32_t out[16]) {
  const uint32_t c0 = p[0] | (p[1] << 8), c1 = p[2] | (p[3] << 8);
  uint32_t pal[4] = {Color565(c0), Color565(c1), 0, 0};
  // The order of the two raw colours selects the mode. Only DXT1 has the three-colour one; the
  // other formats carry alpha separately and use four colours in either order.
  if (c0 > c1 || !dxt1) {
    pal[2] = Mix(pal[0], pal[1], 2, 1, 3);
    pal[3] = Mix(pal[0], pal[1], 1, 2, 3);
  } else {
    pal[2] = Mix(pal[0], pal[1], 1, 1, 2);
    pal[3] = 0;
  }
  // Two bits per texel, the first texel lowest: texel 5 uses bits 10 and 11.
  const uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t{p[7]} << 24);
  for (int i = 0; i < 16; ++i) out[i] = pal[(bits >> (2 * i)) & 3];
}

// Four bits per texel, low half of the byte first. Multiplying by 17 spreads 0..15 over 0..255, so
// 8 becomes 136. The colour bits already in out are kept.
void DecodeAlphaExplicit(const uint8_t* p, uint32_t out[16]) {
  for (int i = 0; i < 16; ++i) {
    const uint32_t a = (p[i / 2] >> ((i & 1) * 4)) & 0xF;
    out[i] = (out[i] & 0x00FFFFFFu) | ((a * 17) << 24);
  }
}

void DecodeAlphaInterpolated(const uint8_t* p, uint32_t out[16]) {
  uint32_t a[8] = {p[0], p[1]};
  if (a[0] > a[1]) {
    // Six steps between the end values: with 255 and 0, a[2] is 6 * 255 / 7 = 218.
    for (int i = 1; i < 7; ++i) a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
  } else {
    // In this order only four steps are made, and the last two entries are fixed at fully clear
    // and fully opaque. With 0 and 255, a[2] is 51.
    for (int i = 1; i < 5; ++i) a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
    a[6] = 0;
    a[7] = 255;
  }
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t{p[2 + i]} << (8 * i);
  // Three bits per texel from a 48-bit field, so texel 15 uses bits 45 to 47.
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0x00FFFFFFu) | (a[(bits >> (3 * i)) & 7] << 24);
}

// How the pixels are stored; compressed decides whether blockBytes or pixelBytes and the masks
// apply.
struct Layout {
  bool compressed = false;
  uint32_t blockBytes = 0;           // compressed
  uint32_t pixelBytes = 0;           // uncompressed
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
  bool luminance = false;
};

// Blocks cover 4x4 texels and a partly used one is stored whole: 5x5 in DXT1 takes 2 * 2 blocks,
// 32 bytes.
uint64_t LevelBytes(const Layout& l, uint64_t w, uint64_t h) {
  if (l.compressed) return ((w + 3) / 4) * ((h + 3) / 4) * l.blockBytes;
  return w * h * l.pixelBytes;
}

// src must hold LevelBytes(l, w, h) bytes and dst w * h pixels.
void DecodeLevel(const Layout& l, uint32_t fourcc, const uint8_t* src, uint32_t w, uint32_t h, uint32_t* dst) {
  if (l.compressed) {
    const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
    uint32_t block[16];
    for (uint32_t by = 0; by < bh; ++by) {
      for (uint32_t bx = 0; bx < bw; ++bx) {
        const uint8_t* b = src + (uint64_t{by} * bw + bx) * l.blockBytes;
        if (fourcc == format::DXT1) {
          DecodeColorBlock(b, true, block);
        } else {
          // Alpha is the first half of the block and colour the second. Colour is decoded first
          // because it overwrites whole texels, while the alpha functions change only the top
          // byte.
          DecodeColorBlock(b + 8, false, block);
          // DXT2 is read like DXT3, and DXT4 like DXT5; colours are not divided by alpha.
          if (fourcc == format::DXT2 || fourcc == format::DXT3)
            DecodeAlphaExplicit(b, block);
          else
            DecodeAlphaInterpolated(b, block);
        }
        for (uint32_t i = 0; i < 16; ++i) {
          const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
          // Drops the texels of edge blocks that lie outside the image: at width 5 the second
          // block gives only its first column.
          if (x < w && y < h) dst[uint64_t{y} * w + x] = block[i];
        }
      }
    }
    return;
  }
  for (uint64_t i = 0; i < uint64_t{w} * h; ++i) {
    const uint8_t* p = src + i * l.pixelBytes;
    uint32_t v = 0;
    // Puts the pixel together low byte first, for any size from 1 to 4 bytes.
    for (uint32_t k = 0; k < l.pixelBytes; ++k) v |= uint32_t{p[k]} << (8 * k);
    const uint32_t a = l.masks[3] ? MaskChannel(v, l.masks[3]) : 0xFF;
    uint32_t r, g, b;
    if (l.luminance) {
      r = g = b = MaskChannel(v, l.masks[0]);
    } else {
      r = MaskChannel(v, l.masks[0]);
      g = MaskChannel(v, l.masks[1]);
      b = MaskChannel(v, l.masks[2]);
    }
    dst[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// Goes by depth, red mask and presence of alpha. Other layouts are still decoded but reported as
// Unknown.
uint32_t NominalFormat(const Layout& l, uint32_t fourcc, uint32_t bits) {
  if (l.compressed) return fourcc;
  const uint32_t r = l.masks[0], a = l.masks[3];
  if (l.luminance) return a ? format::A8L8 : format::L8;
  if (bits == 32 && r == 0xFF0000) return a ? format::A8R8G8B8 : format::X8R8G8B8;
  if (bits == 24) return format::R8G8B8;
  if (bits == 16 && r == 0xF800) return format::R5G6B5;
  if (bits == 16 && r == 0x7C00) return a ? format::A1R5G5B5 : format::X1R5G5B5;
  if (bits == 16 && r == 0x0F00) return a ? format::A4R4G4B4 : format::X4R4G4B4;
  if (bits == 8 && r == 0 && a == 0xFF) return format::A8;
  return format::Unknown;
}

}  // namespace

// Needs just the first 116 bytes, up to the end of the second caps word, and checks nothing else
// of the header.
bool IsDdsCubeMap(const uint8_t* data, size_t size) {
  const ByteReader r(data, size);
  return r.Has(0, 116) && data[0] == 'D' && data[1] == 'D' && data[2] == 'S' && data[3] == ' ' &&
         (r.U32(112) & kCaps2Cube) != 0;
}

bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  const ByteReader r(data, size);
  // 128 bytes are the 4-byte signature and a header that states its own size as 124.
  if (!r.Has(0, kHeaderBytes) || r.U32(0) != FourCC('D', 'D', 'S', ' ') || r.U32(4) != 124) {
    error = "bad DDS: truncated or unknown header";
    return false;
  }
  const uint32_t flags = r.U32(8);
  const uint32_t height = r.U32(12), width = r.U32(16);
  const uint32_t pfFlags = r.U32(80), fourcc = r.U32(84), bits = r.U32(88);
  const uint32_t caps2 = r.U32(112);
  if (!CheckDimensions(width, height, error)) return false;

  Layout l;
  if (pfFlags & kPfFourCC) {
    if (fourcc == format::DXT1) {
      l.blockBytes = 8;
    } else if (fourcc == format::DXT2 || fourcc == format::DXT3 || fourcc == format::DXT4 || fourcc == format::DXT5) {
      // 8 bytes of alpha followed by 8 of colour.
      l.blockBytes = 16;
    } else {
      error = "unsupported DDS compression";
      return false;
    }
    l.compressed = true;
  } else if (pfFlags & (kPfRgb | kPfLuminance | kPfAlpha)) {
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      error = "unsupported DDS depth " + std::to_string(bits);
      return false;
    }
    l.pixelBytes = bits / 8;
    l.masks[0] = r.U32(92);
    l.masks[1] = r.U32(96);
    l.masks[2] = r.U32(100);
    // The alpha mask counts only when the flags announce alpha; otherwise pixels come out opaque.
    l.masks[3] = (pfFlags & (kPfAlphaPixels | kPfAlpha)) ? r.U32(104) : 0;
    l.luminance = (pfFlags & kPfLuminance) != 0;
  } else {
    error = "unsupported DDS pixel format";
    return false;
  }

  const bool cube = (caps2 & kCaps2Cube) != 0;
  int faces = 1;
  if (cube) {
    // Faces are found by multiplying faceBytes by their index, so a missing one would shift those
    // after it.
    if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces) {
      error = "unsupported DDS cube map without all six faces";
      return false;
    }
    if (width != height) {
      error = "bad DDS: cube faces are not square";
      return false;
    }
    faces = 6;
  }
  // Each face carries its whole mip chain; only the top level of each is kept.
  uint32_t mips = (flags & kFlagMipCount) ? std::max<uint32_t>(r.U32(28), 1) : 1;
  // Bounds the loop whatever count the file states; the longest accepted side, 16384, reaches 1
  // after 15 levels.
  mips = std::min<uint32_t>(mips, 32);
  uint64_t faceBytes = 0;
  uint64_t w = width, h = height;
  for (uint32_t m = 0; m < mips; ++m) {
    // A 4x4 DXT1 face with three levels takes 8 + 8 + 8 bytes, since the 2x2 and 1x1 levels still
    // fill a block.
    faceBytes += LevelBytes(l, w, h);
    if (w == 1 && h == 1) break;
    w = std::max<uint64_t>(w / 2, 1);
    h = std::max<uint64_t>(h / 2, 1);
  }
  const uint64_t topBytes = LevelBytes(l, width, height);
  // The smaller levels of the last face are never read, so a file cut short there is still
  // accepted.
  const uint64_t needed = cube ? faceBytes * (faces - 1) + topBytes : topBytes;
  // The header check above guarantees size >= kHeaderBytes, so the subtraction cannot wrap.
  if (needed > size - kHeaderBytes) {
    error = "bad DDS: pixel data shorter than " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  const uint64_t facePixels = uint64_t{width} * height;
  out.pixels.resize(facePixels * faces);
  for (int f = 0; f < faces; ++f)
    DecodeLevel(l, fourcc, data + kHeaderBytes + faceBytes * f, width, height, out.pixels.data() + facePixels * f);
  out.width = width;
  out.height = height;
  out.cube = cube;
  out.format = NominalFormat(l, fourcc, bits);
  return true;
}

}  // namespace platform::gl

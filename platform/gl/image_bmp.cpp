// BMP decoding: 1/4/8-bit palettes, 16/24/32-bit direct colour, plain or with bit fields.
#include "platform/gl/image_codec.h"
#include "platform/gl/image_reader.h"

namespace platform::gl {

// Decodes a BMP file into ARGB pixels with rows from the top. The header gives size, depth and
// compression; these choose the channel masks or the palette, and one loop then turns stored
// pixels into colours. The checks come before the pixels are allocated, so a failure leaves out
// empty and gives a reason in error.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  const ByteReader r(data, size);
  if (!r.Has(0, 18) || data[0] != 'B' || data[1] != 'M') {
    error = "bad BMP: truncated header";
    return false;
  }
  const uint32_t pixelOffset = r.U32(10);
  const uint32_t headerSize = r.U32(14);
  if (headerSize < 12 || !r.Has(14, headerSize)) {
    error = "bad BMP: truncated info header";
    return false;
  }
  int64_t width, height;
  uint32_t bpp, compression = 0, colorsUsed = 0;
  // The 12-byte core header has 16-bit sizes and no compression or colour count, so those keep
  // their zero defaults.
  if (headerSize == 12) {
    width = r.U16(18);
    height = static_cast<int16_t>(r.U16(20));
    bpp = r.U16(24);
  } else if (headerSize >= 40) {
    width = static_cast<int32_t>(r.U32(18));
    height = static_cast<int32_t>(r.U32(22));
    bpp = r.U16(28);
    compression = r.U32(30);
    colorsUsed = r.U32(46);
  } else {
    error = "bad BMP: unknown info header size " + std::to_string(headerSize);
    return false;
  }
  const bool topDown = height < 0;
  // The 64-bit type makes this hold for the lowest 32-bit value too: -2147483648 becomes
  // 2147483648, which CheckDimensions then rejects.
  if (topDown) height = -height;
  // The width is tested before the cast, since a negative one would turn into a huge unsigned
  // number and give a misleading message.
  if (width <= 0 || !CheckDimensions(static_cast<uint64_t>(width), static_cast<uint64_t>(height), error)) {
    if (width <= 0) error = "bad BMP: width " + std::to_string(width);
    return false;
  }
  uint32_t masks[4] = {0, 0, 0, 0};  // r, g, b, a
  if (compression == 3 || compression == 6) {
    const size_t at = 14 + 40;  // after a 40-byte header, or inside the larger ones
    if (!r.Has(at, 12)) {
      error = "bad BMP: truncated bit fields";
      return false;
    }
    masks[0] = r.U32(at);
    masks[1] = r.U32(at + 4);
    masks[2] = r.U32(at + 8);
    if (compression == 6 || headerSize >= 56) masks[3] = r.U32(at + 12);
  } else if (compression != 0) {
    error = "unsupported BMP compression " + std::to_string(compression);
    return false;
  } else if (bpp == 16) {
    // Five bits per channel. The top bit belongs to no mask, so these pixels come out opaque.
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32 || bpp == 24) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    error = "unsupported BMP depth " + std::to_string(bpp);
    return false;
  }

  // Palette: entries of 3 bytes after a core header, 4 bytes otherwise.
  uint32_t palette[256] = {};
  uint32_t paletteSize = 0;
  if (bpp <= 8) {
    // A count of zero means the full palette for the depth, 16 entries at 4 bits.
    paletteSize = colorsUsed ? colorsUsed : (1u << bpp);
    if (paletteSize > 256) paletteSize = 256;
    const size_t entry = headerSize == 12 ? 3 : 4;
    const size_t at = 14 + headerSize;
    for (uint32_t i = 0; i < paletteSize; ++i) {
      // Three bytes are enough for either entry size, as the fourth is not read.
      if (!r.Has(at + i * entry, 3)) {
        error = "bad BMP: truncated palette";
        return false;
      }
      const uint8_t* p = r.At(at + i * entry);
      // Entries are stored blue, green, red; alpha is set to opaque.
      palette[i] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
  }

  const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes.
  const uint64_t rowBytes = ((w * bpp + 31) / 32) * 4;
  // The offset is compared first so that size - pixelOffset cannot wrap around.
  if (pixelOffset > size || rowBytes * h > size - pixelOffset) {
    error = "bad BMP: pixel data shorter than " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  out.pixels.resize(w * h);
  const bool hasAlpha = masks[3] != 0;
  for (uint64_t y = 0; y < h; ++y) {
    const uint8_t* row = data + pixelOffset + rowBytes * y;
    const uint64_t dy = topDown ? y : h - 1 - y;
    uint32_t* dst = out.pixels.data() + dy * w;
    for (uint64_t x = 0; x < w; ++x) {
      uint32_t c;
      if (bpp <= 8) {
        const uint64_t bit = x * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
        // high half of the byte, x = 1 shifts by 0 and takes the low half.
        const uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index beyond a short palette gives opaque black.
        c = index < paletteSize ? palette[index] : 0xFF000000u;
      } else {
        uint32_t v;
        if (bpp == 16)
          v = row[x * 2] | (row[x * 2 + 1] << 8);
        else if (bpp == 24)
          v = row[x * 3] | (row[x * 3 + 1] << 8) | (uint32_t{row[x * 3 + 2]} << 16);
        else
          v = row[x * 4] | (row[x * 4 + 1] << 8) | (uint32_t{row[x * 4 + 2]} << 16) | (uint32_t{row[x * 4 + 3]} << 24);
        const uint32_t a = hasAlpha ? MaskChannel(v, masks[3]) : 0xFF;
        c = (a << 24) | (MaskChannel(v, masks[0]) << 16) | (MaskChannel(v, masks[1]) << 8) | MaskChannel(v, masks[2]);
      }
      dst[x] = c;
    }
  }
  out.width = static_cast<uint32_t>(w);
  out.height = static_cast<uint32_t>(h);
  out.format = hasAlpha ? format::A8R8G8B8 : format::X8R8G8B8;
  if (bpp == 16) out.format = hasAlpha ? format::A1R5G5B5 : format::X1R5G5B5;
  return true;
}

}  // namespace platform::gl

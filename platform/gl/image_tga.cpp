// TGA decoding: colour-mapped, true-colour and grey images, plain or run-length encoded.
#include <algorithm>

#include "platform/gl/image_codec.h"
#include "platform/gl/image_reader.h"

namespace platform::gl {
namespace {

// Decodes a TGA held in memory into 32-bit ARGB words, top row first and left to right. DecodeTga
// checks the header, loads the colour map if there is one, unpacks the pixels in file order into a
// buffer, then copies them to the output with the origin moved to the top left. ReadColor turns
// one stored little-endian value into ARGB, for colour map entries and direct pixels alike. The
// output is filled only after the last check, so a failed decode leaves it empty.
uint32_t ReadColor(const uint8_t* p, uint32_t bits, bool gray) {
  switch (bits) {
    case 8: return gray ? (0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[0]} << 8) | p[0]) : p[0];
    case 15:
    case 16: {
      const uint32_t v = p[0] | (p[1] << 8);
      // Bit 15 is alpha only at depth 16; a 15-bit value is opaque. For example, 0x7C00 at 15 bits
      // has red 31, which expands to 255, and gives 0xFFFF0000.
      const uint32_t a = bits == 16 ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
      return (a << 24) | (ExpandBits((v >> 10) & 31, 5) << 16) | (ExpandBits((v >> 5) & 31, 5) << 8) |
             ExpandBits(v & 31, 5);
    }
    case 24: return 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    default: return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  }
}

}  // namespace

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  const ByteReader r(data, size);
  if (!r.Has(0, 18)) {
    error = "bad TGA: truncated header";
    return false;
  }
  const uint32_t idLength = r.U8(0);
  const uint32_t mapType = r.U8(1);
  const uint32_t type = r.U8(2);
  const uint32_t mapFirst = r.U16(3), mapLength = r.U16(5), mapBits = r.U8(7);
  const uint32_t width = r.U16(12), height = r.U16(14);
  const uint32_t bits = r.U8(16), descriptor = r.U8(17);
  const bool rle = type >= 9;
  // Run-length types sit 8 above their plain forms, so type 10 becomes base 2, true colour. Type 8
  // stays 8 and is refused below.
  const uint32_t base = rle ? type - 8 : type;
  if (base != 1 && base != 2 && base != 3) {
    error = "bad TGA: image type " + std::to_string(type);
    return false;
  }
  // Only a colour-mapped image must have a map, but the others may carry one, which is then read
  // and stepped over.
  if (mapType > 1 || (base == 1 && mapType != 1)) {
    error = "bad TGA: colour map type " + std::to_string(mapType);
    return false;
  }
  const bool gray = base == 3;
  const bool bitsOk = base == 1 ? bits == 8 : gray ? bits == 8 : (bits == 15 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) {
    error = "unsupported TGA depth " + std::to_string(bits);
    return false;
  }
  if (!CheckDimensions(width, height, error)) return false;

  size_t at = 18 + idLength;
  std::vector<uint32_t> palette;
  if (mapType == 1) {
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) {
      error = "unsupported TGA colour map depth " + std::to_string(mapBits);
      return false;
    }
    // Rounds up to whole bytes, so a 15-bit entry takes 2.
    const size_t entry = (mapBits + 7) / 8;
    // At does no bounds check of its own, so this one test has to cover every entry the loop
    // reads.
    if (!r.Has(at, entry * mapLength)) {
      error = "bad TGA: truncated colour map";
      return false;
    }
    palette.resize(mapLength);
    for (uint32_t i = 0; i < mapLength; ++i) palette[i] = ReadColor(r.At(at + i * entry), mapBits, false);
    at += entry * mapLength;
  }

  const size_t bpp = (bits + 7) / 8;
  const uint64_t count = uint64_t{width} * height;
  // An RLE packet of at most 1 + bpp bytes yields up to 128 pixels; anything that could not
  // fill the image is rejected before allocating it.
  const uint64_t available = size - std::min(size, at);
  // For plain data this is the exact size, and the copy loop relies on it. For run-length data it
  // is only a lower bound: 100x100 needs at least 79 bytes, as 78 * 128 is 9984. The packet loop
  // therefore checks again as it goes.
  if (rle ? count > available * 128 : count * bpp > available) {
    error = "bad TGA: pixel data shorter than " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  auto convert = [&](const uint8_t* p) -> uint32_t {
    if (base == 1) {
      const uint32_t index = p[0];
      // The map may start at an index above 0: with mapFirst 16, index 18 takes palette[2].
      // Indices outside the map become opaque black.
      return (index >= mapFirst && index - mapFirst < palette.size()) ? palette[index - mapFirst] : 0xFF000000u;
    }
    return ReadColor(p, bits, gray);
  };

  std::vector<uint32_t> pixels(count);
  if (!rle) {
    for (uint64_t i = 0; i < count; ++i) pixels[i] = convert(r.At(at + i * bpp));
  } else {
    uint64_t i = 0;
    while (i < count) {
      if (!r.Has(at, 1)) {
        error = "bad TGA: run-length data ends early";
        return false;
      }
      const uint32_t header = r.U8(at++);
      // The low seven bits hold the count less one, so 0x85 is a run of 6 pixels. Clipping to
      // count - i keeps an overlong last packet from writing past the buffer.
      const uint64_t n = std::min<uint64_t>((header & 0x7F) + 1, count - i);
      if (header & 0x80) {
        if (!r.Has(at, bpp)) {
          error = "bad TGA: run-length data ends early";
          return false;
        }
        const uint32_t c = convert(r.At(at));
        at += bpp;
        for (uint64_t k = 0; k < n; ++k) pixels[i++] = c;
      } else {
        // Tests the packet's full length, even where n was clipped and fewer pixels are used.
        if (!r.Has(at, bpp * ((header & 0x7F) + 1))) {
          error = "bad TGA: run-length data ends early";
          return false;
        }
        for (uint64_t k = 0; k < n; ++k) pixels[i++] = convert(r.At(at + k * bpp));
        at += bpp * ((header & 0x7F) + 1);
      }
    }
  }

  // Origin: bottom-left unless bit 5 is set; bit 4 mirrors horizontally.
  const bool topDown = (descriptor & 0x20) != 0;
  const bool rightToLeft = (descriptor & 0x10) != 0;
  out.pixels.resize(count);
  for (uint32_t y = 0; y < height; ++y) {
    // With a bottom-left origin and height 4, output row 0 comes from stored row 3.
    const uint32_t sy = topDown ? y : height - 1 - y;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t sx = rightToLeft ? width - 1 - x : x;
      out.pixels[uint64_t{y} * width + x] = pixels[uint64_t{sy} * width + sx];
    }
  }
  out.width = width;
  out.height = height;
  const uint32_t alphaBits = descriptor & 0x0F;
  // The pixels are 32-bit words in every case; the format records what the file stored. The
  // descriptor's alpha count matters only for 16-bit images.
  if (bits == 32 || (base == 1 && mapBits == 32))
    out.format = format::A8R8G8B8;
  else if (bits == 16 && alphaBits > 0)
    out.format = format::A1R5G5B5;
  else if (bits == 15 || bits == 16)
    out.format = format::X1R5G5B5;
  else
    out.format = format::X8R8G8B8;
  // A 16-bit image without alpha bits is opaque whatever its top bits say.
  if (out.format == format::X1R5G5B5)
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return true;
}

}  // namespace platform::gl

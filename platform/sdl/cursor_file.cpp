// Cursor file parsing: icon directories with DIB images (1/4/8/24/32 bits), and RIFF "ACON" animations.
#include "platform/sdl/cursor_file.h"

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Turns the bytes of a Windows cursor file into ARGB frames and a list of timed steps.
// ParseCursorFile sends RIFF data to ParseAni, which walks the chunks and gives the body of each
// 'icon' chunk to ParseIconImage; other data goes to ParseIconImage directly. That function picks
// one image from the directory and has DecodeDib unpack it. The little-endian readers do no bounds
// checks, so sizes and offsets must be checked before the bytes they cover are read. A failed
// check returns false through Fail, and its message travels up to the caller.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
// Signed because a DIB may store a negative height; read as unsigned it would look like a huge
// one.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// Makes a chunk id fit for an error message: bytes outside printable ASCII become '?', since a
// damaged file can hold anything there.
std::string FourCC(const uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back((p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?');
  return s;
}

// Always returns false, so a check can set the message and leave the function in one statement.
bool Fail(std::string& error, const std::string& why) {
  error = why;
  return false;
}

// One DIB (BITMAPINFOHEADER, palette, colour rows, mask rows) into ARGB pixels.
bool DecodeDib(const uint8_t* p, size_t size, CursorFrame& out, std::string& error) {
  // Tested before the header size: the first four signature bytes would otherwise be read as an
  // enormous size and give a misleading message.
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(p, kPng, 8) == 0) return Fail(error, "PNG cursor images are not supported");
  if (size < 40) return Fail(error, "bitmap header truncated");
  const uint32_t headerSize = U32(p);
  // At least 40 bytes covers the fields read below, the last of which ends at byte 36. The upper
  // bound keeps the palette offset derived from it meaningful.
  if (headerSize < 40 || headerSize > size) return Fail(error, "bad bitmap header size");
  const int32_t width = I32(p + 4);
  const int32_t dibHeight = I32(p + 8);
  const uint16_t bpp = U16(p + 14);
  const uint32_t compression = U32(p + 16);
  const uint32_t colorsUsed = U32(p + 32);
  if (width <= 0 || width > kMaxCursorSide) return Fail(error, "bad bitmap width " + std::to_string(width));
  // The stored height counts colour rows and mask rows together, so a 32-pixel cursor says 64. An
  // odd value cannot be split, and negative (top-down) heights are refused.
  if (dibHeight <= 0 || dibHeight % 2 != 0 || dibHeight / 2 > kMaxCursorSide)
    return Fail(error, "bad bitmap height " + std::to_string(dibHeight));
  const int height = dibHeight / 2;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
    return Fail(error, "unsupported bit depth " + std::to_string(bpp));
  size_t offset = headerSize;
  if (compression == 3 && bpp == 32) {
    // Longer headers hold the channel masks inside themselves, so only the 40-byte form needs the
    // extra 12 bytes skipped.
    if (headerSize == 40) offset += 12;  // channel masks follow a short header; the usual BGRA is assumed
  } else if (compression != 0) {
    return Fail(error, "compressed bitmaps are not supported");
  }
  uint32_t paletteCount = 0;
  if (bpp <= 8) {
    const uint32_t maxColors = 1u << bpp;
    // Zero means a full palette: at 4 bits that is 16 entries, or 64 bytes, before the pixels.
    paletteCount = colorsUsed ? colorsUsed : maxColors;
    if (paletteCount > maxColors) return Fail(error, "palette larger than the bit depth allows");
  }
  const size_t paletteOffset = offset;
  offset += static_cast<size_t>(paletteCount) * 4;
  // Rows are padded to whole 4-byte units. A 24-bit row 10 pixels wide has 240 bits: (240 + 31) /
  // 32 = 8 units, so 32 bytes rather than 30. The mask below follows the same rule at 1 bit per
  // pixel.
  const size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t xorOffset = offset;
  const size_t andOffset = xorOffset + xorStride * height;
  if (offset > size || andOffset > size) return Fail(error, "bitmap pixels truncated");
  // Only 32-bit images may come without a mask, as they can carry transparency in their alpha
  // bytes.
  const bool hasMask = andOffset + andStride * height <= size;
  if (!hasMask && bpp != 32) return Fail(error, "bitmap mask truncated");

  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * height, 0);
  bool anyAlpha = false;
  // A 32-bit image whose alpha bytes are all zero is taken as having no alpha. Using those zeros
  // would make the whole cursor invisible, so its pixels start opaque and the mask, if present,
  // decides.
  if (bpp == 32) {
    for (int y = 0; y < height && !anyAlpha; ++y)
      for (int x = 0; x < width; ++x)
        if (p[xorOffset + xorStride * y + x * 4 + 3]) {
          anyAlpha = true;
          break;
        }
  }
  for (int y = 0; y < height; ++y) {
    const int srcRow = height - 1 - y;  // rows are stored bottom-up
    const uint8_t* row = p + xorOffset + xorStride * srcRow;
    const uint8_t* mask = hasMask ? p + andOffset + andStride * srcRow : nullptr;
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 0xFF;
      if (bpp == 32 || bpp == 24) {
        const uint8_t* px = row + x * (bpp / 8);
        rgb = (static_cast<uint32_t>(px[2]) << 16) | (static_cast<uint32_t>(px[1]) << 8) | px[0];
        if (bpp == 32 && anyAlpha) alpha = px[3];
      } else {
        uint32_t index = 0;
        // Packed pixels start at the high bits. At 4 bits, x = 3 is the low half of byte 1; at 1
        // bit, x = 10 is bit 5 of byte 1.
        if (bpp == 8)
          index = row[x];
        else if (bpp == 4)
          index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
        else
          index = (row[x / 8] >> (7 - x % 8)) & 0x01;
        // A palette may be shorter than the depth allows: with 10 entries, index 12 reads no
        // colour and the pixel stays black.
        if (index < paletteCount) {
          const uint8_t* c = p + paletteOffset + index * 4;
          rgb = (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[1]) << 8) | c[0];
        }
      }
      // The mask counts only when no alpha was found; otherwise the alpha byte alone sets the
      // transparency.
      const bool masked = mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
      if (!anyAlpha && masked) {
        // A masked black pixel is transparent; a masked coloured one inverts the screen,
        // which a colour cursor cannot do: it is drawn black so that it stays visible.
        if (rgb == 0)
          alpha = 0;
        else
          rgb = 0;
      }
      out.argb[static_cast<size_t>(y) * width + x] = (alpha << 24) | rgb;
    }
  }
  return true;
}

}  // namespace

// Also called for each animation frame, so offsets count from the start of the given block, not of
// the whole file. On failure the frame is left empty.
bool ParseIconImage(const uint8_t* data, size_t size, CursorFrame& out, std::string& error) {
  out = CursorFrame();
  if (!data || size < 6) return Fail(error, "icon directory truncated");
  const uint16_t reserved = U16(data);
  const uint16_t type = U16(data + 2);
  const uint16_t count = U16(data + 4);
  if (reserved != 0 || (type != 1 && type != 2)) return Fail(error, "not a cursor or icon file");
  if (count == 0) return Fail(error, "icon directory has no images");
  if (6 + static_cast<size_t>(count) * 16 > size) return Fail(error, "icon directory entries truncated");
  // The image nearest the usual cursor size of 32 pixels, as the system would pick.
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    // The width is one byte, so 256 is stored as 0.
    const int w = e[0] ? e[0] : 256;
    const int distance = std::abs(w - 32);
    // Strictly less, so the earlier entry wins a tie: widths 16 and 48 are both 16 away from 32,
    // and whichever comes first is used.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  const uint8_t* e = data + 6 + best * 16;
  const uint32_t bytes = U32(e + 8);
  const uint32_t offset = U32(e + 12);
  // Comparing with size - offset, after offset is known to fit, avoids a sum that could wrap
  // around.
  if (offset > size || bytes > size - offset) return Fail(error, "icon image lies outside the file");
  if (!DecodeDib(data + offset, bytes, out, error)) {
    out = CursorFrame();
    return false;
  }
  // Only cursors (type 2) keep a hotspot in these entry fields; icons use them for other data and
  // stay at 0,0.
  if (type == 2) {
    out.hotX = U16(e + 4);
    out.hotY = U16(e + 6);
    // Keeps the hotspot inside the image: 40 in a 32-pixel-wide frame becomes 31.
    if (out.hotX >= out.width) out.hotX = out.width - 1;
    if (out.hotY >= out.height) out.hotY = out.height - 1;
  }
  return true;
}

namespace {

// View into the file's bytes, owning nothing; a null data pointer means the chunk was not found.
struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Needs at least 12 bytes with the RIFF and ACON tags already checked. Chunks are gathered first
// and checked against each other after the loop, so they may come in any order. A failure can
// leave out partly filled; ParseCursorFile clears it.
bool ParseAni(const uint8_t* data, size_t size, CursorAnimation& out, std::string& error) {
  // The RIFF length is trusted only as far as the file goes.
  size_t end = 8 + static_cast<size_t>(U32(data + 4));
  if (end > size) end = size;
  Span anih, rate, seq;
  bool haveFrames = false;
  // Skips the RIFF tag, the length and the ACON tag, 4 bytes each.
  size_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* id = data + pos;
    const size_t chunkSize = U32(data + pos + 4);
    const size_t body = pos + 8;
    // The loop condition ensures body <= end, so the subtraction cannot wrap.
    if (chunkSize > end - body) return Fail(error, "chunk '" + FourCC(id) + "' runs past the end of the file");
    if (std::memcmp(id, "anih", 4) == 0) {
      anih = {data + body, chunkSize};
    } else if (std::memcmp(id, "rate", 4) == 0) {
      rate = {data + body, chunkSize};
    } else if (std::memcmp(id, "seq ", 4) == 0) {
      seq = {data + body, chunkSize};
    } else if (std::memcmp(id, "LIST", 4) == 0 && chunkSize >= 4 && std::memcmp(data + body, "fram", 4) == 0) {
      if (haveFrames) return Fail(error, "more than one frame list");
      haveFrames = true;
      size_t sub = body + 4;
      const size_t listEnd = body + chunkSize;
      while (sub + 8 <= listEnd) {
        const size_t subSize = U32(data + sub + 4);
        if (subSize > listEnd - (sub + 8)) return Fail(error, "frame chunk runs past its list");
        // Other chunks in the list are stepped over and do not count as frames.
        if (std::memcmp(data + sub, "icon", 4) == 0) {
          if (out.frames.size() >= static_cast<size_t>(kMaxCursorFrames)) return Fail(error, "too many frames");
          CursorFrame frame;
          std::string why;
          if (!ParseIconImage(data + sub + 8, subSize, frame, why))
            return Fail(error, "frame " + std::to_string(out.frames.size()) + ": " + why);
          out.frames.push_back(std::move(frame));
        }
        // Chunks start at even offsets, and the padding byte is not in the stored size: a 5-byte
        // body advances 8 + 5 + 1 = 14.
        sub += 8 + subSize + (subSize & 1);
      }
    }
    pos = body + chunkSize + (chunkSize & 1);
  }
  // 36 bytes reach just past the flags, the last field read here.
  if (!anih.data || anih.size < 36) return Fail(error, "missing or short 'anih' header");
  const uint32_t frameCount = U32(anih.data + 4);
  uint32_t stepCount = U32(anih.data + 8);
  const uint32_t displayRate = U32(anih.data + 28);
  const uint32_t flags = U32(anih.data + 32);
  if (!(flags & 1)) return Fail(error, "raw bitmap frames are not supported");
  if (frameCount == 0 || frameCount > static_cast<uint32_t>(kMaxCursorFrames))
    return Fail(error, "bad frame count " + std::to_string(frameCount));
  if (out.frames.size() != frameCount)
    return Fail(error, "header declares " + std::to_string(frameCount) + " frames, file holds " +
                           std::to_string(out.frames.size()));
  const bool sequenced = (flags & 2) != 0;
  // Without a sequence the header's step count is ignored and each frame is shown once, in file
  // order.
  if (!sequenced) stepCount = frameCount;
  if (stepCount == 0 || stepCount > static_cast<uint32_t>(kMaxCursorSteps))
    return Fail(error, "bad step count " + std::to_string(stepCount));
  out.sequence.resize(stepCount);
  out.jiffies.resize(stepCount);
  if (sequenced) {
    // stepCount is at most 1024 by now, so the multiplication cannot overflow.
    if (!seq.data || seq.size < stepCount * 4u) return Fail(error, "missing or short 'seq ' chunk");
    for (uint32_t i = 0; i < stepCount; ++i) {
      const uint32_t index = U32(seq.data + i * 4);
      // Indices are checked here so that later lookups in frames stay in range.
      if (index >= frameCount) return Fail(error, "sequence names frame " + std::to_string(index));
      out.sequence[i] = static_cast<int>(index);
    }
  } else {
    for (uint32_t i = 0; i < stepCount; ++i) out.sequence[i] = static_cast<int>(i);
  }
  // The chunk is optional: without it all steps last the header's display rate. One that is
  // present must cover every step.
  if (rate.data && rate.size < stepCount * 4u) return Fail(error, "short 'rate' chunk");
  for (uint32_t i = 0; i < stepCount; ++i) {
    uint32_t j = rate.data ? U32(rate.data + i * 4) : displayRate;
    if (j == 0) j = 1;                 // a zero step would spin the animation
    if (j > 60u * 60u) j = 60u * 60u;  // an hour is as long as a step needs to be
    out.jiffies[i] = static_cast<int>(j);
  }
  return true;
}

}  // namespace

bool ParseCursorFile(const uint8_t* data, size_t size, CursorAnimation& out, std::string& error) {
  out = CursorAnimation();
  error.clear();
  if (!data || size == 0) return Fail(error, "empty file");
  bool ok;
  // The size check covers both tag comparisons here and the length field that ParseAni reads.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0) {
    if (std::memcmp(data + 8, "ACON", 4) != 0) return Fail(error, "RIFF file is not an animated cursor");
    ok = ParseAni(data, size, out, error);
  } else {
    CursorFrame frame;
    ok = ParseIconImage(data, size, frame, error);
    if (ok) {
      out.frames.push_back(std::move(frame));
      out.sequence = {0};
      // Zero is allowed here, unlike in ParseAni, because a single step never gives way to
      // another.
      out.jiffies = {0};
    }
  }
  // Drops any frames gathered before the failure, so callers never see half an animation.
  if (!ok) out = CursorAnimation();
  return ok;
}

}  // namespace platform

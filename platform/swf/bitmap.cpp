// Bitmap tags to images for the render handler: JPEG through libjpeg, PNG in JPEG tags,
// and the zlib-packed lossless formats.
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/gl/image_codec.h"
#include "platform/swf/movie_data.h"
#include "platform/swf/reader.h"

namespace swf {
namespace {

// Older writers put an end-of-image plus start-of-image pair before the real stream, and
// JPEG2 data often joins its tables and image as two streams; both pairs go.
std::vector<uint8_t> JoinJpeg(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(data, data + size);
  if (out.size() >= 4 && out[0] == 0xFF && out[1] == 0xD9 && out[2] == 0xFF && out[3] == 0xD8)
    out.erase(out.begin(), out.begin() + 4);
  // Starts past the stream's own two-byte start marker and removes only the first joint: FF D8
  // tables FF D9 FF D8 image FF D9 becomes one stream with one start and one end.
  for (size_t i = 2; i + 3 < out.size(); ++i) {
    if (out[i] == 0xFF && out[i + 1] == 0xD9 && out[i + 2] == 0xFF && out[i + 3] == 0xD8) {
      out.erase(out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i) + 4);
      break;
    }
  }
  return out;
}

// Succeeds only when exactly expected bytes were written. Z_BUF_ERROR passes too, since zlib
// reports it when the stream holds more than out has room for: out is then full and the surplus is
// dropped. A stream that ends early leaves len short and fails.
bool Inflate(const uint8_t* data, size_t size, size_t expected, std::vector<uint8_t>& out) {
  out.assign(expected, 0);
  uLongf len = static_cast<uLongf>(expected);
  const int rc = uncompress(out.data(), &len, data, static_cast<uLong>(size));
  return (rc == Z_OK || rc == Z_BUF_ERROR) && len == expected;
}

// Chooses by the leading bytes, not by the tag code, so a PNG inside a JPEG tag decodes;
// everything else goes to the JPEG decoder.
bool Decode(const std::vector<uint8_t>& bytes, platform::gl::DecodedImage& image, std::string& error) {
  if (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
    return platform::gl::DecodePng(bytes.data(), bytes.size(), image, error);
  return platform::gl::DecodeJpeg(bytes.data(), bytes.size(), image, error);
}

// Splits 0xAARRGGBB pixels into bytes for the handler: 0xFF102030 gives 10 20 30. Opacity comes
// only from alpha, which must hold one byte per pixel; the pixel's own top byte is ignored. With
// no handler the result still carries the size, but no bitmap.
std::shared_ptr<BitmapDef> FromArgb(const platform::gl::DecodedImage& image, const uint8_t* alpha) {
  auto def = std::make_shared<BitmapDef>();
  def->width = static_cast<int>(image.width);
  def->height = static_cast<int>(image.height);
  RenderHandler* handler = GetRenderHandler();
  if (!handler) return def;
  const size_t n = static_cast<size_t>(image.width) * image.height;
  if (alpha) {
    ImageRgba rgba{def->width, def->height, def->width * 4, std::vector<uint8_t>(n * 4)};
    for (size_t i = 0; i < n; ++i) {
      const uint32_t p = image.pixels[i];
      rgba.data[i * 4] = static_cast<uint8_t>(p >> 16);
      rgba.data[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
      rgba.data[i * 4 + 2] = static_cast<uint8_t>(p);
      rgba.data[i * 4 + 3] = alpha[i];
    }
    def->bitmap = handler->CreateBitmapRgba(rgba);
  } else {
    ImageRgb rgb{def->width, def->height, def->width * 3, std::vector<uint8_t>(n * 3)};
    for (size_t i = 0; i < n; ++i) {
      const uint32_t p = image.pixels[i];
      rgb.data[i * 3] = static_cast<uint8_t>(p >> 16);
      rgb.data[i * 3 + 1] = static_cast<uint8_t>(p >> 8);
      rgb.data[i * 3 + 2] = static_cast<uint8_t>(p);
    }
    def->bitmap = handler->CreateBitmapRgb(rgb);
  }
  return def;
}

std::shared_ptr<BitmapDef> Lossless(Reader& r, bool withAlpha, std::string& error) {
  const int format = r.U8();
  const int width = r.U16(), height = r.U16();
  int tableSize = 0;
  // The byte stores the colour count less one, so 255 means a table of 256.
  if (format == 3) tableSize = r.U8() + 1;
  if (r.Failed()) return error = "lossless bitmap header runs past the tag", nullptr;
  // Checked before anything is sized from the header. The product is taken in 64 bits because
  // 65535 x 65535 does not fit an int.
  if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxBitmapPixels)
    return error = "lossless bitmap of " + std::to_string(width) + "x" + std::to_string(height), nullptr;
  size_t rowBytes = 0, tableBytes = 0;
  if (format == 3) {
    // Rows are padded to a multiple of four bytes: a width of 5 takes 8. Without the padding each
    // later row would be read from the wrong place.
    rowBytes = (static_cast<size_t>(width) + 3) & ~size_t{3};
    tableBytes = static_cast<size_t>(tableSize) * (withAlpha ? 4 : 3);
  } else if (format == 4 && !withAlpha) {
    rowBytes = (static_cast<size_t>(width) * 2 + 3) & ~size_t{3};
  } else if (format == 5) {
    rowBytes = static_cast<size_t>(width) * 4;
  } else {
    return error = "lossless bitmap format " + std::to_string(format), nullptr;
  }
  std::vector<uint8_t> raw;
  // The colour table and the rows are packed as one stream, table first, so row 0 starts at
  // tableBytes.
  if (!Inflate(r.Here(), r.Left(), tableBytes + rowBytes * height, raw))
    return error = "lossless bitmap data does not inflate to its size", nullptr;
  platform::gl::DecodedImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.pixels.resize(static_cast<size_t>(width) * height);
  std::vector<uint8_t> alpha(withAlpha ? image.pixels.size() : 0);
  for (int yy = 0; yy < height; ++yy) {
    const uint8_t* row = raw.data() + tableBytes + rowBytes * yy;
    for (int xx = 0; xx < width; ++xx) {
      uint32_t r8 = 0, g8 = 0, b8 = 0, a8 = 255;
      if (format == 3) {
        const int idx = row[xx];
        // An index past the table must not read into the rows behind it; such a pixel stays black,
        // transparent with alpha and opaque without.
        if (idx < tableSize) {
          const uint8_t* e = raw.data() + idx * (withAlpha ? 4 : 3);
          r8 = e[0];
          g8 = e[1];
          b8 = e[2];
          if (withAlpha) a8 = e[3];
        } else {
          a8 = withAlpha ? 0 : 255;
        }
      } else if (format == 4) {
        // Big-endian, five bits a colour, top bit unused. Each is scaled so that 31 becomes 255
        // and 16 becomes 131.
        const uint32_t v = (row[xx * 2] << 8) | row[xx * 2 + 1];
        r8 = ((v >> 10) & 31) * 255 / 31;
        g8 = ((v >> 5) & 31) * 255 / 31;
        b8 = (v & 31) * 255 / 31;
      } else {
        const uint8_t* p = row + xx * 4;
        // The first of the four bytes counts only with alpha; otherwise it is skipped and the
        // pixel stays opaque.
        if (withAlpha) a8 = p[0];
        r8 = p[1];
        g8 = p[2];
        b8 = p[3];
      }
      // Lossless2 keeps colours premultiplied; the handler blends straight alpha.
      if (withAlpha && a8 > 0 && a8 < 255) {
        // Red 64 at alpha 128 becomes 127. A colour larger than its alpha would pass 255 and spill
        // into the neighbouring channel, hence the cap; alpha 0 is left out above because it would
        // divide by zero.
        r8 = std::min<uint32_t>(255, r8 * 255 / a8);
        g8 = std::min<uint32_t>(255, g8 * 255 / a8);
        b8 = std::min<uint32_t>(255, b8 * 255 / a8);
      }
      const size_t i = static_cast<size_t>(yy) * width + xx;
      image.pixels[i] = (a8 << 24) | (r8 << 16) | (g8 << 8) | b8;
      if (withAlpha) alpha[i] = static_cast<uint8_t>(a8);
    }
  }
  return FromArgb(image, withAlpha ? alpha.data() : nullptr);
}

}  // namespace

// Returns null with error set on failure. id is read first, so later messages can name the bitmap.
// Tags 20 and 36 go to Lossless; the others end up as one JPEG or PNG stream for Decode.
std::shared_ptr<BitmapDef> ParseBitmap(const uint8_t* body, size_t size, int tagCode,
                                       const std::vector<uint8_t>& jpegTables, int& id, std::string& error) {
  Reader r(body, size);
  id = r.U16();
  if (r.Failed()) return error = "bitmap tag too short", nullptr;
  if (tagCode == 20 || tagCode == 36) return Lossless(r, tagCode == 36, error);

  size_t jpegBytes = r.Left();
  if (tagCode == 35) {
    // Tag 35 states the length of its image because packed alpha follows it. The length is checked
    // against what is left before any byte is copied.
    jpegBytes = r.U32();
    if (r.Failed() || jpegBytes > r.Left()) return error = "JPEG length runs past the tag", nullptr;
  }
  std::vector<uint8_t> bytes;
  if (tagCode == 6) {
    if (jpegTables.size() < 4) return error = "JPEG bitmap without JPEG tables", nullptr;
    // Tables without their end marker, then the image without its start marker.
    std::vector<uint8_t> tables = JoinJpeg(jpegTables.data(), jpegTables.size());
    std::vector<uint8_t> image = JoinJpeg(r.Here(), jpegBytes);
    // The end marker has to go, or the decoder would stop after the tables and never reach the
    // image.
    if (tables.size() >= 2 && tables[tables.size() - 2] == 0xFF && tables.back() == 0xD9)
      tables.resize(tables.size() - 2);
    size_t skip = (image.size() >= 2 && image[0] == 0xFF && image[1] == 0xD8) ? 2 : 0;
    bytes = tables;
    bytes.insert(bytes.end(), image.begin() + static_cast<long>(skip), image.end());
  } else {
    bytes = JoinJpeg(r.Here(), jpegBytes);
  }
  platform::gl::DecodedImage image;
  // The right side is built before the assignment, so the decoder's own message is kept behind the
  // id.
  if (!Decode(bytes, image, error)) return error = "bitmap " + std::to_string(id) + ": " + error, nullptr;
  if (static_cast<uint64_t>(image.width) * image.height > static_cast<uint64_t>(kMaxBitmapPixels))
    return error = "bitmap too large", nullptr;
  if (tagCode == 35) {
    // Moves the reader from the image to the alpha bytes, one per decoded pixel once inflated.
    // When they are absent or come out short, the bitmap is still returned, opaque.
    r.Skip(jpegBytes);
    std::vector<uint8_t> alpha;
    if (r.Left() > 0 && Inflate(r.Here(), r.Left(), static_cast<size_t>(image.width) * image.height, alpha))
      return FromArgb(image, alpha.data());
  }
  return FromArgb(image, nullptr);
}

}  // namespace swf

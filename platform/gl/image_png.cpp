// PNG decoding through libpng: every colour type, bit depth and interlace to 8-bit ARGB.
//
// The stored samples are used as they are, as libpng's default and most image
// loaders give them: a gAMA chunk (or its absence) changes no pixel, and 16-bit
// channels keep their high byte.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/gl/image_codec.h"

namespace platform::gl {

bool ReadPngSize(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The signature, then the header chunk: its length (13), "IHDR", width and height, big-endian.
  if (!data || size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
    return false;
  auto word = [data](size_t at) {
    return (uint32_t{data[at]} << 24) | (uint32_t{data[at + 1]} << 16) | (uint32_t{data[at + 2]} << 8) | data[at + 3];
  };
  if (word(8) != 13) return false;
  std::string error;
  if (word(16) == 0 || word(20) == 0 || !CheckDimensions(word(16), word(20), error)) return false;
  width = word(16);
  height = word(20);
  return true;
}

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The bytes of filtered rows (a filter byte before each row) that an image of the header's size,
// colour type, bit depth and interlace holds; 0 for a header libpng refuses anyway.
uint64_t FilteredBytes(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace) {
  int channels = 0;
  switch (colorType) {
    case 0:
    case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
  }
  const uint64_t bits = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bitDepth);
  const auto rows = [bits](uint64_t w, uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
  if (interlace == 0) return rows(width, height);
  // Adam7: each pass takes every dx-th column from x0 and every dy-th row from y0.
  static const int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto& p : kPasses)
    total += rows((uint64_t{width} + p[2] - 1 - p[0]) / p[2], (uint64_t{height} + p[3] - 1 - p[1]) / p[3]);
  return total;
}

// libpng reads the last row and then inflates all that the image data holds past it, to find the
// stream's end: a few kilobytes of a file can hold gigabytes of zeros there, a stall of seconds
// for each such image. The data is inflated here first, up to twice what the rows need (and
// 64 KB); a stream still going on past that is refused. A file too damaged to tell is left to
// libpng, which says why.
bool InflatesPastItsRows(const uint8_t* data, size_t size, std::string& error) {
  if (size < 33) return false;
  const uint64_t need = FilteredBytes(BigEndian32(data + 16), BigEndian32(data + 20), data[24], data[25], data[28]);
  if (need == 0) return false;
  const uint64_t allowed = 2 * need + 65536;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  uint8_t scratch[65536];
  uint64_t inflated = 0;
  bool past = false, stop = false;
  for (size_t at = 8; !stop && size - at >= 12;) {
    const uint32_t length = BigEndian32(data + at);
    if (length > size - at - 12) break;
    if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(data + at + 8);
      z.avail_in = length;
      while (z.avail_in > 0) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int result = inflate(&z, Z_NO_FLUSH);
        inflated += sizeof scratch - z.avail_out;
        if (inflated > allowed) {
          past = true;
          stop = true;
          break;
        }
        if (result != Z_OK) {  // the stream's end, or damage libpng will tell of
          stop = true;
          break;
        }
      }
    } else if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
      break;
    }
    at += 12 + size_t{length};
  }
  inflateEnd(&z);
  if (past)
    error = "bad PNG: its pixel data inflates past " + std::to_string(allowed) + " bytes, where its " +
            std::to_string(BigEndian32(data + 16)) + "x" + std::to_string(BigEndian32(data + 20)) + " rows need " +
            std::to_string(need);
  return past;
}

struct Source {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

// libpng reports errors by longjmp: the message is kept here, and no object
// with a destructor lives in the frame that calls setjmp.
struct ErrorState {
  std::jmp_buf jump;
  char message[160];
};

void OnError(png_structp png, png_const_charp message) {
  auto* state = static_cast<ErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "unknown error");
  std::longjmp(state->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // ancillary trouble (bad CRC, odd profile): ignored

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->offset) png_error(png, "file is truncated");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

struct Header {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool alpha = false;
};

// Reads the header and sets the transforms to 8-bit RGBA. False with the message on error.
bool ReadHeader(png_structp png, png_infop info, Header& header, ErrorState& state) {
  if (setjmp(state.jump)) return false;
  png_read_info(png, info);
  header.width = png_get_image_width(png, info);
  header.height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  header.alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!header.alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(header.width) * 4) {
    std::snprintf(state.message, sizeof state.message, "unexpected row size");
    return false;
  }
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows, ErrorState& state) {
  if (setjmp(state.jump)) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  uint32_t width = 0, height = 0;
  if (ReadPngSize(data, size, width, height) && InflatesPastItsRows(data, size, error)) return false;
  ErrorState state;
  state.message[0] = '\0';
  Source source{data, size, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "bad PNG: out of memory";
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);

  Header header;
  bool ok = ReadHeader(png, info, header, state);
  if (ok && !CheckDimensions(header.width, header.height, error)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // libpng writes R G B A bytes straight into the pixel words, which are then
  // turned into ARGB in place.
  std::vector<png_bytep> rows;
  if (ok) {
    out.pixels.resize(static_cast<size_t>(header.width) * header.height);
    auto* bytes = reinterpret_cast<uint8_t*>(out.pixels.data());
    rows.resize(header.height);
    for (png_uint_32 y = 0; y < header.height; ++y) rows[y] = bytes + static_cast<size_t>(y) * header.width * 4;
    ok = ReadRows(png, rows.data(), state);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    out = DecodedImage{};
    error = std::string("bad PNG: ") + state.message;
    return false;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(out.pixels.data());
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const uint8_t* p = bytes + i * 4;
    out.pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  out.width = header.width;
  out.height = header.height;
  out.format = header.alpha ? format::A8R8G8B8 : format::X8R8G8B8;
  return true;
}

}  // namespace platform::gl

// PNG decoding through libpng: every colour type, bit depth and interlace to 8-bit ARGB.
//
// The stored samples are used as they are, as libpng's default and most image
// loaders give them: a gAMA chunk (or its absence) changes no pixel, and 16-bit
// channels keep their high byte.
#include <png.h>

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

// JPEG decoding through libjpeg, with errors turned into a return value instead of exit().
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "platform/gl/image_codec.h"

namespace platform::gl {
namespace {

// Decodes a JPEG held in memory into opaque 32-bit ARGB words. DecodeJpeg owns the decompressor,
// the error manager and the row buffer, and lends them to Decode, which makes the libjpeg calls in
// the order the library needs. On a fatal error libjpeg calls OnError, which stores the message
// and jumps back into Decode. The cast in OnError works because pub is the first member, so its
// address is also that of the whole struct.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Must not return: libjpeg carries on as if error_exit never comes back.
void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Everything that may be jumped over lives in the caller's objects, not in this frame.
bool Decode(jpeg_decompress_struct* cinfo, ErrorManager* err, const uint8_t* data, size_t size, DecodedImage* out,
            std::string* error, std::vector<uint8_t>* row) {
  // The direct call yields 0 and falls through; a longjmp from any libjpeg call below lands here
  // again with 1.
  if (setjmp(err->jump)) {
    *error = std::string("bad JPEG: ") + err->message;
    return false;
  }
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  if (!CheckDimensions(cinfo->image_width, cinfo->image_height, *error)) return false;
  if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
    *error = "unsupported JPEG colour space (CMYK)";
    return false;
  }
  // Leaves comps as 1 or 3, the two layouts the pixel loop unpacks.
  cinfo->out_color_space = cinfo->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(cinfo);
  const uint32_t w = cinfo->output_width, h = cinfo->output_height;
  const int comps = cinfo->output_components;
  out->pixels.resize(static_cast<size_t>(w) * h);
  row->resize(static_cast<size_t>(w) * comps);
  while (cinfo->output_scanline < h) {
    JSAMPROW rows[1] = {row->data()};
    const uint32_t y = cinfo->output_scanline;
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
    uint32_t* dst = out->pixels.data() + static_cast<size_t>(y) * w;
    const uint8_t* src = row->data();
    for (uint32_t x = 0; x < w; ++x) {
      if (comps == 1) {
        const uint32_t g = src[x];
        dst[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
      } else {
        dst[x] = 0xFF000000u | (uint32_t{src[x * 3]} << 16) | (uint32_t{src[x * 3 + 1]} << 8) | src[x * 3 + 2];
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  out->width = w;
  out->height = h;
  out->format = format::X8R8G8B8;
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  // Fills in all the default handlers, so the two overrides must come after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.output_message = OnMessage;
  std::vector<uint8_t> row;
  const bool ok = Decode(&cinfo, &err, data, size, &out, &error, &row);
  // Runs on success and failure alike, since Decode returns early without releasing libjpeg's
  // memory.
  jpeg_destroy_decompress(&cinfo);
  if (!ok) out = DecodedImage{};
  return ok;
}

}  // namespace platform::gl

// PNG decoding through libpng's simplified reader.
#include <png.h>

#include <cstring>

#include "platform/gl/image_codec.h"

namespace platform::gl {

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
  out = DecodedImage{};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    error = std::string("bad PNG: ") + image.message;
    return false;
  }
  if (!CheckDimensions(image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;  // little-endian ARGB words
  out.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    error = std::string("bad PNG: ") + image.message;
    png_image_free(&image);
    out = DecodedImage{};
    return false;
  }
  out.width = image.width;
  out.height = image.height;
  out.format = alpha ? format::A8R8G8B8 : format::X8R8G8B8;
  return true;
}

}  // namespace platform::gl

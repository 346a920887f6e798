// Fuzz target: the PNG decoder on any bytes, and an image it gives is as large as it says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gl/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::gl::DecodedImage image;
  std::string error;
  if (platform::gl::DecodePng(data, size, image, error)) {
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) std::abort();
  }
  return 0;
}

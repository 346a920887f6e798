// Fuzz target for our own image decoders (BMP, TGA, DDS): any bytes, no crash, no over-read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gl/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::gl::DecodedImage image;
  std::string error;
  platform::gl::DecodeBmp(data, size, image, error);
  platform::gl::DecodeTga(data, size, image, error);
  platform::gl::DecodeDds(data, size, image, error);
  platform::gl::IsDdsCubeMap(data, size);
  return 0;
}

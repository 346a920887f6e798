// An image with a blank texture whose pixels the caller replaces wholesale.
#include "engine/render/dynamic_image.h"

DynamicImage::DynamicImage(int32_t w, int32_t h, int32_t bits) : bits_(bits) {
  width = w;
  height = h;
}

DynamicImage::~DynamicImage() = default;

bool DynamicImage::Load(const std::string&) {
  const bool made = CreateTexture();
  name = "dynamic";
  return made;
}

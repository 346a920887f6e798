// A dynamic image on a GL texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/dynamic_image.h"

class GlDynamicImage : public DynamicImage {
 public:
  GlDynamicImage(int32_t width, int32_t height, int32_t bits) : DynamicImage(width, height, bits) {}
  ~GlDynamicImage() override;

  bool Bind(int32_t stage) override;
  // False when there is no texture or no data. The texture is always 32-bit; at 16 and 24 bits
  // the pixels' alpha is not kept, as those formats have none, and they show opaque.
  bool SetPixels(const uint8_t* data) override;
  bool CreateTexture() override;

  uint32_t Texture() const { return texture_; }

 private:
  uint32_t texture_ = 0;
  std::vector<uint32_t> scratch_;
};

using Dx8DynamicImage = GlDynamicImage;

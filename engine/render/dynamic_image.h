// An image with a blank texture whose pixels the caller replaces wholesale.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/image.h"

// Kind tag of dynamic images (the characters "dynx").
constexpr uint32_t kImageKindDynamic = 0x64796E78;

class DynamicImage : public Image {
 public:
  DynamicImage(int32_t width, int32_t height, int32_t bits);
  ~DynamicImage() override;

  // Makes the blank texture; the name is not used and the image is named "dynamic".
  bool Load(const std::string& fileName) override;
  bool Update(float) override { return false; }
  Surface* GetSurface() override { return nullptr; }
  bool Bind(int32_t stage) override = 0;
  uint32_t Kind() const { return kImageKindDynamic; }
  // Replaces every pixel: width x height pixels of 4 bytes (B, G, R, A), whatever the depth.
  virtual bool SetPixels(const uint8_t* data) = 0;
  virtual bool CreateTexture() = 0;

  int32_t Bits() const { return bits_; }

 protected:
  int32_t bits_ = 32;
};

// Render-to-texture targets: draw into them between Begin and End, then bind like an image.
#pragma once

#include <cstdint>

class ImageCache {
 public:
  ImageCache() = default;
  virtual ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  virtual void Create(int32_t width, int32_t height, int32_t bits) = 0;
  virtual void Clear(uint32_t color) = 0;
  virtual bool Begin() = 0;
  virtual void End() = 0;
  virtual void ReleaseDeviceObjects() = 0;
  virtual void RecreateDeviceObjects() = 0;
  virtual void Bind(int32_t stage) = 0;

  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
};

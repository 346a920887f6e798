// Render-to-texture targets on the GL device: a framebuffer object with its texture.
#pragma once

#include <cstdint>

#include "engine/render/gl/gl_graphics_link.h"
#include "engine/render/image_cache.h"
#include "platform/gl/gl_device.h"

class GlImageCache : public ImageCache {
 public:
  // Joins the renderer's cache list (for device loss) while the renderer is there.
  explicit GlImageCache(GlGraphicsRef link);
  ~GlImageCache() override;

  void Create(int32_t width, int32_t height, int32_t bits) override;
  void Clear(uint32_t color) override;
  bool Begin() override;
  void End() override;
  void ReleaseDeviceObjects() override;
  void RecreateDeviceObjects() override;
  void Bind(int32_t stage) override;

  bool HasDeviceObjects() const { return target_.framebuffer != 0; }
  const platform::gl::RenderTarget& Target() const { return target_; }

 private:
  GlGraphicsRef link_;
  platform::gl::RenderTarget target_;
  bool active_ = false;
  int32_t savedLetterboxX_ = 0;
  int32_t savedLetterboxY_ = 0;
};

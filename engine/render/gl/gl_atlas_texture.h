// The GL side of atlas fonts: their texture on the renderer's device.
#pragma once

#include <cstdint>

#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_graphics_link.h"

class GlAtlasTextureDevice : public AtlasTextureDevice {
 public:
  explicit GlAtlasTextureDevice(GlGraphicsRef link);

  bool IsReady() const override;
  bool CreateTexture(Image& image, int32_t size, const uint32_t* texels) override;
  void UpdateTexture(Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const uint32_t* texels) override;
  void UseLinearFiltering() override;

 private:
  GlGraphicsRef link_;
};

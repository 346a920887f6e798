// The SWF render handler on the GL renderer: movie bitmaps become GL textures.
#pragma once

#include "engine/render/flash_render_handler.h"
#include "engine/render/gl/gl_graphics.h"

class GlFlashRenderHandler : public FlashRenderHandler {
 public:
  explicit GlFlashRenderHandler(GlGraphics& graphics) : FlashRenderHandler(graphics), graphics_(graphics) {}

 protected:
  // RGBA8 at the bitmap's own size: GL takes any size, so nothing is scaled.
  std::unique_ptr<Image> MakeTexture(int width, int height, const std::vector<uint32_t>& argb) override;

 private:
  GlGraphics& graphics_;
};

// Render-to-texture targets: draw into them between Begin and End, then bind like an image.
#include "engine/render/image_cache.h"

#include "engine/core/log/log.h"
#include "engine/render/gl/gl_graphics.h"

ImageCache::~ImageCache() = default;

GlImageCache::GlImageCache() {
  if (g_graphics) g_graphics->AddImageCache(this);
}

GlImageCache::~GlImageCache() {
  if (g_graphics) {
    g_graphics->RemoveImageCache(this);
    ReleaseDeviceObjects();
  }
}

// Every requested depth becomes RGBA8: GL cannot render into 16-bit or alpha-only targets,
// and a size needs no rounding since GL takes any size.
void GlImageCache::Create(int32_t w, int32_t h, int32_t b) {
  width = w;
  height = h;
  bits = b;
  GlGraphics* g = GetGlGraphics();
  if (!g || !g->Device().IsAttached() || w <= 0 || h <= 0) {
    LOG_WARNING("unable to check texture requirements for render to texture " << w << ", " << h);
    return;
  }
  std::string error;
  if (!g->Device().CreateRenderTarget(w, h, target_, error)) {
    LOG_WARNING("unable to create render to texture " << w << ", " << h);
    LOG_WARNING("Unable to create render target object [" << w << ", " << h << "] " << error);
  }
}

bool GlImageCache::Begin() {
  GlGraphics* g = GetGlGraphics();
  if (!g || g->IsDeviceLost()) return false;
  if (!HasDeviceObjects()) RecreateDeviceObjects();
  if (!HasDeviceObjects()) return false;
  savedLetterboxX_ = g_letterboxX;
  savedLetterboxY_ = g_letterboxY;
  g_letterboxX = 0;
  g_letterboxY = 0;
  g->SetDefaultStates();
  g->Device().BeginRenderTarget(target_);  // with its own whole-surface viewport
  active_ = true;
  return true;
}

void GlImageCache::End() {
  if (!HasDeviceObjects() || !active_) return;
  if (GlGraphics* g = GetGlGraphics()) g->Device().EndRenderTarget();
  active_ = false;
  g_letterboxX = savedLetterboxX_;
  g_letterboxY = savedLetterboxY_;
}

void GlImageCache::Clear(uint32_t color) {
  if (!HasDeviceObjects()) return;
  if (GlGraphics* g = GetGlGraphics()) g->Device().Clear(color);
}

void GlImageCache::Bind(int32_t stage) {
  if (!target_.texture) return;
  if (GlGraphics* g = GetGlGraphics()) g->Device().BindTexture(stage, target_.texture);
}

void GlImageCache::ReleaseDeviceObjects() {
  if (active_) End();
  GlGraphics* g = GetGlGraphics();
  if (g && HasDeviceObjects()) g->Device().DeleteRenderTarget(target_);
  target_ = platform::gl::RenderTarget{};
}

void GlImageCache::RecreateDeviceObjects() {
  LOG_INIT("recreating render target " << width << "x" << height);
  Create(width, height, bits);
}

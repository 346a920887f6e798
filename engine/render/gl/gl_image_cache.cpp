// Render-to-texture targets on the GL device: a framebuffer object with its texture.
#include "engine/render/gl/gl_image_cache.h"

#include <string>
#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/render/gl/gl_graphics.h"

// Keeps one texture that can be drawn into and swaps it in for the screen between Begin and End.
// Begin makes the target again if it is gone, saves the global letterbox offset and zeroes it, so
// that drawing starts at the texture's own corner; End undoes both. The object joins the
// renderer's cache list when built and leaves it when destroyed, and walks of that list release
// and recreate the target around a device loss.
GlImageCache::GlImageCache(GlGraphicsRef link) : link_(std::move(link)) {
  if (GlGraphics* g = link_->graphics) g->AddImageCache(this);
}

GlImageCache::~GlImageCache() {
  if (GlGraphics* g = link_->graphics) {
    g->RemoveImageCache(this);
    ReleaseDeviceObjects();
  }
}

// Every requested depth becomes RGBA8: GL cannot render into 16-bit or alpha-only targets,
// and a size needs no rounding since GL takes any size.
void GlImageCache::Create(int32_t w, int32_t h, int32_t b) {
  // Stored before the checks, so that RecreateDeviceObjects can repeat the same request after a
  // failure or a device loss.
  width = w;
  height = h;
  bits = b;
  platform::gl::Device* device = AttachedDevice(link_);
  if (!device || w <= 0 || h <= 0) {
    LOG_WARNING("unable to check texture requirements for render to texture " << w << ", " << h);
    return;
  }
  std::string error;
  if (!device->CreateRenderTarget(w, h, target_, error)) {
    LOG_WARNING("unable to create render to texture " << w << ", " << h);
    LOG_WARNING("Unable to create render target object [" << w << ", " << h << "] " << error);
  }
}

bool GlImageCache::Begin() {
  GlGraphics* g = link_->graphics;
  // On false nothing was changed and active_ stays unset, so a following End does nothing.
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
  if (GlGraphics* g = link_->graphics) g->Device().EndRenderTarget();
  active_ = false;
  g_letterboxX = savedLetterboxX_;
  g_letterboxY = savedLetterboxY_;
}

void GlImageCache::Clear(uint32_t color) {
  if (!HasDeviceObjects()) return;
  if (GlGraphics* g = link_->graphics) g->Device().Clear(color);
}

void GlImageCache::Bind(int32_t stage) {
  if (!target_.texture) return;
  if (GlGraphics* g = link_->graphics) g->Device().BindTexture(stage, target_.texture);
}

void GlImageCache::ReleaseDeviceObjects() {
  // End has to run while the framebuffer still exists: without one it returns early, and the saved
  // letterbox offset would never be put back.
  if (active_) End();
  GlGraphics* g = link_->graphics;
  if (g && HasDeviceObjects()) g->Device().DeleteRenderTarget(target_);
  target_ = platform::gl::RenderTarget{};
}

void GlImageCache::RecreateDeviceObjects() {
  LOG_INIT("recreating render target " << width << "x" << height);
  Create(width, height, bits);
}

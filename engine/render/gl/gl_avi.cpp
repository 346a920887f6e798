// Video frames into a GL texture: the bitmap's rows go over in its order, bottom row first.
#include "engine/render/gl/gl_avi.h"

#include "engine/core/base/log/log.h"
#include "engine/render/gl/gl_graphics.h"

namespace {

// Looked up at every use, since the global renderer can be gone, or its device detached, while a
// video still exists; callers must handle null.
platform::gl::Device* DeviceOrNull() {
  GlGraphics* g = GetGlGraphics();
  return g && g->Device().IsAttached() ? &g->Device() : nullptr;
}

}  // namespace

GlAVI::~GlAVI() { ReleaseTexture(); }

bool GlAVI::CreateTexture() {
  // Drops the earlier texture first, so a repeated call leaks nothing and a failure below leaves
  // texture_ at 0.
  ReleaseTexture();
  platform::gl::Device* device = DeviceOrNull();
  // The upload reads one 32-bit entry per pixel, so the bitmap must match exactly: 320 x 240 needs
  // 76800 entries. Both sides are widened before multiplying to keep the product from overflowing
  // int32_t.
  if (device && width > 0 && height > 0 && bitmap_.size() == static_cast<size_t>(width) * static_cast<size_t>(height))
    texture_ = device->CreateTexture(width, height, bitmap_.data());
  if (!texture_) {
    LOG_ERROR("Unable to create a " << width << " x " << height << " texture surface for the AVI file");
    CloseVideo();
    return false;
  }
  return true;
}

bool GlAVI::ReleaseTexture() {
  if (texture_) {
    if (platform::gl::Device* device = DeviceOrNull()) device->DeleteTexture(texture_);
    // Zeroed even without a device, which makes a second release harmless and lets CopyFrame
    // create the texture again.
    texture_ = 0;
  }
  return true;
}

void GlAVI::CopyFrame() {
  if (!texture_) {
    LOG_INIT("  AVI: Initializing texture");
    CreateTexture();
    LOG_INIT("  AVI: Texture initialized");
    if (!texture_) return;
  }
  platform::gl::Device* device = DeviceOrNull();
  if (!device || bitmap_.empty()) return;
  device->UpdateTexture(texture_, 0, 0, width, height, bitmap_.data());
}

bool GlAVI::Bind(int32_t stage) {
  if (!texture_ && textureReady_) CopyFrame();
  if (platform::gl::Device* device = DeviceOrNull()) device->BindTexture(stage, texture_);
  return true;
}

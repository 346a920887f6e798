// Dynamic images on GL textures: always 32-bit, cleared at creation.
#include "engine/render/gl/gl_dynamic_image.h"

#include <cstring>

#include "engine/core/base/log/log.h"
#include "engine/render/gl/gl_graphics.h"
#include "platform/gl/image_codec.h"

namespace {

platform::gl::Device* DeviceOrNull() {
  GlGraphics* g = GetGlGraphics();
  return g && g->Device().IsAttached() ? &g->Device() : nullptr;
}

// 16-bit (R5G6B5) and 24-bit (R8G8B8) textures have no alpha: they read as opaque.
uint32_t AlphaFill(int32_t bits) { return bits == 16 || bits == 24 ? 0xFF000000u : 0u; }

}  // namespace

GlDynamicImage::~GlDynamicImage() {
  if (texture_) {
    if (platform::gl::Device* device = DeviceOrNull()) device->DeleteTexture(texture_);
  }
}

bool GlDynamicImage::CreateTexture() {
  platform::gl::Device* device = DeviceOrNull();
  // The old name is cleared even when no device is there to delete it, so a failure below cannot
  // leave a stale texture behind.
  if (texture_) {
    if (device) device->DeleteTexture(texture_);
    texture_ = 0;
  }
  // The size is checked before the clear pixels are allocated.
  if (device && width > 0 && height > 0 && width <= device->Info().maxTextureSize &&
      height <= device->Info().maxTextureSize &&
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= platform::gl::kMaxImagePixels) {
    // Sets the size SetPixels later copies by: one entry per pixel. The start colour is opaque
    // black at 16 and 24 bits, and fully clear otherwise.
    scratch_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), AlphaFill(bits_));
    texture_ = device->CreateTexture(width, height, scratch_.data());
  }
  if (!texture_) {
    scratch_.clear();
    LOG_ERROR("Unable to create a " << width << " x " << height << " texture surface for the AVI file");
    return false;
  }
  return true;
}

// No length is passed, so data must hold width x height 32-bit pixels whatever bits_ says: a 64 x
// 64 image reads 16384 bytes, even at 16 bits.
bool GlDynamicImage::SetPixels(const uint8_t* data) {
  platform::gl::Device* device = DeviceOrNull();
  if (!texture_ || !data || !device) return false;
  std::memcpy(scratch_.data(), data, scratch_.size() * sizeof(uint32_t));
  // At 16 or 24 bits a pixel 0x00123456 becomes 0xFF123456; at other depths the fill is 0 and the
  // loop is skipped. The change is made in scratch_, as the caller's data is const.
  if (const uint32_t alpha = AlphaFill(bits_))
    for (uint32_t& p : scratch_) p |= alpha;
  device->UpdateTexture(texture_, 0, 0, width, height, scratch_.data());
  return true;
}

bool GlDynamicImage::Bind(int32_t stage) {
  if (platform::gl::Device* device = DeviceOrNull()) device->BindTexture(stage, texture_);
  return true;
}

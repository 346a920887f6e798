// The GL side of atlas fonts: their texture on the renderer's device.
#include "engine/render/gl/gl_atlas_texture.h"

#include <memory>
#include <utility>

#include "engine/render/gl/gl_graphics.h"
#include "engine/render/gl/gl_surface.h"
#include "engine/render/image.h"

namespace gl = platform::gl;

GlAtlasTextureDevice::GlAtlasTextureDevice(GlGraphicsRef link) : link_(std::move(link)) {}

// Asked afresh on each call: the link's graphics pointer goes null when GlGraphics is destroyed,
// so this object may outlive the renderer and then reports false.
bool GlAtlasTextureDevice::IsReady() const { return AttachedDevice(link_) != nullptr; }

bool GlAtlasTextureDevice::CreateTexture(Image& image, int32_t size, const uint32_t* texels) {
  gl::Device* device = AttachedDevice(link_);
  if (!device) return false;
  const uint32_t texture = device->CreateTexture(size, size, texels);
  // Name 0 means the device made no texture; returning here leaves the image with whatever surface
  // it had.
  if (!texture) return false;
  // The surface owns the texture from here on: it is deleted with the image.
  auto surface = std::make_unique<GlSurface>(link_);
  surface->AdoptTexture(texture, size, size, 0);
  image.AdoptSurface(std::move(surface));
  return true;
}

void GlAtlasTextureDevice::UpdateTexture(Image& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                         const uint32_t* texels) {
  gl::Device* device = AttachedDevice(link_);
  auto* surface = dynamic_cast<GlSurface*>(image.GetSurface());
  // The cast gives null for an image without a surface or with one of another kind, and the update
  // is then dropped silently.
  if (!device || !surface || !surface->texture) return;
  device->UpdateTexture(surface->texture, x, y, width, height, texels);
}

void GlAtlasTextureDevice::UseLinearFiltering() {
  gl::Device* device = AttachedDevice(link_);
  if (!device) return;
  // These go straight to the device, so the on/off value that GlGraphics::SetFiltering remembers
  // stays as it was. That method also leaves the mip filter alone.
  device->SetStageState(0, gl::StageState::MagFilter, gl::filter::Linear);
  device->SetStageState(0, gl::StageState::MinFilter, gl::filter::Linear);
  device->SetStageState(0, gl::StageState::MipFilter, gl::filter::Linear);
}

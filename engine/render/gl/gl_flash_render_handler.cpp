/*
 * Turns a movie bitmap into an Image by uploading its pixels as a texture, giving that to a
 * surface and the surface to the image.
 */
#include "engine/render/gl/gl_flash_render_handler.h"

#include "engine/render/gl/gl_surface.h"
#include "engine/render/image.h"
#include "platform/gl/image_codec.h"

std::unique_ptr<Image> GlFlashRenderHandler::MakeTexture(int width, int height, const std::vector<uint32_t>& argb) {
  platform::gl::Device* device = graphics_.AttachedDevice();
  // A longer buffer is accepted and its tail ignored; a shorter one would be read past its end.
  if (!device || width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    return nullptr;
  const uint32_t texture = device->CreateTexture(width, height, argb.data());
  if (!texture) return nullptr;
  std::unique_ptr<GlSurface> surface = graphics_.CreateSurface();
  surface->AdoptTexture(texture, width, height, platform::gl::format::A8R8G8B8);
  auto image = std::make_unique<Image>();
  image->width = width;
  image->height = height;
  image->AdoptSurface(std::move(surface));
  return image;
}

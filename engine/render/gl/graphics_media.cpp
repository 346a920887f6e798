// Factories of the media objects built elsewhere (videos, dynamic images, fonts, SWF handler),
// and the video list that follows the image caches on device loss.
#include <algorithm>
#include <memory>

#include "engine/core/base/log/log.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_avi.h"
#include "engine/render/gl/gl_dynamic_image.h"
#include "engine/render/gl/gl_flash_render_handler.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/image.h"

DynamicImage* GlGraphics::CreateDynamicImage(int32_t width, int32_t height, int32_t bits) {
  auto* image = new GlDynamicImage(width, height, bits);
  image->Load("");
  return image;
}

std::unique_ptr<Font> GlGraphics::CreateFont(const std::string& name) {
  return std::make_unique<AtlasFont>(name, CreateAtlasTextureDevice());
}

AVI* GlGraphics::CreateAVI(const std::string& fileName) {
  auto* video = new GlAVI();
  video->Load(fileName);
  videos_.push_back(video);
  return video;
}

void GlGraphics::DestroyAVI(AVI* video) {
  if (!video) return;
  auto it = std::find(videos_.begin(), videos_.end(), video);
  if (it == videos_.end()) return;  // not ours: made by LoadImage, its owner deletes it
  videos_.erase(it);
  delete video;
}

// Videos still listed belong to the graphics object: they go before the device does.
void GlGraphics::DestroyVideos() {
  std::vector<AVI*> videos;
  videos.swap(videos_);
  for (AVI* video : videos) delete video;
}

std::unique_ptr<Image> GlGraphics::LoadVideoImage(const std::string& fileName) {
  auto video = std::make_unique<GlAVI>();
  if (!video->Load(fileName)) return nullptr;
  return video;
}

FlashRenderHandler* GlGraphics::CreateFlashRenderHandler() { return new GlFlashRenderHandler(*this); }

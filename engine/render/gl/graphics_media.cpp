// Factories of the media objects: fonts, and the videos, dynamic images and SWF handler,
// which this renderer does not make (each of those factories gives none).
#include "engine/core/log/log.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_graphics.h"
#include "engine/render/image.h"

DynamicImage* GlGraphics::CreateDynamicImage(int32_t, int32_t, int32_t) {
  LOG_WARNING("Dynamic images are not available");
  return nullptr;
}

std::unique_ptr<Font> GlGraphics::CreateFont(const std::string& name) {
  return std::make_unique<AtlasFont>(name, CreateAtlasTextureDevice());
}

AVI* GlGraphics::CreateAVI(const std::string& fileName) {
  LOG_WARNING("Unable to open video " << fileName);
  return nullptr;
}

void GlGraphics::DestroyAVI(AVI*) {}

std::unique_ptr<Image> GlGraphics::LoadVideoImage(const std::string& fileName) {
  CreateAVI(fileName);
  return nullptr;
}

FlashRenderHandler* GlGraphics::CreateFlashRenderHandler() { return nullptr; }

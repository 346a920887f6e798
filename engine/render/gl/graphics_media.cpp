// Factories of the media objects built elsewhere (videos, dynamic images, fonts, SWF handler).
// Until those kinds exist the renderer makes none of them; their owners replace these bodies.
#include "engine/core/log/log.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_graphics.h"

DynamicImage* GlGraphics::CreateDynamicImage(int32_t, int32_t, int32_t) {
  LOG_WARNING("Dynamic images are not available");
  return nullptr;
}

Font* GlGraphics::CreateFont(const std::string& faceName) { return new AtlasFont(faceName); }

AVI* GlGraphics::CreateAVI(const std::string& fileName) {
  LOG_WARNING("Unable to open video " << fileName);
  return nullptr;
}

void GlGraphics::DestroyAVI(AVI*) {}

Image* GlGraphics::LoadVideoImage(const std::string& fileName) {
  CreateAVI(fileName);
  return nullptr;
}

FlashRenderHandler* GlGraphics::CreateFlashRenderHandler() { return nullptr; }

void Graphics::VideosDeviceLost() {}
void Graphics::VideosDeviceReset() {}

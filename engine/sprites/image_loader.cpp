// The one place the sprite pieces ask the renderer for an image file.
#include "engine/sprites/image_loader.h"

#include "engine/render/graphics.h"
#include "engine/render/image.h"

namespace ui {

std::unique_ptr<Image> LoadImageFile(const std::string& name) {
  Graphics* g = GetGraphics();
  if (!g) return nullptr;
  return g->LoadImage(name);
}

float ScreenWidthPixels() {
  const Graphics* g = GetGraphics();
  return g ? static_cast<float>(g->ScreenWidth()) : 0.0f;
}

float ScreenHeightPixels() {
  const Graphics* g = GetGraphics();
  return g ? static_cast<float>(g->ScreenHeight()) : 0.0f;
}

}  // namespace ui

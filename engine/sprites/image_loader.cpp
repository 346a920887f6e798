// The one place the sprite pieces ask the renderer for an image file.
#include "engine/sprites/image_loader.h"

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/surface.h"

namespace ui {

// Asks GetGraphics afresh on each call, so without a renderer there is simply no image and a
// screen size of 0, while ImageDecodes finishes an image its caller already holds.
std::unique_ptr<Image> LoadImageFile(const std::string& name) {
  Graphics* g = GetGraphics();
  if (!g) return nullptr;
  return g->LoadImage(name);
}

// A null image also returns true, so callers must test for null themselves.
bool ImageDecodes(Image* image, const char* holder) {
  if (!image || image->MakeReady()) return true;
  Surface* surface = image->GetSurface();
  // The flag sits on the surface, so images sharing one log a single line.
  if (surface && !surface->failureTold)
    LOG_CONTENT_ERROR("Unable to load image " << util::LoggedName(image->name) << " into the " << holder);
  if (surface) surface->failureTold = true;
  return false;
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

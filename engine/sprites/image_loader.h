// The one place the sprite pieces ask the renderer for an image file.
#pragma once

#include <memory>
#include <string>

class Image;

namespace ui {

// The image of a file through the current Graphics; null without a renderer or when the
// file cannot be loaded (the renderer logs why).
std::unique_ptr<Image> LoadImageFile(const std::string& name);

// The screen size in pixels held by the current Graphics; 0 without one.
float ScreenWidthPixels();
float ScreenHeightPixels();

}  // namespace ui

// The one place the sprite pieces ask the renderer for an image file.
#pragma once

#include <memory>
#include <string>

class Image;

namespace ui {

// The image of a file through the current Graphics; null without a renderer or when the
// file cannot be loaded (the renderer logs why).
std::unique_ptr<Image> LoadImageFile(const std::string& name);

// Decodes an image that waited for its first use. False when its body does not decode: the image
// is then absent, its holder drops it, and the first holder to find that out writes the line its
// own load would have ("Unable to load image ... into the <holder>").
bool ImageDecodes(Image* image, const char* holder);

// The screen size in pixels held by the current Graphics; 0 without one.
float ScreenWidthPixels();
float ScreenHeightPixels();

}  // namespace ui

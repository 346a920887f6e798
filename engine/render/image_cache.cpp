// Render-to-texture targets: draw into them between Begin and End, then bind like an image.
#include "engine/render/image_cache.h"

ImageCache::~ImageCache() = default;

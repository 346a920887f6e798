// Atlas textures made on first use and filled image by image as the images load.
#include "engine/render/gl/gl_image_atlases.h"

#include <algorithm>

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"

void GlImageAtlases::ReadLayout() {
  // Looked for until it is there: the first images may load before the archive is mounted.
  vfs::FileSystem& fs = vfs::FileSystem::Instance();
  if (!fs.FileExists(atlas::kLayoutFile)) return;
  layoutRead_ = true;
  util::FileData file;
  if (!fs.LoadFile(atlas::kLayoutFile, file) || !file.buffer) {
    LOG_WARNING("Unable to read the image atlas layout " << atlas::kLayoutFile << "; images keep their own textures");
    return;
  }
  int32_t rejected = 0;
  layout_ = atlas::Read(file.View(), rejected);
  if (rejected > 0)
    LOG_WARNING("Image atlas layout " << atlas::kLayoutFile << ": " << rejected
                                      << " line(s) left out; those images keep their own textures");
  LOG_LOAD("Image atlas layout: " << layout_.places.size() << " images in " << layout_.atlasCount << " atlases");
}

AtlasPlacement GlImageAtlases::Place(platform::gl::Device& device, const std::string& name, int32_t width,
                                     int32_t height, const uint32_t* pixels) {
  AtlasPlacement out;
  if (!layoutRead_) ReadLayout();
  if (!pixels || width < 1 || height < 1) return out;
  const atlas::Place* place = atlas::Find(layout_, atlas::KeyOf(name));
  if (!place || place->width != width || place->height != height) return out;
  // A replacement image (a developer folder's) may show texels the packed one left clear.
  const atlas::Seen seen = place->SeenOrWhole(), shows = atlas::SeenPart(pixels, width, height);
  if (shows.x < seen.x || shows.y < seen.y || shows.x + shows.width > seen.x + seen.width ||
      shows.y + shows.height > seen.y + seen.height)
    return out;
  if (textures_.size() < static_cast<size_t>(layout_.atlasCount)) textures_.resize(static_cast<size_t>(layout_.atlasCount), 0);
  uint32_t& texture = textures_[static_cast<size_t>(place->atlas)];
  const int32_t rows = atlas::AtlasRows(layout_, place->atlas);
  if (!texture) texture = device.CreateTexture(atlas::kAtlasSide, rows, nullptr);
  if (!texture) return out;
  // The padding repeats the whole image's texels beyond the seen part, as its own texture wraps.
  const int32_t p = atlas::kPadding, w = seen.width + 2 * p, h = seen.height + 2 * p;
  std::vector<uint32_t> padded(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    const int32_t sy = ((seen.y + y - p) % height + height) % height;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = ((seen.x + x - p) % width + width) % width;
      padded[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          pixels[static_cast<size_t>(sy) * static_cast<size_t>(width) + static_cast<size_t>(sx)];
    }
  }
  device.UpdateTexture(texture, place->x - p, place->y - p, w, h, padded.data());
  const double side = atlas::kAtlasSide;
  out.texture = texture;
  out.seen = seen;
  // Where the whole image's texel 0 would lie, left of and above the seen part.
  out.map.scaleU = width / side;
  out.map.offsetU = (place->x - seen.x) / side;
  out.map.scaleV = height / static_cast<double>(rows);
  out.map.offsetV = (place->y - seen.y) / static_cast<double>(rows);
  return out;
}

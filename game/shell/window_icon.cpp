// Reading the window icon.
#include "game/shell/window_icon.h"

#include "engine/core/base/log/log.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "platform/gl/image_codec.h"

// Takes an image from the file system through decoding and a size check into an Icon. Each early
// return hands back the icon before anything was put in it, so a failure never leaves it half
// filled.
WindowHandler::Icon ReadWindowIcon(const std::string& file) {
  WindowHandler::Icon icon;
  vfs::FileSystem& files = vfs::FileSystem::Instance();
  if (!files.FileExists(file)) return icon;
  util::FileData data;
  // The size is tested before it is cast to size_t below, where a negative one would become huge.
  if (!files.LoadFile(file, data) || !data.buffer || data.size <= 0) {
    LOG_WARNING("Cannot read the window icon " << file);
    return icon;
  }
  platform::gl::DecodedImage image;
  std::string error;
  if (!platform::gl::DecodeImage(data.buffer, static_cast<size_t>(data.size), image, error)) {
    LOG_WARNING("Cannot decode the window icon " << file << ": " << error);
    return icon;
  }
  // Window systems take small icons; a cube map is no picture.
  if (image.cube || image.width == 0 || image.height == 0 || image.width > 256 || image.height > 256) {
    LOG_WARNING("Window icon " << file << " of " << image.width << " x " << image.height << " is not used");
    return icon;
  }
  // Both sides are 1 to 256 here, so the casts lose nothing.
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.argb = std::move(image.pixels);
  return icon;
}

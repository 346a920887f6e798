// Texture surfaces: the resource-manager entries that hold an image file's texture, with pixel access.
#include "engine/render/surface.h"

#include "engine/core/base/log/content_lines.h"
#include "engine/core/base/log/log.h"

void Surface::EnsureLoaded() {
  if (state == kUnloaded) {
    Load();
  } else if (state == kInMemory) {
    LoadFromMemory();
    fileData.Free();
    // Its load read the header alone and went well; the body that does not decode fails it now.
    if (state == kFailed && madeLater) LOG_CONTENT_ERROR("Error loading resource " << util::LoggedName(name));
  } else {
    LOG_WARNING("Surface " << name << " not yet loaded!");
  }
}

void Surface::Unload() {
  ReleaseTexture();
  fileData.Free();
  memorySize = 0;
  state = kUnloaded;
}

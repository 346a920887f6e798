// Texture surfaces: the resource-manager entries that hold an image file's texture, with pixel access.
#include "engine/render/surface.h"

#include "engine/core/base/log/log.h"

void Surface::EnsureLoaded() {
  if (state == kUnloaded) {
    Load();
  } else if (state == kInMemory) {
    LoadFromMemory();
    fileData.Free();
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

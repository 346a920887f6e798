// Texture surfaces: the resource-manager entries that hold an image file's texture, with pixel access.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/res_man.h"

// Alpha values of every pixel, row by row; owned by the caller.
struct AlphaMap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> bytes;
};

// The image file types a renderer registers its surface kind for with the resource manager.
inline constexpr const char* kSurfaceExtensions[] = {"jpg", "tga", "bmp", "dds", "png"};

class Surface : public res::ResourceFile {
 public:
  void EnsureLoaded() override;
  void Unload() override;
  virtual bool Bind(int32_t stage) = 0;
  virtual std::unique_ptr<AlphaMap> GetAlphaMap() = 0;
  // The alpha map for sprites that hit-test against it, which may share one map: a surface
  // whose pixels never change after loading reads them once.
  virtual std::shared_ptr<const AlphaMap> GetSharedAlphaMap() { return GetAlphaMap(); }
  virtual std::unique_ptr<uint32_t[]> GetPixels32() = 0;
  virtual std::unique_ptr<float[]> GetPixelsFloat() = 0;
  virtual uint32_t GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) = 0;
  virtual void LoadFromMemory() = 0;

  int32_t width = 256;
  int32_t height = 256;
  uint32_t memorySize = 0;
  bool cubeMap = false;
  // Every texel's alpha was 255 when the file was read: drawn at full strength the image hides
  // whatever lies below it. False for textures whose pixels come from elsewhere.
  bool opaque = false;
  // A body that failed to decode at its first use has been told by one of the images drawing it.
  bool failureTold = false;

 protected:
  virtual void ReleaseTexture() = 0;
};

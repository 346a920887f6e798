// Texture surfaces on the GL device: textures made from image files, with pixel access and
// composing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl/gl_graphics_link.h"
#include "engine/render/gl/gl_image_atlases.h"
#include "engine/render/surface.h"

class GlSurface : public Surface {
 public:
  // The surface makes and frees its texture on the linked renderer's device.
  explicit GlSurface(GlGraphicsRef link);
  ~GlSurface() override;
  bool Bind(int32_t stage) override;
  std::unique_ptr<AlphaMap> GetAlphaMap() override;
  // Read back from the device once per texture loaded from a file (every building of a kind
  // hit-tests against the same image); other textures are read each time.
  std::shared_ptr<const AlphaMap> GetSharedAlphaMap() override;
  std::unique_ptr<uint32_t[]> GetPixels32() override;
  std::unique_ptr<float[]> GetPixelsFloat() override;
  uint32_t GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) override;
  void LoadFromMemory() override;
  // A PNG's size from its header; the texture is made at the first use.
  bool ReadHeader() override;

  // Blends this (A8R8G8B8) surface over ARGB target pixels at (x, y), clipped to the target.
  void Compose(uint32_t* target, int32_t pitchPixels, int32_t targetWidth, int32_t targetHeight, int32_t x, int32_t y);
  // Wraps a texture already made (composed images).
  void AdoptTexture(uint32_t texture, int32_t w, int32_t h, uint32_t nominalFormat);
  // The image's own texture. One with a place in an atlas gets it only when something needs it
  // (a wrapped or stretched draw, a pixel read): most draw from the atlas alone, and holding
  // the pixels twice cost megabytes. 0 when it cannot be made (logged).
  uint32_t OwnTexture();
  // Loaded into an atlas, with the own texture not made yet.
  bool OwnTextureLater() const { return ownLater_; }

  uint32_t texture = 0;  // GL texture name, 0 = none
  uint32_t format = 0;   // Direct3D format number of the file's pixels
  // The same pixels in an atlas, which the renderer binds instead where that draws alike
  // (GlGraphics::SetTexture); everything else uses the texture above.
  AtlasPlacement atlas;
  // The box of the own texture's texels with any alpha, when every texel in it is opaque (an
  // image with a clear rim round a solid inside); empty otherwise, and for an opaque image.
  atlas::Seen solid{0, 0, 0, 0};

 protected:
  void ReleaseTexture() override;

 private:
  bool ReadPixels(std::vector<uint32_t>& out, bool alphaAccess);

  GlGraphicsRef link_;
  // The pixels came from the file and stay as they are until the texture is released.
  bool fromFile_ = false;
  bool ownLater_ = false;
  std::shared_ptr<const AlphaMap> alphaMap_;
};

// Bytes of a texture level of the given Direct3D format.
uint32_t LevelBytes(uint32_t format, int32_t width, int32_t height);

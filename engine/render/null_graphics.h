// A renderer without a device: it draws nothing, but knows image sizes and alpha planes, makes
// image caches and composed images of the asked size, and keeps the screen size. Game logic, its
// tests and its benchmarks run on it where no window or GL context exists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/surface.h"

// A surface with a size and, when the file has one, an alpha plane for hit masks; no texture.
class NullSurface : public Surface {
 public:
  NullSurface() = default;
  // A surface made in memory: already loaded, of that size, without alpha until SetAlpha.
  NullSurface(int32_t w, int32_t h);
  bool Bind(int32_t) override { return true; }
  // A copy of the alpha plane; null when there is none (a format without alpha).
  std::unique_ptr<AlphaMap> GetAlphaMap() override;
  std::unique_ptr<uint32_t[]> GetPixels32() override { return nullptr; }
  std::unique_ptr<float[]> GetPixelsFloat() override { return nullptr; }
  uint32_t GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) override;
  // Decodes the file's bytes for their size and alpha; bad data leaves the surface failed.
  void LoadFromMemory() override;
  // Row-major, width * height bytes; shorter planes are padded with transparent pixels.
  void SetAlpha(std::vector<uint8_t> alpha);

 protected:
  void ReleaseTexture() override {}

 private:
  bool hasAlpha_ = false;
  std::vector<uint8_t> alpha_;
};

// A cache that keeps its size and takes every draw into nothing.
class NullImageCache : public ImageCache {
 public:
  void Create(int32_t w, int32_t h, int32_t b) override {
    width = w;
    height = h;
    bits = b;
  }
  void Clear(uint32_t) override {}
  bool Begin() override { return true; }
  void End() override {}
  void ReleaseDeviceObjects() override {}
  void RecreateDeviceObjects() override {}
  void Bind(int32_t) override {}
};

class NullGraphics : public Graphics {
 public:
  explicit NullGraphics(int32_t width = 1024, int32_t height = 768);
  ~NullGraphics() override;

  bool Init() override { return true; }
  bool CreateDevice(int32_t width, int32_t height, bool fullscreen, bool reference) override;
  // Image files load through the resource manager as null surfaces, so their sizes are real.
  void RegisterSurfaceFormats() override;
  FlashRenderHandler* CreateFlashRenderHandler() override { return nullptr; }
  void FindWidescreenRes(int32_t&, int32_t&, bool) override {}
  bool Shutdown() override { return true; }
  bool ReleaseDevice() override { return true; }
  bool ResetDevice(int32_t width, int32_t height, bool fullscreen) override;
  bool BeginFrame() override;
  void EndFrame() override {}
  void Clear(uint32_t, float, uint32_t, uint32_t) override {}
  bool Present() override { return true; }
  // Nothing drawn, so nothing to keep.
  void EndBackdrop() override {}
  void SetDefaultStates() override {}
  void ResetTextureStages() override {}
  void SetTextureStageOp(int32_t, int32_t, int32_t) override {}
  void SetRenderState(int32_t, int32_t) override {}
  bool SetTexture(int32_t, Image*) override { return true; }
  void SetTransform(int32_t, const float[16]) override {}
  void SetViewport(const Viewport&) override {}
  void DrawArray(const ScreenVertex*, int32_t, int32_t) override {}
  void DrawIndexedArray(const ScreenVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawIndexedArrayMultiTex(const ScreenVertex2*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawArray3D(const WorldVertex*, int32_t, int32_t) override {}
  void DrawIndexedArray3D(const WorldVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  // Null (logged) for an empty name or a file that is missing or does not decode.
  std::unique_ptr<Image> LoadImage(const std::string& fileName) override;
  std::unique_ptr<Image> CreateImage(const uint8_t* bytes, uint32_t count) override;
  DynamicImage* CreateDynamicImage(int32_t, int32_t, int32_t) override { return nullptr; }
  // No glyph textures without a device: text is measured by the fonts a test gives.
  std::unique_ptr<Font> CreateFont(const std::string& name) override;
  AVI* CreateAVI(const std::string&) override { return nullptr; }
  void DestroyAVI(AVI*) override {}
  std::unique_ptr<ImageCache> CreateImageCache(int32_t width, int32_t height, int32_t bits) override;
  // Its caches cost nothing to make: none is kept.
  void KeepImageCacheReady(int32_t, int32_t) override {}
  // It draws nothing: nothing is ever waiting.
  void FinishDrawing() override {}
  // An image of that size; null for a size no renderer would make.
  std::unique_ptr<Image> ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>& parts) override;
  void DrawLetterboxBars() override {}

 private:
  bool surfaceFormatsRegistered_ = false;
};

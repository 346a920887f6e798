// A minimal Graphics for the console and text tests: a screen size, images by name, and
// the draws and texture binds it was asked for. Nothing reaches a device.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/image.h"

namespace console_test {

// Stands in for the renderer and remembers what was asked of it, so that tests can check images
// and draws. LoadImage hands out blank images for the names a test has listed, SetTexture notes
// the one on stage 0, and DrawArray pairs it with a copy of the vertices. The other draw calls
// leave no trace, and factories for other objects return null. ScopedGraphics puts such an object
// into g_graphics and restores the earlier pointer at the end of its scope.
class RecordingGraphics : public Graphics {
 public:
  struct DrawCall {
    std::vector<ScreenVertex> vertices;
    // Not owned: it is valid only as long as whoever holds the image keeps it.
    Image* texture = nullptr;
  };

  RecordingGraphics() { SetScreenSize(1000, 800); }

  std::vector<DrawCall> draws;
  std::set<std::string> available;  // names LoadImage can load
  // Every name asked for, in order, repeats and failures included.
  std::vector<std::string> loaded;
  Image* bound = nullptr;

  std::unique_ptr<Image> LoadImage(const std::string& name) override {
    loaded.push_back(name);
    if (!available.count(name)) return nullptr;
    auto image = std::make_unique<Image>();
    image->name = name;
    return image;
  }
  bool SetTexture(int32_t stage, Image* image) override {
    // Other stages are accepted but not kept, so they do not disturb the recorded texture.
    if (stage == 0) bound = image;
    return true;
  }
  void DrawArray(const ScreenVertex* v, int32_t count, int32_t) override {
    // The vertices are copied because the caller may reuse its buffer once the call returns. The
    // texture is the one bound at this moment; a later SetTexture does not change earlier records.
    draws.push_back({std::vector<ScreenVertex>(v, v + count), bound});
  }

  bool Init() override { return true; }
  bool CreateDevice(int32_t, int32_t, bool, bool) override { return true; }
  void RegisterSurfaceFormats() override {}
  FlashRenderHandler* CreateFlashRenderHandler() override { return nullptr; }
  void FindWidescreenRes(int32_t&, int32_t&, bool) override {}
  bool Shutdown() override { return true; }
  bool ReleaseDevice() override { return true; }
  bool ResetDevice(int32_t, int32_t, bool) override { return true; }
  bool BeginFrame() override { return true; }
  void EndFrame() override {}
  void Clear(uint32_t, float, uint32_t, uint32_t) override {}
  bool Present() override { return true; }
  void SetDefaultStates() override {}
  void ResetTextureStages() override {}
  void SetTextureStageOp(int32_t, int32_t, int32_t) override {}
  void SetRenderState(int32_t, int32_t) override {}
  void SetTransform(int32_t, const float*) override {}
  void SetViewport(const Viewport&) override {}
  void DrawIndexedArray(const ScreenVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawIndexedArrayMultiTex(const ScreenVertex2*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawArray3D(const WorldVertex*, int32_t, int32_t) override {}
  void DrawIndexedArray3D(const WorldVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  std::unique_ptr<Image> CreateImage(const uint8_t*, uint32_t) override { return nullptr; }
  DynamicImage* CreateDynamicImage(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<Font> CreateFont(const std::string&) override { return nullptr; }
  AVI* CreateAVI(const std::string&) override { return nullptr; }
  void DestroyAVI(AVI*) override {}
  std::unique_ptr<ImageCache> CreateImageCache(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<Image> ComposeImage(int32_t, int32_t, const std::vector<ComposePart>&) override { return nullptr; }
  void DrawLetterboxBars() override {}
};

// Installs a graphics object as the renderer for a scope.
class ScopedGraphics {
 public:
  // The object is not owned and must outlive the scope. Scopes may nest, as each restores the
  // pointer it found.
  explicit ScopedGraphics(Graphics* g) : previous_(g_graphics) { g_graphics = g; }
  ~ScopedGraphics() { g_graphics = previous_; }
  ScopedGraphics(const ScopedGraphics&) = delete;
  ScopedGraphics& operator=(const ScopedGraphics&) = delete;

 private:
  Graphics* previous_;
};

}  // namespace console_test

// Test helper: a Graphics that draws nothing and records what it was asked to draw (texture,
// blend states, vertices), with image files of settable size and alpha plane.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image_cache.h"
#include "engine/render/image.h"
#include "engine/render/surface.h"

namespace testing_support {

// A surface made in memory: a size and, when given, an alpha plane for hit masks.
class FakeSurface : public Surface {
 public:
  FakeSurface(int32_t w, int32_t h);
  bool Bind(int32_t) override { return true; }
  // A copy of the alpha plane; null when none was given (as for a format without alpha).
  std::unique_ptr<AlphaMap> GetAlphaMap() override;
  std::unique_ptr<uint32_t[]> GetPixels32() override { return nullptr; }
  std::unique_ptr<float[]> GetPixelsFloat() override { return nullptr; }
  uint32_t GetMemoryUse(uint32_t& total, uint32_t& compressed, uint32_t& uncompressed, uint32_t& other) override;
  void LoadFromMemory() override {}
  // Row-major, width * height bytes.
  void SetAlpha(std::vector<uint8_t> alpha);

 protected:
  void ReleaseTexture() override {}

 private:
  bool hasAlpha_ = false;
  std::vector<uint8_t> alpha_;
};

// An image owning a fresh fake surface of that size.
std::unique_ptr<Image> MakeFakeImage(int32_t w, int32_t h, const std::string& name = "FAKE");

struct RecordedDraw {
  Image* texture = nullptr;  // stage 0 at the draw
  int32_t kind = 0;
  std::vector<ScreenVertex> vertices;
  int32_t srcBlend = -1;  // render states at the draw; -1 = never set
  int32_t destBlend = -1;
  int32_t alphaTest = -1;
  int32_t mipFilter = -1;  // stage 0
  bool filtered = true;    // Graphics::IsFiltering at the draw

  bool Additive() const { return destBlend == kBlendOne; }
  // Smallest and largest x and y over the vertices, in pixels.
  void Bounds(float& left, float& top, float& right, float& bottom) const;
};

// Installs itself as the current Graphics (g_graphics) for its lifetime.
class RecordingGraphics : public Graphics {
 public:
  explicit RecordingGraphics(int32_t width = 800, int32_t height = 600);
  ~RecordingGraphics() override;

  // A file that LoadImage finds (names ignore case); images of one file share its surface.
  FakeSurface& AddImageFile(const std::string& name, int32_t w, int32_t h);
  void RemoveImageFile(const std::string& name);
  void ClearRecords();

  std::vector<RecordedDraw> draws;
  std::vector<std::string> loadRequests;  // every LoadImage name, in order
  int32_t setTextureCalls = 0;
  Image* boundTexture[2] = {nullptr, nullptr};
  int32_t renderStates[kRenderStateCount];
  int32_t stageStates[2][kTextureStageKindCount];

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
  void SetDefaultStates() override;
  void ResetTextureStages() override {}
  void SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) override;
  void SetRenderState(int32_t kind, int32_t value) override;
  bool SetTexture(int32_t stage, Image* image) override;
  void SetTransform(int32_t, const float[16]) override {}
  void SetViewport(const Viewport&) override {}
  void DrawArray(const ScreenVertex* vertices, int32_t count, int32_t kind) override;
  void DrawIndexedArray(const ScreenVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawIndexedArrayMultiTex(const ScreenVertex2*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  void DrawArray3D(const WorldVertex*, int32_t, int32_t) override {}
  void DrawIndexedArray3D(const WorldVertex*, int32_t, const uint16_t*, int32_t, int32_t) override {}
  std::unique_ptr<Image> LoadImage(const std::string& fileName) override;
  std::unique_ptr<Image> CreateImage(const uint8_t*, uint32_t) override { return nullptr; }
  DynamicImage* CreateDynamicImage(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<Font> CreateFont(const std::string&) override { return nullptr; }
  AVI* CreateAVI(const std::string&) override { return nullptr; }
  void DestroyAVI(AVI*) override {}
  std::unique_ptr<ImageCache> CreateImageCache(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<Image> ComposeImage(int32_t, int32_t, const std::vector<ComposePart>&) override { return nullptr; }
  void DrawLetterboxBars() override {}
  void SetFiltering(bool on) override;

  std::vector<bool> filteringChanges;  // every SetFiltering value, in order

 private:
  Graphics* previous_ = nullptr;
  std::map<std::string, std::unique_ptr<FakeSurface>> files_;  // lower-cased names
};

}  // namespace testing_support

// Test helper: the null renderer, recording what it was asked to draw (texture,
// blend states, vertices), with image files of settable size and alpha plane.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/font/font.h"
#include "engine/render/graphics.h"
#include "engine/render/image.h"
#include "engine/render/null_graphics.h"

namespace testing_support {

// An image owning a fresh null surface of that size.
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
class RecordingGraphics : public NullGraphics {
 public:
  explicit RecordingGraphics(int32_t width = 800, int32_t height = 600);
  ~RecordingGraphics() override;

  // A file that LoadImage finds (names ignore case); images of one file share its surface.
  NullSurface& AddImageFile(const std::string& name, int32_t w, int32_t h);
  void RemoveImageFile(const std::string& name);
  void ClearRecords();

  std::vector<RecordedDraw> draws;
  std::vector<std::string> loadRequests;  // every LoadImage name, in order
  int32_t setTextureCalls = 0;
  Image* boundTexture[2] = {nullptr, nullptr};
  int32_t renderStates[kRenderStateCount];
  int32_t stageStates[2][kTextureStageKindCount];

  // Image files come from the table above, never from the resource manager.
  void RegisterSurfaceFormats() override {}
  void SetDefaultStates() override;
  void SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) override;
  void SetRenderState(int32_t kind, int32_t value) override;
  bool SetTexture(int32_t stage, Image* image) override;
  void DrawArray(const ScreenVertex* vertices, int32_t count, int32_t kind) override;
  std::unique_ptr<Image> LoadImage(const std::string& fileName) override;
  // No render targets, in-memory or composed images: tests of the fallbacks for a renderer
  // without them use it as it is; tests that need them derive their own.
  std::unique_ptr<Image> CreateImage(const uint8_t*, uint32_t) override { return nullptr; }
  std::unique_ptr<ImageCache> CreateImageCache(int32_t, int32_t, int32_t) override { return nullptr; }
  std::unique_ptr<Image> ComposeImage(int32_t, int32_t, const std::vector<ComposePart>&) override { return nullptr; }
  void SetFiltering(bool on) override;

  std::vector<bool> filteringChanges;  // every SetFiltering value, in order

 private:
  Graphics* previous_ = nullptr;
  std::map<std::string, std::unique_ptr<NullSurface>> files_;  // lower-cased names
};

}  // namespace testing_support

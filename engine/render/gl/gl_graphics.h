// The Graphics implementation on the OpenGL device layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/buffer_pool.h"
#include "engine/render/graphics.h"
#include "platform/gl/display.h"
#include "platform/gl/gl_device.h"

// What the window handler tells the renderer about the window and the display.
struct DisplaySetup {
  int32_t gameWidth = 0;   // the fixed game area; 0 = the size given to CreateDevice
  int32_t gameHeight = 0;
  int32_t desktopWidth = 0;  // 0 = asked of the system
  int32_t desktopHeight = 0;
  int32_t desktopBits = 32;
  bool wideDisplay = false;
  bool nativeWidescreenFound = false;
  bool hasFocus = true;
};

class GlGraphics : public Graphics {
 public:
  GlGraphics();
  ~GlGraphics() override;

  // The SDL window (opaque) the device draws into; set before Init.
  void SetDeviceWindow(void* sdlWindow) { deviceWindow_ = sdlWindow; }
  void* DeviceWindow() const { return deviceWindow_; }
  DisplaySetup& Display() { return display_; }

  bool Init() override;
  bool CreateDevice(int32_t width, int32_t height, bool fullscreen, bool reference) override;
  void RegisterSurfaceFormats() override;
  void* GetDevice() override { return &device_; }
  FlashRenderHandler* CreateFlashRenderHandler() override;
  void FindWidescreenRes(int32_t& width, int32_t& height, bool forBackBuffer) override;
  bool Shutdown() override;
  bool ReleaseDevice() override;
  bool SetScreenSize(int32_t width, int32_t height) override;
  bool ResetDevice(int32_t width, int32_t height, bool fullscreen) override;
  bool BeginFrame() override;
  void EndFrame() override;
  void Clear(uint32_t color, float depth, uint32_t stencil, uint32_t flags) override;
  bool Present() override;
  void SetDefaultStates() override;
  void ResetTextureStages() override;
  void SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) override;
  void SetRenderState(int32_t kind, int32_t value) override;
  bool SetTexture(int32_t stage, Image* image) override;
  void SetTransform(int32_t kind, const float matrix[16]) override;
  void SetViewport(const Viewport& viewport) override;
  void DrawArray(const ScreenVertex* vertices, int32_t count, int32_t kind) override;
  void DrawIndexedArray(const ScreenVertex* vertices, int32_t count, const uint16_t* indices,
                        int32_t indexCount, int32_t kind) override;
  void DrawIndexedArrayMultiTex(const ScreenVertex2* vertices, int32_t count,
                                const uint16_t* indices, int32_t indexCount,
                                int32_t kind) override;
  void DrawArray3D(const WorldVertex* vertices, int32_t count, int32_t kind) override;
  void DrawIndexedArray3D(const WorldVertex* vertices, int32_t count, const uint16_t* indices,
                          int32_t indexCount, int32_t kind) override;
  Image* LoadImage(const std::string& fileName) override;
  Image* CreateImage(const uint8_t* bytes, uint32_t count) override;
  DynamicImage* CreateDynamicImage(int32_t width, int32_t height, int32_t bits) override;
  Font* CreateFont(const std::string& faceName) override;
  AVI* CreateAVI(const std::string& fileName) override;
  void DestroyAVI(AVI* video) override;
  ImageCache* CreateImageCache(int32_t width, int32_t height, int32_t bits) override;
  void SetFiltering(bool on) override;
  Image* ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>& parts) override;
  void OnDeviceLost() override;
  void DrawLetterboxBars() override;
  virtual void Unused() {}

  void LogSystemInfo();
  void SetupWindow(int32_t width, int32_t height, bool fullscreen, bool firstTime);
  void UpdateScreenSize();

  platform::gl::Device& Device() { return device_; }
  BufferPools& Pools() { return pools_; }
  bool IsDeviceLost() const { return deviceLost_; }
  int32_t VertexProcessing() const { return vertexProcessing_; }
  bool SquareTexturesOnly() const { return squareTexturesOnly_; }
  void SetSquareTexturesOnly(bool on) { squareTexturesOnly_ = on; }  // as some cards demand
  const std::vector<platform::gl::DisplayMode>& DisplayModes() const { return displayModes_; }
  void SetDisplayModes(std::vector<platform::gl::DisplayMode> modes) {
    displayModes_ = std::move(modes);
  }
  Image* BoundImage(int32_t stage) const { return (stage == 0 || stage == 1) ? boundImage_[stage] : nullptr; }

 private:
  void DrawPrepared(const void* vertices, int32_t count, const platform::gl::VertexLayout& layout,
                    int32_t kind, const uint16_t* indices, int32_t indexCount);
  void WriteScreenshot();
  void SetDeviceStageValue(int32_t stage, int32_t kind, uint32_t d3dValue);
  // An ".avi" name: the video as an image (videos are images); see graphics_media.cpp.
  Image* LoadVideoImage(const std::string& fileName);
  void DestroyVideos();

  platform::gl::Device device_;
  void* deviceWindow_ = nullptr;
  DisplaySetup display_;
  BufferPools pools_;
  bool deviceLost_ = true;
  int32_t vertexProcessing_ = 2;
  bool squareTexturesOnly_ = false;
  bool backBuffer16_ = false;
  bool softwareVertexProcessing_ = false;
  uint32_t adapter_ = 0;
  std::vector<platform::gl::DisplayMode> displayModes_;
  Image* boundImage_[2] = {nullptr, nullptr};
  int32_t renderStateCache_[kRenderStateCount];
  int32_t stageCache_[2][kTextureStageKindCount];
};

using Dx8Graphics = GlGraphics;

// Makes the one GlGraphics (when none exists) and registers the texture file types.
void CreateGraphics();
// Deletes it (shutdown); g_graphics becomes null.
void DestroyGraphics();
GlGraphics* GetGlGraphics();
inline GlGraphics* GetDx8Graphics() { return GetGlGraphics(); }

// The wide-screen search over a mode list, kept pure for tests (see FindWidescreenRes).
struct WidescreenResult {
  int32_t width = 0;
  int32_t height = 0;
  bool nativeFound = false;
};
WidescreenResult FindWidescreenResIn(const std::vector<platform::gl::DisplayMode>& modes,
                                     int32_t gameWidth, int32_t gameHeight, int32_t desktopWidth,
                                     int32_t desktopHeight, bool forBackBuffer,
                                     int32_t systemWidth, int32_t systemHeight);
const char* YesNo(uint32_t value);

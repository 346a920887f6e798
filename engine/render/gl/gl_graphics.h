// The Graphics implementation on the OpenGL device layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/buffer_pool.h"
#include "engine/render/gl/gl_graphics_link.h"
#include "engine/render/gl/gl_image_atlases.h"
#include "engine/render/graphics.h"
#include "platform/gl/display.h"
#include "platform/gl/gl_device.h"

class AtlasTextureDevice;
class GlSurface;

// What the window handler tells the renderer about the window and the display.
struct DisplaySetup {
  int32_t gameWidth = 0;  // the fixed game area; 0 = the size given to CreateDevice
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
  // Makes the resource manager create this renderer's surfaces for "jpg", "tga", "bmp", "dds"
  // and "png"; the renderer withdraws them when it goes.
  void RegisterSurfaceFormats() override;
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
  int32_t DeviceDrawsThisFrame() const override;
  void FlushDraws() override;
  void EndBackdrop() override;
  void DrawIndexedArray(const ScreenVertex* vertices, int32_t count, const uint16_t* indices, int32_t indexCount,
                        int32_t kind) override;
  void DrawIndexedArrayMultiTex(const ScreenVertex2* vertices, int32_t count, const uint16_t* indices,
                                int32_t indexCount, int32_t kind) override;
  void DrawArray3D(const WorldVertex* vertices, int32_t count, int32_t kind) override;
  void DrawIndexedArray3D(const WorldVertex* vertices, int32_t count, const uint16_t* indices, int32_t indexCount,
                          int32_t kind) override;
  std::unique_ptr<Image> LoadImage(const std::string& fileName) override;
  std::unique_ptr<Image> CreateImage(const uint8_t* bytes, uint32_t count) override;
  DynamicImage* CreateDynamicImage(int32_t width, int32_t height, int32_t bits) override;
  std::unique_ptr<Font> CreateFont(const std::string& name) override;
  AVI* CreateAVI(const std::string& fileName) override;
  void DestroyAVI(AVI* video) override;
  std::unique_ptr<ImageCache> CreateImageCache(int32_t width, int32_t height, int32_t bits) override;
  void KeepImageCacheReady(int32_t width, int32_t height) override;
  void FinishDrawing() override;
  bool SetVerticalSync(bool on) override;
  void SetFiltering(bool on) override;
  std::unique_ptr<Image> ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>& parts) override;
  void OnDeviceLost() override;
  void DrawLetterboxBars() override;

  // A texture surface on this renderer's device, empty until loaded.
  std::unique_ptr<GlSurface> CreateSurface() const;
  // What an atlas font made for this renderer needs of its device.
  std::unique_ptr<AtlasTextureDevice> CreateAtlasTextureDevice() const;

  void LogSystemInfo();
  void SetupWindow(int32_t width, int32_t height, bool fullscreen, bool firstTime);
  void UpdateScreenSize();

  platform::gl::Device& Device() { return device_; }
  // The device when it has a GL context, else null.
  platform::gl::Device* AttachedDevice() { return device_.IsAttached() ? &device_ : nullptr; }
  BufferPools& Pools() { return pools_; }
  bool IsDeviceLost() const { return deviceLost_; }
  int32_t VertexProcessing() const { return vertexProcessing_; }
  bool SquareTexturesOnly() const { return squareTexturesOnly_; }
  // Clamps loaded textures to square powers of two; GL itself never asks for it.
  void SetSquareTexturesOnly(bool on) { squareTexturesOnly_ = on; }
  const std::vector<platform::gl::DisplayMode>& DisplayModes() const { return displayModes_; }
  void SetDisplayModes(std::vector<platform::gl::DisplayMode> modes) { displayModes_ = std::move(modes); }
  // Whether a triangle list drawn now with the states asked for puts each of its pixels down at
  // full strength: normal blending, an alpha test every full alpha passes, white vertices (no tint,
  // no fade) and an alpha that only opaque texels make. Blending it gives the source colour
  // exactly, so DrawArray leaves blending out for it.
  // solid: the draw samples only opaque texels of the bound image (see CutToSolidPart).
  bool DrawsOpaque(const ScreenVertex* vertices, int32_t count, bool solid = false) const;
  // Whether the device holds blending and the alpha test off for the opaque draws of the moment.
  bool DrawingUnblended() const { return opaqueStates_; }
  Image* BoundImage(int32_t stage) const { return (stage == 0 || stage == 1) ? boundImage_[stage] : nullptr; }
  GlImageAtlases& Atlases() { return atlases_; }

 private:
  void DrawPrepared(const void* vertices, int32_t count, const platform::gl::VertexLayout& layout, int32_t kind,
                    const uint16_t* indices, int32_t indexCount);
  void WriteScreenshot();
  // The texture stage 0 samples for a draw of these texture coordinates: the atlas of the
  // bound image when they stay inside the part of the image the atlas holds (so no wrap and no
  // neighbour can show), else its own texture. Quads that reach into the image's clear margins
  // are cut to that part where the cut pixels would change nothing: vertices and count then
  // name the cut copy. texelOnPixel: true when it found them laid texel on pixel in the atlas
  // (false: not so, or not looked at).
  const platform::gl::UvMap* ChooseStage0Texture(const ScreenVertex*& vertices, int32_t& count, bool& texelOnPixel);
  // Whether a draw of the bound image's own texture, laid texel on pixel, samples only the solid
  // inside of an image with a clear rim; quads that reach into the rim are cut to the inside
  // where the cut pixels would change nothing (vertices and count then name the cut copy).
  bool CutToSolidPart(const ScreenVertex*& vertices, int32_t& count);
  // Whether a draw's texture coordinates stay in a window (u, v from and to) of the bound image,
  // or its quads, reaching beyond the window but not the image, can be cut to it where the
  // texels outside are clear and the cut pixels would change nothing (vertices and count then
  // name the cut copy).
  bool KeepToWindow(const ScreenVertex*& vertices, int32_t& count, const float window[4]);
  // Whether a fragment of a clear texel leaves its pixel as it was with the states of the moment.
  bool ClearTexelsLeavePixels() const;
  // Stage 0 back on the bound image's own texture, for draws that are not mapped.
  void UseOwnStage0Texture();
  // Whether every triangle lays stage 0's texels one to one onto pixels (the map: the draw samples
  // the atlas), so that a filtered sample reads one texel alone.
  bool Stage0TexelOnPixel(const ScreenVertex* vertices, int32_t count, const platform::gl::UvMap* map) const;
  // The own texture of the image stage0Atlas_ holds, made now if the image had only its place.
  uint32_t Stage0OwnTexture();
  bool Stage0TextureOpaque() const;
  // With opaque set, blending and the alpha test are off on the device whatever was asked, for
  // draws that DrawsOpaque passed; else the device has the states asked for.
  void UseOpaqueStates(bool opaque);
  void SetDeviceStageValue(int32_t stage, int32_t kind, uint32_t d3dValue);
  // An ".avi" name: the video as an image (videos are images); see graphics_media.cpp.
  std::unique_ptr<Image> LoadVideoImage(const std::string& fileName);
  void DestroyVideos();

  platform::gl::Device device_;
  std::shared_ptr<GlGraphicsLink> link_;
  bool surfaceFormatsRegistered_ = false;
  void* deviceWindow_ = nullptr;
  DisplaySetup display_;
  BufferPools pools_;
  bool deviceLost_ = true;
  uint64_t frameDrawCallsBase_ = 0;  // the device's draw count when the frame began
  int32_t vertexProcessing_ = 2;
  bool squareTexturesOnly_ = false;
  bool backBuffer16_ = false;
  std::vector<platform::gl::DisplayMode> displayModes_;
  Image* boundImage_[2] = {nullptr, nullptr};
  GlImageAtlases atlases_;
  // The image bound on stage 0 by SetTexture when it has a place in an atlas: both of its
  // textures; cleared when stage 0 is found bound to neither (something bound it directly).
  struct {
    uint32_t atlas = 0;
    uint32_t own = 0;  // 0 until a draw needs it, when the image has its pixels in the atlas only
    platform::gl::UvMap map;
    float width = 0.0f;  // of the image, in texels
    float height = 0.0f;
    float seen[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // the atlas's part of the image: u, v from and to
  } stage0Atlas_;
  std::vector<ScreenVertex> cutQuads_;
  int32_t renderStateCache_[kRenderStateCount];
  // Blending and alpha test as asked for through SetDefaultStates and SetRenderState (GL's own
  // defaults until then), which the device has unless opaqueStates_ holds them off.
  bool askedBlend_ = false;
  bool askedAlphaTest_ = false;
  int32_t askedAlphaRef_ = 0;
  platform::gl::Blend askedSrc_ = platform::gl::Blend::One;
  platform::gl::Blend askedDst_ = platform::gl::Blend::Zero;
  bool opaqueStates_ = false;
  int32_t stageCache_[2][kTextureStageKindCount];
};

// The device of the renderer a GL object is linked to, while that renderer is there and
// has a GL context; else null.
platform::gl::Device* AttachedDevice(const GlGraphicsRef& link);

// Makes the one GlGraphics (when none exists), installs it as g_graphics and registers the
// texture file types.
void CreateGraphics();
// Deletes it (shutdown); g_graphics becomes null.
void DestroyGraphics();
// The GlGraphics that CreateGraphics installed, for the application that sets it up.
GlGraphics* GetGlGraphics();

// The wide-screen search over a mode list, kept pure for tests (see FindWidescreenRes).
struct WidescreenResult {
  int32_t width = 0;
  int32_t height = 0;
  bool nativeFound = false;
};
WidescreenResult FindWidescreenResIn(const std::vector<platform::gl::DisplayMode>& modes, int32_t gameWidth,
                                     int32_t gameHeight, int32_t desktopWidth, int32_t desktopHeight,
                                     bool forBackBuffer, int32_t systemWidth, int32_t systemHeight);

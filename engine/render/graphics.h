// The abstract renderer every 2D drawing goes through, its vertex formats and screen geometry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Image;
class ImageCache;
class DynamicImage;
class Font;
class AVI;
class FlashRenderHandler;

// Pre-transformed vertex: pixels (letterbox included), z 0, rhw 1, ARGB colour, one UV pair.
struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28, "ScreenVertex is 28 bytes");

// ScreenVertex with a second UV pair for texture stage 1.
struct ScreenVertex2 {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
  float u2, v2;
};
static_assert(sizeof(ScreenVertex2) == 36, "ScreenVertex2 is 36 bytes");

// Untransformed vertex for the 3D draws.
struct WorldVertex {
  float x, y, z;
  uint32_t color;
  float u, v;
};
static_assert(sizeof(WorldVertex) == 24, "WorldVertex is 24 bytes");

constexpr uint32_t kFvfScreenVertex = 0x144;
constexpr uint32_t kFvfScreenVertex2 = 0x244;
constexpr uint32_t kFvfWorldVertex = 0x142;

// PrimitiveKind: 0 points, 1 line list, 2 line strip, 3 triangle list, 4 strip, 5 fan.
enum PrimitiveKind : int32_t {
  kPrimPointList = 0,
  kPrimLineList = 1,
  kPrimLineStrip = 2,
  kPrimTriangleList = 3,
  kPrimTriangleStrip = 4,
  kPrimTriangleFan = 5,
};

enum RenderStateKind : int32_t {
  kRsAlphaBlend = 0,
  kRsAlphaTest = 1,
  kRsAlphaRef = 2,
  kRsLighting = 3,
  kRsDepthWrite = 4,
  kRsDepthTest = 5,
  kRsSrcBlend = 6,
  kRsDestBlend = 7,
  kRsCullMode = 8,
};
constexpr int kRenderStateCount = 9;

enum BlendFactor : int32_t {
  kBlendOne = 3,
  kBlendZero = 4,
  kBlendSrcColor = 5,
  kBlendInvSrcColor = 6,
  kBlendSrcAlpha = 7,
  kBlendInvSrcAlpha = 8,
  kBlendDestColor = 9,
  kBlendInvDestColor = 10,
  kBlendDestAlpha = 11,
  kBlendInvDestAlpha = 12,
};

enum TextureStageKind : int32_t {
  kTsColorArg1 = 0,
  kTsColorArg2 = 1,
  kTsAlphaArg1 = 2,
  kTsAlphaArg2 = 3,
  kTsColorOp = 4,
  kTsAlphaOp = 5,
  kTsMipFilter = 6,
};
constexpr int kTextureStageKindCount = 7;

// One number space for operations, arguments and filters; the meaning depends on the kind.
enum TextureStageValue : int32_t {
  kTsvAdd = 1,
  kTsvSelectArg1 = 3,  // also argument texture, filter linear (8, 10 likewise)
  kTsvSelectArg2 = 4,  // also argument texture factor (9 likewise)
  kTsvDisable = 5,     // also argument current, filter point (7 likewise)
  kTsvDiffuse = 6,     // argument diffuse, filter none (11 likewise)
  kTsvModulate = 2,    // any other value modulates
  kTsvTexture = 8,
  kTsvTFactor = 9,
  kTsvCurrent = 7,
  kTsvLinear = 10,
  kTsvNone = 11,
};

enum TransformKind : int32_t {
  kTransformWorld = 0,
  kTransformView = 1,
  kTransformProjection = 2,
  kTransformTexture0 = 3,
};

struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

// One part of ComposeImage: an image placed at pixel (x, y) of the new image.
struct ComposePart {
  Image* image = nullptr;  // the caller's; read while composing
  int32_t x = 0;
  int32_t y = 0;
};

// Mapping rules shared by the implementation and its tests.
int32_t PrimitiveCount(int32_t kind, int32_t count);  // by PrimitiveKind rules
uint32_t D3DPrimitiveType(int32_t kind);              // 1 point .. 6 fan
uint32_t D3DBlend(int32_t factor);                    // BlendFactor -> Direct3D blend
uint32_t D3DCull(int32_t mode);                       // cull value -> Direct3D cull
uint32_t D3DStageValue(int32_t value);                // TextureStageValue -> Direct3D number

uint32_t PackColor(float r, float g, float b, float a);
float CeilF(float x);
float FloorF(float x);

// Screen-size globals: written together only by SetScreenGlobals.
extern int32_t g_screenWidth;
extern int32_t g_screenHeight;
extern float g_screenAspect;
extern float g_screenAspectInv;
extern float g_invScreenWidth;
extern float g_invScreenHeight;
extern int32_t g_letterboxX;
extern int32_t g_letterboxY;
extern bool g_pixelSnap;
void SetScreenGlobals(int32_t width, int32_t height);

class Graphics {
 public:
  Graphics() = default;
  virtual ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  virtual bool Init() = 0;
  virtual bool CreateDevice(int32_t width, int32_t height, bool fullscreen, bool reference) = 0;
  virtual void RegisterSurfaceFormats() = 0;
  // A new SWF render handler drawing through this renderer; the caller deletes it.
  virtual FlashRenderHandler* CreateFlashRenderHandler() = 0;
  virtual void FindWidescreenRes(int32_t& width, int32_t& height, bool forBackBuffer) = 0;
  virtual bool Shutdown() = 0;
  virtual bool ReleaseDevice() = 0;
  virtual bool SetScreenSize(int32_t width, int32_t height);
  virtual bool ResetDevice(int32_t width, int32_t height, bool fullscreen) = 0;
  virtual bool BeginFrame() = 0;
  virtual void EndFrame() = 0;
  virtual void Clear(uint32_t color, float depth, uint32_t stencil, uint32_t flags) = 0;
  virtual bool Present() = 0;
  virtual void SetDefaultStates() = 0;
  virtual void ResetTextureStages() = 0;
  virtual void SetTextureStageOp(int32_t stage, int32_t kind, int32_t value) = 0;
  virtual void SetRenderState(int32_t kind, int32_t value) = 0;
  virtual bool SetTexture(int32_t stage, Image* image) = 0;
  virtual void SetTransform(int32_t kind, const float matrix[16]) = 0;
  virtual void SetViewport(const Viewport& viewport) = 0;
  virtual void DrawArray(const ScreenVertex* vertices, int32_t count, int32_t kind) = 0;
  virtual void DrawIndexedArray(const ScreenVertex* vertices, int32_t count, const uint16_t* indices,
                                int32_t indexCount, int32_t kind) = 0;
  virtual void DrawIndexedArrayMultiTex(const ScreenVertex2* vertices, int32_t count, const uint16_t* indices,
                                        int32_t indexCount, int32_t kind) = 0;
  virtual void DrawArray3D(const WorldVertex* vertices, int32_t count, int32_t kind) = 0;
  virtual void DrawIndexedArray3D(const WorldVertex* vertices, int32_t count, const uint16_t* indices,
                                  int32_t indexCount, int32_t kind) = 0;
  // Factories: each result belongs to the caller; null when it cannot be made.
  virtual std::unique_ptr<Image> LoadImage(const std::string& fileName) = 0;
  virtual std::unique_ptr<Image> CreateImage(const uint8_t* bytes, uint32_t count) = 0;
  // Only declared here: the renderer has no dynamic images of its own and gives null.
  virtual DynamicImage* CreateDynamicImage(int32_t width, int32_t height, int32_t bits) = 0;
  // A font of the renderer's own kind under that name; Font::Init gives it its face.
  virtual std::unique_ptr<Font> CreateFont(const std::string& name) = 0;
  // The renderer keeps each video in Videos() for device loss until DestroyAVI deletes it,
  // so the pointer is not the caller's.
  virtual AVI* CreateAVI(const std::string& fileName) = 0;
  virtual void DestroyAVI(AVI* video) = 0;
  virtual std::unique_ptr<ImageCache> CreateImageCache(int32_t width, int32_t height, int32_t bits) = 0;
  // A renderer for which a new image cache is slow to make keeps one of that size waiting, for
  // the next CreateImageCache of that size; the others do nothing.
  virtual void KeepImageCacheReady(int32_t width, int32_t height) = 0;
  // Waits until everything drawn so far is on its target (a renderer that draws at once has
  // nothing to wait for).
  virtual void FinishDrawing() = 0;
  // Whether each Present waits for the display's refresh; true when the device now does so (a
  // renderer without a display never does).
  virtual bool SetVerticalSync(bool) { return false; }
  virtual void SetFiltering(bool on) { filtering_ = on; }
  virtual std::unique_ptr<Image> ComposeImage(int32_t width, int32_t height, const std::vector<ComposePart>& parts) = 0;
  virtual void OnDeviceLost();
  virtual void OnDeviceReset();

  // Additive: alpha test off, source alpha onto one; otherwise the usual alpha blend.
  void SetBlendMode(bool additive);
  // The list of caches told of device loss; each cache adds and removes itself (not owned).
  void AddImageCache(ImageCache* cache);
  void RemoveImageCache(ImageCache* cache);
  void GetOffset(int32_t& x, int32_t& y) const {
    x = letterboxX_;
    y = letterboxY_;
  }
  void SetOffset(int32_t x, int32_t y) {
    letterboxX_ = x;
    letterboxY_ = y;
  }
  virtual void DrawLetterboxBars() = 0;

  uint16_t ScreenWidth() const { return screenWidth_; }
  uint16_t ScreenHeight() const { return screenHeight_; }
  bool IsWindowed() const { return windowed_; }
  bool IsFiltering() const { return filtering_; }
  int32_t FrameCounter() const { return frameCounter_; }
  int32_t PrimitivesThisFrame() const { return primitivesThisFrame_; }
  int32_t DrawCallsThisFrame() const { return drawCallsThisFrame_; }
  // The draws that reached the device this frame: a renderer that gathers draws into runs
  // counts its runs (the one it still holds among them), otherwise every draw.
  virtual int32_t DeviceDrawsThisFrame() const { return drawCallsThisFrame_; }
  // Sends whatever draws the renderer holds back, so that a caller timing its drawing pays for
  // its own.
  virtual void FlushDraws() {}
  // Ends the frame's backdrop: what was drawn since the frame's clear (an island's ground, say),
  // which is often drawn alike frame after frame. A renderer that keeps a copy of it may show
  // the copy instead of drawing it again, where it was drawn exactly alike.
  virtual void EndBackdrop() = 0;
  int32_t CardClass() const { return cardClass_; }
  const std::vector<ImageCache*>& ImageCaches() const { return imageCaches_; }
  const std::vector<AVI*>& Videos() const { return videos_; }
  // Asks for a BMP screenshot (name without ".bmp") at the end of the next frame.
  void RequestScreenshot(const std::string& name, bool halfSize) {
    screenshotName_ = name;
    halfSizeScreenshot_ = halfSize;
  }
  const std::string& PendingScreenshot() const { return screenshotName_; }

 protected:
  // Video device objects follow the image caches on device loss.
  void VideosDeviceLost();
  void VideosDeviceReset();

  uint16_t screenWidth_ = 0;
  uint16_t screenHeight_ = 0;
  int32_t windowX_ = -1;
  int32_t windowY_ = -1;
  bool windowed_ = true;
  bool filtering_ = false;
  int32_t frameCounter_ = 0;
  int32_t letterboxX_ = 0;
  int32_t letterboxY_ = 0;
  std::string screenshotName_;
  bool halfSizeScreenshot_ = false;
  int32_t primitivesThisFrame_ = 0;
  int32_t drawCallsThisFrame_ = 0;
  int32_t cardClass_ = 3;
  std::vector<ImageCache*> imageCaches_;
  std::vector<AVI*> videos_;
};

extern Graphics* g_graphics;
Graphics* GetGraphics();

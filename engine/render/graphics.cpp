// The Graphics base: screen-size globals, mapping tables, image-cache list and device loss.
#include "engine/render/graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/render/avi.h"
#include "engine/render/image_cache.h"

// Holds the screen geometry as globals, together with what renderers share: tables from the
// engine's state numbers to Direct3D's, colour packing, blend presets and the passing on of device
// loss. SetScreenSize updates the renderer's own size and then the globals, whose ratios are
// worked out in one place. Loss and reset walk the image caches first and the videos second. Both
// lists hold plain pointers, so an object has to leave its list before it is deleted.
int32_t g_screenWidth = 800;
int32_t g_screenHeight = 600;
float g_screenAspect = 1.3333334f;
float g_screenAspectInv = 0.75f;
float g_invScreenWidth = 0.00125f;
float g_invScreenHeight = 0.0016666667f;
int32_t g_letterboxX = 0;
int32_t g_letterboxY = 0;
bool g_pixelSnap = false;

Graphics* g_graphics = nullptr;

Graphics* GetGraphics() { return g_graphics; }

// Both sizes must be above 0, since each is a divisor and a negative one would be read as a huge
// unsigned number.
void SetScreenGlobals(int32_t width, int32_t height) {
  g_screenWidth = width;
  g_screenHeight = height;
  const float w = static_cast<float>(static_cast<uint32_t>(width));
  const float h = static_cast<float>(static_cast<uint32_t>(height));
  g_screenAspect = w / h;
  g_screenAspectInv = h / w;
  g_invScreenWidth = 1.0f / w;
  g_invScreenHeight = 1.0f / h;
}

// Strips and fans share vertices between neighbours: 6 vertices make 2 triangles as a list but 4
// as a strip. Too few vertices give a negative count, such as -1 for a strip of one.
int32_t PrimitiveCount(int32_t kind, int32_t n) {
  switch (kind) {
    case kPrimPointList: return n;
    case kPrimLineList: return n / 2;
    case kPrimLineStrip: return n - 1;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return n - 2;
    default: return n / 3;
  }
}

uint32_t D3DPrimitiveType(int32_t kind) {
  switch (kind) {
    case kPrimPointList: return 1;
    case kPrimLineList: return 2;
    case kPrimLineStrip: return 3;
    case kPrimTriangleStrip: return 5;
    case kPrimTriangleFan: return 6;
    default: return 4;
  }
}

uint32_t D3DBlend(int32_t factor) {
  switch (factor) {
    case kBlendOne: return 2;
    case kBlendZero: return 1;
    case kBlendSrcColor: return 3;
    case kBlendInvSrcColor: return 4;
    case kBlendSrcAlpha: return 5;
    case kBlendInvSrcAlpha: return 6;
    case kBlendDestColor: return 9;
    case kBlendInvDestColor: return 10;
    case kBlendDestAlpha: return 7;
    case kBlendInvDestAlpha: return 8;
    default: return 5;
  }
}

// Direct3D counts 1 as no culling, 2 as clockwise and 3 as counter-clockwise, which is what modes
// other than 0 and 2 get.
uint32_t D3DCull(int32_t mode) {
  if (mode == 0) return 2;
  if (mode == 2) return 1;
  return 3;
}

// One table serves operations, arguments and filters because Direct3D reuses its numbers: 2 is
// select-first-argument, the texture argument and linear filtering alike.
uint32_t D3DStageValue(int32_t value) {
  switch (value) {
    case 1: return 7;
    case 3:
    case 8:
    case 10: return 2;
    case 4:
    case 9: return 3;
    case 5:
    case 7: return 1;
    case 6:
    case 11: return 0;
    default: return 4;
  }
}

uint32_t PackColor(float r, float g, float b, float a) {
  const auto c = [](float f) {
    const float v = f * 255.0f;
    // Out-of-range (and NaN) components have no defined conversion; they give 0.
    return (v > -2.0e9f && v < 2.0e9f) ? static_cast<uint32_t>(static_cast<int32_t>(v)) : 0u;
  };
  // The masks keep an oversized component out of its neighbours; it wraps instead of saturating:
  // 1.5 gives 382, of which 126 remains.
  return (c(a) << 24) | ((c(r) << 16) & 0xFF0000u) | ((c(g) << 8) & 0xFF00u) | (c(b) & 0xFFu);
}

float CeilF(float x) { return std::ceil(x); }
float FloorF(float x) { return std::floor(x); }

Graphics::~Graphics() = default;

bool Graphics::SetScreenSize(int32_t width, int32_t height) {
  screenWidth_ = static_cast<uint16_t>(width);
  screenHeight_ = static_cast<uint16_t>(height);
  SetScreenGlobals(width, height);
  return true;
}

void Graphics::SetBlendMode(bool additive) {
  if (additive) {
    SetRenderState(kRsAlphaTest, 0);
    SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    SetRenderState(kRsDestBlend, kBlendOne);
  } else {
    SetRenderState(kRsAlphaTest, 1);
    SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  }
}

void Graphics::AddImageCache(ImageCache* cache) {
  // Adding a cache twice moves it to the end, so it is never released or recreated twice in one
  // pass.
  imageCaches_.erase(std::remove(imageCaches_.begin(), imageCaches_.end(), cache), imageCaches_.end());
  imageCaches_.push_back(cache);
}

void Graphics::RemoveImageCache(ImageCache* cache) {
  auto it = std::find(imageCaches_.begin(), imageCaches_.end(), cache);
  if (it != imageCaches_.end()) imageCaches_.erase(it);
}

void Graphics::OnDeviceLost() {
  // The loop runs over the list itself, so a cache must not add or remove caches from within this
  // call.
  for (ImageCache* cache : imageCaches_) cache->ReleaseDeviceObjects();
  VideosDeviceLost();
}

void Graphics::OnDeviceReset() {
  for (ImageCache* cache : imageCaches_) cache->RecreateDeviceObjects();
  VideosDeviceReset();
}

// No video kind of this renderer holds device objects.
void Graphics::VideosDeviceLost() {
  for (AVI* video : videos_) video->OnDeviceLost();
}

void Graphics::VideosDeviceReset() {
  for (AVI* video : videos_) video->OnDeviceReset();
}

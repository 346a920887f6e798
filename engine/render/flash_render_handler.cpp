/*
 * Turns the SWF player's drawing calls into screen-space triangles for the engine's Graphics.
 * BeginDisplay must come first: it fixes the viewport, the scale from movie units to pixels and
 * the blend states that the drawing methods rely on. Meshes and lines use the current matrix,
 * colour transform and style, while DrawBitmap brings its own matrix and colour; all of them place
 * their vertices with ToScreen. Images are converted once into ARGB textures and come back later
 * as FlashBitmap pointers. EndDisplay resets the viewport and the textures but not the blend, cull
 * and depth states.
 */
#include "engine/render/flash_render_handler.h"

#include <algorithm>
#include <cmath>

#include "engine/render/image.h"
#include "platform/swf/player.h"

// Packs alpha into the top byte, then red, green and blue: r 255, g 128, b 0, a 255 gives
// 0xFFFF8000.
uint32_t FlashArgb(swf::Rgba c) {
  return (static_cast<uint32_t>(c.a) << 24) | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
         c.b;
}

namespace {

// The clamp comes before the cast because converting an out-of-range float to a byte is undefined.
// Fractions are cut off: 127.5 gives 127.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

FlashRenderHandler::FlashRenderHandler(Graphics& graphics) : graphics_(graphics) {
  displayWidth_ = static_cast<float>(g_screenWidth);
  displayHeight_ = static_cast<float>(g_screenHeight);
}

FlashRenderHandler::~FlashRenderHandler() = default;

// When the texture cannot be made, the bitmap is still returned with its size but no image, so
// whoever draws with it has to test the image first.
std::unique_ptr<swf::BitmapInfo> FlashRenderHandler::Wrap(int width, int height, const std::vector<uint32_t>& argb) {
  auto bitmap = std::make_unique<FlashBitmap>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->image = MakeTexture(width, height, argb);
  if (!bitmap->image) swf::LogError("error: can't create texture");
  return bitmap;
}

std::unique_ptr<swf::BitmapInfo> FlashRenderHandler::CreateBitmapAlpha(int width, int height, const uint8_t* alpha) {
  if (width <= 0 || height <= 0 || !alpha) return nullptr;
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  // The colour is plain white and the mask goes into alpha, so modulating by the vertex colour
  // gives exactly that colour where the mask is full.
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = (static_cast<uint32_t>(alpha[i]) << 24) | 0x00FFFFFFu;
  return Wrap(width, height, argb);
}

std::unique_ptr<swf::BitmapInfo> FlashRenderHandler::CreateBitmapRgb(const swf::ImageRgb& image) {
  // The pitch is the byte distance between rows and may exceed the pixels' own bytes. A row of 10
  // pixels needs at least 30, and the data must hold pitch times height bytes, or the loops would
  // read past its end.
  if (image.width <= 0 || image.height <= 0 || image.data.size() < static_cast<size_t>(image.pitch) * image.height ||
      image.pitch < image.width * 3)
    return nullptr;
  std::vector<uint32_t> argb(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.data[static_cast<size_t>(y) * image.pitch + x * 3];
      // Source bytes are in red, green, blue order; alpha is set to 255 because the image has
      // none.
      argb[static_cast<size_t>(y) * image.width + x] =
          0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
  return Wrap(image.width, image.height, argb);
}

std::unique_ptr<swf::BitmapInfo> FlashRenderHandler::CreateBitmapRgba(const swf::ImageRgba& image) {
  if (image.width <= 0 || image.height <= 0 || image.data.size() < static_cast<size_t>(image.pitch) * image.height ||
      image.pitch < image.width * 4)
    return nullptr;
  std::vector<uint32_t> argb(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.data[static_cast<size_t>(y) * image.pitch + x * 4];
      // The fourth source byte is alpha and moves to the top of the packed pixel.
      argb[static_cast<size_t>(y) * image.width + x] =
          (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
  return Wrap(image.width, image.height, argb);
}

void FlashRenderHandler::BeginDisplay(swf::Rgba background, int viewportX, int viewportY, int viewportWidth,
                                      int viewportHeight, float x0, float x1, float y0, float y1) {
  vx_ = viewportX;
  vy_ = viewportY;
  vw_ = std::max(viewportWidth, 0);
  vh_ = std::max(viewportHeight, 0);
  x0_ = x0;
  y0_ = y0;
  // A frame 11000 units wide in a viewport of 550 pixels gives a scale of 0.05. An empty or
  // reversed range gives 0 instead of a division by zero, which puts all points on one spot.
  scaleX_ = x1 > x0 ? vw_ / (x1 - x0) : 0.0f;
  scaleY_ = y1 > y0 ? vh_ / (y1 - y0) : 0.0f;
  // A matrix left from the last display would shift the background quad below, since ToScreen
  // applies it.
  matrix_ = swf::Matrix{};
  cxform_ = swf::CxForm{};

  graphics_.SetRenderState(kRsLighting, 0);
  graphics_.SetRenderState(kRsAlphaBlend, 1);
  graphics_.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  graphics_.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  graphics_.SetRenderState(kRsCullMode, 2);  // none: tessellated triangles turn either way
  graphics_.SetRenderState(kRsDepthTest, 0);
  Viewport vp;
  // The viewport fields are unsigned, so a negative origin becomes 0 here; ToScreen goes on using
  // the signed vx_ and vy_.
  vp.x = static_cast<uint32_t>(std::max(vx_, 0));
  vp.y = static_cast<uint32_t>(std::max(vy_, 0));
  vp.width = static_cast<uint32_t>(vw_);
  vp.height = static_cast<uint32_t>(vh_);
  graphics_.SetViewport(vp);
  graphics_.ResetTextureStages();

  // A fully transparent background leaves what is already on the screen, and an opaque one can
  // simply be cleared. Anything between has to be blended, so it is drawn as a quad.
  if (background.a == 0) return;
  if (background.a == 255) {
    graphics_.Clear(FlashArgb(background), 1.0f, 0, 1);
    return;
  }
  float px[2], py[2];
  ToScreen(x0, y0, px[0], py[0]);
  ToScreen(x1, y1, px[1], py[1]);
  const uint32_t c = FlashArgb(background);
  ScreenVertex v[4] = {{px[0], py[0], 0, 1, c, 0, 0},
                       {px[1], py[0], 0, 1, c, 0, 0},
                       {px[0], py[1], 0, 1, c, 0, 0},
                       {px[1], py[1], 0, 1, c, 0, 0}};
  graphics_.SetTexture(0, nullptr);
  graphics_.DrawArray(v, 4, kPrimTriangleStrip);
}

void FlashRenderHandler::EndDisplay() {
  Viewport vp;
  // The letterbox margin counts on both sides: a game width of 800 with margins of 40 gives 880.
  vp.width = static_cast<uint32_t>(std::max(0, g_screenWidth + 2 * g_letterboxX));
  vp.height = static_cast<uint32_t>(std::max(0, g_screenHeight + 2 * g_letterboxY));
  graphics_.SetViewport(vp);
  graphics_.ResetTextureStages();
  graphics_.SetTexture(0, nullptr);
}

// The frame's left edge falls on the left edge of the viewport's first pixel, whose centre
// is at its whole-number coordinate.
void FlashRenderHandler::ToScreen(float x, float y, float& px, float& py) const {
  float mx, my;
  matrix_.Transform(x, y, mx, my);
  // With vx_ 100, x0_ 0 and a scale of 0.05, a transformed x of 200 lands at 100 - 0.5 + 10 =
  // 109.5.
  px = vx_ - 0.5f + (mx - x0_) * scaleX_;
  py = vy_ - 0.5f + (my - y0_) * scaleY_;
}

void FlashRenderHandler::FillStyleDisable(int index) {
  if (index >= 0 && index < 3) fills_[index].mode = FillMode::None;
}

void FlashRenderHandler::FillStyleColor(int index, swf::Rgba color) {
  if (index < 0 || index >= 3) return;
  fills_[index].mode = FillMode::Solid;
  fills_[index].color = color;
}

void FlashRenderHandler::FillStyleBitmap(int index, swf::BitmapInfo* bitmap, const swf::Matrix& bitmapMatrix,
                                         swf::BitmapWrap wrap) {
  if (index < 0 || index >= 3) return;
  auto* fb = dynamic_cast<FlashBitmap*>(bitmap);
  // A null pointer, another handler's bitmap or one without a texture switches the fill off, so
  // the previous fill is not drawn in its place.
  if (!fb || !fb->image) {
    fills_[index].mode = FillMode::None;
    return;
  }
  fills_[index].mode = wrap == swf::BitmapWrap::Clamp ? FillMode::ClampBitmap : FillMode::RepeatBitmap;
  // DrawMesh follows this pointer without a test: a bitmap mode is set only together with a usable
  // bitmap, which must still exist when the mesh is drawn.
  fills_[index].bitmap = fb;
  fills_[index].bitmapMatrix = bitmapMatrix;
  fills_[index].color = swf::Rgba{};
}

void FlashRenderHandler::DrawMeshStrip(const int16_t* coords, int count) {
  DrawMesh(coords, count, kPrimTriangleStrip);
}
void FlashRenderHandler::DrawTriangleList(const int16_t* coords, int count) {
  // Points that do not complete a triangle are dropped: 8 become 6.
  DrawMesh(coords, count - count % 3, kPrimTriangleList);
}

// Only fill 0 is drawn. The coordinates are x, y pairs, so count points take 2 * count values.
void FlashRenderHandler::DrawMesh(const int16_t* coords, int count, int32_t kind) {
  const Fill& fill = fills_[0];
  if (fill.mode == FillMode::None || !coords || count < 3) return;
  scratch_.resize(static_cast<size_t>(count));
  const bool bitmap = fill.mode != FillMode::Solid;
  // Multipliers are scaled to bytes, so 0.5 gives 127; a solid fill gets the whole colour
  // transform at once and needs no second pass.
  uint32_t color;
  if (bitmap) {
    // The texture is modulated by the multipliers; additive terms need a second pass.
    color = FlashArgb(
        swf::Rgba{Byte(cxform_.mr * 255), Byte(cxform_.mg * 255), Byte(cxform_.mb * 255), Byte(cxform_.ma * 255)});
  } else {
    color = FlashArgb(cxform_.Apply(fill.color));
  }
  // The fill matrix yields bitmap pixels, and this factor turns them into texture coordinates:
  // pixel 32 of a 64-pixel width is 0.5.
  const float iw = bitmap ? 1.0f / fill.bitmap->width : 0.0f;
  const float ih = bitmap ? 1.0f / fill.bitmap->height : 0.0f;
  for (int i = 0; i < count; ++i) {
    ScreenVertex& v = scratch_[static_cast<size_t>(i)];
    const float x = coords[i * 2], y = coords[i * 2 + 1];
    ToScreen(x, y, v.x, v.y);
    v.z = 0;
    v.rhw = 1;
    v.color = color;
    v.u = v.v = 0;
    if (bitmap) {
      float bx, by;
      fill.bitmapMatrix.Transform(x, y, bx, by);
      v.u = bx * iw;
      v.v = by * ih;
      if (fill.mode == FillMode::ClampBitmap) {
        v.u = std::clamp(v.u, 0.0f, 1.0f);
        v.v = std::clamp(v.v, 0.0f, 1.0f);
      }
    }
  }
  graphics_.SetTexture(0, bitmap ? fill.bitmap->image.get() : nullptr);
  graphics_.DrawArray(scratch_.data(), count, kind);
  if (!bitmap) return;
  // Additive terms are already on the 0 to 255 scale, unlike the multipliers. The same vertices
  // are drawn again untextured with both blend factors at one, which adds the colour to the
  // screen. The blend factors of BeginDisplay are then put back for the next mesh.
  if (cxform_.ar > 1 || cxform_.ag > 1 || cxform_.ab > 1 || cxform_.aa > 1) {
    const uint32_t add = FlashArgb(swf::Rgba{Byte(cxform_.ar), Byte(cxform_.ag), Byte(cxform_.ab), Byte(cxform_.aa)});
    for (ScreenVertex& v : scratch_) v.color = add;
    graphics_.SetTexture(0, nullptr);
    graphics_.SetRenderState(kRsSrcBlend, kBlendOne);
    graphics_.SetRenderState(kRsDestBlend, kBlendOne);
    graphics_.DrawArray(scratch_.data(), count, kind);
    graphics_.SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    graphics_.SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  }
}

// Each point gets two vertices across the line, half the width to either side of it,
// measured in the shape's own space so that the matrix scales the width with the shape.
void FlashRenderHandler::DrawLineStrip(const int16_t* coords, int count) {
  if (!lineOn_ || !coords || count < 2) return;
  // The minimum width of 1 keeps a zero-width line from collapsing to nothing.
  const float half = std::max(lineWidth_, 1.0f) * 0.5f;
  const uint32_t color = FlashArgb(cxform_.Apply(lineColor_));
  std::vector<ScreenVertex> v;
  v.reserve(static_cast<size_t>(count) * 2);
  float ox = 0, oy = 0;
  graphics_.SetTexture(0, nullptr);
  for (int i = 0; i < count; ++i) {
    const float x = coords[i * 2], y = coords[i * 2 + 1];
    // The offset is the segment's direction turned by a right angle: dx 30, dy 40 and half 5 give
    // ox 4, oy -3. The last point and repeated points have no direction of their own and keep the
    // previous offset.
    if (i + 1 < count) {
      const float dx = coords[i * 2 + 2] - x, dy = coords[i * 2 + 3] - y;
      const float l = std::sqrt(dx * dx + dy * dy);
      if (l > 0) {
        ox = half * dy / l;
        oy = -half * dx / l;
      }
    }
    ScreenVertex a{}, b{};
    ToScreen(x - ox, y - oy, a.x, a.y);
    ToScreen(x + ox, y + oy, b.x, b.y);
    a.rhw = b.rhw = 1;
    a.color = b.color = color;
    v.push_back(a);
    v.push_back(b);
    if (static_cast<int>(v.size()) == kLineBatch * 2 || i + 1 == count) {
      if (v.size() >= 4) graphics_.DrawArray(v.data(), static_cast<int32_t>(v.size()), kPrimTriangleStrip);
      v.clear();
    }
  }
}

void FlashRenderHandler::DrawBitmap(const swf::Matrix& m, swf::BitmapInfo* bitmap, const swf::Rect& coords,
                                    const swf::Rect& uv, swf::Rgba color) {
  auto* fb = dynamic_cast<FlashBitmap*>(bitmap);
  if (!fb || !fb->image) return;
  // ToScreen reads matrix_, so the bitmap's matrix is swapped in for the corners and the current
  // one restored for later meshes and lines.
  const swf::Matrix saved = matrix_;
  matrix_ = m;
  ScreenVertex v[4]{};
  ToScreen(coords.xMin, coords.yMin, v[0].x, v[0].y);
  ToScreen(coords.xMax, coords.yMin, v[1].x, v[1].y);
  ToScreen(coords.xMin, coords.yMax, v[2].x, v[2].y);
  // A matrix maps a rectangle to a parallelogram, so the fourth corner follows from the other
  // three: (10, 10), (30, 10) and (10, 20) give (30, 20).
  v[3].x = v[1].x + v[2].x - v[0].x;
  v[3].y = v[1].y + v[2].y - v[0].y;
  matrix_ = saved;
  const float us[4] = {uv.xMin, uv.xMax, uv.xMin, uv.xMax};
  const float vs[4] = {uv.yMin, uv.yMin, uv.yMax, uv.yMax};
  for (int i = 0; i < 4; ++i) {
    v[i].rhw = 1;
    // The given colour is used as it is; cxform_ is not applied.
    v[i].color = FlashArgb(color);
    v[i].u = us[i];
    v[i].v = vs[i];
  }
  graphics_.SetTexture(0, fb->image.get());
  graphics_.DrawArray(v, 4, kPrimTriangleStrip);
}

bool FlashRenderHandler::IsVisible(const swf::Rect& b) {
  // Bounds that merely touch an edge count as visible.
  return b.xMax >= 0 && b.xMin <= displayWidth_ && b.yMax >= 0 && b.yMin <= displayHeight_;
}

// Draws SWF movies through Graphics: shapes, lines and bitmaps become pre-transformed
// vertices, with the movie's matrix, colour transform and viewport applied on the CPU.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/graphics.h"
#include "platform/swf/handlers.h"

class Image;

// A movie bitmap: the image that holds its texture.
class FlashBitmap : public swf::BitmapInfo {
 public:
  std::unique_ptr<Image> image;
};

class FlashRenderHandler : public swf::RenderHandler {
 public:
  static constexpr int kLineBatch = 124;  // points a line strip draws at once

  explicit FlashRenderHandler(Graphics& graphics);
  ~FlashRenderHandler() override;

  std::unique_ptr<swf::BitmapInfo> CreateBitmapAlpha(int width, int height, const uint8_t* alpha) override;
  std::unique_ptr<swf::BitmapInfo> CreateBitmapRgb(const swf::ImageRgb& image) override;
  std::unique_ptr<swf::BitmapInfo> CreateBitmapRgba(const swf::ImageRgba& image) override;

  void BeginDisplay(swf::Rgba background, int viewportX, int viewportY, int viewportWidth, int viewportHeight, float x0,
                    float x1, float y0, float y1) override;
  void EndDisplay() override;
  void SetMatrix(const swf::Matrix& m) override { matrix_ = m; }
  void SetCxForm(const swf::CxForm& cx) override { cxform_ = cx; }
  void DrawMeshStrip(const int16_t* coords, int count) override;
  void DrawTriangleList(const int16_t* coords, int count) override;
  void DrawLineStrip(const int16_t* coords, int count) override;
  void FillStyleDisable(int index) override;
  void FillStyleColor(int index, swf::Rgba color) override;
  void FillStyleBitmap(int index, swf::BitmapInfo* bitmap, const swf::Matrix& bitmapMatrix,
                       swf::BitmapWrap wrap) override;
  void LineStyleDisable() override { lineOn_ = false; }
  void LineStyleColor(swf::Rgba color) override {
    lineOn_ = true;
    lineColor_ = color;
  }
  void LineStyleWidth(float twips) override { lineWidth_ = twips; }
  void DrawBitmap(const swf::Matrix& m, swf::BitmapInfo* bitmap, const swf::Rect& coords, const swf::Rect& uv,
                  swf::Rgba color) override;
  // The device has no stencil buffer: masks change nothing.
  void BeginSubmitMask() override {}
  void EndSubmitMask() override {}
  void DisableMask() override {}
  bool IsVisible(const swf::Rect& bounds) override;

 protected:
  // A texture of ARGB pixels (rows from the top) in an image; null when it cannot be made.
  virtual std::unique_ptr<Image> MakeTexture(int width, int height, const std::vector<uint32_t>& argb) = 0;

 private:
  enum class FillMode { None = 0, Solid = 1, RepeatBitmap = 2, ClampBitmap = 3 };
  struct Fill {
    FillMode mode = FillMode::None;
    swf::Rgba color;
    FlashBitmap* bitmap = nullptr;
    swf::Matrix bitmapMatrix;
  };

  std::unique_ptr<swf::BitmapInfo> Wrap(int width, int height, const std::vector<uint32_t>& argb);
  // A point of the shape in back-buffer pixels.
  void ToScreen(float x, float y, float& px, float& py) const;
  void DrawMesh(const int16_t* coords, int count, int32_t kind);

  Graphics& graphics_;
  swf::Matrix matrix_;
  swf::CxForm cxform_;
  Fill fills_[3];
  bool lineOn_ = false;
  swf::Rgba lineColor_;
  float lineWidth_ = 20;
  float displayWidth_ = 0, displayHeight_ = 0;
  int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;
  float x0_ = 0, y0_ = 0, scaleX_ = 1, scaleY_ = 1;
  std::vector<ScreenVertex> scratch_;
};

// ARGB of an RGBA colour.
uint32_t FlashArgb(swf::Rgba c);

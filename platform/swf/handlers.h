// The interfaces through which the SWF player draws and sounds: the program that plays
// movies supplies one render handler and one sound handler.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/swf/swf_types.h"

namespace swf {

// A texture made by the render handler; the player keeps it with the movie that defined it.
class BitmapInfo {
 public:
  virtual ~BitmapInfo() = default;
  int width = 0;  // the image's own size in pixels
  int height = 0;
};

// Pixels rows from the top; pitch in bytes.
struct ImageRgb {
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> data;  // 3 bytes a pixel: r, g, b
};
struct ImageRgba {
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> data;  // 4 bytes a pixel: r, g, b, a (not premultiplied)
};

enum class BitmapWrap : int { Repeat = 2, Clamp = 3 };

// Coordinates handed to the draws are 16-bit twips in the shape's own space; the current
// matrix takes them into the movie's frame, which BeginDisplay maps onto the viewport.
class RenderHandler {
 public:
  virtual ~RenderHandler() = default;

  virtual std::unique_ptr<BitmapInfo> CreateBitmapEmpty() { return nullptr; }
  virtual std::unique_ptr<BitmapInfo> CreateBitmapAlpha(int width, int height, const uint8_t* alpha) = 0;
  virtual std::unique_ptr<BitmapInfo> CreateBitmapRgb(const ImageRgb& image) = 0;
  virtual std::unique_ptr<BitmapInfo> CreateBitmapRgba(const ImageRgba& image) = 0;

  // Viewport in back-buffer pixels; frame bounds in twips.
  virtual void BeginDisplay(Rgba background, int viewportX, int viewportY, int viewportWidth, int viewportHeight,
                            float x0, float x1, float y0, float y1) = 0;
  virtual void EndDisplay() = 0;

  virtual void SetMatrix(const Matrix& m) = 0;
  virtual void SetCxForm(const CxForm& cx) = 0;

  // count is the number of x, y pairs.
  virtual void DrawMeshStrip(const int16_t* coords, int count) = 0;
  virtual void DrawTriangleList(const int16_t* coords, int count) = 0;
  virtual void DrawLineStrip(const int16_t* coords, int count) = 0;

  virtual void FillStyleDisable(int index) = 0;
  virtual void FillStyleColor(int index, Rgba color) = 0;
  // bitmapMatrix takes shape coordinates to bitmap pixels.
  virtual void FillStyleBitmap(int index, BitmapInfo* bitmap, const Matrix& bitmapMatrix, BitmapWrap wrap) = 0;
  virtual void LineStyleDisable() = 0;
  virtual void LineStyleColor(Rgba color) = 0;
  virtual void LineStyleWidth(float twips) = 0;

  // coords in twips through m; uv in 0..1 of the bitmap.
  virtual void DrawBitmap(const Matrix& m, BitmapInfo* bitmap, const Rect& coords, const Rect& uv, Rgba color) = 0;

  virtual void SetAntialiased(bool) {}
  virtual void BeginSubmitMask() = 0;
  virtual void EndSubmitMask() = 0;
  virtual void DisableMask() = 0;
  // Bounds in viewport pixels.
  virtual bool IsVisible(const Rect& bounds) = 0;
};

// Sound kinds as the player hands them over.
enum class SoundFormat : int {
  Raw = 0,  // not handed over: converted to Native16 first
  Adpcm = 1,
  Mp3 = 2,           // MPEG audio frames
  Uncompressed = 3,  // not handed over: converted to Native16 first
  Nellymoser = 6,
  Native16 = 7,  // signed 16-bit little-endian PCM, interleaved when stereo
};

class SoundHandler {
 public:
  virtual ~SoundHandler() = default;
  // The id of the new sound (ids are small numbers from 0), -1 when none is made.
  virtual int CreateSound(const void* data, int bytes, int sampleCount, SoundFormat format, int sampleRate,
                          bool stereo) = 0;
  virtual void PlaySound(int id, int loops) = 0;
  virtual void StopSound(int id) = 0;
  virtual void DeleteSound(int id) = 0;
};

}  // namespace swf

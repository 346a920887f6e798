// Render and sound handlers that record what the player asks of them.
#pragma once

#include <string>
#include <vector>

#include "platform/swf/handlers.h"
#include "platform/swf/player.h"

namespace swf_test {

// One triangle list as the handler received it, together with the matrix, colour transform and
// fill in force at that moment.
struct Draw {
  swf::Matrix matrix;
  swf::CxForm cxform;
  bool bitmap = false;
  // Meaningful only for a solid fill. After a bitmap fill it still holds the last solid colour.
  swf::Rgba color;
  // Plain x, y pairs, six numbers to a triangle, before the matrix is applied.
  std::vector<int16_t> triangles;
  // Adds up half the absolute cross product of each triangle. The points (0,0), (400,0) and
  // (0,400) give 160000 / 2 = 80000. Winding does not matter, but overlapping triangles count
  // twice, so a bad tessellation shows as too large an area.
  double Area() const {
    double a = 0;
    for (size_t i = 0; i + 5 < triangles.size(); i += 6) {
      const double x0 = triangles[i], y0 = triangles[i + 1], x1 = triangles[i + 2], y1 = triangles[i + 3],
                   x2 = triangles[i + 4], y2 = triangles[i + 5];
      a += std::abs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)) / 2;
    }
    return a;
  }
};

// Works as a small state machine: the setters keep the latest matrix, colour transform and fill,
// and each triangle list takes a copy of them. Calls with an empty body leave no trace for a test
// to check.
class RecordingRender : public swf::RenderHandler {
 public:
  struct Bitmap : swf::BitmapInfo {
    std::vector<uint8_t> rgba;  // 4 bytes a pixel
  };
  std::vector<Draw> draws;
  std::vector<int> lineStrips;  // point counts
  int bitmapsMade = 0;

  // Alpha-only images get no bitmap and are not counted in bitmapsMade.
  std::unique_ptr<swf::BitmapInfo> CreateBitmapAlpha(int, int, const uint8_t*) override { return nullptr; }
  std::unique_ptr<swf::BitmapInfo> CreateBitmapRgb(const swf::ImageRgb& image) override {
    auto b = std::make_unique<Bitmap>();
    b->width = image.width;
    b->height = image.height;
    // Widens three bytes a pixel to four with full alpha, so both kinds of image are stored in one
    // layout. A leftover of fewer than three bytes is ignored.
    for (size_t i = 0; i + 2 < image.data.size(); i += 3) {
      b->rgba.insert(b->rgba.end(), {image.data[i], image.data[i + 1], image.data[i + 2], 255});
    }
    ++bitmapsMade;
    return b;
  }
  std::unique_ptr<swf::BitmapInfo> CreateBitmapRgba(const swf::ImageRgba& image) override {
    auto b = std::make_unique<Bitmap>();
    b->width = image.width;
    b->height = image.height;
    b->rgba = image.data;
    ++bitmapsMade;
    return b;
  }
  // Starts a new recording, so the lists hold one display and do not grow from one to the next.
  void BeginDisplay(swf::Rgba, int, int, int, int, float, float, float, float) override {
    draws.clear();
    lineStrips.clear();
  }
  void EndDisplay() override {}
  void SetMatrix(const swf::Matrix& m) override { matrix_ = m; }
  void SetCxForm(const swf::CxForm& cx) override { cxform_ = cx; }
  // Strips are not recorded; only triangle lists count towards draws and areas.
  void DrawMeshStrip(const int16_t*, int) override {}
  void DrawTriangleList(const int16_t* c, int n) override {
    Draw d;
    d.matrix = matrix_;
    d.cxform = cxform_;
    d.bitmap = bitmapFill_;
    d.color = color_;
    // n counts points, so twice as many numbers are copied. The copy keeps the record valid after
    // the caller's buffer is gone.
    d.triangles.assign(c, c + n * 2);
    draws.push_back(d);
  }
  void DrawLineStrip(const int16_t*, int n) override { lineStrips.push_back(n); }
  void FillStyleDisable(int) override {}
  // The style index is ignored: the last fill set, solid or bitmap, applies to the triangles that
  // follow.
  void FillStyleColor(int, swf::Rgba c) override {
    bitmapFill_ = false;
    color_ = c;
  }
  void FillStyleBitmap(int, swf::BitmapInfo*, const swf::Matrix&, swf::BitmapWrap) override { bitmapFill_ = true; }
  void LineStyleDisable() override {}
  void LineStyleColor(swf::Rgba) override {}
  void LineStyleWidth(float) override {}
  void DrawBitmap(const swf::Matrix&, swf::BitmapInfo*, const swf::Rect&, const swf::Rect&, swf::Rgba) override {}
  void BeginSubmitMask() override {}
  void EndSubmitMask() override {}
  void DisableMask() override {}
  // Reports everything as visible, so no draw is left out because of its position.
  bool IsVisible(const swf::Rect&) override { return true; }

 private:
  swf::Matrix matrix_;
  swf::CxForm cxform_;
  bool bitmapFill_ = false;
  swf::Rgba color_;
};

class RecordingSound : public swf::SoundHandler {
 public:
  struct Made {
    std::vector<uint8_t> data;
    swf::SoundFormat format;
    int rate;
    bool stereo;
  };
  std::vector<Made> made;
  std::vector<std::string> calls;  // "play 0", "stop 0", "delete 0"

  // Copies the data, so a test can look at it after the player has dropped its own.
  int CreateSound(const void* data, int bytes, int, swf::SoundFormat format, int rate, bool stereo) override {
    const auto* p = static_cast<const uint8_t*>(data);
    made.push_back({std::vector<uint8_t>(p, p + bytes), format, rate, stereo});
    // The id is the index in made. Entries are not removed on deletion, so a sound created later
    // gets a new number and the call log stays unambiguous.
    return static_cast<int>(made.size()) - 1;
  }
  void PlaySound(int id, int) override { calls.push_back("play " + std::to_string(id)); }
  void StopSound(int id) override { calls.push_back("stop " + std::to_string(id)); }
  void DeleteSound(int id) override { calls.push_back("delete " + std::to_string(id)); }
};

}  // namespace swf_test

// Writes small SWF movies: the tags our player reads, with their bit-packed records.
// Used by the sample-movie generator and by tests that need movies of a given shape.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swfgen {

using Bytes = std::vector<uint8_t>;
// Tags one after another.
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

class BitWriter {
 public:
  void Bits(uint32_t value, int count);
  void SBits(int32_t value, int count);
  void Align();
  void U8(uint32_t v);
  void U16(uint32_t v);
  void U32(uint32_t v);
  void Str(const std::string& s);
  void Append(const Bytes& b);
  Bytes& Data() {
    Align();
    return data_;
  }

 private:
  Bytes data_;
  uint8_t acc_ = 0;
  int used_ = 0;
};

// Bits needed for a signed value.
int SignedBits(int32_t v);

void WriteRect(BitWriter& w, int32_t x0, int32_t x1, int32_t y0, int32_t y1);
// Scale as 16.16 fixed point (1.0 = 65536); translation in twips.
void WriteMatrix(BitWriter& w, double sx, double sy, int32_t tx, int32_t ty);
// Multipliers are 8.8 fixed point (256 = 1.0).
void WriteCxForm(BitWriter& w, int mr, int mg, int mb, int ma, int ar, int ag, int ab, int aa, bool withAlpha);

// One tag with its header (short or long form).
Bytes Tag(int code, const Bytes& body, bool forceLong = false);

struct Edge {
  bool curve = false;
  int32_t cx = 0, cy = 0;  // control point offset (curves)
  int32_t dx = 0, dy = 0;  // anchor offset
};

// A shape body: one fill style (solid colour or bitmap) and an optional line style, one
// closed path from (x, y) along edges. Coordinates in twips.
struct ShapeSpec {
  int id = 1;
  int tagCode = 2;  // 2, 22 or 32 (32 writes colours with alpha)
  Color fill;
  int bitmapId = -1;        // a bitmap fill when >= 0
  bool clipped = true;      // bitmap fill clamped rather than repeated
  double bitmapScale = 20;  // twips per bitmap pixel
  int32_t bitmapX = 0, bitmapY = 0;
  int lineWidth = 0;  // twips; 0 = no line
  Color line;
  int32_t x = 0, y = 0;
  std::vector<Edge> edges;
};
Bytes DefineShape(const ShapeSpec& shape);
// Rectangle path helper.
std::vector<Edge> RectEdges(int32_t width, int32_t height);
// A circle of quadratic curves, starting at its rightmost point.
std::vector<Edge> CircleEdges(int32_t radius);

// ARGB pixels, rows from the top.
Bytes DefineBitsLossless(int id, int width, int height, const std::vector<uint32_t>& argb, bool withAlpha);
Bytes DefineBitsJpeg2(int id, int width, int height, const std::vector<uint32_t>& argb, int quality);

struct Place {
  int depth = 1;
  int characterId = -1;  // -1: modify what is at the depth
  bool move = false;
  bool hasMatrix = false;
  double sx = 1, sy = 1;
  int32_t tx = 0, ty = 0;
  bool hasCxForm = false;
  int cx[8] = {256, 256, 256, 256, 0, 0, 0, 0};
  int clipDepth = 0;
};
Bytes PlaceObject2(const Place& p);
Bytes RemoveObject2(int depth);
Bytes ShowFrame();
Bytes End();
Bytes FrameLabel(const std::string& label);
Bytes SetBackgroundColor(Color c);
Bytes DefineSprite(int id, int frames, const Bytes& tags);

// Action bytes (a DoAction body ends with 0).
Bytes ActionStop();
Bytes ActionPlay();
Bytes ActionGotoFrame(int frame);
Bytes ActionGotoLabel(const std::string& label);
Bytes ActionGetUrl(const std::string& url, const std::string& target);
Bytes DoAction(const Bytes& actions);

// 16-bit mono PCM, uncompressed little-endian.
Bytes DefineSoundPcm16(int id, int rateIndex, const std::vector<int16_t>& samples);
Bytes StartSound(int id, bool stop);

// The whole file: header (FWS or CWS), frame of width x height twips, rate, frame count.
Bytes Movie(int32_t width, int32_t height, double fps, int frames, const Bytes& tags, bool compressed, int version = 8);

}  // namespace swfgen

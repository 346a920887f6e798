// Font: measuring, word-wrapping and drawing of UTF-16 text from a set of glyph records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"

// Special characters of displayed text; they act whether or not the font has a glyph for them.
constexpr char16_t kCharTab = 9;
constexpr char16_t kCharLineFeed = 10;
constexpr char16_t kCharColorToggle = 0xA3;  // flips between the drawing and the second colour
constexpr char16_t kCharBlank = 0xB7;        // a space's width, never drawn
constexpr float kTabAdvance = 30.0f;

// Alignment flags of the drawing calls.
enum FontFlags : uint32_t {
  kFontCenter = 4,  // each line centred in the box (wins over right)
  kFontRight = 8,
  kFontVCenter = 0x10,  // the block centred vertically in the box
  kFontBottom = 0x20,   // the block on the box's bottom (wins over vertical centre)
};

class Font {
 public:
  struct GlyphData {
    uint16_t code = 0;
    uint8_t pending = 0;         // atlas: still to be rasterised
    float creationTime = -1.0f;  // atlas: frame-timer seconds; -1 while the cell is unused
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t offset = 0;              // added to the pen advance after the glyph
    int32_t preOffset = 0;           // the quad sits this far right of the pen
    int32_t cellX = 0, cellY = 0;    // atlas: the cell in the texture; bitmap: "u1", "v1"
    int32_t paramW = 0, paramH = 0;  // atlas: the font's width and height; bitmap: u2-u1, v2-v1
    float u = 0.0f, v = 0.0f, uw = 0.0f, vh = 0.0f;
  };

  struct TextLine {
    int32_t first = 0;  // index of the line's first character
    int32_t end = 0;    // one past its last
    float width = 0.0f;
    float x = 0.0f, y = 0.0f;  // where DrawLines placed it, pixels
  };

  // Sizes of the layout arrays: longer texts are cut, and at most kMaxLines - 1
  // lines are laid out.
  static constexpr int32_t kMaxLines = 100;
  static constexpr int32_t kMaxChars = 1024;

  explicit Font(const std::string& name);
  virtual ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  virtual void SetParams(const std::string& face, int32_t width, int32_t height, uint8_t param, int32_t weight);
  // Re-creates the font only when face (ignoring case), width, height or weight change.
  virtual void Init(const std::string& face, int32_t width, int32_t height, int32_t weight, int32_t charset);
  virtual void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
                     uint32_t color) = 0;
  virtual void Draw(std::string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
                    uint32_t color);
  virtual void DrawCenteredW(std::u16string_view text, const math::Vec2& center, const math::Vec2& box, uint32_t flags,
                             uint32_t color);
  virtual void DrawCentered(std::string_view text, const math::Vec2& center, const math::Vec2& box, uint32_t flags,
                            uint32_t color);
  // offset is in/out: the position laid out from, then the bounding box's top-left; both as
  // screen fractions. Empty text changes nothing.
  virtual void MeasureW(std::u16string_view text, const math::Vec2& box, math::Vec2& offset, math::Vec2& size,
                        uint32_t flags, int32_t* lineCount = nullptr);
  virtual void Measure(std::string_view text, const math::Vec2& box, math::Vec2& offset, math::Vec2& size,
                       uint32_t flags, int32_t* lineCount = nullptr);
  // False without a glyph; else the glyph's offset and pre-offset.
  virtual bool GetGlyphSize(uint16_t code, int32_t* offsetOut, int32_t* preOffsetOut);
  // The line height as a fraction of the screen height.
  virtual float GetLineHeight();
  virtual void Reinit();
  // Places the laid-out lines (x, y written into each line) and, when draw is set,
  // draws them in one call (plus one for underlines). Grows the last bounding box.
  virtual void DrawLines(const math::Vec2& position, const math::Vec2& box, uint32_t color, TextLine* lines,
                         GlyphData** glyphs, int32_t lineCount, int32_t charCount, uint32_t flags, bool draw,
                         std::u16string_view text);
  virtual bool OnParamsSet() { return true; }
  virtual void UpdateTexture(bool /*draw*/) {}
  virtual GlyphData* FindGlyph(uint16_t code);
  virtual void BindTexture() = 0;

  // Wraps text at wrapWidth pixels into lines (at most kMaxLines - 1) and glyphs
  // (kMaxChars); the counts are written only on success and stay 0 when a single
  // glyph is wider than the wrap width. The text past kMaxChars is not laid out.
  void LayoutText(std::u16string_view text, float wrapWidth, float heightPixels, TextLine* lines, GlyphData** glyphs,
                  int32_t* lineCount, int32_t* charCount);
  float MeasureLine(GlyphData* const* glyphs, const TextLine& line, std::u16string_view text);

  // The glyph record of a code already in the set, without creating one.
  GlyphData* GetGlyph(uint16_t code) const { return glyphs.FindKey(code); }

  num::NamedSet<GlyphData> glyphs{true, false};  // keyed by the character code itself
  float boxLeft = 0.0f, boxTop = 0.0f, boxRight = 0.0f, boxBottom = 0.0f;
  int32_t textureWidth = 1;
  int32_t textureHeight = 1;
  uint32_t secondColor = 0xFFFFFF00u;
  float colorMask[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // r, g, b, a
  std::string name;
  std::string face;
  int32_t width = 0;
  int32_t height = 0;
  int32_t weight = 0;
  int32_t extraLineSpacing = 0;
  uint8_t param = 0;
  bool border = false;
  bool underline = false;

 protected:
  // Logs a cut text or a text of too many lines once per font, not once per frame.
  bool warnedLongText_ = false;
  bool warnedManyLines_ = false;
};

// The drawing colour with each channel scaled by the mask and truncated.
uint32_t MaskColor(uint32_t color, const float mask[4]);

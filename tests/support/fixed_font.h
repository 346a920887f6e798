// Test helper: a font with fixed metrics, so layout, caret and fitting results are exact.
// Every character from 32 to 255 (and any added with AddGlyph) is `advance` pixels wide and
// `lineHeight` high; measuring needs a Graphics with a screen size (g_graphics).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/render/font/font.h"

namespace testing_support {

class FixedFont : public Font {
 public:
  struct DrawCall {
    std::u16string text;
    math::Vec2 position;
    math::Vec2 box;
    uint32_t flags = 0;
    uint32_t color = 0;
    bool underline = false;
  };

  explicit FixedFont(const std::string& fontName, int32_t advance = 10, int32_t lineHeight = 20)
      : Font(fontName), advance_(advance) {
    height = lineHeight;
    for (uint16_t c = 32; c < 256; ++c) AddGlyph(c);
  }

  // Gives a character a glyph of the font's metrics (and optional kerning metrics).
  void AddGlyph(uint16_t code, int32_t offset = 0, int32_t preOffset = 0) {
    auto* g = new GlyphData();
    g->code = code;
    g->w = advance_;
    g->h = height;
    g->offset = offset;
    g->preOffset = preOffset;
    glyphs.AddKey(code, g);
  }

  // Records the call; nothing reaches the renderer.
  void DrawW(std::u16string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
             uint32_t color) override {
    draws.push_back({std::u16string(text), position, box, flags, color, underline});
  }
  void BindTexture() override {}

  std::vector<DrawCall> draws;

 private:
  int32_t advance_;
};

}  // namespace testing_support

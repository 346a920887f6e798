// Font: measuring, word-wrapping and drawing of UTF-16 text from a set of glyph records.
#include "engine/render/font/font.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/strings/line_break.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/render/vertex_builders.h"

namespace {

// UTF-8 forms are converted and cut to the layout's length: no more is ever laid out.
std::u16string Widen(std::string_view text) {
  std::u16string wide = Utf8ToWide(text);
  if (wide.size() > static_cast<size_t>(Font::kMaxChars)) wide.resize(Font::kMaxChars);
  return wide;
}

float ScreenW() { return g_graphics ? static_cast<float>(g_graphics->ScreenWidth()) : 0.0f; }
float ScreenH() { return g_graphics ? static_cast<float>(g_graphics->ScreenHeight()) : 0.0f; }

// Summed in float: values read from font files may be anything.
float Advance(const Font::GlyphData& g) {
  return static_cast<float>(g.w) + static_cast<float>(g.offset) + static_cast<float>(g.preOffset);
}

// Scratch of the measuring calls, shared by every font (main thread only).
Font::TextLine g_measureLines[Font::kMaxLines];
Font::GlyphData* g_measureGlyphs[Font::kMaxChars];

}  // namespace

uint32_t MaskColor(uint32_t color, const float mask[4]) {
  auto channel = [&](int shift, float m) {
    const float v = static_cast<float>((color >> shift) & 0xFFu) * m;
    // Masks come from scripts: a NaN must not reach the integer conversion.
    uint32_t c = !(v > 0.0f) ? 0u : v >= 255.0f ? 255u : static_cast<uint32_t>(v);
    return c << shift;
  };
  return channel(24, mask[3]) | channel(16, mask[0]) | channel(8, mask[1]) | channel(0, mask[2]);
}

Font::Font(const std::string& fontName) : name(fontName) {}

Font::~Font() = default;

void Font::SetParams(const std::string& faceName, int32_t w, int32_t h, uint8_t p, int32_t wt) {
  face = faceName;
  width = w;
  height = h;
  param = p;
  weight = wt;
  OnParamsSet();
}

void Font::Init(const std::string& faceName, int32_t w, int32_t h, int32_t wt, int32_t /*charset*/) {
  if (!EqualsIgnoreCase(faceName, face) || w != width || h != height || wt != weight)
    SetParams(faceName, w, h, param, wt);
}

void Font::Draw(std::string_view text, const math::Vec2& position, const math::Vec2& box, uint32_t flags,
                uint32_t color) {
  DrawW(Widen(text), position, box, flags, color);
}

void Font::DrawCenteredW(std::u16string_view text, const math::Vec2& center, const math::Vec2& box, uint32_t flags,
                         uint32_t color) {
  math::Vec2 offset, size;
  MeasureW(text, math::Vec2(1.0f, 1.0f), offset, size, 64);
  DrawW(text, math::Vec2(center.x - size.x * 0.5f, center.y - size.y * 0.5f), box, flags, color);
}

void Font::DrawCentered(std::string_view text, const math::Vec2& center, const math::Vec2& box, uint32_t flags,
                        uint32_t color) {
  DrawCenteredW(Widen(text), center, box, flags, color);
}

void Font::Measure(std::string_view text, const math::Vec2& box, math::Vec2& offset, math::Vec2& size, uint32_t flags,
                   int32_t* lineCount) {
  MeasureW(Widen(text), box, offset, size, flags, lineCount);
}

void Font::MeasureW(std::u16string_view text, const math::Vec2& box, math::Vec2& offset, math::Vec2& size,
                    uint32_t flags, int32_t* lineCount) {
  if (text.empty()) return;
  const float W = ScreenW(), H = ScreenH();
  if (W <= 0.0f || H <= 0.0f) return;
  float wrap = W * box.x;
  if (wrap <= 1.0f) wrap = W;
  float tall = H * box.y;
  if (tall <= 1.0f) tall = H;
  int32_t lines = 0, chars = 0;
  LayoutText(text, wrap, tall, g_measureLines, g_measureGlyphs, &lines, &chars);
  DrawLines(offset, box, 0xFFFFFFFFu, g_measureLines, g_measureGlyphs, lines, chars, flags, false, text);
  offset = math::Vec2(boxLeft / W, boxTop / H);
  size = math::Vec2((boxRight - boxLeft) / W, (boxBottom - boxTop) / H);
  if (lineCount) *lineCount = lines;
}

bool Font::GetGlyphSize(uint16_t code, int32_t* offsetOut, int32_t* preOffsetOut) {
  GlyphData* g = GetGlyph(code);
  if (!g) return false;
  if (offsetOut) *offsetOut = g->offset;
  if (preOffsetOut) *preOffsetOut = g->preOffset;
  return true;
}

float Font::GetLineHeight() {
  const float H = ScreenH();
  return H > 0.0f ? static_cast<float>(height) / H : 0.0f;
}

void Font::Reinit() { SetParams(face, width, height, param, weight); }

Font::GlyphData* Font::FindGlyph(uint16_t code) { return GetGlyph(code); }

float Font::MeasureLine(GlyphData* const* glyphArray, const TextLine& line, std::u16string_view text) {
  GlyphData* space = GetGlyph(32);
  float w = 0.0f;
  const int32_t end = std::min<int32_t>(line.end, static_cast<int32_t>(text.size()));
  for (int32_t i = std::max(line.first, 0); i < end; ++i) {
    const char16_t c = text[static_cast<size_t>(i)];
    if (c == kCharTab) {
      w += kTabAdvance;
    } else if (c == kCharLineFeed || c == kCharColorToggle) {
    } else if (c == kCharBlank) {
      if (space) w += static_cast<float>(space->w);
    } else if (GlyphData* g = glyphArray[i]) {
      w += Advance(*g);
    }
  }
  return w;
}

void Font::LayoutText(std::u16string_view text, float wrapWidth, float /*heightPixels*/, TextLine* lines,
                      GlyphData** glyphArray, int32_t* lineCount, int32_t* charCount) {
  if (text.empty()) return;
  if (text.size() > static_cast<size_t>(kMaxChars)) {
    if (!warnedLongText_) {
      LOG_WARNING("Text of " << text.size() << " characters cut to " << kMaxChars << " in font " << name);
      warnedLongText_ = true;
    }
    text = text.substr(0, kMaxChars);
  }
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n; ++i) glyphArray[i] = FindGlyph(text[static_cast<size_t>(i)]);
  UpdateTexture(true);
  GlyphData* space = FindGlyph(32);
  lang::RuleData* rule = lang::Rules::Instance().GetRule();

  int32_t cur = 0;
  lines[0] = TextLine();
  float s = 0.0f;
  int32_t breakAt = -1;
  bool truncated = false;
  for (int32_t i = 0; i < n; ++i) {
    GlyphData* g = glyphArray[i];
    const char16_t c = g ? static_cast<char16_t>(g->code) : text[static_cast<size_t>(i)];
    if (!g && c != kCharTab && c != kCharLineFeed && c != kCharColorToggle && c != kCharBlank) continue;
    if (c == kCharLineFeed) {
      lines[cur].end = i;
      lines[cur].width = s;
      if (cur + 1 >= kMaxLines - 1) {
        truncated = true;
        break;
      }
      ++cur;
      lines[cur] = TextLine();
      lines[cur].first = i + 1;
      s = 0.0f;
      breakAt = -1;
      continue;
    }
    if (c == kCharTab) {
      s += kTabAdvance;
      continue;
    }
    if (c == kCharBlank) {
      if (space) s += static_cast<float>(space->w);
      continue;
    }
    if (c == kCharColorToggle) continue;
    const float advance = Advance(*g);
    if (c == 32 && i != lines[cur].first) breakAt = i;
    if (static_cast<float>(g->w) > wrapWidth) {
      lines[cur].end = 0;
      lines[cur].width = 0.0f;
      *lineCount = 0;
      *charCount = 0;
      return;
    }
    if (s + advance <= wrapWidth) {
      s += advance;
      continue;
    }
    int32_t end, next;
    if (breakAt >= 0) {
      end = breakAt;
      next = breakAt + 1;
    } else {
      end = i - 1;
      next = i - 1;
    }
    if (rule) {
      const int32_t ruled = rule->FindBreak(text, lines[cur].first, end);
      // A break the rule moves back hands the characters after it to the next
      // line; a space there belongs to neither line, as at a space break.
      if (ruled != end) {
        end = ruled;
        next = text[static_cast<size_t>(end)] == 32 ? end + 1 : end;
      }
    }
    lines[cur].end = end;
    lines[cur].width = MeasureLine(glyphArray, lines[cur], text);
    if (cur + 1 >= kMaxLines - 1) {
      truncated = true;
      break;
    }
    ++cur;
    lines[cur] = TextLine();
    lines[cur].first = next;
    s = 0.0f;
    breakAt = -1;
    i = next;  // the new line's first character is not counted toward the next wrap
  }
  if (truncated) {
    // Too many lines: the lines so far are drawn, the rest of the text is dropped.
    if (!warnedManyLines_) {
      LOG_WARNING("Text needs more than " << (kMaxLines - 1) << " lines in font " << name << "; the rest is not shown");
      warnedManyLines_ = true;
    }
    *charCount = lines[cur].end;
    *lineCount = cur + 1;
    return;
  }
  lines[cur].end = n;
  lines[cur].width = MeasureLine(glyphArray, lines[cur], text);
  *charCount = n;
  *lineCount = cur + 1;
}

void Font::DrawLines(const math::Vec2& position, const math::Vec2& box, uint32_t color, TextLine* lines,
                     GlyphData** glyphArray, int32_t lineCount, int32_t charCount, uint32_t flags, bool draw,
                     std::u16string_view text) {
  boxLeft = boxTop = 1e6f;
  boxRight = boxBottom = -1e6f;
  const float W = ScreenW(), H = ScreenH();
  const float pitch = static_cast<float>(height) + static_cast<float>(extraLineSpacing);
  const float bw = W * box.x, bh = H * box.y;
  float y0 = H * position.y;
  if (flags & kFontBottom)
    y0 += bh - static_cast<float>(lineCount) * pitch;
  else if (flags & kFontVCenter)
    y0 += (bh - static_cast<float>(lineCount) * pitch) * 0.5f;
  if (draw) BindTexture();

  ScreenVertex* out = GetVertexScratch();
  int32_t count = 0;
  bool placed = false;
  uint32_t current = color;
  bool toggled = false;
  GlyphData* space = GetGlyph(32);
  const float texW = static_cast<float>(textureWidth > 0 ? textureWidth : 1);
  const float texH = static_cast<float>(textureHeight > 0 ? textureHeight : 1);
  const float lx = static_cast<float>(g_letterboxX), ly = static_cast<float>(g_letterboxY);
  const int32_t limit = std::min<int32_t>(charCount, static_cast<int32_t>(text.size()));
  for (int32_t k = 0; k < lineCount; ++k) {
    TextLine& line = lines[k];
    const float y = y0 + static_cast<float>(k) * pitch;
    float x = W * position.x;
    if (flags & kFontCenter)
      x += (bw - line.width) * 0.5f;
    else if (flags & kFontRight)
      x += bw - line.width;
    line.x = x;
    line.y = y;
    const int32_t end = std::min(line.end, limit);
    for (int32_t i = std::max(line.first, 0); i < end; ++i) {
      const char16_t c = text[static_cast<size_t>(i)];
      GlyphData* g = glyphArray[i];
      if (c == kCharTab) {
        x += kTabAdvance;
        continue;
      }
      if (c == kCharLineFeed) continue;
      if (c == kCharColorToggle) {
        toggled = !toggled;
        current = toggled ? secondColor : color;
        continue;
      }
      if (c == kCharBlank) {
        if (space) x += static_cast<float>(space->w);
        continue;
      }
      if (!g) continue;
      const float left = std::floor(x + static_cast<float>(g->preOffset));
      const float top = std::floor(y);
      const float gw = std::floor(static_cast<float>(g->w));
      const float gh = std::floor(static_cast<float>(g->h));
      if (draw && count + 6 <= kVertexScratchSize) {
        const uint32_t col = MaskColor(current, colorMask);
        const float l = lx + left + 0.5f, t = ly + top + 0.5f;
        const float r = l + gw, b = t + gh;
        const float u0 = g->u, v0 = g->v, u1 = g->u + gw / texW, v1 = g->v + gh / texH;
        out[count++] = {l, b, 0.0f, 1.0f, col, u0, v1};
        out[count++] = {l, t, 0.0f, 1.0f, col, u0, v0};
        out[count++] = {r, b, 0.0f, 1.0f, col, u1, v1};
        out[count++] = {r, t, 0.0f, 1.0f, col, u1, v0};
        out[count++] = {r, b, 0.0f, 1.0f, col, u1, v1};
        out[count++] = {l, t, 0.0f, 1.0f, col, u0, v0};
      }
      boxLeft = std::min(boxLeft, left);
      boxTop = std::min(boxTop, top);
      boxRight = std::max(boxRight, left + gw);
      boxBottom = std::max(boxBottom, top + gh);
      placed = true;
      x += static_cast<float>(g->offset) + gw;
    }
  }
  if (draw && count > 0 && g_graphics) g_graphics->DrawArray(out, count, kPrimTriangleList);
  if (!placed) boxLeft = boxTop = boxRight = boxBottom = 0.0f;

  if (draw && underline && lineCount > 0 && g_graphics && W > 0.0f && H > 0.0f) {
    int32_t n = 0;
    for (int32_t k = 0; k < lineCount && n + 6 <= kVertexScratchSize; ++k) {
      const TextLine& line = lines[k];
      n += BuildQuad(math::Vec2(line.x / W, (line.y + 0.75f * static_cast<float>(height)) / H),
                     math::Vec2(line.width / W, 1.0f / 600.0f), math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f),
                     0xFF000000u, out + n);
    }
    // The bars are plain colour: through the glyph sheet they would take its
    // (mostly transparent) texels. An empty stage reads as white.
    g_graphics->SetTexture(0, nullptr);
    g_graphics->DrawArray(out, n, kPrimTriangleList);
  }
}

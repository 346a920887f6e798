// Layout, measuring and drawing of the font base on a fixed-metric font and a recording renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/base/strings/line_break.h"
#include "tests/engine/render/font/font_fixture.h"

namespace font_test {
namespace {

// Checks line breaking, placement, colours, limits and measuring on a font whose widths are known:
// 10 pixels for a letter, 5 for a space, 14 for 'W', all 20 high. Line breaking is tested by
// calling LayoutText directly. The drawing tests call DrawW, which lays the text out into the
// font's own arrays and hands them to DrawLines; the recording renderer keeps the vertices, and
// Quads turns them back into boxes. Boxes and positions are fractions of a 1024x768 screen, so
// expected values can be worked out by hand.
struct Quad {
  float left, top;
  uint32_t color;
};

// Each glyph is six vertices, with the left-top corner at index 1. Drawing shifts corners by half
// a pixel, which is taken off again here so tests can compare whole pixels.
std::vector<Quad> Quads(const RecordingGraphics::DrawCall& call) {
  std::vector<Quad> out;
  for (size_t i = 0; i + 6 <= call.vertices.size(); i += 6)
    out.push_back({call.vertices[i + 1].x - 0.5f, call.vertices[i + 1].y - 0.5f, call.vertices[i].color});
  return out;
}

class FontLayout : public RecordingTest {
 protected:
  // Covers the characters from first up to but not including end; width is in pixels.
  struct Line {
    int32_t first, end;
    float width;
  };
  // The lines are copied out because the next layout overwrites font.lines. A failed layout
  // reports no lines and gives an empty vector.
  std::vector<Line> Layout(const std::u16string& text, float wrap) {
    int32_t lines = 0, chars = 0;
    font.LayoutText(text, wrap, 768.0f, font.lines, font.glyphArray, &lines, &chars);
    std::vector<Line> out;
    for (int32_t k = 0; k < lines; ++k) out.push_back({font.lines[k].first, font.lines[k].end, font.lines[k].width});
    return out;
  }
  FixedFont font{"fixed"};
};

TEST_F(FontLayout, WrapsMeasuresAndSkipsAsTheRulesSay) {
  // In "ABCDE" at 35, D would reach 40, so the line ends one glyph earlier, before C: AB is 20
  // wide and CDE 30. In "ABCD" at 25, C overflows and the second line starts at B. B is left out
  // of the wrap test, so only C and D count (20) and BCD stays together, though its reported width
  // is 30.
  struct Case {
    const char* what;
    std::u16string text;
    float wrap;
    std::vector<Line> lines;
  } cases[] = {
      {"space belongs to neither line", u"A B", 20, {{0, 1, 10}, {2, 3, 10}}},
      {"word without space ends one before the overflow", u"ABCDE", 35, {{0, 2, 20}, {2, 5, 30}}},
      {"new line's first glyph is not counted", u"ABCD", 25, {{0, 1, 10}, {1, 4, 30}}},
      {"line feed", u"AB\nC", 100, {{0, 2, 20}, {3, 4, 10}}},
      {"tab is 30", u"A\tB", 100, {{0, 3, 50}}},
      {"blank is a space wide", u"A\u00B7B", 100, {{0, 3, 25}}},
      {"colour toggle has no width", u"A\u00A3B", 100, {{0, 3, 20}}},
      {"unknown characters are skipped", u"A\u4E00B", 100, {{0, 3, 20}}},
      {"a glyph wider than the wrap fails the layout", u"AWA", 12, {}},
      {"text fitting exactly stays one line", u"ABC", 30, {{0, 3, 30}}},
  };
  for (const Case& c : cases) {
    const auto got = Layout(c.text, c.wrap);
    ASSERT_EQ(got.size(), c.lines.size()) << c.what;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first, c.lines[k].first) << c.what << " line " << k;
      EXPECT_EQ(got[k].end, c.lines[k].end) << c.what << " line " << k;
      EXPECT_FLOAT_EQ(got[k].width, c.lines[k].width) << c.what << " line " << k;
    }
  }
}

// With a line-break rule, breaks that the rule moves back must not drop or repeat
// text: each character sits on exactly one line, in order (only the space of a
// space break sits on none), and no line begins where the rule forbids a break.
TEST_F(FontLayout, BreaksMovedByTheLanguageRuleKeepEveryCharacter) {
  struct Case {
    const char* language;
    std::u16string text;
    float minWrap, maxWrap;  // wide enough that every unbreakable run fits
  } cases[] = {
      {"english", u"state-of-the-art sea-view well-known resort-island", 70, 300},
      {"english", u"Build a long-winded, twenty-two-storey tower.", 70, 300},
      {"japanese", u"リゾートの島、ヴェランドラへようこそ。", 180, 400},
      {"japanese", u"プロフィールの名前を入力してください。", 180, 400},
      {"japanese", u"スコア表に接続できませんでした。本当に終了しますか？", 180, 400},
  };
  // The fixed font has only ASCII, and unknown characters are skipped by layout, so the Japanese
  // ones get glyphs 20 wide first. The lookup keeps a character that occurs twice from being added
  // twice.
  for (const Case& c : cases)
    for (char16_t ch : c.text)
      if (ch >= 0x3000 && !font.GetGlyph(ch)) {
        auto* g = new Font::GlyphData();
        g->code = ch;
        g->w = 20;
        g->h = 20;
        font.glyphs.AddKey(ch, g);
      }
  for (const Case& c : cases) {
    lang::Rules::Instance().SetLanguage(c.language);
    lang::RuleData* rule = lang::Rules::Instance().GetRule();
    ASSERT_NE(rule, nullptr);
    const int32_t n = static_cast<int32_t>(c.text.size());
    int moved = 0;
    // Sweeping the width in steps of 5 makes the overflow fall on many different characters,
    // including those where the rule has to move the break.
    for (float wrap = c.minWrap; wrap <= c.maxWrap; wrap += 5) {
      SCOPED_TRACE(std::string(c.language) + " wrap " + std::to_string(wrap));
      const auto got = Layout(c.text, wrap);
      ASSERT_FALSE(got.empty());
      EXPECT_EQ(got.front().first, 0);
      EXPECT_EQ(got.back().end, n);
      for (size_t k = 0; k + 1 < got.size(); ++k) {
        const int32_t end = got[k].end, next = got[k + 1].first;
        EXPECT_GT(end, got[k].first) << "line " << k << " is empty";
        // At a space break the line ends on the space and the next begins one past it. For other
        // breaks next must equal end: a larger value would lose text, a smaller one would repeat
        // it.
        const bool spaceBreak = end < n && c.text[static_cast<size_t>(end)] == u' ' && next == end + 1;
        EXPECT_TRUE(next == end || spaceBreak) << "line " << k << " ends at " << end << ", next begins at " << next;
        EXPECT_TRUE(rule->CanBreakAt(c.text, next)) << "line " << k + 1 << " begins at " << next;
        moved += !spaceBreak;
      }
    }
    // Guards the test itself: if each break fell on a space, the checks above would say nothing
    // about the rule.
    EXPECT_GT(moved, 0) << c.language << ": no break inside a run was tested";
  }
  // The rules object is shared by the whole process, so the last language must not stay set for
  // later tests.
  lang::Rules::Instance().SetLanguage("");
}

TEST_F(FontLayout, ColourToggleTabAndBlankWhenDrawing) {
  font.DrawW(u"A\u00A3B\u00A3C\tD\u00B7E", {0, 0}, {1, 1}, 0, 0xFF102030u);
  ASSERT_EQ(graphics.draws.size(), 1u);
  const auto q = Quads(graphics.draws[0]);
  ASSERT_EQ(q.size(), 5u);  // toggles, tab and blank draw nothing
  EXPECT_EQ(q[0].color, 0xFF102030u);
  // The first toggle switches to yellow, the second returns to the colour passed in.
  EXPECT_EQ(q[1].color, 0xFFFFFF00u);
  EXPECT_EQ(q[2].color, 0xFF102030u);
  EXPECT_FLOAT_EQ(q[1].left - q[0].left, 10.0f);
  EXPECT_FLOAT_EQ(q[3].left - q[2].left, 40.0f);  // C, then a tab of 30
  EXPECT_FLOAT_EQ(q[4].left - q[3].left, 15.0f);  // D, then a blank of 5
  EXPECT_EQ(font.binds, 1);
  EXPECT_EQ(graphics.draws[0].kind, kPrimTriangleList);
}

TEST_F(FontLayout, ColourMaskScalesEachChannelAndTruncates) {
  font.colorMask[0] = 0.5f;
  font.colorMask[3] = 0.25f;
  font.DrawW(u"A\u00A3B", {0, 0}, {1, 1}, 0, 0xFF102030u);
  const auto q = Quads(graphics.draws.at(0));
  ASSERT_EQ(q.size(), 2u);
  // Alpha is 255 * 0.25 = 63.75, cut to 0x3F, and red is 0x10 * 0.5 = 0x08. The toggle's yellow is
  // masked too: its red is 127.5, cut to 0x7F.
  EXPECT_EQ(q[0].color, 0x3F082030u);
  EXPECT_EQ(q[1].color, 0x3F7FFF00u);
  EXPECT_EQ(MaskColor(0x80FF00FFu, font.colorMask), 0x207F00FFu);
  // Out-of-range masks from scripts saturate; a NaN counts as 0.
  const float wild[4] = {std::nanf(""), 4.0f, -1.0f, 1.0f};
  // Red is 0 from the NaN, green 128 * 4 = 512 is held at 255, and blue -128 is held at 0.
  EXPECT_EQ(MaskColor(0xFF808080u, wild), 0xFF00FF00u);
}

// The box is 512x384 pixels and "AB" is 20x20, so centring gives (512 - 20) / 2 = 246 and (384 -
// 20) / 2 = 182, and the far edges 492 and 364. When both flags of an axis are set, centre wins
// across and bottom wins down.
TEST_F(FontLayout, AlignmentFlagsPlaceTheBlock) {
  struct Case {
    uint32_t flags;
    float left, top;
  } cases[] = {
      {0, 0, 0},
      {kFontCenter, 246, 0},
      {kFontRight, 492, 0},
      {kFontCenter | kFontRight, 246, 0},
      {kFontVCenter, 0, 182},
      {kFontBottom, 0, 364},
      {kFontVCenter | kFontBottom, 0, 364},
      {0x40 | 0x1, 0, 0},
  };
  for (const Case& c : cases) {
    graphics.draws.clear();
    font.DrawW(u"AB", {0, 0}, {0.5f, 0.5f}, c.flags, 0xFFFFFFFFu);
    ASSERT_EQ(graphics.draws.size(), 1u);
    const auto q = Quads(graphics.draws[0]);
    EXPECT_FLOAT_EQ(q.at(0).left, c.left) << "flags " << c.flags;
    EXPECT_FLOAT_EQ(q.at(0).top, c.top) << "flags " << c.flags;
  }
}

TEST_F(FontLayout, QuadsSitOnWholePixelsWithTheirTextureRectangle) {
  // The letterbox offsets are globals, so they are set back right after the draw, before an
  // assertion can leave the test.
  g_letterboxX = 7;
  g_letterboxY = 3;
  font.DrawW(u"B", {0.1f, 0.1f}, {1, 1}, 0, 0xFFFFFFFFu);
  g_letterboxX = g_letterboxY = 0;
  const auto& v = graphics.draws.at(0).vertices;
  ASSERT_EQ(v.size(), 6u);
  // left-bottom, left-top, right-bottom; right-top, right-bottom, left-top
  const float l = 7 + std::floor(102.4f) + 0.5f, t = 3 + std::floor(76.8f) + 0.5f;
  EXPECT_FLOAT_EQ(v[1].x, l);
  EXPECT_FLOAT_EQ(v[1].y, t);
  EXPECT_FLOAT_EQ(v[0].y, t + 20);
  EXPECT_FLOAT_EQ(v[3].x, l + 10);
  const Font::GlyphData* b = font.GetGlyph('B');
  EXPECT_FLOAT_EQ(v[1].u, b->u);
  EXPECT_FLOAT_EQ(v[1].v, b->v);
  EXPECT_FLOAT_EQ(v[3].u, b->u + 10.0f / 256.0f);
  EXPECT_FLOAT_EQ(v[0].v, b->v + 20.0f / 256.0f);
}

TEST_F(FontLayout, TooManyLinesDrawTheFirstLinesAndLogOnce) {
  auto lines = [](int n) {
    std::u16string t;
    for (int i = 0; i < n; ++i) t += i ? u"\nA" : u"A";
    return t;
  };
  font.DrawW(lines(99), {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(Quads(graphics.draws.at(0)).size(), 99u);
  EXPECT_EQ(LoggedCount("lines in font"), 0);

  graphics.draws.clear();
  font.DrawW(lines(100), {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  ASSERT_EQ(graphics.draws.size(), 1u);
  EXPECT_EQ(Quads(graphics.draws[0]).size(), 99u);
  EXPECT_EQ(font.lineCount, 99);

  // Wrapping words to many lines: the same limit, logged once per font.
  std::u16string words;
  for (int i = 0; i < 150; ++i) words += u"AB ";
  graphics.draws.clear();
  // At 25 pixels "AB" and its space just fit and the next A does not, so each word takes a line.
  // Of the 150 words 99 are drawn, two glyphs each, making 198.
  font.DrawW(words, {0, 0}, {25.0f / 1024.0f, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(Quads(graphics.draws.at(0)).size(), 198u);
  // Still one message: the draw of 100 lines above already logged it for this font.
  EXPECT_EQ(LoggedCount("lines in font"), 1);
}

TEST_F(FontLayout, LongTextIsCutToTheGlyphArray) {
  std::u16string text;
  // A line feed every 20 characters keeps the first 1024 within 52 lines, so the character limit
  // is reached and the line limit is not.
  for (int i = 0; i < 3000; ++i) text += (i % 20 == 19) ? u'\n' : u'A';
  font.DrawW(text, {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(font.charCount, Font::kMaxChars);
  EXPECT_EQ(LoggedCount("cut to 1024"), 1);
  std::string narrow(5000, 'B');
  font.Draw(narrow, {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);  // cut when converted
  EXPECT_EQ(font.charCount, Font::kMaxChars);
}

TEST_F(FontLayout, MeasureIsTheBoundingBoxOfThePlacedGlyphs) {
  // The offset goes in as the text position and comes back as the left-top of the measured box.
  math::Vec2 offset(0.25f, 0.5f), size;
  int32_t lines = 0;
  font.MeasureW(u"AB\nABC", {1, 1}, offset, size, 0, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_FLOAT_EQ(offset.x, 256.0f / 1024.0f);
  EXPECT_FLOAT_EQ(offset.y, 384.0f / 768.0f);
  EXPECT_FLOAT_EQ(size.x, 30.0f / 1024.0f);
  EXPECT_FLOAT_EQ(size.y, 40.0f / 768.0f);
  EXPECT_TRUE(graphics.draws.empty());
  EXPECT_EQ(font.binds, 0);

  font.extraLineSpacing = 4;
  font.MeasureW(u"A\nA", {1, 1}, offset, size, 0);
  // The extra spacing counts between lines but not after the last: 20 + 4 + 20 = 44.
  EXPECT_FLOAT_EQ(size.y, 44.0f / 768.0f);

  math::Vec2 untouched(0.3f, 0.3f), keep(0.1f, 0.1f);
  font.MeasureW(u"", {1, 1}, untouched, keep, 0);
  EXPECT_FLOAT_EQ(untouched.x, 0.3f);
  EXPECT_FLOAT_EQ(keep.x, 0.1f);

  // A glyph wider than the box: nothing placed, zero size.
  font.MeasureW(u"W", {10.0f / 1024.0f, 1}, offset, size, 0, &lines);
  // The variable held 2 from the first call, so this also shows that the count is written when the
  // layout fails.
  EXPECT_EQ(lines, 0);
  EXPECT_FLOAT_EQ(size.x, 0.0f);
  EXPECT_FLOAT_EQ(size.y, 0.0f);
  font.DrawW(u"W", {0, 0}, {10.0f / 1024.0f, 1}, 0, 0xFFFFFFFFu);
  EXPECT_TRUE(graphics.draws.empty());
}

TEST_F(FontLayout, CentredDrawAndUnderline) {
  font.DrawCentered("AB", {0.5f, 0.5f}, {1, 1}, 0, 0xFFFFFFFFu);
  const auto q = Quads(graphics.draws.at(0));
  // The position is the middle of the text, so half of its 20x20 size is taken off each axis.
  EXPECT_FLOAT_EQ(q.at(0).left, std::floor(512.0f - 10.0f));
  EXPECT_FLOAT_EQ(q.at(0).top, std::floor(384.0f - 10.0f));

  graphics.draws.clear();
  font.underline = true;
  font.DrawW(u"AB\nC", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  ASSERT_EQ(graphics.draws.size(), 2u);
  const auto& bars = graphics.draws[1].vertices;
  // The bars come as a second draw call, one six-vertex quad for each of the two lines.
  ASSERT_EQ(bars.size(), 12u);
  EXPECT_EQ(bars[0].color, 0xFF000000u);
  EXPECT_FLOAT_EQ(bars[3].x - bars[1].x, 20.0f);  // as wide as the line
}

TEST_F(FontLayout, SmallQueriesOfTheBase) {
  // Starting at -1 shows that the zeros below were really written.
  int32_t offset = -1, pre = -1;
  EXPECT_TRUE(font.GetGlyphSize('A', &offset, &pre));
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(pre, 0);
  EXPECT_FALSE(font.GetGlyphSize(0x4E00, &offset, nullptr));
  EXPECT_FLOAT_EQ(font.GetLineHeight(), 20.0f / 768.0f);
  // This width is under the 0.00001 limit at which DrawW returns before any layout.
  font.DrawW(u"A", {0, 0}, {0.000001f, 1}, 0, 0xFFFFFFFFu);
  font.DrawW(u"", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_TRUE(graphics.draws.empty());
}

}  // namespace
}  // namespace font_test

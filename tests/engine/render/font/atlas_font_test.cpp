// Atlas fonts on a real GL device: cell geometry, batching, pixels against FreeType, fallback, border, eviction.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/base/timer/frame_timer.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/gl/gl_surface.h"
#include "platform/font/font_face.h"
#include "tests/engine/render/font/font_fixture.h"

namespace font_test {
namespace {

std::string FontFile(const char* f) { return std::string(VELANDRA_FONT_DIR) + "/" + f; }

class AtlasFontTest : public GlFontTest {
 protected:
  void SetUp() override {
    GlFontTest::SetUp();
    auto& registry = platform::font::FaceRegistry::Instance();
    std::string error;
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf"})
      ASSERT_TRUE(registry.AddFontFile(FontFile(f), error)) << error;
    registry.SetAlias("Verdana", "DejaVu Sans");
    registry.SetAlias("Courier New", "DejaVu Sans Mono");
    util::FrameTimer::Instance().totalTime = 5.0f;
  }
  void TearDown() override {
    platform::font::FaceRegistry::Instance().Clear();
    GlFontTest::TearDown();
  }
  // The atlas texel a glyph's coverage should give: white, alpha s/16 when s >= 16.
  static uint32_t Expected(uint8_t s) { return s >= 16 ? ((s / 16u * 17u) << 24) | 0xFFFFFFu : 0u; }
  // The atlas as the device holds it: a font with a texture keeps no copy in memory.
  std::vector<uint32_t> AtlasTexels(const AtlasFont& font) {
    std::vector<uint32_t> out;
    const auto* s = font.AtlasImage() ? dynamic_cast<GlSurface*>(font.AtlasImage()->GetSurface()) : nullptr;
    EXPECT_TRUE(s && s->texture);
    EXPECT_TRUE(font.Texels().empty());
    if (s && s->texture) g->Device().ReadTexture(s->texture, out);
    EXPECT_EQ(out.size(), 1024u * 1024u);
    out.resize(1024u * 1024u);
    return out;
  }
};

TEST_F(AtlasFontTest, CellGeometryFollowsTheHeight) {
  struct Case {
    int32_t height, cell;
    size_t cells;
  } cases[] = {{20, 36, 28 * 28}, {12, 21, 48 * 48}, {1, 1, 1024u * 1024u}, {400, 720, 1}};
  for (const Case& c : cases) {
    AtlasFont font("f", g->CreateAtlasTextureDevice());
    font.Init("Verdana", 0, c.height, 400, 0);
    EXPECT_TRUE(font.IsReady());
    EXPECT_EQ(font.CellSize(), c.cell) << c.height;
    EXPECT_EQ(font.FreeCellCount(), c.cells) << c.height;
    EXPECT_EQ(font.textureWidth, 1024);
  }
}

TEST_F(AtlasFontTest, NonPositiveHeightIsRefusedAndDrawsNothing) {
  // 0 and below give no cell; 600 gives a cell larger than the atlas.
  for (int32_t h : {0, -12, 600}) {
    AtlasFont font("f", g->CreateAtlasTextureDevice());
    font.Init("Verdana", 0, h, 400, 0);
    EXPECT_FALSE(font.IsReady());
    EXPECT_EQ(font.FindGlyph('A'), nullptr);
    font.DrawW(u"ABC", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
    math::Vec2 offset, size;
    font.MeasureW(u"ABC", {1, 1}, offset, size, 0);
    EXPECT_FLOAT_EQ(size.x, 0.0f);
  }
  EXPECT_EQ(LoggedCount("gives no glyph cell"), 3);
}

TEST_F(AtlasFontTest, NewCharactersOfOneTextAreRasterisedInOnePass) {
  AtlasFont font("f", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 20, 400, 0);
  // No texture (nor an atlas in memory) until a glyph is drawn.
  EXPECT_EQ(font.AtlasImage()->GetSurface(), nullptr);
  EXPECT_TRUE(font.Texels().empty());
  const std::u16string text = u"abcdefghijklmnopqrstuvwxyz 012";
  font.DrawW(text, {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_NE(font.AtlasImage()->GetSurface(), nullptr);
  EXPECT_EQ(font.UploadPasses(), 1);
  EXPECT_EQ(font.PendingCount(), 0);
  EXPECT_EQ(font.glyphs.Count(), 30u);
  EXPECT_EQ(font.FreeCellCount(), 784u - 30u);
  for (char16_t c : text) EXPECT_EQ(font.GetGlyph(c)->pending, 0);
  font.DrawW(text, {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(font.UploadPasses(), 1);  // nothing new: no pass
}

TEST_F(AtlasFontTest, AtlasTexelsAreFreeTypesCoverageIn4BitsAndReachTheScreen) {
  AtlasFont font("f", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 24, 400, 0);
  font.DrawW(u"A", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  const Font::GlyphData* a = font.GetGlyph('A');
  ASSERT_NE(a, nullptr);

  // FreeType's own coverage of the glyph, drawn the same way on a fresh bitmap.
  platform::font::CoverageBitmap ref(a->w, a->h);
  font.PrimaryFace()->DrawChar('A', ref, 0, 0, {0, 0, a->w + 2, a->h + 1});
  const std::vector<uint32_t> gpu = AtlasTexels(font);
  int ink = 0;
  for (int r = 0; r < a->h; ++r)
    for (int k = 0; k < a->w; ++k) {
      const size_t at = static_cast<size_t>(a->cellY + r) * 1024 + static_cast<size_t>(a->cellX + k);
      const uint32_t want = Expected(ref.At(k, r));
      EXPECT_EQ(gpu[at], want) << k << "," << r;
      ink += want != 0;
    }
  EXPECT_GT(ink, 40);
  // The rest of the texture is cleared: the cells' neighbours, the texels a filter also reads.
  size_t outside = 0;
  for (size_t at = 0; at < gpu.size(); ++at) {
    const int x = static_cast<int>(at % 1024), y = static_cast<int>(at / 1024);
    const bool inCell =
        x >= a->cellX && x < a->cellX + font.CellSize() && y >= a->cellY && y < a->cellY + font.CellSize();
    outside += !inCell && gpu[at] != 0;
  }
  EXPECT_EQ(outside, 0u);

  // Drawn white on black, each screen pixel shows the texel's alpha. Quads sit one
  // pixel right and down of the pen (corners at +0.5).
  g->Clear(0xFF000000, 1.0f, 0, 1);
  font.DrawW(u"A", {10.0f / kWidth, 8.0f / kHeight}, {1, 1}, 0, 0xFFFFFFFFu);
  std::vector<uint32_t> screen(static_cast<size_t>(a->w * a->h));
  ASSERT_TRUE(g->Device().ReadPixels(11, 9, a->w, a->h, screen.data()));
  for (int r = 0; r < a->h; ++r)
    for (int k = 0; k < a->w; ++k) {
      const int want = static_cast<int>(Expected(ref.At(k, r)) >> 24);
      const int got = static_cast<int>(screen[static_cast<size_t>(r * a->w + k)] & 0xFF);
      EXPECT_NEAR(got, want, 2) << k << "," << r;
    }
}

// A font made where no device is ready keeps its atlas in memory instead, with the same texels:
// plain and bordered glyphs, and a reused cell cleared of the glyph it held.
TEST_F(AtlasFontTest, AFontWithoutATextureKeepsTheSameAtlasInMemory) {
  for (bool border : {false, true}) {
    SCOPED_TRACE(border ? "bordered" : "plain");
    AtlasFont textured("t", g->CreateAtlasTextureDevice());
    AtlasFont inMemory("m", nullptr);
    for (AtlasFont* f : {&textured, &inMemory}) {
      f->Init("Verdana", 0, 400, 400, 0);  // one cell, reused below
      f->border = border;
      f->DrawW(u"W", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
    }
    ASSERT_EQ(inMemory.Texels().size(), 1024u * 1024u);
    EXPECT_EQ(inMemory.Texels(), AtlasTexels(textured));
    util::FrameTimer::Instance().totalTime += 1.0f;
    for (AtlasFont* f : {&textured, &inMemory}) f->DrawW(u"i", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
    ASSERT_NE(inMemory.GetGlyph('i'), nullptr);
    EXPECT_EQ(inMemory.Texels(), AtlasTexels(textured));
    size_t ink = 0;
    for (uint32_t t : inMemory.Texels()) ink += t != 0;
    EXPECT_GT(ink, 100u);
  }
}

TEST_F(AtlasFontTest, FallbackFaceDrawsWhatThePrimaryLacks) {
  AtlasFont font("mono", g->CreateAtlasTextureDevice());
  font.Init("Courier New", 0, 20, 400, 0);
  ASSERT_FALSE(font.PrimaryFace()->Covers(0x1C4));
  ASSERT_TRUE(font.FallbackFace()->Covers(0x1C4));
  font.DrawW(u"\u01C4\u4E00", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  const Font::GlyphData* g1 = font.GetGlyph(0x1C4);
  ASSERT_NE(g1, nullptr);
  platform::font::CoverageBitmap ref(g1->w, g1->h);
  font.FallbackFace()->DrawChar(0x1C4, ref, 0, 0, {0, 0, g1->w + 2, g1->h + 1});
  int ink = 0;
  const std::vector<uint32_t> texels = AtlasTexels(font);
  for (int r = 0; r < g1->h; ++r)
    for (int k = 0; k < g1->w; ++k) {
      const uint32_t want = Expected(ref.At(k, r));
      EXPECT_EQ(texels[static_cast<size_t>(g1->cellY + r) * 1024 + g1->cellX + k], want);
      ink += want != 0;
    }
  EXPECT_GT(ink, 20);
  int cx = 0, cy = 0;
  font.FallbackFace()->CharExtent(0x1C4, cx, cy);
  EXPECT_EQ(g1->w, cx);
  // Neither face has U+4E00: logged once, drawn with the fallback's box.
  EXPECT_EQ(LoggedCount("Unable to find support for glyph 19968 in either font!"), 1);
  EXPECT_NE(font.GetGlyph(0x4E00), nullptr);
  EXPECT_EQ(LoggedCount("Unable to find support for glyph 452"), 0);
  // Tabs, line feeds and the two marks get cells but are never drawn: no error for them.
  font.DrawW(u"x\ty\nz\u00B7", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(LoggedCount("Unable to find support for glyph"), 1);
}

TEST_F(AtlasFontTest, BorderWidensGlyphsAndOutlinesThemInBlack) {
  AtlasFont plain("plain", g->CreateAtlasTextureDevice());
  AtlasFont bordered("bordered", g->CreateAtlasTextureDevice());
  plain.Init("Verdana", 0, 20, 400, 0);
  bordered.Init("Verdana", 0, 20, 400, 0);
  bordered.border = true;
  plain.DrawW(u"H", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  bordered.DrawW(u"H", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  const Font::GlyphData* p = plain.GetGlyph('H');
  const Font::GlyphData* b = bordered.GetGlyph('H');
  EXPECT_EQ(b->w, p->w + 3);
  EXPECT_EQ(b->h, p->h + 2);
  math::Vec2 o1, s1, o2, s2;
  plain.MeasureW(u"HH", {1, 1}, o1, s1, 0);
  bordered.MeasureW(u"HH", {1, 1}, o2, s2, 0);
  EXPECT_NEAR((s2.x - s1.x) * kWidth, 6.0f, 0.01f);
  int black = 0, white = 0;
  const std::vector<uint32_t> texels = AtlasTexels(bordered);
  for (int r = 0; r < b->h; ++r)
    for (int k = 0; k < b->w; ++k) {
      const uint32_t t = texels[static_cast<size_t>(b->cellY + r) * 1024 + b->cellX + k];
      black += t == 0xFF000000u;
      white += (t & 0xFFFFFFu) == 0xFFFFFFu;
    }
  EXPECT_GT(black, 10);
  EXPECT_GT(white, 10);
}

TEST_F(AtlasFontTest, GlyphsWiderThanTheirCellStayInTheirCell) {
  AtlasFont font("wide", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 300, 20, 700, 0);  // characters far wider than the 36-pixel cells
  font.DrawW(u"WM", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  const Font::GlyphData* w = font.GetGlyph('W');
  ASSERT_NE(w, nullptr);
  EXPECT_GT(w->w, font.CellSize());
  std::vector<std::pair<int, int>> cells;
  for (const auto& kv : font.glyphs) cells.emplace_back(kv.second->cellX, kv.second->cellY);
  const std::vector<uint32_t> texels = AtlasTexels(font);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) {
      if (!texels[static_cast<size_t>(y) * 1024 + x]) continue;
      bool inside = false;
      for (auto [cx, cy] : cells) inside |= x >= cx && x < cx + font.CellSize() && y >= cy && y < cy + font.CellSize();
      ASSERT_TRUE(inside) << x << "," << y;
    }
}

TEST_F(AtlasFontTest, FullAtlasReusesTheYoungestGlyphOlderThanAHundredthSecond) {
  AtlasFont font("big", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 400, 400, 0);  // one cell
  ASSERT_EQ(font.FreeCellCount(), 1u);
  EXPECT_NE(font.FindGlyph('A'), nullptr);
  EXPECT_EQ(font.FindGlyph('B'), nullptr);  // 'A' is too young to give up its cell
  util::FrameTimer::Instance().totalTime += 1.0f;
  Font::GlyphData* b = font.FindGlyph('B');
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(font.GetGlyph('A'), nullptr);
  EXPECT_EQ(font.glyphs.Count(), 1u);
  font.UpdateTexture(true);
  EXPECT_EQ(b->pending, 0);
}

TEST_F(AtlasFontTest, ReinitialisingRasterisesAgainIntoNewCells) {
  AtlasFont font("f", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 20, 400, 0);
  font.DrawW(u"AB", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  const int h20 = font.GetGlyph('A')->h;
  font.Init("Verdana", 0, 30, 400, 0);
  EXPECT_TRUE(font.glyphs.Empty());
  EXPECT_EQ(font.CellSize(), 54);
  font.DrawW(u"AB", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_GT(font.GetGlyph('A')->h, h20);
  EXPECT_EQ(font.GetGlyph('A')->cellX % 54, 0);
  // An unknown face is substituted by the fallback face, with a warning.
  font.Init("No Such Face", 0, 20, 400, 0);
  EXPECT_TRUE(font.IsReady());
  EXPECT_EQ(LoggedCount("Font face No Such Face not found"), 1);
}

TEST_F(AtlasFontTest, ManyNewGlyphsInOneTextAllGetInk) {
  AtlasFont font("many", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 20, 400, 0);
  std::u16string text;
  for (char16_t c = 0x400; c < 0x400 + 700 && text.size() < 760; ++c)
    if (font.PrimaryFace()->Covers(c)) text += c;
  for (char16_t c = 'A'; c <= 'Z'; ++c) text += c;
  ASSERT_GT(text.size(), 300u);
  for (size_t at = 0; at < text.size(); at += 60) {
    math::Vec2 offset, size;
    font.MeasureW(text.substr(at, 60), {1, 1}, offset, size, 0);
  }
  // Measured in pieces and drawn again in one pass; the last letters must not be blank.
  const std::vector<uint32_t> texels = AtlasTexels(font);
  for (char16_t c = 'A'; c <= 'Z'; ++c) {
    const Font::GlyphData* g = font.GetGlyph(c);
    ASSERT_NE(g, nullptr);
    int ink = 0;
    for (int r = 0; r < g->h; ++r)
      for (int k = 0; k < g->w; ++k) ink += texels[static_cast<size_t>(g->cellY + r) * 1024 + g->cellX + k] != 0;
    EXPECT_GT(ink, 5) << static_cast<char>(c);
  }
}

}  // namespace
}  // namespace font_test

// Bitmap fonts: reading the Lua font file, its image, and the fonts the build generates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/render/font/bitmap_font.h"
#include "engine/render/font/font_manager.h"
#include "tests/engine/render/font/font_fixture.h"

namespace font_test {
namespace {

// Feeds small Lua font files to BitmapFont and FontManager and checks the glyph tables, texture
// coordinates and log lines that come out. A test first enters its sheet's name and size in the
// recording renderer's image table and writes the Lua file into a scratch folder, and only then
// calls Load, which needs both. Drawing goes to the same recording renderer, so line spacing can
// be read from stored vertices without a window. The last test runs the same path on the font
// files made by the build.
class BitmapFontTest : public RecordingTest {
 protected:
  // The unnamed stream closes at the end of its statement, so the text is on disk before the
  // listings are dropped. Dropping them afterwards lets the next lookup see the new file. The
  // stream creates no folders; "fonts" exists because ScratchDir made it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir.Path() / name) << text;
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  // Its constructor makes the scratch folder the current directory, which is why Load can be given
  // relative names such as "fonts/test.lua".
  ScratchDir dir;
};

// The first entry has both Glyph "A" and GlyphID 66, and the string wins, so 'B' (66) must stay
// unknown. The plain string and the entry with neither key are passed over.
TEST_F(BitmapFontTest, ReadsGlyphsTheWayTheFileDescribesThem) {
  graphics.images["fonts/sheet.tga"] = {256, 128};
  Write("fonts/test.lua", R"(
    Offset = 2
    Img = "fonts/sheet.tga"
    Font = {
      { Glyph = "A", GlyphID = 66, x = 16, y = 32, w = 10, h = 12, Offset = 1, PreOffset = -2,
        u1 = 3, v1 = 4, u2 = 10, v2 = 20 },
      { GlyphID = 67, x = 0, y = 0, w = 8, h = 18 },
      "not a table",
      { Glyph = "A", x = 99, w = 3, h = 15 },
      { x = 1, w = 1, h = 1 },
      { GlyphID = 233, x = 40, y = 0, w = 9, h = 14 },
    }
  )");
  BitmapFont font("test");
  ASSERT_TRUE(font.Load("fonts/test.lua"));
  EXPECT_EQ(font.extraLineSpacing, 2);
  EXPECT_EQ(font.height, 18);  // the largest "h"
  EXPECT_EQ(font.textureWidth, 256);
  EXPECT_EQ(font.textureHeight, 128);
  // The three are 'A', 67 and 233; the second "A" adds nothing.
  EXPECT_EQ(font.glyphs.Count(), 3u);
  EXPECT_EQ(font.GetGlyph('B'), nullptr);
  const Font::GlyphData* a = font.GetGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->x, 16);  // the first record of a code stays
  EXPECT_EQ(a->offset, 1);
  EXPECT_EQ(a->preOffset, -2);
  // The cell comes from the two corners: paramW is u2 - u1 = 10 - 3 = 7 and paramH is v2 - v1 = 20
  // - 4 = 16.
  EXPECT_EQ(a->cellX, 3);
  EXPECT_EQ(a->paramW, 7);
  EXPECT_EQ(a->paramH, 16);
  EXPECT_FLOAT_EQ(a->u, 16.0f / 256.0f);
  EXPECT_FLOAT_EQ(a->v, 32.0f / 128.0f);
  EXPECT_FLOAT_EQ(a->uw, 10.0f / 256.0f);
  EXPECT_FLOAT_EQ(a->vh, 12.0f / 128.0f);
  EXPECT_NE(font.GetGlyph(233), nullptr);

  // Lines are height + Offset apart.
  font.DrawW(u"C\nC", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  ASSERT_EQ(graphics.draws.size(), 1u);
  const auto& v = graphics.draws[0].vertices;
  ASSERT_EQ(v.size(), 12u);
  // Each glyph has six vertices with its left-top corner second, so 1 and 7 are the tops of the
  // two C's. They lie 18 + 2 = 20 apart.
  EXPECT_FLOAT_EQ(v[7].y - v[1].y, 20.0f);
}

// The byte 252 alone is not valid UTF-8, so it is taken as the character code 0xFC itself.
TEST_F(BitmapFontTest, GlyphStringsBeyondAsciiNameTheirCharacter) {
  graphics.images["fonts/sheet.tga"] = {256, 128};
  // Lua decimal escapes: UTF-8 e-acute, a Latin-1 byte, UTF-8 euro sign, a 4-byte character.
  Write("fonts/accents.lua", R"(
    Img = "fonts/sheet.tga"
    Font = {
      { Glyph = "\195\169", x = 1, w = 4, h = 4 },
      { Glyph = "\252", x = 2, w = 4, h = 4 },
      { Glyph = "\226\130\172", x = 3, w = 4, h = 4 },
      { Glyph = "\240\159\152\128", x = 4, w = 4, h = 4 },
    }
  )");
  BitmapFont font("accents");
  ASSERT_TRUE(font.Load("fonts/accents.lua"));
  struct Case {
    uint16_t code;
    int32_t x;
  } cases[] = {{0xE9, 1}, {0xFC, 2}, {0x20AC, 3}};
  for (const Case& c : cases) {
    const Font::GlyphData* g = font.GetGlyph(c.code);
    ASSERT_NE(g, nullptr) << c.code;
    EXPECT_EQ(g->x, c.x) << c.code;
  }
  EXPECT_EQ(font.glyphs.Count(), 3u);  // the 4-byte character has no 16-bit code
}

// Another language's set loaded under the same name, as a language switch does: every glyph comes
// from the new file and its sheet, the ones both files have included, and one only the old file
// had draws nothing. Glyphs stay where they were, so text laid out before keeps valid ones.
TEST_F(BitmapFontTest, LoadingAnotherFileTakesEveryGlyphFromIt) {
  graphics.images["fonts/latin.tga"] = {256, 128};
  graphics.images["fonts/kana.tga"] = {512, 1024};
  Write("fonts/latin.lua", R"(
    Img = "fonts/latin.tga"
    Font = { { Glyph = "7", x = 10, y = 0, w = 8, h = 12 }, { Glyph = "\195\169", x = 30, y = 0, w = 8, h = 12 } }
  )");
  Write("fonts/kana.lua", R"(
    Img = "fonts/kana.tga"
    Font = { { Glyph = "7", x = 100, y = 200, w = 9, h = 14 }, { GlyphID = 12354, x = 0, y = 16, w = 14, h = 14 } }
  )");
  BitmapFont font("smallfont");
  ASSERT_TRUE(font.Load("fonts/latin.lua"));
  // These pointers are taken before the second Load so that the checks below can show the glyph
  // objects were refilled in place, not replaced.
  const Font::GlyphData* seven = font.GetGlyph('7');
  const Font::GlyphData* accent = font.GetGlyph(0xE9);
  ASSERT_NE(seven, nullptr);
  ASSERT_NE(accent, nullptr);
  ASSERT_TRUE(font.Load("fonts/kana.lua"));
  EXPECT_EQ(font.GetGlyph('7'), seven);
  EXPECT_EQ(seven->x, 100);
  // Divided by the width of the new sheet; the old one would give 100 / 256.
  EXPECT_FLOAT_EQ(seven->u, 100.0f / 512.0f);
  EXPECT_FLOAT_EQ(seven->v, 200.0f / 1024.0f);
  EXPECT_FLOAT_EQ(seven->uw, 9.0f / 512.0f);
  EXPECT_NE(font.GetGlyph(12354), nullptr);
  EXPECT_EQ(font.GetGlyph(0xE9), accent);
  EXPECT_EQ(accent->w, 0);
  EXPECT_FLOAT_EQ(accent->uw, 0.0f);
}

// The cases stop at successive points: no file, a Lua syntax error, no Img, an image the renderer
// does not have, and an image of zero width.
TEST_F(BitmapFontTest, BadFilesAndImagesAreLoggedAndRefused) {
  graphics.images["fonts/empty.tga"] = {0, 64};
  Write("fonts/syntax.lua", "Font = { {");
  Write("fonts/noimg.lua", "Font = { { GlyphID = 65, w = 4, h = 4 } }");
  Write("fonts/missingimg.lua", "Img = 'fonts/none.tga' Font = { { GlyphID = 65, w = 4, h = 4 } }");
  Write("fonts/broken.lua", "Img = 'fonts/empty.tga' Font = { { GlyphID = 65, w = 4, h = 4 } }");
  // Here u2 - u1 would be 4294967294, beyond int32, and x + w overflows as well. The image is
  // valid, so loading gets as far as these numbers.
  Write("fonts/huge.lua", R"(Img = 'fonts/empty2.tga'
    Font = { { GlyphID = 65, x = 2147483647, w = 2147483647, h = 2147483647, Offset = 2147483647,
               PreOffset = 2147483647, u1 = -2147483647, u2 = 2147483647 } })");
  graphics.images["fonts/empty2.tga"] = {64, 64};

  struct Case {
    const char* file;
    const char* logged;
  } cases[] = {
      {"fonts/absent.lua", "Unable to load font file fonts/absent.lua!"},
      {"fonts/syntax.lua", "Unable to load font file fonts/syntax.lua!"},
      {"fonts/noimg.lua", "of font file fonts/noimg.lua"},
      {"fonts/missingimg.lua", "of font file fonts/missingimg.lua"},
      {"fonts/broken.lua", "has no size"},
  };
  for (const Case& c : cases) {
    BitmapFont font("f");
    EXPECT_FALSE(font.Load(c.file)) << c.file;
    EXPECT_TRUE(font.glyphs.Empty()) << c.file;
    EXPECT_GE(LoggedCount(c.logged), 1) << c.file;
    // A font that failed to load must still accept a draw call; with no glyphs it sends nothing to
    // the renderer.
    font.DrawW(u"AAA", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  }
  EXPECT_TRUE(graphics.draws.empty());

  // Extreme numbers load and draw without overflowing anything.
  BitmapFont huge("huge");
  EXPECT_TRUE(huge.Load("fonts/huge.lua"));
  huge.DrawW(u"A", {0, 0}, {1, 1}, 0, 0xFFFFFFFFu);
  math::Vec2 offset, size;
  huge.MeasureW(u"AA", {1, 1}, offset, size, 0);

  // The manager registers a bitmap font even when it failed to load.
  FontManager fonts;
  Font* f = fonts.LoadBitmapFont("bigfont", "fonts/absent.lua");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fonts.Find("BIGFONT"), f);
  // The name alone decides: a second call with another path gives back the font already
  // registered.
  EXPECT_EQ(fonts.LoadBitmapFont("bigfont", "fonts/other.lua"), f);
}

TEST_F(BitmapFontTest, GeneratedFontsOfTheContentLoad) {
  namespace fs = std::filesystem;
  for (const char* name : {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"}) {
    // Only the Lua files are copied. The sheets exist just as a name and a size in the image
    // table, as no pixels are needed here.
    fs::copy_file(fs::path(VELANDRA_BITMAP_FONT_DIR) / (std::string(name) + ".lua"),
                  dir.Path() / "fonts" / (std::string(name) + ".lua"));
    graphics.images[std::string("fonts/") + name + ".tga"] = {512, 256};
  }
  // These files did not go through Write, so the listings are dropped by hand before the first
  // load.
  vfs::FileSystem::Instance().ForgetDiskListings();
  FontManager fonts;
  for (const char* name : {"bigfont", "mediumfont", "smallfont", "TinyFont", "gamefont"}) {
    auto* font = dynamic_cast<BitmapFont*>(fonts.LoadBitmapFont(name, std::string("fonts/") + name + ".lua"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->ImageName(), std::string("fonts/") + name + ".tga");
    EXPECT_GT(font->glyphs.Count(), 180u) << name;
    for (uint16_t c : {uint16_t('A'), uint16_t('z'), uint16_t(' '), uint16_t(0xE9)})
      EXPECT_NE(font->GetGlyph(c), nullptr) << name << " " << c;
    // Layout treats 0xA3 as the colour toggle and 0xB7 as a blank, so the generated files carry no
    // glyph for either.
    EXPECT_EQ(font->GetGlyph(0xA3), nullptr);
    EXPECT_EQ(font->GetGlyph(0xB7), nullptr);
  }
  EXPECT_EQ(fonts.Find("SmallFont")->height, 15);
  // Every glyph advances by its own width: pre-offsets stay 0.
  for (const auto& kv : fonts.Find("smallfont")->glyphs) EXPECT_EQ(kv.second->preOffset, 0);
}

}  // namespace
}  // namespace font_test

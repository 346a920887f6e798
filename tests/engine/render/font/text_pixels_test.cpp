// Text read back from the screen: underlines and Japanese lines of the shipped string table.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/base/strings/string_table.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/render/font/atlas_font.h"
#include "engine/render/font/font_manager.h"
#include "platform/font/font_face.h"
#include "tests/engine/render/font/font_fixture.h"

namespace font_test {
namespace {

// 600 lines high, so that an underline (1/600 of the screen) is one pixel.
class TextPixels : public render_test::GlGraphicsFixture<640, 600> {
 protected:
  void TearDown() override {
    platform::font::FaceRegistry::Instance().Clear();
    GlGraphicsFixture::TearDown();
  }
  void AddDejaVu() {
    auto& registry = platform::font::FaceRegistry::Instance();
    std::string error;
    ASSERT_TRUE(registry.AddFontFile(std::string(VELANDRA_FONT_DIR) + "/DejaVuSans.ttf", error)) << error;
    registry.SetAlias("Verdana", "DejaVu Sans");
  }
  static bool Dark(uint32_t p) { return (p & 0xFF) < 0x30 && ((p >> 8) & 0xFF) < 0x30 && ((p >> 16) & 0xFF) < 0x30; }
};

TEST_F(TextPixels, UnderlineIsABlackBarUnderEachLine) {
  AddDejaVu();
  AtlasFont font("f", g->CreateAtlasTextureDevice());
  font.Init("Verdana", 0, 24, 400, 0);
  font.underline = true;
  g->Clear(0xFFFFFFFF, 1.0f, 0, 1);
  font.DrawW(u"Hotel\nBeach bar", {20.0f / kWidth, 40.0f / kHeight}, {1, 1}, 0, 0xFFFF0000u);
  // Each line's bar lies 0.75 of the height below its top, as wide as the line.
  for (int k = 0; k < 2; ++k) {
    math::Vec2 offset(20.0f / kWidth, 40.0f / kHeight), size;
    font.MeasureW(k == 0 ? u"Hotel" : u"Beach bar", {1, 1}, offset, size, 0);
    const int width = static_cast<int>(size.x * kWidth);
    ASSERT_GT(width, 30);
    const int top = 40 + 24 * k;
    const auto px = Read(20, top, width, 24);
    int best = 0;
    for (int r = 0; r < 24; ++r) {
      int dark = 0;
      for (int c = 0; c < width; ++c) dark += Dark(px[static_cast<size_t>(r * width + c)]);
      best = std::max(best, dark);
    }
    EXPECT_GE(best, width * 9 / 10) << "line " << k << ": no bar under the text";
  }
  // The glyphs themselves are still drawn in their colour after the bars.
  int red = 0;
  for (uint32_t p : Read(20, 40, 120, 24)) red += (p & 0xFFFFFF) == 0xFF0000;
  EXPECT_GT(red, 20);
}

// The game's own fonts folder and face table draw a Japanese line of the shipped string
// table with each character's own glyph: no character lacks one, and no two different
// characters show the same picture (as the missing-glyph box would).
TEST_F(TextPixels, JapaneseLineOfTheStringTableDrawsItsOwnGlyphs) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  for (const auto& entry : fs::directory_iterator(VELANDRA_FONT_DIR))
    fs::copy_file(entry.path(), dir.Path() / "fonts" / entry.path().filename());
  vfs::FileSystem::Instance().ForgetDiskListings();

  std::ifstream in(std::string(VELANDRA_STRINGS_DIR) + "/japanese.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<lang::StringTableRecord> records;
  lang::StringTableReport report;
  ASSERT_TRUE(lang::ReadStringTable(bytes, records, report));
  std::u16string text;
  for (const auto& r : records)
    if (r.key == u"WELCOME_TXT") text = r.value;
  ASSERT_GT(text.size(), 10u);

  FontManager& fonts = FontManager::Instance();
  fonts.Init("times new roman", 0, 24);  // the game's default face, larger
  Font* font = fonts.GetDefaultFont();
  ASSERT_NE(font, nullptr);
  g->Clear(0xFF000000, 1.0f, 0, 1);
  const float left = 10.0f, top = 100.0f;
  font->DrawW(text, {left / kWidth, top / kHeight}, {1, 1}, 0, 0xFFFFFFFFu);
  EXPECT_EQ(LoggedCount("Unable to find support for glyph"), 0);

  // Each character's box as the line placed it; quads sit one pixel right and down.
  std::map<char16_t, std::vector<uint32_t>> pictures;
  float x = left;
  for (char16_t c : text) {
    const Font::GlyphData* glyph = font->GetGlyph(c);
    ASSERT_NE(glyph, nullptr) << static_cast<int>(c);
    ASSERT_GT(glyph->w, 0);
    const int at = static_cast<int>(std::floor(x + static_cast<float>(glyph->preOffset))) + 1;
    ASSERT_LE(at + glyph->w, kWidth) << "the line must fit the window";
    std::vector<uint32_t> px = Read(at, static_cast<int>(top) + 1, glyph->w, glyph->h);
    int ink = 0;
    for (uint32_t& p : px) {
      p &= 0xFF;  // white on black: one channel is the coverage
      ink += p > 0x40;
    }
    EXPECT_GT(ink, 8) << "character " << static_cast<int>(c) << " drew nothing";
    pictures[c] = std::move(px);
    x += static_cast<float>(glyph->offset + glyph->w);
  }
  ASSERT_GT(pictures.size(), 10u);
  for (auto a = pictures.begin(); a != pictures.end(); ++a)
    for (auto b = std::next(a); b != pictures.end(); ++b)
      EXPECT_NE(a->second, b->second) << "characters " << static_cast<int>(a->first) << " and "
                                      << static_cast<int>(b->first) << " look the same";
  fonts.UnregisterTTFs();
}

}  // namespace
}  // namespace font_test

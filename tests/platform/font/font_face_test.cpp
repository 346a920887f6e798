// The FreeType face layer: GDI-style metrics, coverage, extents, rasterising and the face registry.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font/font_face.h"

namespace platform::font {
namespace {

std::string Dejavu(const char* file) { return std::string(VELANDRA_DEJAVU_DIR) + "/" + file; }

std::unique_ptr<Face> OpenSans(int height, int width = 0, bool bold = false) {
  std::string error;
  auto face = Face::Open(Dejavu("DejaVuSans.ttf"), height, width, bold, error);
  EXPECT_TRUE(face) << error;
  return face;
}

int InkCount(const CoverageBitmap& b) {
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.At(x, y) != 0;
  return n;
}

TEST(FontFace, PositiveHeightIsTheCellHeight) {
  for (int height : {8, 12, 15, 20, 33, 64}) {
    auto face = OpenSans(height);
    ASSERT_TRUE(face);
    const FaceMetrics& m = face->Metrics();
    EXPECT_NEAR(m.height, height, 1) << "height " << height;
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.ascent, m.descent);
    int cx = 0, cy = 0;
    face->CharExtent('A', cx, cy);
    EXPECT_EQ(cy, m.height);
    EXPECT_GT(cx, 0);
  }
}

TEST(FontFace, WidthSetsTheAverageCharacterWidth) {
  auto natural = OpenSans(12);
  auto narrow = OpenSans(12, 4);
  auto wide = OpenSans(12, 12);
  ASSERT_TRUE(natural && narrow && wide);
  EXPECT_EQ(narrow->Metrics().averageWidth, 4);
  EXPECT_EQ(wide->Metrics().averageWidth, 12);
  EXPECT_EQ(narrow->Metrics().height, natural->Metrics().height);
  int n = 0, w = 0, c = 0;
  narrow->CharExtent('M', n, c);
  wide->CharExtent('M', w, c);
  EXPECT_GT(w, 2 * n);
}

TEST(FontFace, EmboldeningAddsInk) {
  auto regular = OpenSans(20);
  auto bold = OpenSans(20, 0, true);
  ASSERT_TRUE(regular && bold);
  CoverageBitmap a(40, 40), b(40, 40);
  regular->DrawChar('H', a, 2, 2, {0, 0, 40, 40});
  bold->DrawChar('H', b, 2, 2, {0, 0, 40, 40});
  EXPECT_GT(InkCount(b), InkCount(a));
}

TEST(FontFace, BadInputIsRefusedWithAReason) {
  std::string error;
  EXPECT_FALSE(Face::Open(Dejavu("DejaVuSans.ttf"), 0, 0, false, error));
  EXPECT_NE(error.find("not positive"), std::string::npos);
  error.clear();
  EXPECT_FALSE(Face::Open(Dejavu("DejaVuSans.ttf"), -12, 0, false, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(Face::Open("/nonexistent/font.ttf", 12, 0, false, error));
  EXPECT_FALSE(error.empty());
  // A truncated TrueType header and plain junk.
  std::vector<uint8_t> junk = {0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 'j', 'u', 'n', 'k'};
  error.clear();
  EXPECT_FALSE(Face::OpenMemory(junk, 12, 0, false, error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(Face::OpenMemory({}, 12, 0, false, error));
  EXPECT_FALSE(error.empty());
}

// A face whose cell is a sliver of its glyphs (a Windows ascent and descent of a few units) makes
// its glyphs a hundred cells across: such glyphs draw nothing, where FreeType would fill a bitmap
// of megabytes for each draw of each one (and hundreds of megabytes for slimmer slivers).
TEST(FontFace, GlyphsManyCellsAcrossDrawNothing) {
  std::ifstream in(Dejavu("DejaVuSans.ttf"), std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 12u);
  const auto u16 = [&](size_t at) { return static_cast<size_t>(bytes[at] << 8 | bytes[at + 1]); };
  // The table directory: 12 bytes, then 16 per table (tag, checksum, offset, length).
  size_t os2 = 0;
  for (size_t i = 0, n = u16(4); i < n && 12 + 16 * i + 16 <= bytes.size(); ++i)
    if (std::memcmp(&bytes[12 + 16 * i], "OS/2", 4) == 0) os2 = u16(12 + 16 * i + 8) << 16 | u16(12 + 16 * i + 10);
  ASSERT_TRUE(os2 != 0 && os2 + 78 <= bytes.size());
  // usWinAscent 7 and usWinDescent 2 of the em's 2048 units: a 12-pixel cell puts a capital
  // about 2000 pixels tall, its baseline 9 pixels below the cell's top.
  bytes[os2 + 74] = 0;
  bytes[os2 + 75] = 7;
  bytes[os2 + 76] = 0;
  bytes[os2 + 77] = 2;
  std::string error;
  const auto sliver = Face::OpenMemory(bytes, 12, 0, false, error);
  ASSERT_TRUE(sliver) << error;
  EXPECT_EQ(sliver->Metrics().height, 12);
  const auto sans = OpenSans(12);
  ASSERT_TRUE(sans);
  for (const uint32_t code : {0x41u, 0x48u}) {
    CoverageBitmap normal(40, 40), huge(2400, 2400);
    sans->DrawChar(code, normal, 2, 2, {0, 0, 40, 40});
    // The cell low enough in the bitmap for the whole tall glyph to land inside it.
    sliver->DrawChar(code, huge, 100, 2200, {0, 0, 2400, 2400});
    EXPECT_GT(InkCount(normal), 0) << code;
    EXPECT_EQ(InkCount(huge), 0) << code;
    EXPECT_TRUE(sliver->Covers(code));
  }
}

TEST(FontFace, CoverageFollowsTheFacesOwnGlyphs) {
  auto face = OpenSans(12);
  ASSERT_TRUE(face);
  struct Case {
    uint32_t code;
    bool covered;
  } cases[] = {{'A', true},     {0xE9, true},    {0x416, true},    {0x20AC, true},
               {0x4E00, false}, {0xE000, false}, {0x10FFFF, false}};
  for (const Case& c : cases) EXPECT_EQ(face->Covers(c.code), c.covered) << std::hex << c.code;
}

TEST(FontFace, DrawCharStaysInsideClipAndBitmap) {
  auto face = OpenSans(20);
  ASSERT_TRUE(face);
  CoverageBitmap full(40, 30);
  face->DrawChar('W', full, 5, 3, {0, 0, 40, 30});
  ASSERT_GT(InkCount(full), 20);
  // Ink lies within the cell the extent describes (a pixel of slack for overhang).
  int cx = 0, cy = 0;
  face->CharExtent('W', cx, cy);
  for (int y = 0; y < full.Height(); ++y)
    for (int x = 0; x < full.Width(); ++x)
      if (full.At(x, y)) {
        EXPECT_GE(x, 4);
        EXPECT_LT(x, 5 + cx + 1);
        EXPECT_GE(y, 3);
        EXPECT_LT(y, 3 + cy);
      }

  CoverageBitmap clipped(40, 30);
  face->DrawChar('W', clipped, 5, 3, {0, 0, 12, 30});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x < 12)
        EXPECT_EQ(clipped.At(x, y), full.At(x, y));
      else
        EXPECT_EQ(clipped.At(x, y), 0);
    }

  // Positions partly or wholly off the bitmap write nothing outside it.
  CoverageBitmap small(8, 8);
  face->DrawChar('W', small, -6, -9, {-100, -100, 100, 100});
  face->DrawChar('W', small, 5, 5, {-100, -100, 100, 100});
  face->DrawChar('W', small, 500, 500, {-100, -100, 1000, 1000});
  EXPECT_GT(InkCount(small), 0);
}

TEST(FontFace, DrawTextAdvancesByEachExtent) {
  auto face = OpenSans(16);
  ASSERT_TRUE(face);
  CoverageBitmap b(200, 20);
  int a = 0, v = 0, cy = 0;
  face->CharExtent('A', a, cy);
  face->CharExtent('V', v, cy);
  EXPECT_EQ(face->DrawText(u"AV", b, 10, 0, {0, 0, 200, 20}), 10 + a + v);
  // A surrogate pair is one character, drawn as the face's missing-glyph box.
  CoverageBitmap c(200, 20);
  const int end = face->DrawText(u"\xD83D\xDE00", c, 0, 0, {0, 0, 200, 20});
  int box = 0;
  face->CharExtent(0x1F600, box, cy);
  EXPECT_EQ(end, box);
}

TEST(FaceRegistry, FindsFilesByFamilyWeightAndAlias) {
  FaceRegistry reg;
  std::string error;
  ASSERT_TRUE(reg.AddFontFile(Dejavu("DejaVuSans.ttf"), error)) << error;
  ASSERT_TRUE(reg.AddFontFile(Dejavu("DejaVuSans-Bold.ttf"), error)) << error;
  ASSERT_TRUE(reg.AddFontFile(Dejavu("DejaVuSerif.ttf"), error)) << error;
  ASSERT_TRUE(reg.AddFontFile(Dejavu("DejaVuSans.ttf"), error));
  EXPECT_EQ(reg.FileCount(), 3u);
  reg.SetAlias("Verdana", "DejaVu Sans");
  reg.SetAlias("times new roman", "DejaVu Serif");

  struct Case {
    const char* face;
    int weight;
    const char* file;  // null: not found
    bool embolden;
  } cases[] = {
      {"DejaVu Sans", 400, "DejaVuSans.ttf", false},
      {"dejavu sans", 500, "DejaVuSans.ttf", false},
      {"DejaVu Sans", 700, "DejaVuSans-Bold.ttf", false},
      {"VERDANA", 600, "DejaVuSans-Bold.ttf", false},
      {"Times New Roman", 700, "DejaVuSerif.ttf", true},
      {"Times New Roman", 400, "DejaVuSerif.ttf", false},
      {"Comic Sans MS", 400, nullptr, false},
      {"", 400, nullptr, false},
  };
  for (const Case& c : cases) {
    const auto m = reg.Find(c.face, c.weight);
    if (!c.file) {
      EXPECT_TRUE(m.path.empty()) << c.face;
      continue;
    }
    EXPECT_EQ(m.path, Dejavu(c.file)) << c.face << " " << c.weight;
    EXPECT_EQ(m.embolden, c.embolden) << c.face << " " << c.weight;
  }

  EXPECT_TRUE(reg.RemoveFontFile(Dejavu("DejaVuSans-Bold.ttf")));
  EXPECT_FALSE(reg.RemoveFontFile(Dejavu("DejaVuSans-Bold.ttf")));
  EXPECT_TRUE(reg.Find("Verdana", 700).embolden);
}

// A family's linked families draw what it lacks: Japanese through a Latin face.
TEST(FaceRegistry, LinkedFamiliesDrawWhatTheFamilyLacks) {
  const std::string vl = std::string(VELANDRA_VLGOTHIC_DIR) + "/VL-PGothic-Regular.ttf";
  FaceRegistry reg;
  std::string error;
  ASSERT_TRUE(reg.AddFontFile(Dejavu("DejaVuSans.ttf"), error)) << error;
  ASSERT_TRUE(reg.AddFontFile(vl, error)) << error;
  reg.SetAlias("Verdana", "DejaVu Sans");
  EXPECT_TRUE(reg.Find("Verdana", 400).linked.empty());
  reg.SetLinks("dejavu sans", {"VL PGothic", "No Such Family"});
  const auto match = reg.Find("Verdana", 700);
  ASSERT_EQ(match.linked.size(), 1u);  // families without files are left out
  EXPECT_EQ(match.linked[0].path, vl);
  EXPECT_TRUE(match.linked[0].embolden);

  auto plain = OpenSans(24);
  auto linked = OpenSans(24);
  auto japanese = Face::Open(vl, 24, 0, false, error);
  ASSERT_TRUE(plain && linked && japanese) << error;
  linked->Link(Face::Open(vl, 24, 0, false, error));
  auto draw = [](Face& face, uint32_t code) {
    CoverageBitmap b(64, 40);
    face.DrawChar(code, b, 2, 2, {0, 0, 64, 40});
    return std::vector<uint8_t>(b.Data(), b.Data() + 64 * 40);
  };
  for (uint32_t code : {0x3042u, 0x65E5u, 0x30F3u, 0x3002u}) {  // あ 日 ン 。
    EXPECT_FALSE(plain->Covers(code)) << code;
    EXPECT_TRUE(linked->Covers(code)) << code;
    EXPECT_EQ(draw(*linked, code), draw(*japanese, code)) << code;
    int cx = 0, cy = 0, jx = 0, jy = 0;
    linked->CharExtent(code, cx, cy);
    japanese->CharExtent(code, jx, jy);
    EXPECT_EQ(cx, jx);
    EXPECT_EQ(cy, jy);
  }
  // What the face has itself stays its own.
  EXPECT_EQ(draw(*linked, 'A'), draw(*plain, 'A'));
  EXPECT_NE(draw(*linked, 'A'), draw(*japanese, 'A'));
  EXPECT_FALSE(linked->Covers(0xE000));  // in neither face

  reg.ClearAliases();
  EXPECT_TRUE(reg.Find("DejaVu Sans", 400).linked.empty());
}

TEST(FaceRegistry, UnreadableFilesAreRefused) {
  FaceRegistry reg;
  std::string error;
  EXPECT_FALSE(reg.AddFontFile("/nonexistent/x.ttf", error));
  EXPECT_FALSE(error.empty());
  const std::string junk = ::testing::TempDir() + "/junk.ttf";
  std::ofstream(junk, std::ios::binary) << "not a font at all";
  error.clear();
  EXPECT_FALSE(reg.AddFontFile(junk, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(reg.FileCount(), 0u);
}

}  // namespace
}  // namespace platform::font

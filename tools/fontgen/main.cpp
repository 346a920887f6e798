// velandra-fontgen: rasterises a TrueType face into a glyph sheet (TGA) and the bitmap font file that describes it.
//
//   velandra-fontgen FACE.ttf HEIGHT OUTDIR NAME [TEXTFILE...]
//
// writes OUTDIR/NAME.tga and OUTDIR/NAME.lua; the description names its image
// "fonts/NAME.tga", the folder the game reads bitmap fonts from. Every character
// of the UTF-8 text files (a language's string table, say) joins the sheet, and
// the face must draw each one: a character it lacks fails the run, so a string
// table that outgrows its face is caught when the content is built.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font/font_face.h"

namespace {

constexpr int kSheetWidth = 512;
constexpr int kGap = 2;                  // empty texels between glyphs, so filtering never bleeds
constexpr int kMaxSheetHeight = 0xFFFF;  // the TGA header holds 16 bits

struct Glyph {
  uint32_t code;
  int x, y, w, h, offset;
};

// Printable ASCII and the Latin-1 letters and signs; 0xA3 and 0xB7 are the
// text's colour toggle and blank, which are never drawn.
std::vector<uint32_t> Characters() {
  std::vector<uint32_t> codes;
  for (uint32_t c = 32; c < 127; ++c) codes.push_back(c);
  for (uint32_t c = 0xA1; c <= 0xFF; ++c)
    if (c != 0xA3 && c != 0xB7 && c != 0xAD) codes.push_back(c);
  return codes;
}

// The code points of a UTF-8 text; false at the first malformed sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    uint32_t code = extra == 0 ? b : static_cast<uint32_t>(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    out.push_back(code);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

bool WriteTga(const std::string& path, int width, int height, const std::vector<uint8_t>& coverage) {
  std::vector<uint8_t> out(18 + static_cast<size_t>(width) * height * 4, 0);
  out[2] = 2;  // uncompressed true colour
  out[12] = static_cast<uint8_t>(width & 0xFF);
  out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height & 0xFF);
  out[15] = static_cast<uint8_t>(height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, rows from the top
  for (size_t i = 0; i < coverage.size(); ++i) {
    uint8_t* p = &out[18 + i * 4];
    p[0] = p[1] = p[2] = 0xFF;  // white glyphs, tinted by the vertex colour
    p[3] = coverage[i];
  }
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(f);
}

std::string LuaString(uint32_t code) {
  if (code == '\\') return "\"\\\\\"";
  if (code == '"') return "\"\\\"\"";
  return std::string("\"") + static_cast<char>(code) + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: velandra-fontgen FACE.ttf HEIGHT OUTDIR NAME [TEXTFILE...]\n");
    return 2;
  }
  const std::string facePath = argv[1];
  char* rest = nullptr;
  const long parsed = std::strtol(argv[2], &rest, 10);
  if (rest == argv[2] || *rest != '\0' || parsed < 1 || parsed > kMaxSheetHeight) {
    std::fprintf(stderr, "velandra-fontgen: height %s is not a number of pixels from 1 to %d\n", argv[2],
                 kMaxSheetHeight);
    return 1;
  }
  const int height = static_cast<int>(parsed);
  const std::string outDir = argv[3];
  const std::string name = argv[4];
  std::string error;
  auto face = platform::font::Face::Open(facePath, height, 0, false, error);
  if (!face) {
    std::fprintf(stderr, "velandra-fontgen: %s\n", error.c_str());
    return 1;
  }
  std::vector<uint32_t> codes = Characters();
  std::vector<uint32_t> missing;
  for (int i = 5; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint32_t> used;
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "velandra-fontgen: cannot read %s\n", argv[i]);
      return 1;
    }
    if (!DecodeUtf8(text, used)) {
      std::fprintf(stderr, "velandra-fontgen: %s is not UTF-8 text\n", argv[i]);
      return 1;
    }
    for (uint32_t code : used) {
      // Line ends and tabs are layout, not glyphs. Texts are drawn in UTF-16 units, so a
      // character past U+FFFF has no single glyph to look up: it counts as missing.
      if (code < 32 || code == 0xFEFF) continue;
      if (std::find(codes.begin(), codes.end(), code) != codes.end()) continue;
      codes.push_back(code);
      if (code > 0xFFFF || !face->Covers(code)) missing.push_back(code);
    }
  }
  if (!missing.empty()) {
    std::fprintf(stderr, "velandra-fontgen: %s lacks %zu character(s) the texts use:", facePath.c_str(),
                 missing.size());
    for (uint32_t code : missing) std::fprintf(stderr, " U+%04X", code);
    std::fprintf(stderr, "\n");
    return 1;
  }
  const int cell = face->Metrics().height;
  // A sheet the image format cannot describe would be written with a wrong
  // header: such sizes are refused before anything is written.
  auto tooLarge = [&](const std::string& why) {
    std::fprintf(stderr, "velandra-fontgen: height %d does not fit a %d-pixel-wide TGA sheet: %s\n", height,
                 kSheetWidth, why.c_str());
    return 1;
  };
  if (cell < 1 || cell > kMaxSheetHeight - 2 * kGap)
    return tooLarge("cells are " + std::to_string(cell) + " pixels high");

  // Lay the glyphs out in rows: each box is the advance wide, or wider when
  // the ink reaches past it, and one cell high. Ink reaching the probe's
  // right edge is too wide for the sheet in any case.
  std::vector<Glyph> glyphs;
  int x = kGap, y = kGap;
  platform::font::CoverageBitmap probe(std::min(cell * 4, kSheetWidth), cell);
  for (uint32_t code : codes) {
    if (code != 32 && !face->Covers(code)) continue;
    int cx = 0, cy = 0;
    face->CharExtent(code, cx, cy);
    probe.Fill({0, 0, probe.Width(), probe.Height()}, 0);
    face->DrawChar(code, probe, 0, 0, {0, 0, probe.Width(), probe.Height()});
    int inkRight = 0;
    for (int py = 0; py < probe.Height(); ++py)
      for (int px = 0; px < probe.Width(); ++px)
        if (probe.At(px, py) && px + 1 > inkRight) inkRight = px + 1;
    const int w = std::max(std::max(cx, inkRight), 1);
    if (w > kSheetWidth - 2 * kGap)
      return tooLarge("character " + std::to_string(code) + " is " + std::to_string(w) + " pixels wide");
    if (x + w + kGap > kSheetWidth) {
      x = kGap;
      y += cell + kGap;
    }
    glyphs.push_back({code, x, y, w, cy, cx - w});
    x += w + kGap;
  }
  int sheetHeight = 16;
  while (sheetHeight < y + cell + kGap && sheetHeight <= kMaxSheetHeight) sheetHeight *= 2;
  if (sheetHeight > kMaxSheetHeight)
    return tooLarge("the glyphs need " + std::to_string(y + cell + kGap) + " pixel rows");

  platform::font::CoverageBitmap sheet(kSheetWidth, sheetHeight);
  for (const Glyph& g : glyphs) face->DrawChar(g.code, sheet, g.x, g.y, {g.x, g.y, g.x + g.w, g.y + g.h});
  std::vector<uint8_t> coverage(sheet.Data(), sheet.Data() + static_cast<size_t>(kSheetWidth) * sheetHeight);
  if (!WriteTga(outDir + "/" + name + ".tga", kSheetWidth, sheetHeight, coverage)) {
    std::fprintf(stderr, "velandra-fontgen: cannot write %s.tga\n", name.c_str());
    return 1;
  }

  std::ofstream lua(outDir + "/" + name + ".lua");
  lua << "-- Bitmap font " << name << ": " << face->FamilyName() << ", " << height
      << " pixels; made by velandra-fontgen.\n";
  lua << "Offset = 0\n";
  lua << "Img = \"fonts/" << name << ".tga\"\n";
  lua << "Font = {\n";
  for (const Glyph& g : glyphs) {
    lua << "  { ";
    if (g.code < 0x80)
      lua << "Glyph = " << LuaString(g.code);
    else
      lua << "GlyphID = " << g.code;
    lua << ", x = " << g.x << ", y = " << g.y << ", w = " << g.w << ", h = " << g.h;
    if (g.offset != 0) lua << ", Offset = " << g.offset;
    lua << " },\n";
  }
  lua << "}\n";
  if (!lua) {
    std::fprintf(stderr, "velandra-fontgen: cannot write %s.lua\n", name.c_str());
    return 1;
  }
  return 0;
}

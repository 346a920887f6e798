// velandra-fontgen: rasterises a TrueType face into a glyph sheet (TGA) and the bitmap font file that describes it.
//
//   velandra-fontgen FACE.ttf HEIGHT OUTDIR NAME
//
// writes OUTDIR/NAME.tga and OUTDIR/NAME.lua; the description names its image
// "fonts/NAME.tga", the folder the game reads bitmap fonts from.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/font/font_face.h"

namespace {

constexpr int kSheetWidth = 512;
constexpr int kGap = 2;  // empty texels between glyphs, so filtering never bleeds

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
  if (argc != 5) {
    std::fprintf(stderr, "usage: velandra-fontgen FACE.ttf HEIGHT OUTDIR NAME\n");
    return 2;
  }
  const std::string facePath = argv[1];
  const int height = std::atoi(argv[2]);
  const std::string outDir = argv[3];
  const std::string name = argv[4];
  std::string error;
  auto face = platform::font::Face::Open(facePath, height, 0, false, error);
  if (!face) {
    std::fprintf(stderr, "velandra-fontgen: %s\n", error.c_str());
    return 1;
  }
  const int cell = face->Metrics().height;

  // Lay the glyphs out in rows: each box is the advance wide, or wider when
  // the ink reaches past it, and one cell high.
  std::vector<Glyph> glyphs;
  int x = kGap, y = kGap;
  platform::font::CoverageBitmap probe(cell * 4, cell);
  for (uint32_t code : Characters()) {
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
    if (x + w + kGap > kSheetWidth) {
      x = kGap;
      y += cell + kGap;
    }
    glyphs.push_back({code, x, y, w, cy, cx - w});
    x += w + kGap;
  }
  int sheetHeight = 16;
  while (sheetHeight < y + cell + kGap) sheetHeight *= 2;

  platform::font::CoverageBitmap sheet(kSheetWidth, sheetHeight);
  for (const Glyph& g : glyphs)
    face->DrawChar(g.code, sheet, g.x, g.y, {g.x, g.y, g.x + g.w, g.y + g.h});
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

// Fuzz target: bitmap font files (image name and glyph table) read, then text measured and
// drawn with the font on a recording Graphics.
#include <cstdint>
#include <string>

#include "engine/render/font/bitmap_font.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

// Writes each input to a scratch file and loads it into a new font; only a font that loads is
// measured and drawn. The graphics object is made on the first input and kept for the whole
// process, so its records are cleared at the end of a run, or they would pile up from input to
// input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    auto* g = new testing_support::RecordingGraphics(800, 600);
    g->AddImageFile("fonts/sheet.tga", 256, 128);
    g->AddImageFile("fonts/empty2.tga", 64, 64);
    g->AddImageFile("fonts/zero.tga", 0, 0);
    return g;
  }();
  const std::string path = fuzz_support::WriteScratchFile("font.lua", data, size);
  if (path.empty()) return 0;
  BitmapFont font("fuzz");
  if (font.Load(path)) {
    math::Vec2 offset, extent;
    // The second text holds characters of two, three and four UTF-8 bytes, the third a line break.
    for (const char* text : {"AB C", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "a long line that wraps\nand breaks"}) {
      font.Measure(text, math::Vec2(0.2f, 0.3f), offset, extent, 0);
      font.Draw(text, math::Vec2(0.1f, 0.1f), math::Vec2(0.2f, 0.3f), 0, 0xFFFFFFFF);
      font.DrawCentered(text, math::Vec2(0.5f, 0.5f), math::Vec2(0.0f, 0.0f), 0, 0xFFFFFFFF);
    }
    font.GetLineHeight();
  }
  graphics->ClearRecords();
  return 0;
}

// Fuzz target: TrueType faces read from any bytes, measured and drawn, plain and emboldened.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font/coverage_bitmap.h"
#include "platform/font/font_face.h"

// Opens the input twice as a face, first at 12 without bold, then at 24 with it, and draws
// characters into a 64 by 32 bitmap; a face that fails to open ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::font::Face;
  for (const bool bold : {false, true}) {
    std::string error;
    std::unique_ptr<Face> face =
        Face::OpenMemory(std::vector<uint8_t>(data, data + size), bold ? 24 : 12, bold ? 9 : 0, bold, error);
    if (!face) return 0;
    platform::font::CoverageBitmap target(64, 32);
    const platform::font::Rect clip{0, 0, 64, 32};
    int cx = 0, cy = 0;
    for (const uint32_t code : {0x41u, 0x67u, 0x3Fu, 0xE9u, 0x3042u, 0x1F600u}) {
      face->Covers(code);
      face->CharExtent(code, cx, cy);
      face->DrawChar(code, target, -3, 2, clip);
    }
    // Starts at 60 of 64 across and 4 above the top, so the text crosses the edges.
    face->DrawText(u"Ag?\u00e9 W1", target, 60, -4, clip);
  }
  return 0;
}

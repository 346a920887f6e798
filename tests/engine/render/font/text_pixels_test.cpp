// Text read back from the screen: underlines and Japanese lines of the shipped string table.
#include <gtest/gtest.h>

#include "engine/render/font/atlas_font.h"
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
  AtlasFont font("f");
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

}  // namespace
}  // namespace font_test

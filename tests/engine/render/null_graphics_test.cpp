// The renderer without a device: image files keep their real sizes and alpha planes, refused
// images are logged and null, and caches and composed images have the asked size.
#include "engine/render/null_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/render/res_man.h"
#include "tests/support/content_fixture.h"
#include "tests/support/png_bytes.h"

namespace {

// An 8 x 4 PNG, opaque on its left half and clear on its right.
std::vector<uint8_t> HalfClearPng() {
  std::vector<uint32_t> px(8 * 4);
  // `i % 8` is the column, so in each row bytes 0 to 3 of the alpha plane are 0xFF and 4 to 7 are
  // 0. The colour is the same on both halves; only alpha differs.
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 8 < 4) ? 0xFF336699u : 0x00336699u;
  return testing_support::EncodePng(8, 4, px);
}

// Building from the range keeps the zero bytes inside a PNG, where a C string would stop at the
// first one.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Puts its own renderer in the global `g_graphics` for the length of each test and gives the
// earlier one back afterwards.
class NullGraphicsTest : public testing_support::ContentTest {
 protected:
  NullGraphicsTest() : ContentTest("null_graphics", 800, 600) {}
  void SetUp() override {
    ContentTest::SetUp();
    previous_ = g_graphics;
    g_graphics = &graphics;
  }
  void TearDown() override {
    g_graphics = previous_;
    // Members are destroyed only after TearDown, so the resource manager is emptied while
    // `graphics` still exists.
    res::ResMan::Instance().Clear();
    ContentTest::TearDown();
  }
  NullGraphics graphics;

 private:
  Graphics* previous_ = nullptr;
};

TEST_F(NullGraphicsTest, ImageFilesKeepTheirSizeAndAlphaAndShareOneSurface) {
  WriteFile("img/half.png", Bytes(HalfClearPng()));
  // The size differs from the fixture's 800 x 600, so the next checks show that it comes from this
  // call.
  ASSERT_TRUE(graphics.CreateDevice(640, 480, false, false));
  EXPECT_EQ(graphics.ScreenWidth(), 640);
  EXPECT_EQ(graphics.ScreenHeight(), 480);

  std::unique_ptr<Image> image = graphics.LoadImage("img/half.png");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->height, 4);
  std::unique_ptr<AlphaMap> alpha = image->GetSurface()->GetAlphaMap();
  ASSERT_NE(alpha, nullptr);
  ASSERT_EQ(alpha->bytes.size(), 32u);
  EXPECT_EQ(alpha->bytes[0], 0xFF);
  // Index 4 is the first clear column of the top row, and 31 is the last pixel of the bottom row.
  EXPECT_EQ(alpha->bytes[4], 0x00);
  EXPECT_EQ(alpha->bytes[31], 0x00);
  EXPECT_TRUE(image->Bind(0));

  // The first image is still held here, and a name differing only in letter case must lead to its
  // surface.
  std::unique_ptr<Image> again = graphics.LoadImage("IMG/Half.png");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSurface(), image->GetSurface());
}

TEST_F(NullGraphicsTest, ImagesThatCannotBeMadeAreNullAndLogged) {
  WriteFile("img/garbage.png", "not an image at all");
  WriteFile("img/empty.png", "");
  ASSERT_TRUE(graphics.CreateDevice(800, 600, false, false));
  // `logged` is just a fragment to look for, as the rest of the line does not matter to the test.
  struct Case {
    const char* file;
    const char* logged;
  };
  for (const Case& c : {Case{"", "no file-name given"}, Case{"img/missing.png", "missing.png"},
                        Case{"img/garbage.png", "garbage.png"}, Case{"img/empty.png", "empty.png"}}) {
    SCOPED_TRACE(c.file);
    log().Clear();
    EXPECT_EQ(graphics.LoadImage(c.file), nullptr);
    EXPECT_TRUE(log().Contains(c.logged)) << log().All();
  }
  // The hex escape ends at the P, which is no hex digit, so the text starts with the first four
  // bytes of a PNG signature and then goes wrong.
  const std::string garbage = "\x89PNG but broken";
  // Broken bytes give null here, while the GL renderer's test gets an image with a failed surface
  // for its junk.
  EXPECT_EQ(graphics.CreateImage(reinterpret_cast<const uint8_t*>(garbage.data()),
                                 static_cast<uint32_t>(garbage.size())),
            nullptr);
  EXPECT_EQ(graphics.CreateImage(nullptr, 0), nullptr);
  const std::vector<uint8_t> png = HalfClearPng();
  // Good bytes through the same call show that the nulls above come from the data.
  std::unique_ptr<Image> made = graphics.CreateImage(png.data(), static_cast<uint32_t>(png.size()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->width, 8);
  EXPECT_EQ(made->height, 4);
}

TEST_F(NullGraphicsTest, CachesAndComposedImagesHaveTheAskedSize) {
  std::unique_ptr<ImageCache> cache = graphics.CreateImageCache(128, 64, 32);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->width, 128);
  EXPECT_EQ(cache->height, 64);
  EXPECT_TRUE(cache->Begin());
  cache->End();

  // An empty list of parts is allowed and still gives an image of the asked size.
  std::unique_ptr<Image> composed = graphics.ComposeImage(16, 8, {});
  ASSERT_NE(composed, nullptr);
  EXPECT_EQ(composed->width, 16);
  EXPECT_EQ(composed->GetSurface()->height, 8);
  // Covers a zero side, a negative side and an oversized pair: 65536 x 65536 is 2^32, which wraps
  // to 0 in 32 bits, so a check on such a product would not see how large it is.
  for (const auto& size : {std::pair<int, int>{0, 8}, {8, -1}, {1 << 16, 1 << 16}})
    EXPECT_EQ(graphics.ComposeImage(size.first, size.second, {}), nullptr) << size.first << "x" << size.second;

  EXPECT_TRUE(graphics.BeginFrame());
  EXPECT_EQ(graphics.FrameCounter(), 1);
  EXPECT_TRUE(graphics.ResetDevice(320, 200, false));
  EXPECT_EQ(graphics.ScreenWidth(), 320);
  // A reset has to update the global screen size as well as the renderer's own.
  EXPECT_EQ(g_screenHeight, 200);
}

TEST_F(NullGraphicsTest, ItsImageFormatsGoWithIt) {
  {
    // A second renderer in an inner block: its destructor runs at the closing brace, before the
    // last check, and must take the png creator with it.
    NullGraphics scoped;
    scoped.RegisterSurfaceFormats();
    EXPECT_NE(res::ResMan::Instance().FindCreator("a.png"), nullptr);
  }
  EXPECT_EQ(res::ResMan::Instance().FindCreator("a.png"), nullptr);
}

}  // namespace

// Images through the resource manager: name rules, shared surfaces, reloads, pixel access by
// nominal format, composing, square clamping and bad files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/render/image.h"
#include "engine/render/gl/gl_surface.h"
#include "engine/render/vertex_builders.h"
#include "platform/gl/image_codec.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/platform/gl/image_fixtures.h"
#include "tests/support/png_bytes.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace fmt = platform::gl::format;

// Every pixel gets the same colour, so a test may check any pixel without minding the row order.
std::vector<uint8_t> Png(uint32_t w, uint32_t h, uint32_t argb) {
  return testing_support::EncodePng(w, h, std::vector<uint32_t>(w * h, argb));
}

std::vector<uint8_t> Bmp(uint32_t w, uint32_t h, uint32_t argb) {
  std::vector<uint32_t> px(w * h, argb);
  return platform::gl::EncodeBmp(w, h, px.data());
}

// The data after the header is one block per 4 x 4 pixels: 8 bytes of colour for DXT1, and 8 bytes
// of alpha ahead of the colour for the other formats.
std::vector<uint8_t> Dxt(uint32_t fourcc, uint32_t w, uint32_t h) {
  auto v = fixtures::DdsHeader(w, h, fourcc, 0, 0, 0, 0, 0);
  // Partial blocks count as whole ones: 8 x 4 gives 2 x 1 = 2 blocks, and a width of 5 would also
  // need 2 across.
  const size_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
  for (size_t b = 0; b < blocks; ++b) {
    if (fourcc != fmt::DXT1)
      for (int i = 0; i < 8; ++i) v.push_back(0xFF);                        // opaque alpha block
    // Both end colours are 0xF800, red in R5G6B5 with the low byte first, and the zero index bits
    // pick the first of them. Equal end colours put DXT1 in its mode with a transparent entry at
    // index 3, so the indices must stay 0 for opaque red.
    for (uint8_t x : {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}) v.push_back(x);  // all red
  }
  return v;
}

class ImageTest : public DiskImagesTest {
 protected:
  ImageTest() : DiskImagesTest("velandra_images") {}
  void SetUp() override {
    // The base SetUp has to run first, as it sets `dir` and starts the renderer.
    DiskImagesTest::SetUp();
    fs::create_directories(dir / "ui");
  }
  // Returns the colour the image really gives when drawn, so it also covers the loading of an
  // unloaded surface on use.
  uint32_t DrawAndRead(Image* image) {
    ScreenVertex v[6];
    // Positions are fractions of the 64 x 48 target, so the quad covers the 4 x 4 pixels at the
    // top left and pixel (1, 1) lies well inside it.
    BuildQuad({0, 0}, {4.0f / 64, 4.0f / 48}, {0, 0}, {1, 1}, 0xFFFFFFFF, v);
    // With blending off the texel replaces the cleared black, alpha included, and the tests can
    // compare all 32 bits.
    g->SetRenderState(kRsAlphaBlend, 0);
    g->SetTexture(0, image);
    g->DrawArray(v, 6, kPrimTriangleList);
    return Pixel(1, 1);
  }
};

TEST_F(ImageTest, NameRules) {
  struct Case {
    const char* name;
    const char* logged;
  } cases[] = {{"", "Trying to load texture, but no file-name given"},
               {"abc", "Unable to find the file-type of image file abc"},
               {"image.tiff", "Unable to find the file-type of image file image.tiff"},
               {"x.ddc", "Unable to find loader function for resource x.ddc"},
               {"missing.png", "Error loading resource missing.png"}};
  for (const Case& c : cases) {
    // The captured lines are shared by the whole process; without the clear, a line from an
    // earlier name could satisfy this check.
    Captured().clear();
    EXPECT_EQ(g->LoadImage(c.name), nullptr) << c.name;
    EXPECT_TRUE(Logged(c.logged)) << c.name;
  }
  Captured().clear();
  // This extension is turned down silently, unlike the names above, which each leave a line.
  EXPECT_EQ(g->LoadImage("pic.gif"), nullptr);
  EXPECT_TRUE(Captured().empty());
}

TEST_F(ImageTest, DdsNextToTheFileIsPreferred) {
  // The two files differ in colour, green for the PNG and red for the DDS, so the drawn pixel
  // tells which one was read.
  Write("ui/button.png", Png(4, 4, 0xFF00FF00));
  Write("ui/button.DDS", Dxt(fmt::DXT1, 4, 4));
  std::unique_ptr<Image> image(g->LoadImage("ui/Button.PNG"));
  ASSERT_NE(image, nullptr);
  // The image carries the name of the file that was found, in its spelling on disk, not the name
  // asked for.
  EXPECT_EQ(image->name, "ui/button.DDS");
  EXPECT_EQ(DrawAndRead(image.get()), 0xFFFF0000u);
}

TEST_F(ImageTest, SharedSurfaceReloadsAfterUnload) {
  Write("ui/tile.bmp", Bmp(4, 4, 0xFF336699));
  std::unique_ptr<Image> a(g->LoadImage("ui/tile.bmp"));
  std::unique_ptr<Image> b(g->LoadImage("UI/TILE.BMP"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetSurface(), b->GetSurface());
  EXPECT_EQ(a->width, 4);
  // Unloading by name leaves the surface object in place: both images keep their pointer to it and
  // only its state changes.
  res::ResMan::Instance().UnloadResource("ui/tile.bmp");
  EXPECT_EQ(a->GetSurface()->state, res::ResourceFile::kUnloaded);
  // Drawing through `b` brings the file back, and the next line sees that through `a` because the
  // surface is one and the same.
  EXPECT_EQ(DrawAndRead(b.get()), 0xFF336699u);
  EXPECT_EQ(a->GetSurface()->state, res::ResourceFile::kLoaded);
}

TEST_F(ImageTest, PixelAccessFollowsNominalFormat) {
  Write("a.png", Png(4, 4, 0x80FF0000));
  Write("b.bmp", Bmp(4, 4, 0xFF00FF00));
  Write("c.dds", Dxt(fmt::DXT1, 4, 4));
  Write("d.dds", Dxt(fmt::DXT3, 4, 4));
  Write("e.dds", Dxt(fmt::DXT5, 8, 4));
  Write("f.tga", fixtures::Tga(2, 2, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 24, false, false));
  // `pixels` and `alpha` say whether the read-backs return anything; the last two fields are the
  // expected memory in bytes. An uncompressed 4 x 4 image counts 4 x 4 x 4 = 64, the 8 x 4 DXT5
  // has 2 blocks of 16 = 32, and the 24-bit TGA is counted at 4 bytes a pixel, 2 x 2 x 4 = 16.
  struct Case {
    const char* name;
    uint32_t format;
    bool pixels, alpha;
    uint32_t compressed, uncompressed;
  } cases[] = {{"a.png", fmt::A8R8G8B8, true, true, 0, 64}, {"b.bmp", fmt::X8R8G8B8, true, false, 0, 64},
               {"c.dds", fmt::DXT1, true, false, 8, 0},     {"d.dds", fmt::DXT3, false, false, 16, 0},
               {"e.dds", fmt::DXT5, true, true, 32, 0},     {"f.tga", fmt::X8R8G8B8, true, false, 0, 16}};
  for (const Case& c : cases) {
    std::unique_ptr<Image> image(g->LoadImage(c.name));
    ASSERT_NE(image, nullptr) << c.name;
    auto* s = static_cast<GlSurface*>(image->GetSurface());
    EXPECT_EQ(s->format, c.format) << c.name;
    EXPECT_EQ(s->GetPixels32() != nullptr, c.pixels) << c.name;
    EXPECT_EQ(s->GetAlphaMap() != nullptr, c.alpha) << c.name;
    uint32_t total, compressed, uncompressed, other;
    EXPECT_EQ(s->GetMemoryUse(total, compressed, uncompressed, other), c.compressed + c.uncompressed);
    EXPECT_EQ(compressed, c.compressed) << c.name;
    EXPECT_EQ(uncompressed, c.uncompressed) << c.name;
  }
  std::unique_ptr<Image> a(g->LoadImage("a.png"));
  auto* s = a->GetSurface();
  auto px = s->GetPixels32();
  EXPECT_EQ(px[5], 0x80FF0000u);
  // Floats come four to a pixel in the order blue, green, red, alpha, and keep the 0 to 255 scale:
  // 0x80 reads as 128, not 0.5.
  auto f = s->GetPixelsFloat();
  EXPECT_EQ(f[0], 0.0f);    // blue
  EXPECT_EQ(f[2], 255.0f);  // red
  EXPECT_EQ(f[3], 128.0f);  // alpha
  auto map = s->GetAlphaMap();
  EXPECT_EQ(map->width, 4);
  // The map has one byte per pixel, so 15 is the last of 4 x 4.
  EXPECT_EQ(map->bytes[15], 0x80);
}

// Hit masks of one image share one read-back: it must still follow the file after a reload,
// and a texture whose pixels are not the file's (a composed image) is read each time.
TEST_F(ImageTest, SharedAlphaMapIsReadOncePerLoadedTexture) {
  Write("mask.png", Png(4, 4, 0x80FF0000));
  std::unique_ptr<Image> image(g->LoadImage("mask.png"));
  ASSERT_NE(image, nullptr);
  Surface* s = image->GetSurface();
  // Holding this pointer keeps the first mask alive, so the later inequality cannot fail through a
  // new mask landing at a freed address.
  const std::shared_ptr<const AlphaMap> first = s->GetSharedAlphaMap();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->bytes[5], 0x80);
  EXPECT_EQ(s->GetSharedAlphaMap(), first);

  Write("mask.png", Png(4, 4, 0x10FF0000));
  res::ResMan::Instance().UnloadResource("mask.png");
  // Nothing is drawn between the unload and this call, so asking for the mask is itself enough to
  // load the new file.
  const std::shared_ptr<const AlphaMap> reloaded = s->GetSharedAlphaMap();
  ASSERT_NE(reloaded, nullptr);
  EXPECT_NE(reloaded, first);
  EXPECT_EQ(reloaded->bytes[5], 0x10);
  EXPECT_EQ(first->bytes[5], 0x80);  // a sprite still holding the old mask keeps it whole

  std::unique_ptr<Image> composed(g->ComposeImage(4, 4, {{image.get(), 0, 0}}));
  ASSERT_NE(composed, nullptr);
  const std::shared_ptr<const AlphaMap> c1 = composed->GetSurface()->GetSharedAlphaMap();
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(composed->GetSurface()->GetSharedAlphaMap(), c1);
}

TEST_F(ImageTest, ComposeBlendsOverCleared) {
  Write("red.png", Png(2, 2, 0xFFFF0000));
  std::unique_ptr<Image> red(g->LoadImage("red.png"));
  Image noSurface;  // a part without a surface is skipped
  // At x = -1 the red part's first column falls off the left edge and its second lands in column
  // 0, rows 0 and 1, which are px[0] and px[4].
  std::unique_ptr<Image> composed(g->ComposeImage(4, 4, {{red.get(), -1, 0}, {&noSurface, 0, 0}}));
  ASSERT_NE(composed, nullptr);
  auto px = composed->GetSurface()->GetPixels32();
  ASSERT_NE(px, nullptr);
  // 255 x 255 / 256 is just over 254, hence 0xFE in both alpha and red.
  EXPECT_EQ(px[0], 0xFEFE0000u);  // source alpha taken as 255/256
  EXPECT_EQ(px[1], 0u);           // only the part's second column reached the image
  EXPECT_EQ(px[4], 0xFEFE0000u);
}

TEST_F(ImageTest, SquareTexturesClampToPowersOfTwo) {
  g->SetSquareTexturesOnly(true);
  // The expected sides fit the largest power of two strictly below the longer side: 300 gives 256,
  // 65 gives 64, and 64 itself gives 32.
  struct Case {
    uint32_t w, h;
    int32_t side;
  } cases[] = {{300, 200, 256}, {64, 40, 32}, {65, 10, 64}};
  for (const Case& c : cases) {
    const std::string name = "sq" + std::to_string(c.w) + ".bmp";
    Write(name, Bmp(c.w, c.h, 0xFF0000FF));
    Captured().clear();
    std::unique_ptr<Image> image(g->LoadImage(name));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, c.side) << name;
    EXPECT_EQ(image->height, c.side) << name;
    EXPECT_TRUE(Logged("Clamping texture size for texture " + name)) << name;
  }
  // A cube map is neither clamped nor checked.
  auto cube = fixtures::DdsHeader(2, 2, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0xFE00);
  // Six faces of 2 x 2 pixels make 24 values.
  for (int i = 0; i < 24; ++i) fixtures::Put32(cube, 0xFF00FF00);
  Write("sky.dds", cube);
  Captured().clear();
  std::unique_ptr<Image> sky(g->LoadImage("sky.dds"));
  ASSERT_NE(sky, nullptr);
  EXPECT_TRUE(sky->GetSurface()->cubeMap);
  // The reported width is 256 although each face is only 2 pixels wide.
  EXPECT_EQ(sky->width, 256);
  EXPECT_FALSE(Logged("Clamping"));
}

TEST_F(ImageTest, NonPowerOfTwoIsLogged) {
  Write("wide.bmp", Bmp(100, 64, 0xFF000000));
  std::unique_ptr<Image> image(g->LoadImage("wide.bmp"));
  ASSERT_NE(image, nullptr);
  // Without the square limit the odd size is only logged, and the image keeps its real width.
  EXPECT_EQ(image->width, 100);
  EXPECT_TRUE(Logged("Texture wide.bmp is 100x64. Only pow2 textures will run correctly"));
}

TEST_F(ImageTest, BadFilesGiveNoImage) {
  auto png = Png(8, 8, 0xFFFFFFFF);
  // Half the file still starts with the PNG signature, so the failure comes from the missing data
  // and not from an unknown type.
  png.resize(png.size() / 2);
  Write("cut.png", png);
  auto tga = fixtures::Tga(2, 2, {0, 0, 0, 0}, 24, false, false);
  // Bytes 12 to 15 of a TGA header are width and height, so the file claims 65535 x 65535 with
  // data for four pixels.
  tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;
  Write("huge.tga", tga);
  Write("empty.bmp", {});
  for (const char* name : {"cut.png", "huge.tga", "empty.bmp"}) {
    Captured().clear();
    EXPECT_EQ(g->LoadImage(name), nullptr) << name;
    EXPECT_TRUE(Logged(std::string("Failed to loaded texture ") + name)) << name;
  }
  const uint8_t junk[5] = {1, 2, 3, 4, 5};
  // Bytes from memory behave differently from files here: the caller gets an image whose surface
  // is marked failed, not null.
  std::unique_ptr<Image> fromMemory(g->CreateImage(junk, sizeof junk));
  ASSERT_NE(fromMemory, nullptr);
  EXPECT_EQ(fromMemory->GetSurface()->state, res::ResourceFile::kFailed);
  EXPECT_EQ(DrawAndRead(fromMemory.get()), 0xFFFFFFFFu);  // no texture: the stage reads white
}

TEST_F(ImageTest, SecondRegistrationReplacesCreator) {
  Captured().clear();
  // A single call draws the message, so png already had a creator after SetUp. The new one
  // captures the fixture and must not be called once the test is over.
  res::ResMan::Instance().RegisterExtension([this] { return std::unique_ptr<res::ResourceFile>(g->CreateSurface()); },
                                            "png");
  EXPECT_TRUE(Logged("Double register extension png in resource manager"));
}

}  // namespace
}  // namespace render_test

// Image atlases: the packed layout and its reader, and drawing through an atlas on the real GL
// renderer, which must put down the pixels of the images' own textures in fewer draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/render/gl/gl_surface.h"
#include "engine/render/image.h"
#include "engine/render/image_atlas.h"
#include "engine/render/vertex_builders.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace render_test {
namespace {

namespace fs = std::filesystem;

bool Apart(const atlas::Place& a, const atlas::Place& b) {
  const int32_t p = atlas::kPadding;
  const atlas::Seen sa = a.SeenOrWhole(), sb = b.SeenOrWhole();
  return a.atlas != b.atlas || a.x + sa.width + p <= b.x - p || b.x + sb.width + p <= a.x - p ||
         a.y + sa.height + p <= b.y - p || b.y + sb.height + p <= a.y - p;
}

TEST(AtlasLayout, PacksEveryFittingImageApartInsideItsAtlas) {
  std::vector<atlas::Candidate> in;
  for (int i = 0; i < 300; ++i) in.push_back({"img/sprites/s" + std::to_string(i) + ".png", 100 + i % 150, 120 + i % 130});
  in.push_back({"img\\Island\\Big.PNG", 256, 256});
  in.push_back({"img/too_wide.png", 257, 10});  // a backdrop: keeps its own texture
  in.push_back({"a/twice.png", 8, 8});          // one archive name for two files: neither
  in.push_back({"b/A/Twice.png", 8, 8});
  const atlas::Layout layout = atlas::Pack(in);
  ASSERT_EQ(layout.places.size(), 301u);
  EXPECT_GE(layout.atlasCount, 2);  // more than one atlas side of images
  for (size_t i = 0; i < layout.places.size(); ++i) {
    const atlas::Place& p = layout.places[i];
    EXPECT_GE(p.x, atlas::kPadding);
    EXPECT_GE(p.y, atlas::kPadding);
    EXPECT_LE(p.x + p.width + atlas::kPadding, atlas::kAtlasSide);
    EXPECT_LE(p.y + p.height + atlas::kPadding, atlas::kAtlasSide);
    EXPECT_LT(p.atlas, layout.atlasCount);
    for (size_t j = i + 1; j < layout.places.size(); ++j)
      EXPECT_TRUE(Apart(p, layout.places[j])) << p.name << " and " << layout.places[j].name;
  }
  const atlas::Place* big = atlas::Find(layout, atlas::KeyOf("IMG/island/big.png"));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->name, "island/big.png");
  EXPECT_EQ(atlas::Find(layout, "img/too_wide.png"), nullptr);
  EXPECT_EQ(atlas::Find(layout, "a/twice.png"), nullptr);
  // The build writes the same layout from the same images, whatever order it found them in.
  std::reverse(in.begin(), in.end());
  EXPECT_EQ(atlas::Write(atlas::Pack(in)), atlas::Write(layout));
}

TEST(AtlasLayout, ReadsBackWhatWasWritten) {
  const atlas::Layout layout = atlas::Pack({{"x/a.png", 10, 20}, {"x/b.png", 30, 5}, {"y/c.tga", 1, 1}});
  int32_t rejected = -1;
  const atlas::Layout back = atlas::Read(atlas::Write(layout), rejected);
  EXPECT_EQ(rejected, 0);
  EXPECT_EQ(back.atlasCount, layout.atlasCount);
  EXPECT_EQ(atlas::Write(back), atlas::Write(layout));
}

TEST(AtlasLayout, LeavesOutWhatDoesNotReadOrFit) {
  const std::string head = "velandra image atlases 1\natlases 2\n";
  struct Case {
    const char* what;
    std::string text;
    size_t kept;
    int32_t rejected;
  } cases[] = {
      {"good, with comments and blank lines", head + "# note\n\n0 2 2 4 4 x/a.png\n1 2 2 4 4 x/b.png\n", 2, 0},
      {"another version", "velandra image atlases 9\natlases 1\n0 2 2 4 4 x/a.png\n", 0, 1},
      {"no header", "0 2 2 4 4 x/a.png\n", 0, 1},
      {"too many atlases", "velandra image atlases 1\natlases 100000\n0 2 2 4 4 x/a.png\n", 0, 1},
      {"atlas out of range", head + "2 2 2 4 4 x/a.png\n-1 2 2 4 4 x/b.png\n", 0, 2},
      {"in the padding or past the side", head + "0 1 2 4 4 x/a.png\n0 2046 2 4 4 x/b.png\n", 0, 2},
      {"no size", head + "0 2 2 0 4 x/a.png\n0 2 2 4 -3 x/b.png\n", 0, 2},
      {"too large", head + "0 2 2 257 4 x/a.png\n", 0, 1},
      {"numbers missing or no name", head + "0 2 2 4\n0 2 2 4 4\n0 two 2 4 4 x/c.png\n", 0, 3},
      {"not the key form of its name", head + "0 2 2 4 4 X/A.png\n0 20 2 4 4 img/x/b.png\n", 0, 2},
      {"over another place (padding counts)", head + "0 2 2 4 4 x/a.png\n0 9 2 4 4 x/b.png\n0 40 2 4 4 x/c.png\n",
       1, 2},
      {"a name twice", head + "0 2 2 4 4 x/a.png\n1 2 2 4 4 x/a.png\n", 0, 2},
  };
  for (const Case& c : cases) {
    int32_t rejected = -1;
    const atlas::Layout layout = atlas::Read(c.text, rejected);
    EXPECT_EQ(layout.places.size(), c.kept) << c.what;
    EXPECT_EQ(rejected, c.rejected) << c.what;
  }
}

TEST(AtlasLayout, AnAtlasTextureHasThePowerOfTwoRowsItsPlacesNeed) {
  const std::string head = "velandra image atlases 1\natlases 3\n";
  int32_t rejected = -1;
  // Atlas 0 ends at row 2 + 100 + padding, atlas 1 exactly at 256 with its padding, atlas 2
  // at the bottom; atlas 3 does not exist and atlas 2 holds one tiny image high up too.
  const atlas::Layout layout = atlas::Read(head +
                                               "0 2 2 4 100 x/a.png\n0 20 2 4 4 x/b.png\n"
                                               "1 2 250 4 4 x/c.png\n"
                                               "2 2 2 1 1 x/d.png\n2 40 1790 4 256 x/e.png\n",
                                           rejected);
  ASSERT_EQ(rejected, 0);
  const struct {
    int32_t atlas, rows;
  } cases[] = {{0, 128}, {1, 256}, {2, atlas::kAtlasSide}, {3, atlas::kLeastAtlasRows}};
  for (const auto& c : cases) EXPECT_EQ(atlas::AtlasRows(layout, c.atlas), c.rows) << "atlas " << c.atlas;
}

TEST(AtlasLayout, TheSeenPartKeepsOneClearTexelOnEachSideThatLostAny) {
  // A 6x5 image, clear but for the texels listed (alpha only matters: colour rides in clear ones).
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> shown;
    atlas::Seen seen;
  } cases[] = {
      {"one texel in the middle", {{3, 2}}, {2, 1, 3, 3}},
      {"a texel one in from the corner", {{1, 1}}, {0, 0, 3, 3}},
      {"touching the left and bottom edges", {{0, 4}, {2, 3}}, {0, 2, 4, 3}},
      {"corner to corner", {{0, 0}, {5, 4}}, {0, 0, 6, 5}},
      {"nothing shown: the whole image", {}, {0, 0, 6, 5}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> px(30, 0x00FF8040u);
    for (const auto& [x, y] : c.shown) px[static_cast<size_t>(y * 6 + x)] = 0x01000000u;
    EXPECT_EQ(atlas::SeenPart(px.data(), 6, 5), c.seen) << c.what;
  }
  std::vector<uint32_t> opaque(30, 0xFF000000u);
  EXPECT_EQ(atlas::SeenPart(opaque.data(), 6, 5), (atlas::Seen{0, 0, 6, 5}));
}

TEST(AtlasLayout, PacksAndReadsBackTheSeenPartsOnly) {
  // Eighty 256x256 images whose seen parts are 100x60 fit one atlas's first rows; whole,
  // they would need two atlases.
  std::vector<atlas::Candidate> in;
  for (int i = 0; i < 80; ++i) in.push_back({"img/s" + std::to_string(i) + ".png", 256, 256, {30, 40, 100, 60}});
  in.push_back({"img/whole.png", 8, 8, {}});
  in.push_back({"img/bad_seen.png", 8, 8, {4, 4, 8, 8}});  // past the image: taken whole
  const atlas::Layout layout = atlas::Pack(in);
  ASSERT_EQ(layout.places.size(), 82u);
  EXPECT_EQ(layout.atlasCount, 1);
  EXPECT_EQ(atlas::AtlasRows(layout, 0), 512);
  for (size_t i = 0; i < layout.places.size(); ++i)
    for (size_t j = i + 1; j < layout.places.size(); ++j)
      EXPECT_TRUE(Apart(layout.places[i], layout.places[j])) << layout.places[i].name << " and " << layout.places[j].name;
  const atlas::Place* s = atlas::Find(layout, "img/s7.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 256);
  EXPECT_EQ(s->seen, (atlas::Seen{30, 40, 100, 60}));
  EXPECT_EQ(atlas::Find(layout, "img/whole.png")->SeenOrWhole(), (atlas::Seen{0, 0, 8, 8}));
  EXPECT_EQ(atlas::Find(layout, "img/bad_seen.png")->SeenOrWhole(), (atlas::Seen{0, 0, 8, 8}));
  int32_t rejected = -1;
  const atlas::Layout back = atlas::Read(atlas::Write(layout), rejected);
  EXPECT_EQ(rejected, 0);
  EXPECT_EQ(atlas::Write(back), atlas::Write(layout));
  EXPECT_EQ(atlas::Find(back, "img/s7.png")->seen, (atlas::Seen{30, 40, 100, 60}));

  // The seen part must lie in the image, and the atlas room is the seen part's.
  const std::string head = "velandra image atlases 2\natlases 1\n";
  const struct {
    const char* what;
    std::string text;
    size_t kept;
  } cases[] = {
      {"good", head + "0 2 2 200 200 10 10 4 4 x/a.png\n0 10 2 200 200 0 0 4 4 x/b.png\n", 2},
      {"seen part past the image", head + "0 2 2 8 8 5 0 4 4 x/a.png\n0 20 2 8 8 0 -1 4 4 x/b.png\n", 0},
      {"seen part empty", head + "0 2 2 8 8 0 0 0 4 x/a.png\n", 0},
      {"seen part missing", head + "0 2 2 8 8 x/a.png\n", 0},
      {"an image wider than the room left, its seen part not", head + "0 2040 2 200 4 0 0 4 4 x/a.png\n", 1},
      {"seen parts over one another", head + "0 2 2 200 8 0 0 9 4 x/a.png\n0 12 2 8 8 0 0 4 4 x/b.png\n", 0},
  };
  for (const auto& c : cases) {
    const atlas::Layout l = atlas::Read(c.text, rejected);
    EXPECT_EQ(l.places.size(), c.kept) << c.what;
  }
  // A layout of whole images still reads.
  const atlas::Layout whole = atlas::Read("velandra image atlases 1\natlases 1\n0 2 2 8 6 x/a.png\n", rejected);
  ASSERT_EQ(whole.places.size(), 1u);
  EXPECT_EQ(whole.places[0].SeenOrWhole(), (atlas::Seen{0, 0, 8, 6}));
}

// Two patterned images of the sample's kind of sizes, drawn with and without the atlas.
class AtlasDrawTest : public DiskImagesTest {
 protected:
  AtlasDrawTest() : DiskImagesTest("velandra_atlas") {}
  void SetUp() override {
    for (uint32_t i = 0; i < kW * kH; ++i) {
      // Every texel differs from its neighbours, and the edges most of all, so that a sample
      // that strays off the image (or wraps wrongly) shows.
      a.push_back(0xFF000000u | ((i * 37u) % 256u) << 16 | ((i * 101u) % 256u) << 8 | ((i * 59u + 17u) % 256u));
      b.push_back((0x80u + (i * 13u) % 128u) << 24 | ((i * 71u) % 256u) << 16 | 0x40u << 8 | ((i * 5u) % 256u));
    }
    DiskImagesTest::SetUp();
    Write("img/a.png", testing_support::EncodePng(kW, kH, a));
    Write("img/b.png", testing_support::EncodePng(kW, kH, b));
  }
  void WriteLayout(const std::string& text) { Write(atlas::kLayoutFile, std::vector<uint8_t>(text.begin(), text.end())); }
  // A new renderer, so that the layout on disk now is the one it reads.
  void Restart() {
    StopGraphics();
    StartGraphics();
    g->Clear(0xFF203040, 1.0f, 0, 1);
  }
  // The scene: both images one after the other in several ways; the device's draws for it.
  int32_t DrawScene(bool filtered) {
    std::unique_ptr<Image> ia(g->LoadImage("img/a.png")), ib(g->LoadImage("img/b.png"));
    EXPECT_TRUE(ia && ib);
    if (!ia || !ib) return -1;
    g->SetFiltering(filtered);
    const int32_t before = g->DeviceDrawsThisFrame();
    ScreenVertex v[12];
    const auto draw = [&](Image* image, int32_t n) {
      g->SetTexture(0, image);
      g->DrawArray(v, n, kPrimTriangleList);
    };
    BuildQuad(Px(1, 1), Px(kW, kH), {0, 0}, {1, 1}, 0xFFFFFFFF, v);  // 1:1
    draw(ia.get(), 6);
    BuildQuad(Px(12, 1), Px(kW, kH), {1, 0}, {0, 1}, 0xFFFFFFFF, v);  // mirrored
    draw(ib.get(), 6);
    BuildQuad(Px(22.3f, 0.6f), Px(kW * 2.7f, kH * 1.9f), {0, 0}, {1, 1}, 0xFFFFFFFF, v);  // stretched
    draw(ia.get(), 6);
    BuildQuad(Px(1, 13), Px(13, 7), {0.25f, 0}, {0.5f, 1}, 0xFFC08040, v);  // a strip's frame, tinted
    draw(ib.get(), 6);
    BuildRotatedQuad(v, 0xFFFFFFFF, {1, 1}, {0, 0}, Px(40, 30), Px(kW * 1.5f, kH * 1.5f), 33.0f);  // turned
    draw(ia.get(), 6);
    BuildThickLine(Px(50, 20), Px(58, 44), 3.0f / 64, 0xFFFFFFFF, 0xFF808080, {0, 0}, {1, 1}, v);  // a bone
    draw(ib.get(), 12);
    g->FlushDraws();
    return g->DeviceDrawsThisFrame() - before;
  }
  math::Vec2 Px(float x, float y) { return math::Vec2(x / 64.0f, y / 48.0f); }

  static constexpr uint32_t kW = 8, kH = 6;
  std::vector<uint32_t> a, b;
};

// Colours only: b is drawn without blending, and the back buffer may keep no alpha.
std::vector<uint32_t> Rgb(std::vector<uint32_t> px) {
  for (uint32_t& p : px) p &= 0xFFFFFFu;
  return px;
}

std::string TwoPlaces(int32_t bWidth) {
  return "velandra image atlases 1\natlases 1\n0 700 300 8 6 img/a.png\n0 17 1900 " + std::to_string(bWidth) +
         " 6 img/b.png\n";
}

int MaxChannelDifference(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y, size_t& differing) {
  int most = 0;
  differing = 0;
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (x[i] == y[i]) continue;
    ++differing;
    for (int shift = 0; shift < 32; shift += 8)
      most = std::max(most, std::abs(static_cast<int>((x[i] >> shift) & 0xFF) - static_cast<int>((y[i] >> shift) & 0xFF)));
  }
  return most;
}

// The pixels drawn through an atlas against those of the own textures.
void ExpectDrawnAlike(const std::vector<uint32_t>& own, const std::vector<uint32_t>& shared, bool filtered) {
  size_t differing = 0;
  const int most = MaxChannelDifference(own, shared, differing);
  if (!filtered) {
    EXPECT_EQ(differing, 0u);
  } else {
    // A filtered sample between texels weighs them by a coordinate that the atlas holds
    // a float rounding away: at most one step of one channel, on a few pixels.
    EXPECT_LE(most, 1);
    EXPECT_LE(differing, 8u);
  }
}

TEST_F(AtlasDrawTest, AtlasDrawsTheOwnTexturesPixelsInOneRun) {
  // Places far down an atlas and places on its first shelves only: the second atlas texture
  // has but the rows it needs, and its coordinates scale with them.
  const struct {
    std::string layout;
    int rows;
  } layouts[] = {{TwoPlaces(8), atlas::kAtlasSide},
                 {"velandra image atlases 1\natlases 1\n0 700 30 8 6 img/a.png\n0 17 90 8 6 img/b.png\n", 128}};
  for (const auto& l : layouts) {
    for (bool filtered : {false, true}) {
      SCOPED_TRACE(std::string(filtered ? "filtered, " : "point sampled, ") + std::to_string(l.rows) + " rows");
      std::error_code ec;
      fs::remove(dir / atlas::kLayoutFile, ec);
      vfs::FileSystem::Instance().ForgetDiskListings();
      Restart();
      // The images alternate, but no quad lies near one of the other image drawn between: each
      // image's quads go together, those laid texel on pixel in a draw of their own.
      EXPECT_EQ(DrawScene(filtered), 4);
      const std::vector<uint32_t> own = Read(0, 0, kWidth, kHeight);

      WriteLayout(l.layout);
      Restart();
      // Point sampled, only the images laid texel on pixel share the atlas (the first two).
      EXPECT_EQ(DrawScene(filtered), filtered ? 1 : 5);
      EXPECT_TRUE(g->Atlases().HasLayout());
      ExpectDrawnAlike(own, Read(0, 0, kWidth, kHeight), filtered);
      std::unique_ptr<Image> ia(g->LoadImage("img/a.png"));
      const auto* sa = ia ? dynamic_cast<GlSurface*>(ia->GetSurface()) : nullptr;
      ASSERT_TRUE(sa && sa->atlas.texture);
      int width = 0, height = 0;
      ASSERT_TRUE(g->Device().TextureSize(sa->atlas.texture, width, height));
      EXPECT_EQ(width, atlas::kAtlasSide);
      EXPECT_EQ(height, l.rows);
    }
  }
}

TEST_F(AtlasDrawTest, CoordinatesOutsideTheImageWrapOnItsOwnTexture) {
  // A tiled quad (coordinates to 3) next to a 1:1 one: the tiled one cannot use the atlas.
  const auto scene = [&] {
    std::unique_ptr<Image> ia(g->LoadImage("img/a.png")), ib(g->LoadImage("img/b.png"));
    ScreenVertex v[6];
    g->SetFiltering(false);
    BuildQuad(Px(1, 1), Px(kW * 3, kH * 3), {0, 0}, {3, 3}, 0xFFFFFFFF, v);
    g->SetTexture(0, ia.get());
    g->DrawArray(v, 6, kPrimTriangleList);
    BuildQuad(Px(30, 1), Px(kW, kH), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
    g->SetTexture(0, ib.get());
    g->DrawArray(v, 6, kPrimTriangleList);
    BuildQuad(Px(40, 1), Px(kW * 2, kH), {-1, 0}, {1, 1}, 0xFFFFFFFF, v);
    g->SetTexture(0, ib.get());
    g->DrawArray(v, 6, kPrimTriangleList);
    g->FlushDraws();
  };
  Restart();
  scene();
  const std::vector<uint32_t> own = Read(0, 0, kWidth, kHeight);
  WriteLayout(TwoPlaces(8));
  Restart();
  scene();
  EXPECT_EQ(Read(0, 0, kWidth, kHeight), own);
  // The wrapped tiles really are the image, every texel of it at each repeat.
  for (uint32_t ty = 0; ty < 3; ++ty)
    for (uint32_t tx = 0; tx < 3; ++tx)
      ASSERT_EQ(Read(1 + static_cast<int>(tx * kW), 1 + static_cast<int>(ty * kH), kW, kH), a);
}

TEST_F(AtlasDrawTest, AnImageOfAnotherSizeThanItsPlaceKeepsItsOwnTexture) {
  // A developer folder may replace an image with one of another size: the layout's place for
  // the packed one must not take it.
  WriteLayout(TwoPlaces(9));
  Restart();
  std::unique_ptr<Image> ia(g->LoadImage("img/a.png")), ib(g->LoadImage("img/b.png"));
  const auto* sa = dynamic_cast<GlSurface*>(ia->GetSurface());
  const auto* sb = dynamic_cast<GlSurface*>(ib->GetSurface());
  ASSERT_TRUE(sa && sb);
  EXPECT_NE(sa->atlas.texture, 0u);
  EXPECT_EQ(sb->atlas.texture, 0u);
  ScreenVertex v[6];
  g->SetFiltering(false);
  BuildQuad(Px(1, 1), Px(kW, kH), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
  g->SetRenderState(kRsAlphaBlend, 0);
  g->SetTexture(0, ib.get());
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Rgb(Read(1, 1, kW, kH)), Rgb(b));
  // Pixel access (hit masks) reads the image itself, atlas or not.
  const std::unique_ptr<uint32_t[]> pixels = ia->GetSurface()->GetPixels32();
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(std::equal(a.begin(), a.end(), pixels.get()));
}

TEST_F(AtlasDrawTest, ATextureBoundAnotherWayIsNotReplacedByTheAtlas) {
  WriteLayout(TwoPlaces(8));
  Restart();
  std::unique_ptr<Image> ia(g->LoadImage("img/a.png")), ib(g->LoadImage("img/b.png"));
  g->SetFiltering(false);
  g->SetRenderState(kRsAlphaBlend, 0);
  ScreenVertex v[6];
  BuildQuad(Px(1, 1), Px(kW, kH), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
  g->SetTexture(0, ia.get());
  ib->Bind(0);  // as image caches and videos bind themselves
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Rgb(Read(1, 1, kW, kH)), Rgb(b));
  // An image unloaded behind the renderer's back loads again and draws.
  res::ResMan::Instance().UnloadResource("img/a.png");
  g->SetTexture(0, ia.get());
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Read(1, 1, kW, kH), a);
}

// An image with clear margins whose atlas place holds only its seen part, a neighbour packed
// right beside it: a quad drawn over the whole image is cut to that part.
class TrimmedAtlasDrawTest : public AtlasDrawTest {
 protected:
  void SetUp() override {
    AtlasDrawTest::SetUp();
    // Shown texels in columns 3..9 and rows 2..6 of 12x10, their alpha varied; the clear ones
    // carry a colour, which an additive draw would show.
    for (uint32_t y = 0; y < kCH; ++y)
      for (uint32_t x = 0; x < kCW; ++x) {
        const bool shown = x >= 3 && x <= 9 && y >= 2 && y <= 6;
        const uint32_t i = y * kCW + x;
        c.push_back(shown ? (0x60u + (i * 29u) % 160u) << 24 | ((i * 53u) % 256u) << 16 | ((i * 97u) % 256u) << 8 | 0x30u
                          : 0x00FF00FFu);
      }
    Write("img/c.png", testing_support::EncodePng(kCW, kCH, c));
  }
  // c's seen part is columns 2..10, rows 1..7; a sits right after its padding.
  static std::string Layout(const char* cSeen) {
    return std::string("velandra image atlases 2\natlases 1\n0 300 40 12 10 ") + cSeen +
           " img/c.png\n0 313 40 8 6 0 0 8 6 img/a.png\n";
  }
  // c drawn in the ways the island draws sprites, each over the whole image; the device's draws.
  int32_t DrawTrimmed(bool filtered, bool additive) {
    std::unique_ptr<Image> ic(g->LoadImage("img/c.png"));
    EXPECT_TRUE(ic);
    if (!ic) return -1;
    g->SetFiltering(filtered);
    if (additive) {
      g->SetRenderState(kRsAlphaTest, 0);
      g->SetRenderState(kRsSrcBlend, kBlendOne);
      g->SetRenderState(kRsDestBlend, kBlendOne);
    }
    const int32_t before = g->DeviceDrawsThisFrame();
    ScreenVertex v[6];
    g->SetTexture(0, ic.get());
    const auto quad = [&](math::Vec2 at, math::Vec2 size, math::Vec2 uv0, math::Vec2 uv1, uint32_t colour) {
      BuildQuad(at, size, uv0, uv1, colour, v);
      g->DrawArray(v, 6, kPrimTriangleList);
    };
    quad(Px(1, 1), Px(kCW, kCH), {0, 0}, {1, 1}, 0xFFFFFFFF);                                   // 1:1
    quad(Px(14, 1), Px(kCW, kCH), {1, 0}, {0, 1}, 0xFFFFFFFF);                                  // mirrored
    quad(Px(27.3f, 0.6f), Px(kCW * 2.7f, kCH * 1.9f), {0, 0}, {1, 1}, 0xFFFFFFFF);              // stretched
    quad(Px(1, 13), Px(kCW, kCH), {0, 0}, {1, 1}, 0xC0FF8040);                                  // tinted, faded
    quad(Px(14, 13), Px(kCW / 2, kCH), {0.5f, 0}, {1, 1}, 0xFFFFFFFF);                          // a strip's frame
    quad(Px(1, 26), Px(kCW * 0.5f, kCH * 0.5f), {0, 0}, {1, 1}, 0xFFFFFFFF);                    // shrunk
    g->FlushDraws();
    return g->DeviceDrawsThisFrame() - before;
  }

  static constexpr uint32_t kCW = 12, kCH = 10;
  std::vector<uint32_t> c;
};

TEST_F(TrimmedAtlasDrawTest, AQuadCutToTheSeenPartDrawsTheWholeImagesPixels) {
  for (bool filtered : {false, true}) {
    for (bool additive : {false, true}) {
      SCOPED_TRACE(std::string(filtered ? "filtered" : "point sampled") + (additive ? ", additive" : ", blended"));
      std::error_code ec;
      fs::remove(dir / atlas::kLayoutFile, ec);
      vfs::FileSystem::Instance().ForgetDiskListings();
      Restart();
      DrawTrimmed(filtered, additive);
      const std::vector<uint32_t> own = Read(0, 0, kWidth, kHeight);

      WriteLayout(Layout("2 1 9 7"));
      Restart();
      const int32_t draws = DrawTrimmed(filtered, additive);
      const std::vector<uint32_t> shared = Read(0, 0, kWidth, kHeight);
      std::unique_ptr<Image> ic(g->LoadImage("img/c.png"));
      const auto* sc = dynamic_cast<GlSurface*>(ic->GetSurface());
      ASSERT_TRUE(sc && sc->atlas.texture);
      EXPECT_EQ(sc->atlas.seen, (atlas::Seen{2, 1, 9, 7}));
      if (!additive) {
        // Every quad is cut and stays in the atlas's run, but for point-sampled scaled ones, which
        // go together on the own texture.
        EXPECT_EQ(draws, filtered ? 1 : 3);
      } else {
        // A clear texel adds its colour: nothing may be cut, and the own texture draws.
        EXPECT_GE(draws, 1);
      }
      ExpectDrawnAlike(own, shared, filtered);
      // What the game reads of the image stays the whole image's: its size (anchors, frame
      // sizes) and its pixels (hit masks).
      EXPECT_EQ(ic->width, static_cast<int32_t>(kCW));
      EXPECT_EQ(ic->height, static_cast<int32_t>(kCH));
      EXPECT_EQ(sc->width, static_cast<int32_t>(kCW));
      EXPECT_EQ(sc->height, static_cast<int32_t>(kCH));
      const std::unique_ptr<uint32_t[]> pixels = ic->GetSurface()->GetPixels32();
      ASSERT_TRUE(pixels);
      EXPECT_TRUE(std::equal(c.begin(), c.end(), pixels.get()));
    }
  }
}

TEST_F(TrimmedAtlasDrawTest, AnImageShowingMoreThanItsPlacesSeenPartKeepsItsOwnTexture) {
  // The layout was packed for an image seen in columns 3..10 only; a replacement shows column 3,
  // which that place would need a clear texel beside.
  WriteLayout(Layout("3 1 8 7"));
  Restart();
  std::unique_ptr<Image> ic(g->LoadImage("img/c.png"));
  const auto* sc = dynamic_cast<GlSurface*>(ic->GetSurface());
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->atlas.texture, 0u);
  g->SetRenderState(kRsAlphaBlend, 0);
  g->SetRenderState(kRsAlphaTest, 0);
  g->SetFiltering(false);
  ScreenVertex v[6];
  BuildQuad(Px(1, 1), Px(kCW, kCH), {0, 0}, {1, 1}, 0xFFFFFFFF, v);
  g->SetTexture(0, ic.get());
  g->DrawArray(v, 6, kPrimTriangleList);
  EXPECT_EQ(Rgb(Read(1, 1, kCW, kCH)), Rgb(c));
}

TEST_F(AtlasDrawTest, ABadLayoutIsLoggedAndImagesKeepTheirOwnTextures) {
  WriteLayout("velandra image atlases 1\natlases 1\n0 1 1 8 6 img/a.png\n0 700 300 8 6 img/b.png\n");
  Restart();
  std::unique_ptr<Image> ia(g->LoadImage("img/a.png")), ib(g->LoadImage("img/b.png"));
  EXPECT_TRUE(Logged("1 line(s) left out"));
  EXPECT_EQ(dynamic_cast<GlSurface*>(ia->GetSurface())->atlas.texture, 0u);
  EXPECT_NE(dynamic_cast<GlSurface*>(ib->GetSurface())->atlas.texture, 0u);
}

}  // namespace
}  // namespace render_test

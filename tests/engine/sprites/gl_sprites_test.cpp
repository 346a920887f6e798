// Sprite pieces drawn by the GL renderer and read back: a sprite at 1:1, a turned sprite, a
// skin at two sizes, a strip sprite and auto borders around a cell land on exact pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/base/vfs/file_system.h"
#include "engine/sprites/auto_border.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_skin.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/sprites/ui_trsprite.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/support/png_bytes.h"

namespace sprite_test {
namespace {

namespace fs = std::filesystem;
// Colours are packed as alpha, red, green, blue from the highest byte down.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

using testing_support::EncodePng;

// Four solid quadrants: red, green on top; blue, white below.
std::vector<uint32_t> Quadrants(uint32_t side) {
  // Texels are stored row by row from the top, the order in which Read returns pixels too.
  std::vector<uint32_t> px(side * side);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      px[y * side + x] = y < side / 2 ? (x < side / 2 ? kRed : kGreen) : (x < side / 2 ? kBlue : kWhite);
  return px;
}

// Gives each index an opaque colour of its own, so a pixel tells which slice or piece drew it; 0
// gives 0xFF28FA00. It holds for 0 to 17: at 18 the red part reaches 256 and would spill into
// alpha.
uint32_t Solid(int i) {
  return 0xFF000000u | (static_cast<uint32_t>(40 + i * 12) << 16) | (static_cast<uint32_t>(250 - i * 13) << 8) |
         static_cast<uint32_t>((i * 53) & 0xFF);
}

// Fixture with a 64 x 48 GL target. Tests write their images and Lua files into a private
// directory, which is also the working directory, so the engine finds them by relative name.
class GlSpritesTest : public render_test::GlGraphicsFixture<64, 48> {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("velandra_gl_sprites_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // The file system remembers directory listings, and those from the previous working directory
    // no longer apply.
    vfs::FileSystem::Instance().ForgetDiskListings();
    GlGraphicsFixture::SetUp();
  }
  void TearDown() override {
    ui::GetSkinSet().Clear();
    ui::SpriteSet::Get().Clear();
    GlGraphicsFixture::TearDown();
    // The process has to leave the directory before it is removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    fs::create_directories((dir_ / name).parent_path());
    // The stream is a temporary, so it is closed and flushed at the end of this statement, before
    // the listings are dropped and the engine looks for the file.
    std::ofstream(dir_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    vfs::FileSystem::Instance().ForgetDiskListings();
  }
  void WriteText(const std::string& name, const std::string& text) {
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void WriteSolid(const std::string& name, int side, uint32_t colour) {
    Write(name, EncodePng(side, side, std::vector<uint32_t>(static_cast<size_t>(side * side), colour)));
  }
  // Turns pixels into the screen fractions that sprites use: (32, 24) becomes (0.5, 0.5).
  static math::Vec2 Px(float x, float y) { return math::Vec2(x / kWidth, y / kHeight); }

  fs::path dir_, old_;
};

TEST_F(GlSpritesTest, SpriteAtOneToOneCopiesItsTexels) {
  const std::vector<uint32_t> texels = Quadrants(8);
  Write("ui/q.png", EncodePng(8, 8, texels));
  ui::UISprite s;
  ASSERT_TRUE(s.Create("ui/q.png", {0, 0}, {1, 1}, false));
  s.position = Px(10, 6);
  ASSERT_TRUE(s.Render());
  EXPECT_EQ(Read(10, 6, 8, 8), texels);
  // The sprite covers x 10 to 17 and y 6 to 13; these three pixels lie just outside its left,
  // right and lower edges.
  EXPECT_EQ(Pixel(9, 6), kBlack);
  EXPECT_EQ(Pixel(18, 13), kBlack);
  EXPECT_EQ(Pixel(10, 14), kBlack);
}

TEST_F(GlSpritesTest, TurnedSpriteTurnsAboutItsCentre) {
  Write("ui/q.png", EncodePng(16, 16, Quadrants(16)));
  ui::UISprite s;
  ASSERT_TRUE(s.Create("ui/q.png", {0, 0}, {1, 1}, false));
  // The first argument is the centre, not the corner: 16 pixels around (32, 24) span 24 to 40 and
  // 16 to 32.
  s.SetRect(Px(32, 24), s.size, 90.0f, 1.0f, 0xFFFFFFFF);
  ASSERT_TRUE(s.RenderRotated());
  // Screen region 24..40 x 16..32; a positive quarter turn carries the image's top-left
  // quadrant to the bottom-left.
  EXPECT_EQ(Pixel(28, 28), kRed);
  // The samples lie in the middle of each quadrant, away from the seams where filtering mixes
  // colours. The turn is anticlockwise on screen, so the top-right quadrant arrives at the top
  // left.
  EXPECT_EQ(Pixel(28, 20), kGreen);
  EXPECT_EQ(Pixel(36, 20), kWhite);
  EXPECT_EQ(Pixel(36, 28), kBlue);
  EXPECT_EQ(Pixel(22, 24), kBlack);
  EXPECT_EQ(Pixel(41, 24), kBlack);
}

TEST_F(GlSpritesTest, SkinAtTwoSizesKeepsCornersAndStretchesTheMiddle) {
  // Slices row by row from the top left. The position in this list is also the index given to
  // Solid, so the centre is Solid(4).
  const char* keys[9] = {"TL", "TC", "TR", "CL", "CC", "CR", "BL", "BC", "BR"};
  std::string slices;
  for (int i = 0; i < 9; ++i) {
    const std::string file = std::string("ui/s_") + keys[i] + ".png";
    WriteSolid(file, 4, Solid(i));
    slices += std::string(keys[i]) + " = \"" + file + "\", ";
  }
  WriteText("ui/skins.skin", "Skin = { { Name = 'Box', MouseOff = { " + slices + "} } }");
  ASSERT_TRUE(ui::LoadSkins("ui/skins.skin"));
  auto box = ui::UISkinElement::Create("Box");
  ASSERT_NE(box->GetSkin(), nullptr);

  struct Case {
    int x, y, w, h;
  } cases[] = {{2, 2, 12, 12}, {20, 10, 20, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    // Corners are 4 pixels wide, so a width of 12 leaves 4 for the middle and 20 leaves 12. Both
    // sizes are ones that SnapSize keeps.
    const math::Vec2 size = box->SnapSize(Px(static_cast<float>(c.w), static_cast<float>(c.h)));
    EXPECT_NEAR(size.x * kWidth, c.w, 1e-3);
    box->Draw(0, Px(static_cast<float>(c.x), static_cast<float>(c.y)), size, 0xFFFFFFFF);
    // The last column and row inside the box. For x = 2 and w = 12, right is 13: the middle slice
    // ends at right - 4 = 9 and the corner begins at right - 3 = 10, which the checks below pin on
    // both sides of the seam.
    const int right = c.x + c.w - 1, bottom = c.y + c.h - 1;
    EXPECT_EQ(Pixel(c.x, c.y), Solid(0));
    EXPECT_EQ(Pixel(c.x + 3, c.y + 3), Solid(0));
    EXPECT_EQ(Pixel(c.x + 4, c.y), Solid(1));
    EXPECT_EQ(Pixel(right - 4, c.y), Solid(1));
    EXPECT_EQ(Pixel(right - 3, c.y), Solid(2));
    EXPECT_EQ(Pixel(right, c.y), Solid(2));
    EXPECT_EQ(Pixel(c.x, c.y + 4), Solid(3));
    EXPECT_EQ(Pixel(c.x + c.w / 2, c.y + c.h / 2), Solid(4));
    EXPECT_EQ(Pixel(right, bottom - 4), Solid(5));
    EXPECT_EQ(Pixel(c.x, bottom), Solid(6));
    EXPECT_EQ(Pixel(c.x + 4, bottom), Solid(7));
    EXPECT_EQ(Pixel(right, bottom), Solid(8));
    EXPECT_EQ(Pixel(right + 1, bottom), kBlack);
    EXPECT_EQ(Pixel(c.x, bottom + 1), kBlack);
  }
}

TEST_F(GlSpritesTest, StripSpriteFillsItsCorners) {
  WriteSolid("ui/strip.png", 4, kWhite);
  TrSprite s;
  // The image is white, so the green passed here comes out unchanged and any other colour would
  // show an error in tinting or coverage.
  s.Setup("ui/strip.png", false, false, true, false, kGreen, {0, 0}, {1, 1});
  s.SetRect(Px(5, 5), Px(10, 8));
  ASSERT_TRUE(s.Render());
  const std::vector<uint32_t> inside = Read(5, 5, 10, 8);
  // Every pixel is tested, corners included; ASSERT stops at the first wrong one to avoid eighty
  // repeated messages.
  for (uint32_t p : inside) ASSERT_EQ(p, kGreen);
  EXPECT_EQ(Pixel(4, 5), kBlack);
  EXPECT_EQ(Pixel(15, 5), kBlack);
  EXPECT_EQ(Pixel(5, 13), kBlack);
  EXPECT_EQ(Pixel(5, 4), kBlack);
}

// The batch leaves filtering out where it cannot change a pixel; drawn one by one with
// filtering, the same sprites must give the very same pixels, and wherever a sprite is
// scaled or off the pixel grid the batch keeps filtering.
TEST_F(GlSpritesTest, BatchDrawsThePixelsOfSingleFilteredDraws) {
  std::vector<uint32_t> texels(8 * 8);
  // Neighbouring texels differ strongly, so a wrong filter setting changes the picture. Sums that
  // pass 24 bits carry into alpha bits that are already set, so the image stays opaque.
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507u + (i % 3) * 0x400000u);
  Write("ui/noise.png", EncodePng(8, 8, texels));
  ui::UISprite s;
  ASSERT_TRUE(s.Create("ui/noise.png", {0, 0}, {1, 1}, false));
  struct Case {
    const char* what;
    math::Vec2 position;
    float scale;
  } cases[] = {
      {"on the pixel grid", Px(3, 5), 1.0f}, {"half a pixel off", Px(3.5f, 5), 1.0f}, {"scaled", Px(3, 5), 1.5f}};
  // Kept outside the loop because s.size is overwritten for each case; scaling the current size
  // would build up from case to case.
  const math::Vec2 native = s.size;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.size = native * c.scale;
    // Both pictures start from the same cleared target, so nothing of the single draw can remain
    // under the batched one.
    g->Clear(kBlack, 1.0f, 0, 1);
    s.position = c.position;
    ASSERT_TRUE(g->IsFiltering());
    ASSERT_TRUE(s.Render());
    // The 24 x 24 area holds the largest case with its edges: 8 texels at 1.5 are 12 pixels, from
    // (3, 5) to (15, 17).
    const std::vector<uint32_t> single = Read(0, 0, 24, 24);
    g->Clear(kBlack, 1.0f, 0, 1);
    SpriteBatch batch;
    // Added 8 pixels further right and down, and flushed with an offset of the same amount, which
    // is subtracted again, so the sprite lands where the single draw put it.
    batch.Add(&s, c.position + Px(8, 8));
    batch.Flush(Px(8, 8), false);
    // The batch may switch filtering off for its own draws but has to hand it back switched on.
    EXPECT_TRUE(g->IsFiltering());
    EXPECT_EQ(Read(0, 0, 24, 24), single);
  }
}

class CellBorder : public AutoBorder {
 public:
  // Cell (2, 2) is the whole region: it takes no piece and is the sole neighbour that counts.
  bool CellTakesPart(int32_t x, int32_t y) const override { return !(x == 2 && y == 2); }
  bool NeighbourCounts(int32_t x, int32_t y) const override { return x == 2 && y == 2; }
  void GetCellSize(float& w, float& h) const override {
    w = 4.0f / 64;
    h = 4.0f / 48;
  }
  void GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const override {
    out = math::Vec2(4.0f * x / 64, 4.0f * y / 48);
  }
};

TEST_F(GlSpritesTest, AutoBorderAroundOneCell) {
  CellBorder border;
  std::string sprites = "Sprites = {\n";
  for (int p = 1; p < AutoBorder::kPieceCount; ++p) {
    const std::string name = "ring_" + border.PieceName(p), file = "border/" + name + ".png";
    WriteSolid(file, 4, Solid(p));
    // Each piece becomes a one-frame entry in a Lua sprite list, named with the prefix that
    // LoadImages will look for.
    sprites += "{ Name = '" + name + "', ImageFile = '" + file + "', SpriteC = 1 },\n";
  }
  WriteText("border/sprites.lua", sprites + "}\n");
  ASSERT_TRUE(ui::SpriteSet::Get().Load("border/sprites.lua"));
  border.prefix = "ring";
  border.LoadImages();
  border.SetSize(5, 5);
  border.RefreshAll();
  border.Render(Px(-8, -8), 0xFFFFFFFF);  // the grid lands at pixel (8, 8)
  // Each neighbour of cell (2, 2) shows the piece that faces it, over its whole 4 x 4 cell.
  struct Expect {
    // The piece constant is also the index its image was coloured with, so Solid(piece) is the
    // expected colour.
    int x, y, piece;
  } expects[] = {{2, 1, AutoBorder::kBottom}, {2, 3, AutoBorder::kTop},    {1, 2, AutoBorder::kRight},
                 {3, 2, AutoBorder::kLeft},   {1, 1, AutoBorder::kEdgeBR}, {3, 1, AutoBorder::kEdgeBL},
                 {1, 3, AutoBorder::kEdgeTR}, {3, 3, AutoBorder::kEdgeTL}};
  for (const Expect& e : expects) {
    // Cell (2, 1) starts at pixel (16, 12): the grid origin of 8 plus 4 for each column and row.
    const std::vector<uint32_t> cell = Read(8 + 4 * e.x, 8 + 4 * e.y, 4, 4);
    for (uint32_t p : cell) ASSERT_EQ(p, Solid(e.piece)) << e.x << "," << e.y;
  }
  EXPECT_EQ(Pixel(8 + 4 * 2 + 1, 8 + 4 * 2 + 1), kBlack);  // the region cell itself
  EXPECT_EQ(Pixel(8 + 1, 8 + 1), kBlack);                  // cell (0, 0): no neighbour set
  // Cell (4, 2) lies two columns from the region cell, so it too has no neighbour set and stays
  // empty.
  EXPECT_EQ(Pixel(8 + 4 * 4 + 3, 8 + 4 * 2), kBlack);
}

}  // namespace
}  // namespace sprite_test

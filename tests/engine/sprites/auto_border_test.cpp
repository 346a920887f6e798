// Auto borders: the piece table against an independent statement of its rules, grid queries,
// piece images and batched drawing.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/sprites/auto_border.h"
#include "tests/engine/sprites/sprite_fixture.h"

namespace sprite_test {
namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;

// Cells outside the region take part; region cells count as neighbours.
class RegionBorder : public AutoBorder {
 public:
  // Cells that count as neighbours. They take no pieces themselves; the border forms in the cells
  // around them.
  Cells region;
  // Records every cell the grid asks about, including cells outside it. Mutable because
  // NeighbourCounts is const.
  mutable Cells asked;
  Cells refused;  // cells whose own test fails whatever their neighbours
  // Sizes are fractions of the screen: 8 pixels of an 800 x 600 screen.
  float cellW = 8.0f / 800, cellH = 8.0f / 600;
  math::Vec2 shift{0.0f, 0.0f};
  bool additive = false, sizeToCell = true, centre = false, sort = false;

  bool CellTakesPart(int32_t x, int32_t y) const override { return !region.count({x, y}) && !refused.count({x, y}); }
  bool NeighbourCounts(int32_t x, int32_t y) const override {
    asked.insert({x, y});
    return region.count({x, y}) > 0;
  }
  void GetCellSize(float& w, float& h) const override {
    w = cellW;
    h = cellH;
  }
  void GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const override {
    out = math::Vec2(x * cellW, y * cellH) + shift;
  }
  bool DrawAdditive() const override { return additive; }
  bool SizePiecesToCell() const override { return sizeToCell; }
  bool CentrePiecesInCell() const override { return centre; }
  bool SortByTexture() const override { return sort; }
};

// The rules restated: a side piece named after the sides set, "u_" + the side missing, and an
// outer corner for a diagonal whose two sides are clear.
std::vector<std::string> ExpectedPieces(uint8_t mask) {
  // The mask runs row by row over the eight neighbours: 1, 2, 4 above from left to right, 8 and 16
  // beside the cell, 32, 64, 128 below.
  const bool up = mask & 2, left = mask & 8, right = mask & 16, down = mask & 64;
  const int sides = up + left + right + down;
  std::vector<std::string> out;
  if (sides == 1) {
    out.push_back(up ? "t" : left ? "l" : right ? "r" : "b");
  } else if (sides == 2) {
    // Opposite sides need two separate pieces, adjacent sides share one corner piece: mask 24
    // gives "l" and "r", mask 10 (up and left) gives "corner_tl".
    if (left && right)
      out = {"l", "r"};
    else if (up && down)
      out = {"t", "b"};
    else
      out.push_back(std::string("corner_") + (up ? "t" : "b") + (left ? "l" : "r"));
  } else if (sides == 3) {
    // Named after the open side: mask 26 has up, left and right set, so the piece is "u_b".
    out.push_back(std::string("u_") + (!up ? "t" : !left ? "l" : !right ? "r" : "b"));
  } else if (sides == 4) {
    out.push_back("closed");
  }
  // A side piece already covers the corner next to it, so a diagonal shows only when both
  // adjoining sides are clear. Mask 1 gives "edge_tl", mask 3 just "t", and mask 65 gives "b" and
  // then "edge_tl". The order counts, since the lists are compared element by element.
  if ((mask & 1) && !up && !left) out.push_back("edge_tl");
  if ((mask & 4) && !up && !right) out.push_back("edge_tr");
  if ((mask & 32) && !down && !left) out.push_back("edge_bl");
  if ((mask & 128) && !down && !right) out.push_back("edge_br");
  return out;
}

class AutoBorderTest : public SpriteTest {
 protected:
  // One sprite-set sprite per piece, "edge_" + piece name, each on its own 8 x 8 image.
  void AddPieceSprites(RegionBorder& border, int32_t pixels = 8) {
    // Index 0 means no piece and has no sprite, so the loop starts at 1.
    for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p) {
      const std::string name = "edge_" + border.PieceName(p);
      gfx().AddImageFile("border/" + name + ".png", pixels, pixels);
      ASSERT_NE(ui::SpriteSet::Get().AddSprite(name, "border/" + name + ".png", 1, 0.1f, false, false, 0, 0, false),
                nullptr);
    }
    // The prefix must be set before LoadImages, which looks sprites up as prefix, underscore,
    // piece name. An outer corner is therefore called "edge_edge_tl".
    border.prefix = "edge";
    border.LoadImages();
  }
  // The piece drawn by a quad of the recorded draws, by its texture.
  std::string PieceOf(RegionBorder& border, const Image* texture) {
    // Works by comparing image pointers, which is unambiguous because every piece has an image
    // file of its own. An unknown texture gives "?", which no expected piece is called.
    for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p)
      if (border.PieceSprite(p).GetImage() == texture) return border.PieceName(p);
    return "?";
  }
};

TEST_F(AutoBorderTest, PieceTableOverEveryMask) {
  RegionBorder border;
  // An int, because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int m = 0; m < 256; ++m) {
    int32_t pieces[AutoBorder::kPiecesPerCell];
    AutoBorder::MaskToPieces(static_cast<uint8_t>(m), pieces);
    std::vector<std::string> got;
    for (int32_t p : pieces)
      if (p) got.push_back(border.PieceName(p));
    // Used pieces come first.
    for (size_t i = got.size(); i < AutoBorder::kPiecesPerCell; ++i) EXPECT_EQ(pieces[i], 0);
    EXPECT_EQ(got, ExpectedPieces(static_cast<uint8_t>(m))) << "mask " << m;
  }
  EXPECT_EQ(border.PieceName(0), "none");
  // The rules name 17 pieces, 1 to 17, so 18 is the first index past the end and is answered like
  // 0.
  EXPECT_EQ(border.PieceName(18), "none");
}

struct RegionCase {
  const char* what;
  Cells region;
  std::pair<int32_t, int32_t> cell;
  std::vector<std::string> pieces;
};

TEST_F(AutoBorderTest, CellsFromTheirNeighbours) {
  const RegionCase cases[] = {
      {"top neighbour", {{1, 0}}, {1, 1}, {"t"}},
      {"top and left", {{1, 0}, {0, 1}}, {1, 1}, {"corner_tl"}},
      {"all four sides", {{1, 0}, {0, 1}, {2, 1}, {1, 2}}, {1, 1}, {"closed"}},
      {"top-right diagonal", {{2, 0}}, {1, 1}, {"edge_tr"}},
      {"top-right diagonal and top", {{2, 0}, {1, 0}}, {1, 1}, {"t"}},
      {"left and right", {{0, 1}, {2, 1}}, {1, 1}, {"l", "r"}},
  };
  for (const RegionCase& c : cases) {
    SCOPED_TRACE(c.what);
    RegionBorder border;
    // The region and the grid size must be set before RefreshAll, which works out the masks and
    // pieces from them. In a 3 x 3 grid the centre cell has all its neighbours inside.
    border.region = c.region;
    border.SetSize(3, 3);
    border.RefreshAll();
    const AutoBorder::Cell* cell = border.GetCell(c.cell.first, c.cell.second);
    ASSERT_NE(cell, nullptr);
    std::vector<std::string> got;
    for (int32_t p : cell->pieces)
      if (p) got.push_back(border.PieceName(p));
    EXPECT_EQ(got, c.pieces);
  }
}

TEST_F(AutoBorderTest, GridEdgesAskOutsideAndRefusedCellsStayEmpty) {
  RegionBorder border;
  border.region = {{1, 1}};
  border.refused = {{2, 0}};
  border.SetSize(3, 2);
  border.RefreshAll();
  // Cell (0, 0) asks for (-1, -1), cell (2, 1) for (3, 2) and cell (0, 1) for (-1, 2): neighbours
  // beyond the grid are asked about and not taken as clear.
  EXPECT_TRUE(border.asked.count({-1, -1}));
  EXPECT_TRUE(border.asked.count({3, 2}));
  EXPECT_TRUE(border.asked.count({-1, 2}));
  EXPECT_EQ(border.GetCell(2, 0)->mask, 0);  // its bottom-left neighbour is set
  EXPECT_EQ(border.GetCell(2, 0)->pieces[0], 0);
  // The region cell (1, 1) lies directly below (1, 0), as y grows downwards, and to the right of
  // (0, 1).
  EXPECT_EQ(border.GetCell(1, 0)->mask, AutoBorder::kDown);
  EXPECT_EQ(border.GetCell(0, 1)->mask, AutoBorder::kRightSide);
  border.UpdateCell(-1, 0);  // outside the grid: nothing
  border.UpdateCell(3, 0);
  EXPECT_EQ(border.GetCell(3, 0), nullptr);
}

TEST_F(AutoBorderTest, LoadsPiecesByPrefixSizedToTheCell) {
  RegionBorder border;
  AddPieceSprites(border);
  for (int32_t p = 1; p < AutoBorder::kPieceCount; ++p) {
    EXPECT_EQ(border.PieceSprite(p).fileName, "edge_" + border.PieceName(p));
    EXPECT_TRUE(border.PieceSprite(p).HasImage());
    EXPECT_FLOAT_EQ(border.PieceSprite(p).size.x, border.cellW);
  }
  // Finds the sprites that the first border put into the shared sprite set. Without sizing to the
  // cell, a piece keeps the width of its image.
  RegionBorder loose;
  loose.sizeToCell = false;
  loose.prefix = "edge";
  loose.LoadImages();
  EXPECT_FLOAT_EQ(loose.PieceSprite(1).size.x, 8.0f / 800);
}

TEST_F(AutoBorderTest, RenderQueuesEveryPieceOnceAtItsCell) {
  RegionBorder border;
  AddPieceSprites(border);
  border.region = {{2, 2}};
  border.SetSize(5, 5);
  border.RefreshAll();
  // Drops what was recorded earlier, so the count below covers Render alone.
  gfx().ClearRecords();
  border.Render({0.0f, 0.0f}, 0xFF808080);
  // The eight cells around (2, 2): four sides and four outer corners, each its own texture.
  ASSERT_EQ(gfx().draws.size(), 8u);
  std::set<std::string> seen;
  for (const auto& d : gfx().draws) {
    // A quad is two triangles of three vertices each.
    ASSERT_EQ(d.vertices.size(), 6u);
    EXPECT_EQ(d.vertices[0].color, 0xFF808080u);
    EXPECT_FALSE(d.Additive());
    float l, t, r, b;
    d.Bounds(l, t, r, b);
    // Quads are placed half a pixel up and left of the grid, so 0.5 is added before dividing by
    // the cell size: a left edge at 15.5 gives column 2.
    const int cx = static_cast<int>((l + 0.5f) / 8), cy = static_cast<int>((t + 0.5f) / 8);
    const std::string piece = PieceOf(border, d.texture);
    seen.insert(piece);
    // A piece is named after the side on which the region lies, so "t" belongs in the cell below
    // it, (2, 3), and "edge_tl" in the cell diagonally below and right, (3, 3).
    const std::map<std::string, std::pair<int, int>> cellOf = {
        {"t", {2, 3}},       {"b", {2, 1}},       {"l", {3, 2}},       {"r", {1, 2}},
        {"edge_tl", {3, 3}}, {"edge_tr", {1, 3}}, {"edge_bl", {3, 1}}, {"edge_br", {1, 1}}};
    ASSERT_TRUE(cellOf.count(piece)) << piece;
    EXPECT_EQ(std::make_pair(cx, cy), cellOf.at(piece)) << piece;
  }
  EXPECT_EQ(seen, (std::set<std::string>{"t", "b", "l", "r", "edge_tl", "edge_tr", "edge_bl", "edge_br"}));
}

TEST_F(AutoBorderTest, OffsetOriginCentringAndOffScreenPieces) {
  RegionBorder border;
  // Options that affect piece size are set before AddPieceSprites, because its LoadImages call
  // sizes the pieces.
  border.sizeToCell = false;
  border.centre = true;
  border.cellW = 16.0f / 800;
  border.cellH = 16.0f / 600;
  AddPieceSprites(border);  // 8-pixel pieces in 16-pixel cells: 4 pixels in from each side
  border.region = {{1, 0}};
  border.SetSize(2, 1);
  border.RefreshAll();
  gfx().ClearRecords();
  // Render subtracts the offset: cell (0, 0) starts at 0 + 40, and centring adds 4, which gives
  // the 44 checked below. Its right neighbour is the region cell, so it holds a single piece.
  border.Render({-40.0f / 800, 0.0f}, 0xFFFFFFFF);  // an offset moves everything right by 40
  ASSERT_EQ(gfx().draws.size(), 1u);
  float l, t, r, b;
  gfx().draws[0].Bounds(l, t, r, b);
  EXPECT_NEAR(l + 0.5f, 44.0f, 1e-3);
  EXPECT_NEAR(t + 0.5f, 4.0f, 1e-3);

  border.shift = {1.5f, 0.0f};  // beyond the right edge of the screen
  gfx().ClearRecords();
  border.Render({0.0f, 0.0f}, 0xFFFFFFFF);
  EXPECT_TRUE(gfx().draws.empty());
}

TEST_F(AutoBorderTest, AdditiveOptionDrawsAdditively) {
  RegionBorder border;
  border.additive = true;
  AddPieceSprites(border);
  border.region = {{1, 1}};
  border.SetSize(3, 3);
  border.RefreshAll();
  gfx().ClearRecords();
  border.Render({0.0f, 0.0f}, 0xFFFFFFFF);
  ASSERT_FALSE(gfx().draws.empty());
  for (const auto& d : gfx().draws) EXPECT_TRUE(d.Additive());
  // After an additive render the destination blend is back at its ordinary value, so later drawing
  // isn't affected.
  EXPECT_EQ(gfx().renderStates[kRsDestBlend], kBlendInvSrcAlpha);
}

TEST_F(AutoBorderTest, MorePiecesThanTheBatchHoldsAreAllDrawn) {
  RegionBorder border;
  border.sort = true;
  // Cells of 4 pixels keep the 200 x 200 pixel grid on the screen, so no piece is dropped for
  // lying outside it.
  border.cellW = 4.0f / 800;
  border.cellH = 4.0f / 600;
  AddPieceSprites(border);
  border.SetSize(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      if ((x + y) % 2) border.region.insert({x, y});
  border.RefreshAll();
  size_t pieces = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x)
      for (int32_t p : border.GetCell(x, y)->pieces) pieces += p ? 1 : 0;
  // Guards the premise. On this chessboard the diagonals of a free cell are free too, so each of
  // the 1250 free cells gets exactly one piece; that total must exceed the batch capacity for the
  // test to mean anything.
  ASSERT_GT(pieces, static_cast<size_t>(SpriteBatch::kCapacity));
  gfx().ClearRecords();
  border.Render({0.0f, 0.0f}, 0xFFFFFFFF);
  size_t vertices = 0;
  for (const auto& d : gfx().draws) vertices += d.vertices.size();
  // Vertices are counted, not draws, because pieces with the same texture may share one draw.
  EXPECT_EQ(vertices, pieces * 6);
  EXPECT_FALSE(log().Contains("Sprite batch full"));
}

}  // namespace
}  // namespace sprite_test

// Auto borders: neighbour masks, the piece table and batched drawing of the pieces.
#include "engine/sprites/auto_border.h"

#include "engine/render/graphics.h"

namespace {

// Offsets of the mask bits, bit 0 first.
constexpr int32_t kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

}  // namespace

AutoBorder::AutoBorder() = default;
AutoBorder::~AutoBorder() = default;

// One non-positive dimension zeroes both, so a 5 by 0 grid is stored as 0 by 0 and Render returns
// at once. Old cells are discarded: masks start at 0, so nothing is drawn until UpdateCell or
// RefreshAll has run.
void AutoBorder::SetSize(int32_t width, int32_t height) {
  width_ = width > 0 && height > 0 ? width : 0;
  height_ = width > 0 && height > 0 ? height : 0;
  cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), Cell());
}

// Cells lie row by row: with a width of 10, cell (3, 2) is entry 23. The pointer goes into cells_,
// so it must not be kept across SetSize.
const AutoBorder::Cell* AutoBorder::GetCell(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return &cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// A cell that takes no part has mask 0 and so no border. If only the neighbours above and to the
// left count, the result is 2 | 8 = 10.
uint8_t AutoBorder::NeighbourMask(int32_t x, int32_t y) const {
  if (!CellTakesPart(x, y)) return 0;
  uint8_t mask = 0;
  for (int bit = 0; bit < 8; ++bit)
    if (NeighbourCounts(x + kOffsets[bit][0], y + kOffsets[bit][1])) mask = static_cast<uint8_t>(mask | (1u << bit));
  return mask;
}

// The four sides choose the main piece or pieces, then each open diagonal adds an outer corner.
// Mask 138 (up, left, down-right) gives sides = 3, so kCornerTL, followed by kEdgeBR.
void AutoBorder::MaskToPieces(uint8_t mask, int32_t pieces[kPiecesPerCell]) {
  // Clearing all four entries matters because Render stops at the first kNone; a leftover number
  // would be drawn as an extra piece.
  for (int i = 0; i < kPiecesPerCell; ++i) pieces[i] = kNone;
  int n = 0;
  const bool up = mask & kUp, left = mask & kLeftSide, right = mask & kRightSide, down = mask & kDown;
  // These bits are numbered for the switch alone and differ from the Neighbour bits: left is 2
  // here but 8 in the mask.
  const int sides = (up ? 1 : 0) | (left ? 2 : 0) | (right ? 4 : 0) | (down ? 8 : 0);
  switch (sides) {
    case 1: pieces[n++] = kTop; break;
    case 2: pieces[n++] = kLeft; break;
    case 4: pieces[n++] = kRight; break;
    case 8: pieces[n++] = kBottom; break;
    case 1 | 2: pieces[n++] = kCornerTL; break;
    case 1 | 4: pieces[n++] = kCornerTR; break;
    case 8 | 2: pieces[n++] = kCornerBL; break;
    case 8 | 4: pieces[n++] = kCornerBR; break;
    // Opposite sides share no single piece, so two are used. Every diagonal touches one of the
    // two, so no outer corner can follow.
    case 2 | 4:
      pieces[n++] = kLeft;
      pieces[n++] = kRight;
      break;
    case 1 | 8:
      pieces[n++] = kTop;
      pieces[n++] = kBottom;
      break;
    // With three sides the last letter of the piece matches the side that is not set: up, left and
    // right together give kUShapeB.
    case 1 | 2 | 4: pieces[n++] = kUShapeB; break;
    case 8 | 2 | 4: pieces[n++] = kUShapeT; break;
    case 1 | 2 | 8: pieces[n++] = kUShapeR; break;
    case 1 | 4 | 8: pieces[n++] = kUShapeL; break;
    case 1 | 2 | 4 | 8: pieces[n++] = kClosed; break;
    default: break;
  }
  // An outer corner shows only where neither side next to the diagonal is set.
  // At most four result: one side piece leaves two diagonals open, no side piece four.
  if ((mask & kUpLeft) && !up && !left) pieces[n++] = kEdgeTL;
  if ((mask & kUpRight) && !up && !right) pieces[n++] = kEdgeTR;
  if ((mask & kDownLeft) && !down && !left) pieces[n++] = kEdgeBL;
  if ((mask & kDownRight) && !down && !right) pieces[n++] = kEdgeBR;
}

// Recomputes this cell alone; the cells around it keep their masks until they are updated
// themselves.
void AutoBorder::UpdateCell(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Cell& cell = cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  cell.mask = NeighbourMask(x, y);
  // With mask 0 the old pieces stay in the cell, so readers must test the mask before looking at
  // them.
  if (cell.mask != 0) MaskToPieces(cell.mask, cell.pieces);
}

void AutoBorder::RefreshAll() {
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) UpdateCell(x, y);
}

// Cells with the same piece share one sprite, so they all show the same frame.
void AutoBorder::Animate(float seconds) {
  for (ui::UISprite& sprite : sprites_) sprite.Animate(seconds);
}

// The table must keep the order of the Piece enum, since the number is the index: 13 is kEdgeTL
// and "edge_tl".
std::string AutoBorder::PieceName(int32_t piece) const {
  static const char* const kNames[kPieceCount] = {
      "none", "l",   "r",   "t",   "b",       "corner_tl", "corner_tr", "corner_bl", "corner_br",
      "u_l",  "u_r", "u_t", "u_b", "edge_tl", "edge_tr",   "edge_bl",   "edge_br",   "closed"};
  return piece > 0 && piece < kPieceCount ? kNames[piece] : "none";
}

// Needs prefix set beforehand, as it starts each image name: prefix "zone" and piece 5 give
// "zone_corner_tl".
void AutoBorder::LoadImages() {
  float cw = 0.0f, ch = 0.0f;
  GetCellSize(cw, ch);
  for (int32_t i = 1; i < kPieceCount; ++i) {
    const std::string name = prefix + "_" + PieceName(i);
    ui::UISprite& sprite = sprites_[i];
    sprite.LoadImage(name);
    sprite.uvMin = math::Vec2(0.0f, 0.0f);
    sprite.uvMax = math::Vec2(1.0f, 1.0f);
    sprite.animTime = 0.0f;
    sprite.Animate(0.0f);
    sprite.additive = DrawAdditive();
    // Without the cell size a piece keeps the size of its image (of one frame).
    sprite.size = SizePiecesToCell() ? math::Vec2(cw, ch) : sprite.GetSize(1.0f);
  }
}

void AutoBorder::Render(const math::Vec2& offset, uint32_t colour) {
  if (cells_.empty()) return;
  float cw = 0.0f, ch = 0.0f;
  GetCellSize(cw, ch);
  math::Vec2 origin;
  GetOrigin(origin);
  const bool sort = SortByTexture(), centre = CentrePiecesInCell();
  batch_.Clear();
  // The batch stores sprite pointers and no colour, so the colour must be on the sprites before a
  // flush.
  for (ui::UISprite& sprite : sprites_) sprite.colour = colour;
  Graphics* g = GetGraphics();
  const bool additive = DrawAdditive() && g;
  if (additive) g->SetBlendMode(true);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const Cell& cell = *GetCell(x, y);
      if (cell.mask == 0) continue;
      for (int32_t piece : cell.pieces) {
        // Used pieces come first, so the first empty entry ends the cell.
        if (piece <= 0 || piece >= kPieceCount) break;
        ui::UISprite& sprite = sprites_[piece];
        math::Vec2 p;
        GetCellPosition(x, y, p);
        p += origin;
        if (centre) p += math::Vec2((cw - sprite.size.x) / 2.0f, (ch - sprite.size.y) / 2.0f);
        // The margin of one piece size keeps pieces that cross the left or top edge: at width
        // 0.05, x = -0.03 is kept and x = -0.06 is skipped.
        if (p.x < -sprite.size.x || p.x > 1.0f || p.y < -sprite.size.y || p.y > 1.0f) continue;
        // More visible pieces than the batch holds are drawn in several flushes.
        if (batch_.IsFull()) batch_.Flush(offset, sort);
        // One sprite may be queued many times, as each entry holds its own position.
        batch_.Add(&sprite, p);
      }
    }
  }
  // Draws what is left since the last full batch. It must come before the blend mode is reset,
  // because queued pieces are only drawn in Flush.
  batch_.Flush(offset, sort);
  if (additive) g->SetBlendMode(false);
}

// An outline of tiles around a region of a grid: each cell's eight neighbours choose up to
// four border pieces, and all pieces of a frame go through one sprite batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/ui_sprite.h"

class AutoBorder {
 public:
  // Piece numbers; 0 is no piece.
  enum Piece : int32_t {
    kNone = 0,
    kLeft,
    kRight,
    kTop,
    kBottom,
    kCornerTL,
    kCornerTR,
    kCornerBL,
    kCornerBR,
    kUShapeL,
    kUShapeR,
    kUShapeT,
    kUShapeB,
    kEdgeTL,
    kEdgeTR,
    kEdgeBL,
    kEdgeBR,
    kClosed,
  };
  static constexpr int32_t kPieceCount = 18;  // index 0 unused
  static constexpr int32_t kPiecesPerCell = 4;

  // Neighbour mask bits, x to the right and y downward.
  enum Neighbour : uint8_t {
    kUpLeft = 1 << 0,
    kUp = 1 << 1,
    kUpRight = 1 << 2,
    kLeftSide = 1 << 3,
    kRightSide = 1 << 4,
    kDownLeft = 1 << 5,
    kDown = 1 << 6,
    kDownRight = 1 << 7,
  };

  struct Cell {
    uint8_t mask = 0;
    int32_t pieces[kPiecesPerCell] = {0, 0, 0, 0};  // used ones first
  };

  AutoBorder();
  virtual ~AutoBorder();
  AutoBorder(const AutoBorder&) = delete;
  AutoBorder& operator=(const AutoBorder&) = delete;

  virtual void SetSize(int32_t width, int32_t height);
  virtual void UpdateCell(int32_t x, int32_t y);
  virtual void Animate(float seconds);
  virtual void Render(const math::Vec2& offset, uint32_t colour);
  virtual bool SortByTexture() const { return false; }
  virtual bool DrawAdditive() const { return false; }
  virtual bool SizePiecesToCell() const { return true; }
  virtual bool CentrePiecesInCell() const { return false; }
  virtual void GetOrigin(math::Vec2& out) const { out = math::Vec2(0.0f, 0.0f); }
  virtual void LoadImages();
  virtual bool CellTakesPart(int32_t x, int32_t y) const = 0;
  // Asked also of coordinates outside the grid (-1, width, height).
  virtual bool NeighbourCounts(int32_t x, int32_t y) const = 0;
  virtual void GetCellSize(float& width, float& height) const = 0;
  virtual void GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const = 0;
  virtual std::string PieceName(int32_t piece) const;

  void RefreshAll();
  uint8_t NeighbourMask(int32_t x, int32_t y) const;
  static void MaskToPieces(uint8_t mask, int32_t pieces[kPiecesPerCell]);

  const Cell* GetCell(int32_t x, int32_t y) const;
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  ui::UISprite& PieceSprite(int32_t piece) { return sprites_[piece]; }

  std::string prefix;  // set by the derived outline before LoadImages

 private:
  SpriteBatch batch_;
  ui::UISprite sprites_[kPieceCount];
  std::vector<Cell> cells_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

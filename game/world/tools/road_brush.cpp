// The road and jetty tool: an L-shaped path dragged from a start tile, roads on land and
// jetties on water, paid per tile and refused unless it joins the workshops' road network.
#include <algorithm>
#include <cstdlib>

#include "engine/sprites/sprite_batch.h"
#include "game/buildings/building.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/shell/cursor.h"
#include "game/world/glade.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"

namespace {

// DrawPiece indexes the loaded images by the value of Piece, so both name tables must keep the
// order of that enum.
constexpr const char* kRoadPieceNames[VDARoadBrush::kPieceCount] = {
    "road_h_1", "road_v_1", "road_tl", "road_tr", "road_bl", "road_br", "road_lx", "road_rx", "road_tx", "road_bx"};
constexpr const char* kJettyPieceNames[VDARoadBrush::kPieceCount] = {
    "jetty_h", "jetty_v", "jetty_tl", "jetty_tr", "jetty_bl", "jetty_br", "jetty_lx", "jetty_rx", "jetty_tx", "jetty_bx"};
constexpr uint32_t kPreviewColour = 0x96FFFFFFu;
constexpr size_t kOverlayLimit = 1000;

int32_t Sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int32_t RoadCost() { return GetConstant().GetInt("RoadCost"); }
int32_t JettyCost() { return GetConstant().GetInt("JettyCost"); }

}  // namespace

// Outside the editor an island without a workshop has nothing a road could join, so the brush
// prompts the player and is done at once. The editor skips this test, as it skips payment and the
// connection test in Apply.
VDARoadBrush::VDARoadBrush(VDAGlade* owner) : VDABrush(owner, "RoadBrush") {
  kind = kBrushRoad;
  const std::string prefix = island->RoadPrefix();
  for (int32_t i = 0; i < kPieceCount; ++i) {
    roadPieces_[static_cast<size_t>(i)].LoadImage(prefix + kRoadPieceNames[i]);
    jettyPieces_[static_cast<size_t>(i)].LoadImage(kJettyPieceNames[i]);
  }
  darkTile_.LoadImage("dark_tile");
  costText_ = std::make_unique<VDAStaticTextFX>("", "smallfont");
  VDACursor::Instance().Request(kCursorBuild, false);
  if (!island->IsEditorOpen()) {
    std::vector<VDABuilding*> workshops;
    island->GetBuildingsOfType(kBuildingWorkshop, workshops, true);
    if (workshops.empty()) {
      ShowToolPrompt("ROAD_MUST_BE_CONNECTED");
      done = true;
    }
  }
}

VDARoadBrush::~VDARoadBrush() = default;

// Walkable ground that is not beach, or water. A position off the map gives false, so after this
// test Apply can use the tile without checking for null.
bool VDARoadBrush::CanTakePiece(int32_t x, int32_t y) {
  const VDATile* t = island->GetTile(x, y);
  return t && ((t->kind == kTileWalk && !t->beach) || t->kind == kTileWater);
}

// Tiles that IsConnected treats as part of the network already, walkable beach and walk-on
// buildings included. It asks this before CanTakePiece, so a tile that meets both tests counts as
// a way.
bool VDARoadBrush::IsExistingWay(int32_t x, int32_t y) {
  const VDATile* t = island->GetTile(x, y);
  if (!t) return false;
  if (t->kind == kTileRoad || t->kind == kTileJetty || (t->kind == kTileWalk && t->beach)) return true;
  const VDABuilding* b = island->GetBuildingAt(x, y);
  return b && b->walkOn;
}

// Relies on the counts left by the last BuildPath. Three land and two water tiles cost 3 *
// RoadCost + 2 * JettyCost; beach and existing roads or jetties add nothing.
int32_t VDARoadBrush::PathCost() const { return RoadCost() * landTiles + JettyCost() * waterTiles; }

void VDARoadBrush::OnMouseDown() {
  dragging = true;
  firstAxis = kAxisNone;
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    startX = endX = x;
    startY = endY = y;
  }
}

void VDARoadBrush::SetMousePos(const math::Vec2& position) {
  VDABrush::SetMousePos(position);
  int32_t x = 0, y = 0;
  if (!TileUnderPointer(x, y) || (x == endX && y == endY)) return;
  endX = x;
  endY = y;
  if (dragging) BuildPath();
}

void VDARoadBrush::Update(float dt) {
  for (ui::UISprite& s : roadPieces_) s.Animate(dt);
  darkTile_.Animate(dt);
  VDABrush::Update(dt);
  VDACursor::Instance().Request(kCursorBuild, false);
}

// Lists the tiles of the L from start to end, each with its piece, and recounts the paid tiles.
// From (2,2) to (5,3), dx is 3 and dy is 1, so it runs horizontally first: a left end at (2,2),
// straight pieces at (3,2) and (4,2), a top right corner at (5,2) and a bottom end at (5,3).
void VDARoadBrush::BuildPath() {
  path.clear();
  landTiles = waterTiles = 0;
  const int32_t dx = std::abs(startX - endX), dy = std::abs(startY - endY);
  // The first axis is kept between calls during a drag, so the bend does not jump from one corner
  // to the other as the pointer moves. Coming back to the start tile lets the next movement choose
  // again.
  if (dx == 0 && dy == 0) firstAxis = kAxisNone;
  auto count = [this](int32_t x, int32_t y) {
    const VDATile* t = island->GetTile(x, y);
    if (!t || t->beach) return;
    if (t->kind == kTileWalk) ++landTiles;
    if (t->kind == kTileWater) ++waterTiles;
  };
  if (firstAxis == kAxisNone) {
    if (dx > dy) {
      firstAxis = kAxisHorizontal;
    } else if (dx < dy) {
      firstAxis = kAxisVertical;
    } else if (dx == 0) {
      path.push_back(Step{startX, startY, Piece::kHorizontal});
      count(startX, startY);
      return;
    } else {
      // On an exact diagonal neither side is longer, so the tile above or below the start decides:
      // vertical if a piece fits there, otherwise horizontal.
      firstAxis = CanTakePiece(startX, startY + Sign(endY - startY)) ? kAxisVertical : kAxisHorizontal;
    }
  }
  const bool wentRight = startX < endX, wentDown = startY < endY;
  bool horizontal = firstAxis == kAxisHorizontal;
  int32_t x = startX, y = startY;
  // The walk covers at most every tile of the L once; the bound only guards against a fault.
  const int32_t limit = dx + dy + 2;
  for (int32_t n = 0; n < limit; ++n) {
    Piece piece = horizontal ? Piece::kHorizontal : Piece::kVertical;
    // The first tile gets an end named for the side it closes, so a path heading right starts with
    // the left end. If the path also bends here, the corner below replaces it.
    if (n == 0) {
      if (horizontal)
        piece = endX <= x ? Piece::kEndRight : Piece::kEndLeft;
      else
        piece = endY <= y ? Piece::kEndBottom : Piece::kEndTop;
    }
    int32_t nx = x, ny = y;
    bool last = false;
    if (horizontal) {
      // The end column is reached: stop if the row matches too, otherwise turn. Corners are named
      // for their place in the L, so right and then down bends at the top right.
      if (x == endX) {
        if (y == endY) {
          last = true;
          piece = wentRight ? Piece::kEndRight : Piece::kEndLeft;
        } else if (endY > y) {
          piece = wentRight ? Piece::kCornerTopRight : Piece::kCornerTopLeft;
          ny = y + 1;
          horizontal = false;
        } else {
          piece = wentRight ? Piece::kCornerBottomRight : Piece::kCornerBottomLeft;
          ny = y - 1;
          horizontal = false;
        }
      } else {
        nx = x + Sign(endX - x);
      }
    } else {
      if (y == endY) {
        if (x == endX) {
          last = true;
          piece = wentDown ? Piece::kEndBottom : Piece::kEndTop;
        } else if (endX > x) {
          piece = wentDown ? Piece::kCornerBottomLeft : Piece::kCornerTopLeft;
          nx = x + 1;
          horizontal = true;
        } else {
          piece = wentDown ? Piece::kCornerBottomRight : Piece::kCornerTopRight;
          nx = x - 1;
          horizontal = true;
        }
      } else {
        ny = y + Sign(endY - y);
      }
    }
    path.push_back(Step{x, y, piece});
    count(x, y);
    if (last) return;
    x = nx;
    y = ny;
  }
}

bool VDARoadBrush::TouchesWorkshops(int32_t x, int32_t y) {
  std::vector<VDABuilding*> workshops;
  island->GetBuildingsOfType(kBuildingWorkshop, workshops, true);
  for (VDABuilding* w : workshops)
    if (w->IsBorderTileConnected(x, y)) return true;
  return false;
}

// Walks the path in order. touches means the present stretch has met a workshop, linked that a way
// or workshop was found at the last tile searched, and chained that both hold, so later free tiles
// need no search. The join may come anywhere: a path that starts on a connected road is chained
// from its first tile, while one that starts in open land can still pass on its last.
bool VDARoadBrush::IsConnected() {
  bool touches = false, linked = false, chained = false, restart = true;
  static constexpr int32_t kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (const Step& s : path) {
    if (IsExistingWay(s.x, s.y)) {
      if (!touches) touches = TouchesWorkshops(s.x, s.y);
      linked = chained = touches;
      restart = false;
    } else if (!CanTakePiece(s.x, s.y)) {
      // A stretch that runs into an obstacle must be linked by then, or the whole path is refused.
      // restart is true while no stretch has begun, so an obstacle at the start or right after
      // another one does not fail here.
      if (!restart && !linked) return false;
      // The path starts over after an obstacle.
      touches = chained = false;
      restart = true;
    } else {
      restart = false;
      if (chained) continue;
      linked = false;
      for (const auto& d : kNeighbours) {
        const int32_t nx = s.x + d[0], ny = s.y + d[1];
        if (IsExistingWay(nx, ny)) {
          linked = true;
          if (!touches) touches = TouchesWorkshops(s.x, s.y);
          if (touches) {
            chained = true;
            break;
          }
        } else if (!touches) {
          const VDABuilding* b = island->GetBuildingAt(nx, ny);
          if (b && b->type == kBuildingWorkshop) {
            touches = linked = chained = true;
            break;
          }
        }
      }
      chained = linked && touches;
    }
  }
  // An obstacle clears touches, so a path that ends on one is refused, and so is an empty path.
  return linked && touches;
}

void VDARoadBrush::DrawPiece(const Step& step) {
  const VDATile* t = island->GetTile(step.x, step.y);
  if (!t || t->beach) return;
  const size_t i = static_cast<size_t>(step.piece);
  if (t->kind == kTileWalk)
    DrawOnTile(roadPieces_[i], step.x, step.y, kPreviewColour);
  else if (t->kind == kTileWater)
    DrawOnTile(jettyPieces_[i], step.x, step.y, kPreviewColour);
}

// Reads the tile under the pointer again each frame, so the end follows it even when no
// SetMousePos call came in between.
void VDARoadBrush::Render(const math::Vec2& camera) {
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    endX = x;
    endY = y;
  }
  if (!dragging) {
    DrawPiece(Step{endX, endY, Piece::kHorizontal});
  } else {
    BuildPath();
    for (const Step& s : path) DrawPiece(s);
  }
  if (island->IsEditorOpen()) return;
  const int32_t cost = PathCost();
  costText_->ShowMoney(cost, false);
  costText_->SetPosition(pointer + camera - math::Vec2(0.0f, island->TileSize().y), math::Vec2(0.5f, 0.1f));
  costText_->Render(camera, island->GoldCount() < cost ? 0xFFFF0000u : 0xFFFFFFFFu);
}

// Both ends of the range are included. Beach is darkened, while existing roads and jetties stay
// bright although no new piece fits there. Once the batch holds the limit, the remaining tiles are
// left as they are.
void VDARoadBrush::RenderTileOverlay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpriteBatch& batch) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      if (static_cast<size_t>(batch.Count()) >= kOverlayLimit) return;
      const VDATile* t = island->GetTile(x, y);
      if (!t) continue;
      const bool clear = (t->kind == kTileWalk && !t->beach) || t->kind == kTileRoad || t->kind == kTileWater ||
                         t->kind == kTileJetty;
      if (clear) continue;
      const math::Vec2 size = darkTile_.GetSize(1.0f);
      // The batch draws a sprite at its own size, which loading the image leaves unset.
      darkTile_.size = size;
      batch.Add(&darkTile_, island->TileToWorld(x, y) + (island->TileSize() - size) * 0.5f);
    }
}

// Without a drag the start moves under the pointer, where SetMousePos and Render put the end,
// which gives a path of one piece. Both refusals clear the drag and the axis so the next attempt
// begins afresh; too little gold is refused without a prompt.
void VDARoadBrush::Apply() {
  if (!dragging) {
    int32_t x = 0, y = 0;
    if (TileUnderPointer(x, y)) {
      startX = x;
      startY = y;
    }
  }
  BuildPath();
  const bool editor = island->IsEditorOpen();
  if (!editor) {
    if (island->GoldCount() < PathCost()) {
      firstAxis = kAxisNone;
      dragging = false;
      return;
    }
    if (!IsConnected()) {
      dragging = false;
      firstAxis = kAxisNone;
      ShowToolPrompt("ROAD_MUST_BE_CONNECTED");
      return;
    }
  }
  for (const Step& s : path) {
    if (!CanTakePiece(s.x, s.y)) continue;
    // Read before SetTileKind changes the tile, because the price depends on what was there.
    const bool water = island->GetTile(s.x, s.y)->kind == kTileWater;
    island->SetTileKind(s.x, s.y, water ? kTileJetty : kTileRoad, !editor);
    if (!editor) {
      const int32_t price = water ? JettyCost() : RoadCost();
      island->Resources().DecreaseResource("Gold", price);
      island->AddRoadExpense(price);
    }
  }
  // One tile wider on each side, so the neighbours of the new pieces are refreshed too.
  island->UpdateTileSprites(std::min(startX, endX) - 1, std::min(startY, endY) - 1, std::max(startX, endX) + 1,
                            std::max(startY, endY) + 1);
  dragging = false;
  firstAxis = kAxisNone;
  econ::QueueSound(kSoundRoadPlaced);
  island->RoadNetwork().Invalidate(true, true);
  if (!editor) island->OnMapChanged(true, true);
}

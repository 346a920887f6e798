/*
 * Draws an outline around a building's footprint in two passes, and a bar filled to a given
 * fraction. The outline's stage decides whether it is drawn: SetStage sets it from outside, and
 * Advance carries it over the two passing stages. DrawBack places the pieces behind the building
 * and DrawFront those before it, so the building itself belongs between the two calls. Both passes
 * share the front sprite, which DrawPiece moves and renders anew for each tile.
 */
#include "game/buildings/scaffolding.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "game/world/glade_view.h"
#include "game/world/map_object.h"

namespace {

bool CreatePiece(ui::UISprite& sprite, const char* name) {
  return sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

}  // namespace

VDAScaffolding::VDAScaffolding(VDAObject* building) : building_(building) {
  CreatePiece(front, "yellowline_front");
  CreatePiece(left, "yellowline_left");
  CreatePiece(right, "yellowline_right");
}

VDAScaffolding::~VDAScaffolding() = default;

// Only the two passing stages move on; kNew, kStanding and kGone answer false and stay until
// SetStage changes them.
bool VDAScaffolding::Advance() {
  if (stage_ == kPutUp) {
    stage_ = kStanding;
    return true;
  }
  if (stage_ == kTakenDown) {
    stage_ = kGone;
    return true;
  }
  return false;
}

void VDAScaffolding::GetState(int32_t& stage, int32_t& a, int32_t& b) const {
  stage = stage_;
  a = 0;
  b = 0;
}

void VDAScaffolding::SetStage(int32_t value) {
  if (value < kNew || value > kGone) {
    LOG_WARNING("Scaffolding stage " << value << " is unknown; taken as standing");
    value = kStanding;
  }
  stage_ = value;
}

void VDAScaffolding::Animate(float dt) {
  front.Animate(dt);
  left.Animate(dt);
  right.Animate(dt);
}

void VDAScaffolding::DrawPiece(ui::UISprite& piece, int32_t column, int32_t row) {
  GladeView* glade = building_ ? building_->glade : nullptr;
  if (!glade) return;
  const math::Vec2 tile = glade->TileToWorld(column, row);
  const math::Vec2 ts = glade->TileSize();
  const math::Vec2 camera = glade->CameraPosition();
  // Centred across the tile, standing on its lower edge.
  piece.position = math::Vec2(tile.x + (ts.x - piece.size.x) * 0.5f - camera.x, tile.y + ts.y - piece.size.y - camera.y);
  piece.Render();
}

// For a footprint of 2 by 3 tiles at column 5, row 7, the front pieces go on row 6 at columns 6
// and 5, then the right pieces on column 6 at rows 7 to 9.
void VDAScaffolding::DrawBack() {
  if (!Shown() || !building_) return;
  const int32_t x0 = building_->tileX, y0 = building_->tileY;
  const int32_t lastColumn = x0 + building_->width - 1, lastRow = y0 + building_->height - 1;
  for (int32_t x = lastColumn; x >= x0; --x) DrawPiece(front, x, y0 - 1);
  for (int32_t y = y0; y <= lastRow; ++y) DrawPiece(right, lastColumn, y);
}

void VDAScaffolding::DrawFront() {
  if (!Shown() || !building_) return;
  const int32_t x0 = building_->tileX, y0 = building_->tileY;
  const int32_t lastColumn = x0 + building_->width - 1, lastRow = y0 + building_->height - 1;
  for (int32_t y = y0; y <= lastRow; ++y) DrawPiece(left, x0, y);
  for (int32_t x = lastColumn; x >= x0; --x) DrawPiece(front, x, lastRow);
}

VDAProgressBar::VDAProgressBar(const char* fullName, const char* emptyName) {
  CreatePiece(full, fullName);
  CreatePiece(empty, emptyName);
  size = empty.size;
}

void VDAProgressBar::SetFraction(float value) {
  if (!(value > 0.0f)) value = 0.0f;  // NaN included
  fraction_ = value > 1.0f ? 1.0f : value;
}

void VDAProgressBar::Animate(float dt) {
  empty.Animate(dt);
  full.Animate(dt);
}

void VDAProgressBar::Render(const math::Vec2& camera) {
  const math::Vec2 centre = position - camera;
  empty.position = centre - empty.size * 0.5f;
  empty.Render();
  if (fraction_ <= 0.0f) return;
  full.position = centre - full.size * 0.5f;
  // Only the clip edge moves, so the picture is cut and not squeezed: a full sprite 100 wide at x
  // 200 with fraction 0.25 is shown up to x 225.
  const math::Vec2 clipMax(full.position.x + full.size.x * fraction_, full.position.y + full.size.y);
  full.RenderClipped(full.position, clipMax);
}

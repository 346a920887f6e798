// The field tools (till, plant, uproot), which work on a dragged rectangle of tiles, and the
// action tools, which last while something is selected.
#include <algorithm>

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/shell/cursor.h"
#include "game/world/glade.h"
#include "game/world/tools/brush.h"

namespace {

constexpr uint32_t kFaded = 0x96FFFFFFu;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rectangle

void VDAFieldBrush::OnMouseDown() {
  dragging = true;
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    startX = currentX = x;
    startY = currentY = y;
  }
}

void VDAFieldBrush::Rect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  x0 = std::min(startX, currentX);
  x1 = std::max(startX, currentX);
  y0 = std::min(startY, currentY);
  y1 = std::max(startY, currentY);
}

void VDAFieldBrush::ReleaseRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
  // A release without a press covers the tile under the pointer up to the last one drawn.
  int32_t x = 0, y = 0;
  if (!dragging && TileUnderPointer(x, y)) {
    startX = x;
    startY = y;
  }
  Rect(x0, y0, x1, y1);
}

void VDAFieldBrush::Render(const math::Vec2& /*camera*/) {
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    currentX = x;
    currentY = y;
  }
  if (!dragging) {
    DrawTile(currentX, currentY);
    return;
  }
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Rect(x0, y0, x1, y1);
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) DrawTile(tx, ty);
}

// ---------------------------------------------------------------------------------------------
// Till

VDATillBrush::VDATillBrush(VDAGlade* owner) : VDAFieldBrush(owner, "TillBrush") {
  kind = kBrushTill;
  untilled_.LoadImage("untilledground");
}

void VDATillBrush::Update(float dt) {
  VDABrush::Update(dt);
  untilled_.Animate(dt);
}

void VDATillBrush::DrawTile(int32_t x, int32_t y) {
  const VDATile* t = island->GetTile(x, y);
  if (!t || t->kind != kTileWalk) return;
  untilled_.size = untilled_.GetSize(1.0f);
  untilled_.position = island->TileToWorld(x, y) - island->CameraPosition();
  untilled_.colour = kFaded;
  untilled_.Render();
}

void VDATillBrush::Apply() {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ReleaseRect(x0, y0, x1, y1);
  const bool editor = island->IsEditorOpen();
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const VDATile* t = island->GetTile(x, y);
      if (t && t->kind == kTileWalk) island->SetTileKind(x, y, kTileTillMarked, !editor);
    }
  island->ApplyTillArea(x0, y0, x1, y1);
  done = true;
}

// ---------------------------------------------------------------------------------------------
// Uproot

VDAUprootBrush::VDAUprootBrush(VDAGlade* owner) : VDAFieldBrush(owner, "uproot") { kind = kBrushUproot; }

void VDAUprootBrush::DrawTile(int32_t x, int32_t y) { DrawOnTile(invalidTile, x, y, kFaded); }

void VDAUprootBrush::Flag(int32_t x, int32_t y) {
  VDATile* t = island->GetTile(x, y);
  if (!t) return;
  if (t->object || t->kind == kTileTilledField) {
    t->marked = 1;
    t->edited = 1;
  } else if (t->kind == kTileTillMarked) {
    t->kind = kTileWalk;
    t->edited = 1;
  }
}

void VDAUprootBrush::Apply() {
  if (!dragging) OnMouseDown();
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    currentX = x;
    currentY = y;
  }
  dragging = false;
  if (startX == currentX && startY == currentY) {
    Flag(startX, startY);
    island->ApplyUprootArea(startX, startY, startX, startY);
    return;  // a single tile keeps the tool for the next click
  }
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  Rect(x0, y0, x1, y1);
  for (int32_t ty = y0; ty <= y1; ++ty)
    for (int32_t tx = x0; tx <= x1; ++tx) Flag(tx, ty);
  island->ApplyUprootArea(x0, y0, x1, y1);
  done = true;
}

// ---------------------------------------------------------------------------------------------
// Plant

VDAPlantBrush::VDAPlantBrush(VDAGlade* owner, const std::string& crop) : VDAFieldBrush(owner, crop) {
  kind = kBrushPlant;
  MakePreview();
}

VDAPlantBrush::~VDAPlantBrush() = default;

void VDAPlantBrush::MakePreview() {
  preview_.reset();
  if (IslandPlants* plants = island->InputLinks().plants) preview_ = plants->MakePreview(name);
  if (!preview_) LOG_WARNING("No plant " << name << " to plant");
}

void VDAPlantBrush::Update(float dt) {
  VDABrush::Update(dt);
  if (preview_) preview_->Update(dt);
}

void VDAPlantBrush::DrawTile(int32_t x, int32_t y) {
  const VDATile* t = island->GetTile(x, y);
  if (preview_ && t && t->kind == kTileTilledField && !t->object) {
    preview_->tileX = x;
    preview_->tileY = y;
    preview_->Render(island->CameraPosition());
  } else {
    DrawOnTile(invalidTile, x, y);
  }
}

void VDAPlantBrush::Apply() {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ReleaseRect(x0, y0, x1, y1);
  IslandPlants* plants = island->InputLinks().plants;
  for (int32_t x = x0; x <= x1; ++x)
    for (int32_t y = y0; y <= y1; ++y) {
      const VDATile* t = island->GetTile(x, y);
      if (!t || t->kind != kTileTilledField || t->object || !preview_ || !plants) continue;
      plants->PlantOn(std::move(preview_), x, y);
      MakePreview();
    }
  done = true;
}

// ---------------------------------------------------------------------------------------------
// Actions

// The cursor requests last one frame each; nothing is held that outlives the tool.
VDAActionBrush::~VDAActionBrush() = default;

bool VDAActionBrush::HasTargets() const { return !island->SelectionList().empty(); }

void VDAActionBrush::Update(float dt) {
  VDABrush::Update(dt);
  if (HasTargets())
    Continue();
  else
    done = true;
}

VDAActionChopWood::VDAActionChopWood(VDAGlade* owner) : VDAActionBrush(owner, "Action_ChopWood") {
  kind = kBrushChopWood;
}

// The building under the pointer is only looked at: chopping gives nothing yet.
void VDAActionChopWood::Apply() {
  int32_t x = 0, y = 0;
  looked = TileUnderPointer(x, y) ? island->GetBuildingAt(x, y) : nullptr;
  done = true;
}

VDAActionHarvest::VDAActionHarvest(VDAGlade* owner) : VDAActionBrush(owner, "Action_Harvest") {
  kind = kBrushHarvest;
}

// The plant under the pointer is only looked at: harvesting gives nothing yet.
void VDAActionHarvest::Apply() {
  int32_t x = 0, y = 0;
  const VDATile* t = TileUnderPointer(x, y) ? island->GetTile(x, y) : nullptr;
  looked = t ? t->object : nullptr;
  done = true;
}

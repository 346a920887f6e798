// The field tools (till, plant, uproot), which work on a dragged rectangle of tiles, and the
// action tools, which last while something is selected.
#include <algorithm>

#include "engine/core/base/log/log.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/shell/cursor.h"
#include "game/world/glade.h"
#include "game/world/trash.h"
#include "game/world/tools/brush.h"

namespace {

constexpr uint32_t kFaded = 0x96FFFFFFu;
// A crop can be picked from its fifth stage on and starts again from its third.
constexpr int32_t kHarvestStage = 4;
constexpr int32_t kRegrowStage = 2;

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

void VDAFieldBrush::SetMousePos(const math::Vec2& position) {
  VDABrush::SetMousePos(position);
  int32_t x = 0, y = 0;
  if (TileUnderPointer(x, y)) {
    currentX = x;
    currentY = y;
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
    island->Graph().TilesMayHaveChanged();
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

// Grown vegetation under the pointer is felled at once, free of charge, and gives a Wood for
// each tile it stood on as far as the Wood store has room; anything else is only looked at.
void VDAActionChopWood::Apply() {
  int32_t x = 0, y = 0;
  looked = TileUnderPointer(x, y) ? island->GetBuildingAt(x, y) : nullptr;
  done = true;
  auto* tree = dynamic_cast<VDABuildingJungle*>(looked);
  if (!tree || !tree->IsComplete()) return;
  const int64_t wood = static_cast<int64_t>(std::max(1, tree->width)) * std::max(1, tree->height);
  tree->RecordChange();
  if (!tree->Destroy()) return;
  looked = nullptr;
  island->Resources().IncreaseResourceToMax("Wood", wood);
  econ::QueueSound(kSoundDemolish);
}

VDAActionHarvest::VDAActionHarvest(VDAGlade* owner) : VDAActionBrush(owner, "Action_Harvest") {
  kind = kBrushHarvest;
}

// A grown crop under the pointer gives one of its resource and grows back from its young stage;
// a seed or a young plant is only looked at.
void VDAActionHarvest::Apply() {
  int32_t x = 0, y = 0;
  const VDATile* t = TileUnderPointer(x, y) ? island->GetTile(x, y) : nullptr;
  looked = t ? t->object : nullptr;
  done = true;
  auto* plant = dynamic_cast<VDAPlant*>(looked);
  if (!plant || plant->seed || plant->stage < kHarvestStage) return;
  // A full store keeps the crop on its field for later.
  econ::QueueSound(HarvestPlant(*island, looked) ? kSoundHarvest : kSoundInvalid);
}

bool HarvestPlant(VDAGlade& island, VDAObject* object) {
  auto* plant = dynamic_cast<VDAPlant*>(object);
  if (!plant || plant->seed || plant->stage < kHarvestStage || !plant->resource) return false;
  if (!island.Resources().IncreaseResource(plant->resource->Name, 1)) return false;
  plant->stage = kRegrowStage;
  plant->stageTimer.duration = plant->stageTimer.remaining = plant->resource->Stage[kRegrowStage];
  return true;
}

void TurnFieldMarks(VDAGlade& island) {
  const int32_t w = island.GridWidth(), h = island.GridHeight();
  VDATile* tiles = island.Tiles();
  if (!tiles || w <= 0 || h <= 0) return;
  // Every time unit, and mostly nothing is marked: the grid is read straight, not tile by tile
  // through the island. Turning a mark changes tiles' kinds, never where the grid lies.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      VDATile* t = tiles + (static_cast<int64_t>(y) * w + x);
      if (t->kind == kTileTillMarked) {
        island.SetTileKind(x, y, kTileTilledField, true);
      } else if (t->kind == kTileTilledField && t->marked) {
        // A field flagged for uprooting loses its crop (which stood still meanwhile) and goes
        // back to plain land.
        if (t->object && !island.RemovePlantAt(x, y)) continue;
        t->marked = 0;
        island.SetTileKind(x, y, kTileWalk, true);
      }
    }
}

// The island's world pass: the backdrops below, the ground in three sprite batches, the staffing
// outlines, the objects in depth order with their overlays, the feedback, the backdrops above.
#include <algorithm>
#include <string>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/render/graphics.h"
#include "engine/sprites/sprite_batch.h"
#include "engine/sprites/ui_sprite.h"
#include "game/buildings/building.h"
#include "game/economy/game_mode.h"
#include "game/shell/constants.h"
#include "game/world/glade.h"
#include "game/world/object_selection.h"
#include "game/world/path_graph.h"
#include "game/world/road_shapes.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"

namespace {

enum GroundBatch { kRoadBatch = 0, kMarkerBatch = 1, kBrushBatch = 2 };

// The staffing outline's colour by service level (ARGB).
uint32_t ServiceColour(int32_t level) {
  switch (level) {
    case 1: return 0xFFFF0000u;
    case 2: return 0xFFFFFF00u;
    case 3: return 0xFF00FF00u;
    default: return 0xFFFFFFFFu;
  }
}

}  // namespace

ui::UISprite* VDAGlade::GroundSprite(const std::string& name) {
  auto it = groundSprites_.find(name);
  if (it != groundSprites_.end()) return it->second.get();
  // Loaded once, and kept (empty) when the image is missing, so a hole is logged once.
  auto sprite = std::make_unique<ui::UISprite>();
  sprite->Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  ui::UISprite* out = sprite.get();
  groundSprites_.emplace(name, std::move(sprite));
  return out;
}

void VDAGlade::QueueCentred(int32_t batch, ui::UISprite* sprite, int32_t x, int32_t y) {
  SpriteBatch& b = *groundBatches_[static_cast<size_t>(batch)];
  // A full batch drops the rest of the frame's pieces of its kind.
  if (b.IsFull()) return;
  if (!sprite->HasImage()) return;
  const math::Vec2 size = sprite->GetSize(1.0f);
  const math::Vec2 p = TileToWorld(x, y);
  b.Add(sprite, math::Vec2(p.x + (tileSize_.x - size.x) * 0.5f, p.y + (tileSize_.y - size.y) * 0.5f));
}

void VDAGlade::VisibleRange(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  const float tw = tileSize_.x > 0.0f ? tileSize_.x : 1.0f, th = tileSize_.y > 0.0f ? tileSize_.y : 1.0f;
  x0 = std::clamp(static_cast<int32_t>(camera_.x / tw), 0, std::max(0, width_ - 1));
  y0 = std::clamp(static_cast<int32_t>(camera_.y / th), 0, std::max(0, height_ - 1));
  x1 = std::clamp(static_cast<int32_t>((camera_.x + 1.0f) / tw), 0, std::max(0, width_ - 1));
  y1 = std::clamp(static_cast<int32_t>((camera_.y + 1.0f) / th), 0, std::max(0, height_ - 1));
}

void VDAGlade::RenderGround() {
  for (auto& b : groundBatches_)
    if (!b) b = std::make_unique<SpriteBatch>();
  const VDAConstants& constants = GetConstant();
  const bool editing = IsEditorOpen();
  const int32_t level = PlayerLevel();
  // A placing tool shows where the land is worth more.
  const bool markers = renderSpecialTiles_ || editing || (brush_ && brush_->ShowsTileOverlays());
  const bool prime = editing || level >= constants.Int(kPrimeLandMinLevel);
  const bool eco = editing || level >= constants.Int(kEcoLandMinLevel);
  const bool decor = editing || level >= constants.Int(kDecorBonusMinLevel);
  for (auto& b : groundBatches_) b->Clear();
  if (width_ <= 0 || height_ <= 0) return;
  int32_t x0, y0, x1, y1;
  VisibleRange(x0, y0, x1, y1);
  const std::string prefix = RoadPrefix();
  if (prefix != groundPiecesPrefix_ || roadPieces_.empty()) {
    groundPiecesPrefix_ = prefix;
    roadPieces_.assign(static_cast<size_t>(kRoadShapeCount * kGroundVariants), nullptr);
    jettyPieces_.assign(static_cast<size_t>(kRoadShapeCount), nullptr);
  }
  ui::UISprite* primeTile = markers ? GroundSprite("prime_tile") : nullptr;
  ui::UISprite* ecoTile = markers ? GroundSprite("eco_tile") : nullptr;
  ui::UISprite* decorTile = markers ? GroundSprite("decor_tile") : nullptr;
  // Fields and land set aside for tilling are the player's work: they show whatever tool is held.
  ui::UISprite* fieldTile = GroundSprite("tilledground");
  ui::UISprite* markedTile = GroundSprite("untilledground");
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x1; x >= x0; --x) {
      const VDATile& t = tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
      const int32_t shape = RoadShape(x, y);
      const bool piece = shape >= 0 && shape < kRoadShapeCount;
      if (t.kind == kTileRoad && piece) {
        int32_t variant = GroundVariant(x, y);
        if (variant < 0 || variant >= kGroundVariants) variant = 0;  // as the piece's name takes it
        ui::UISprite*& sprite = roadPieces_[static_cast<size_t>(shape * kGroundVariants + variant)];
        if (!sprite) sprite = GroundSprite(RoadSpriteName(prefix, shape, variant));
        QueueCentred(kRoadBatch, sprite, x, y);
      } else if (t.kind == kTileJetty && piece) {
        ui::UISprite*& sprite = jettyPieces_[static_cast<size_t>(shape)];
        if (!sprite) sprite = GroundSprite(JettySpriteName(shape));
        QueueCentred(kRoadBatch, sprite, x, y);
      } else if (t.kind == kTileTilledField) {
        QueueCentred(kRoadBatch, fieldTile, x, y);
      } else if (t.kind == kTileTillMarked) {
        QueueCentred(kMarkerBatch, markedTile, x, y);
      } else if ((t.kind == kTileWalk || t.kind == kTileWater) && markers) {
        if (t.prime && prime)
          QueueCentred(kMarkerBatch, primeTile, x, y);
        else if (t.eco && eco)
          QueueCentred(kMarkerBatch, ecoTile, x, y);
        else if (t.decorValue > 0 && decor)
          QueueCentred(kMarkerBatch, decorTile, x, y);
      }
    }
  if (brush_) brush_->RenderTileOverlay(x0, y0, x1, y1, *groundBatches_[kBrushBatch]);
  for (auto& b : groundBatches_) b->Flush(camera_, false);
  // The sea, the ground and its roads stay as they are while the camera and the roads do: a
  // renderer may put back the copy of them it kept rather than draw them again.
  if (Graphics* g = GetGraphics()) g->EndBackdrop();
  if (brush_) brush_->RenderPreview(x0, y0, x1, y1);
}

void VDAGlade::Render() {
  ProfileScope profile("IslandDraw");
  Graphics* g = GetGraphics();
  const int32_t drawCallsBefore = g ? g->DeviceDrawsThisFrame() : 0;
  // Where the level's own ground covers the whole view, the sea under it would only be painted over.
  if (levelScene_->TilesCoverScreen(1.0f))
    environmentScene_->DrawBelowHidden(1.0f);
  else
    environmentScene_->DrawBelow(1.0f);
  levelScene_->DrawBelow(1.0f);
  RenderGround();
  for (VDAObject* o : selection_) {
    if (o->kind != kObjectBuilding) continue;
    VDABuilding* b = static_cast<VDABuilding*>(o);
    if (b->NeedsStaff() && !b->IsStaffSource() && b->IsComplete())
      b->RenderSelectionBorder(camera_, ServiceColour(b->serviceLevel), nullptr);
  }
  // Nothing moves between the sort and the draw: the draw takes the bounds the sort read. The
  // buffer is kept between frames, as the island is drawn every frame on the main thread.
  static std::vector<DrawnBounds> drawnBounds;
  if (drawListDirty_) {
    SortDrawList(drawList_, drawnBounds);
    drawListDirty_ = false;
    RenderDrawList(drawList_, camera_, drawnBounds);
  } else {
    RenderDrawList(drawList_, camera_);
  }
  textFx_->Render();
  if (frameHooks_.living) frameHooks_.living->RenderWildlife(camera_);
  if (frameHooks_.advisor) {
    frameHooks_.advisor->UpdateWorldPointers();
    frameHooks_.advisor->RenderWorldPointers();
  }
  if (selectionMarker_) selectionMarker_->DrawFeedback();
  levelScene_->DrawAbove(1.0f);
  environmentScene_->DrawAbove(1.0f);
  // The current tool draws last, over the island.
  if (brush_) brush_->Render(camera_);
  // The goals' debug overlay, once per frame over everything.
  if (goalManager_) RenderGoals(*goalManager_);
  // The number of island draws lets a report give means over the island's frames alone.
  util::Profiler::Instance().AddCount("IslandDraws", 1);
  if (g) util::Profiler::Instance().AddCount("IslandDrawCalls", g->DeviceDrawsThisFrame() - drawCallsBefore);
}

void VDAGlade::RenderInterface() {
  // A game mode with a goal line of its own (days left, say) draws it in place of the goals'.
  const bool modeDrewGoals = gameMode_ && gameMode_->RefreshHUD(nullptr);
  if (!modeDrewGoals && goalManager_) RefreshGoalLines(*goalManager_);
  if (frameHooks_.hud) frameHooks_.hud->Render();
  if (frameHooks_.advisor) frameHooks_.advisor->OnScreenChanged();
}

void VDAGlade::RenderDebug() {
  for (VDABuilding* b : buildingList_) b->RenderDebug(camera_);
  graph_->DrawDebug(camera_, !IsEditorOpen(), IsEditorOpen());
}

void VDAGlade::RefreshSelectionMarker() {
  if (selectionMarker_) selectionMarker_->RenderOutlines();
}

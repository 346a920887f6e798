// The tool base and the building tools: a ghost of the building follows the pointer over a map
// of the places where it may stand, and a release places it once everything is paid for.
#include "game/world/tools/brush.h"

#include <algorithm>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/util/random.h"
#include "engine/sprites/sprite_batch.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"
#include "game/shell/cursor.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/text_fx.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
// The ghost: faint where it can stand, fainter and reddened where it cannot.
constexpr uint32_t kGhostValid = 0xC8FFFFFFu;
constexpr uint32_t kGhostInvalid = 0x64FF4040u;
constexpr size_t kOverlayLimit = 1000;
// A deep red: a light one fades into the sand the refusals are mostly read on.
constexpr uint32_t kRefusal = 0xffa00000u;
const math::Vec2 kRefusalBox(0.3f, 0.05f);

// A world coordinate as a tile index; a pointer far off the map (or not a number) gives a tile
// off the map rather than a conversion the type cannot hold.
int32_t ToTile(float world, float tile) {
  if (!(tile > 0.0f)) return 0;
  const float t = std::floor(world / tile);
  if (!(t > -1.0e6f && t < 1.0e6f)) return -1;
  return static_cast<int32_t>(t);
}

bool IsFootprintKind(int32_t kind) {
  return kind == kTileWalkOnFootprint || kind == kTileBuildingFootprint || kind == kTileWaterFootprint;
}

}  // namespace

void ShowToolPrompt(const std::string& key) { econ::RunScript("CreatePrompt('" + key + "','')"); }

// ---------------------------------------------------------------------------------------------
// Base

VDABrush::VDABrush(VDAGlade* owner, const std::string& toolName) : island(owner), name(toolName) {
  invalidTile.LoadImage("invalid_tile");
  validTile.LoadImage("valid_tile");
}

VDABrush::~VDABrush() = default;

void VDABrush::Update(float dt) {
  fresh = false;
  invalidTile.Animate(dt);
  validTile.Animate(dt);
}

bool VDABrush::TileUnderPointer(int32_t& x, int32_t& y) const {
  return island->WorldToTile(pointer + island->CameraPosition(), x, y);
}

void VDABrush::DrawOnTile(ui::UISprite& sprite, int32_t x, int32_t y, uint32_t colour) {
  const math::Vec2 size = sprite.GetSize(1.0f);
  sprite.position = island->TileToWorld(x, y) + (island->TileSize() - size) * 0.5f - island->CameraPosition();
  sprite.size = size;
  sprite.colour = colour;
  sprite.Render();
}

void VDABrush::ShowRefusal(const std::string& key) {
  econ::QueueSound(kSoundInvalid);
  // A drag refused on every frame is logged once.
  if (key != lastRefusal_) LOG_COMMENT("Tool " << name << " refused: " << key);
  lastRefusal_ = key;
  const math::Vec2 above = pointer + island->CameraPosition() - math::Vec2(0.0f, island->TileSize().y);
  island->TextFx().SpawnSingle(std::u16string_view(JoinTexts(key, "", false)), above, kRefusalBox, kRefusal, true);
}

// ---------------------------------------------------------------------------------------------
// Outline of the valid area

VDABuildingBrushBorder::VDABuildingBrushBorder(VDAGlade* island, const std::vector<uint8_t>* validity)
    : island_(island), validity_(validity), gridWidth_(island->GridWidth()), gridHeight_(island->GridHeight()) {
  prefix = "border1";
  LoadImages();
  SetSize(island->GridWidth(), island->GridHeight());
  RefreshAll();
}

bool VDABuildingBrushBorder::Covered(int32_t x, int32_t y) const {
  // Asked of every neighbour of every covered tile: the grid's size is kept, not asked for.
  if (x < 0 || y < 0 || x >= gridWidth_ || y >= gridHeight_) return false;
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(gridWidth_) + static_cast<size_t>(x)) * 4;
  return i + 1 < validity_->size() && (*validity_)[i + 1] != 0;
}

bool VDABuildingBrushBorder::CellTakesPart(int32_t x, int32_t y) const { return Covered(x, y); }
bool VDABuildingBrushBorder::NeighbourCounts(int32_t x, int32_t y) const { return !Covered(x, y); }

void VDABuildingBrushBorder::GetCellSize(float& width, float& height) const {
  width = island_->TileSize().x;
  height = island_->TileSize().y;
}

void VDABuildingBrushBorder::GetCellPosition(int32_t x, int32_t y, math::Vec2& out) const {
  out = island_->TileToWorld(x, y) - island_->CameraPosition();
}

// ---------------------------------------------------------------------------------------------
// Building tool

VDABuildingBrush::VDABuildingBrush(VDAGlade* owner, const std::string& buildingName)
    : VDABrush(owner, buildingName) {
  kind = kBrushBuilding;
  VDACursor::Instance().Request(kCursorBuild, false);
  darkTile_.LoadImage("dark_tile");
  buildTile_.LoadImage("build_tile");
  CreateGhost();
}

VDABuildingBrush::~VDABuildingBrush() = default;

void VDABuildingBrush::CreateGhost() {
  age = 0.0f;
  ghost_.reset();
  ghost_ = CreateBuilding(name, island);
  if (!ghost_) {
    done = true;
    return;
  }
  if (ghost_->HasRandomVariants()) {
    std::vector<const VDA_BUILDING_DATA*> same;
    GetBuildingData().CollectByType(ghost_->TypeName(), same);
    if (!same.empty()) {
      const int32_t pick = num::Random::Instance().Int(0, static_cast<int32_t>(same.size()) - 1);
      name = same[static_cast<size_t>(pick)]->Name;
      ghost_ = CreateBuilding(name, island);
      if (!ghost_) {
        done = true;
        return;
      }
    }
  }
  const math::Vec2 tile = island->TileSize();
  halfSize_ = math::Vec2(static_cast<float>(ghost_->width) * tile.x, static_cast<float>(ghost_->height) * tile.y) * 0.5f;
  RebuildValidity();
  island->ClearSelection(false);
  if (IslandHud* hud = island->Hooks().hud) hud->ShowBuildingInfo(name);
}

void VDABuildingBrush::RebuildValidity() {
  rebuilding = true;
  staffPathX_ = staffPathY_ = -1;
  validity_.clear();
  for (VDABuilding* b : island->Buildings()) b->ClearTileMarks();
  for (VDABuilding* b : island->Buildings())
    if (b->KeepsTileMarks()) b->ApplyTileMarks();
  const int32_t w = island->GridWidth(), h = island->GridHeight();
  validity_.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  if (ghost_) {
    std::vector<TilePos> corners;
    ValidCorners(corners);
    for (const TilePos& c : corners) {
      validity_[(static_cast<size_t>(c.y) * static_cast<size_t>(w) + static_cast<size_t>(c.x)) * 4] = 1;
      // Checked in both directions: a footprint past the right edge must not wrap onto the
      // next row's first tiles.
      for (int32_t j = 0; j < ghost_->height; ++j)
        for (int32_t i = 0; i < ghost_->width; ++i) {
          const int32_t cx = c.x + i, cy = c.y + j;
          if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
          validity_[(static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)) * 4 + 1] = 1;
        }
    }
  }
  // The outline's pieces are loaded once. Cleared cells show nothing, so a rebuild only works
  // out the pieces of the tiles the ghost can cover.
  if (!outline_) outline_ = std::make_unique<VDABuildingBrushBorder>(island, &validity_);
  outline_->SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (validity_[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 1])
        outline_->UpdateCell(x, y);
  rebuilding = false;
}

void VDABuildingBrush::ValidCorners(std::vector<TilePos>& out) {
  const int32_t w = island->GridWidth(), h = island->GridHeight();
  const int32_t gw = ghost_->width, gh = ghost_->height;
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(ghost_->name);
  if (record && !record->BuildReq.empty()) {
    // An upgrade can only stand exactly on a building it upgrades.
    for (const VDABuilding* b : island->Buildings())
      if (!b->removed && EqualsIgnoreCase(b->name, record->BuildReq) && IsValidAt(b->tileX, b->tileY))
        out.push_back(TilePos{b->tileX, b->tileY});
    std::sort(out.begin(), out.end(), [](const TilePos& a, const TilePos& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return;
  }
  if (gw <= 0 || gh <= 0 || gw > w || gh > h) return;
  // Each tile is asked once; a summed table then tells for any corner whether its whole
  // footprint can be built on, and only those corners pay for the placement test.
  const size_t stride = static_cast<size_t>(w) + 1;
  std::vector<int32_t> sum(stride * (static_cast<size_t>(h) + 1), 0);
  for (int32_t y = 0; y < h; ++y) {
    int32_t row = 0;
    for (int32_t x = 0; x < w; ++x) {
      row += ghost_->CanBuildOnTile(x, y, false) ? 1 : 0;
      sum[(static_cast<size_t>(y) + 1) * stride + static_cast<size_t>(x) + 1] =
          sum[static_cast<size_t>(y) * stride + static_cast<size_t>(x) + 1] + row;
    }
  }
  const auto at = [&](int32_t x, int32_t y) { return sum[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]; };
  for (int32_t y = 0; y + gh <= h; ++y)
    for (int32_t x = 0; x + gw <= w; ++x) {
      const int32_t buildable = at(x + gw, y + gh) - at(x, y + gh) - at(x + gw, y) + at(x, y);
      if (buildable == gw * gh && ghost_->CanPlaceAt(x, y, false)) out.push_back(TilePos{x, y});
    }
}

bool VDABuildingBrush::IsValidAt(int32_t x, int32_t y) {
  if (!ghost_) return false;
  const int32_t w = island->GridWidth(), h = island->GridHeight();
  if (!validity_.empty() && !rebuilding) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    // The shown staff path follows the pointer; solved again only when the corner changes, as
    // drawing and placing ask about the same corner several times a frame.
    if (ghost_->NeedsStaff() && (x != staffPathX_ || y != staffPathY_)) {
      ghost_->CanPlaceAt(x, y, true);
      staffPathX_ = x;
      staffPathY_ = y;
    }
    return validity_[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4] != 0;
  }
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(ghost_->name);
  if (record && !record->BuildReq.empty()) {
    const VDABuilding* standing = island->GetBuildingAt(x, y);
    return standing && standing->tileX == x && standing->tileY == y && EqualsIgnoreCase(standing->name, record->BuildReq);
  }
  const int32_t margin = 0;
  for (int32_t j = -margin; j < ghost_->height + margin; ++j)
    for (int32_t i = -margin; i < ghost_->width + margin; ++i) {
      const bool outside = i < 0 || j < 0 || i >= ghost_->width || j >= ghost_->height;
      if (!ghost_->CanBuildOnTile(x + i, y + j, outside)) return false;
    }
  return ghost_->CanPlaceAt(x, y, false);
}

void VDABuildingBrush::Candidate(int32_t& x, int32_t& y) const {
  const math::Vec2 p = pointer - halfSize_ + island->CameraPosition() + island->TileSize() * 0.5f;
  const math::Vec2 tile = island->TileSize();
  x = ToTile(p.x, tile.x);
  y = ToTile(p.y, tile.y);
}

bool VDABuildingBrush::GuestsInTheWay(int32_t x, int32_t y) const {
  IslandCritters* critters = island->InputLinks().critters;
  if (!critters || !ghost_) return false;
  for (int32_t j = 0; j < ghost_->height; ++j)
    for (int32_t i = 0; i < ghost_->width; ++i)
      if (critters->IsCritterNear(x + i, y + j, 1)) return true;
  return false;
}

bool VDABuildingBrush::CanPay() const { return ghost_ && ghost_->CanAffordBuild(); }

void VDABuildingBrush::Update(float dt) {
  VDABrush::Update(dt);
  VDACursor::Instance().Request(kCursorBuild, false);
  age += dt;
  darkTile_.Animate(dt);
  buildTile_.Animate(dt);
}

void VDABuildingBrush::RenderTileOverlay(int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpriteBatch& batch) {
  // World positions: the island draws the batch relative to its camera.
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      if (static_cast<size_t>(batch.Count()) >= kOverlayLimit) return;
      const VDATile* t = island->GetTile(x, y);
      if (!t || !IsFootprintKind(t->kind)) continue;
      const math::Vec2 size = darkTile_.GetSize(1.0f);
      // The batch draws a sprite at its own size, which loading the image leaves unset.
      darkTile_.size = size;
      batch.Add(&darkTile_, island->TileToWorld(x, y) + (island->TileSize() - size) * 0.5f);
    }
}

void VDABuildingBrush::RenderPreview(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (!ghost_) return;
  int32_t cx = 0, cy = 0;
  Candidate(cx, cy);
  ghost_->RenderAreaPreview(cx, cy);
  if (!validity_.empty()) {
    const int32_t w = island->GridWidth();
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(w - 1, x1);
    y1 = std::min(island->GridHeight() - 1, y1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        if (!validity_[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 1]) continue;
        const bool inside = x >= cx && y >= cy && x < cx + ghost_->width && y < cy + ghost_->height;
        DrawOnTile(inside ? buildTile_ : validTile, x, y);
      }
    if (outline_) outline_->Render(math::Vec2(0.0f, 0.0f), kWhite);
  }
  if (!IsValidAt(cx, cy) || island->IsEditorOpen()) return;
  if (ghost_->NeedsStaff() && !ghost_->IsStaffSource())
    RenderStaffSourceOutline(cx, cy);
  else if (ghost_->IsStaffSource() && ghost_->staffKind != kJobNone)
    RenderServedOutlines(cx, cy);
}

uint32_t VDABuildingBrush::ServiceOutlineColour(int32_t level) {
  switch (level) {
    case 1: return 0xFFFF0000u;
    case 2: return 0xFFFFFF00u;
    case 3: return 0xFF00FF00u;
    default: return 0u;
  }
}

void VDABuildingBrush::RenderStaffSourceOutline(int32_t cx, int32_t cy) {
  VDAPath* path = ghost_->staffPath;
  if (!path || path->NodeCount() == 0) return;
  // The path is solved from the source toward the ghost, but either end may be the source
  // depending on how it was asked for: take the end that stands in a staff source.
  VDABuilding* source = nullptr;
  for (const VDATile* end : {path->GetLastNode(), path->GetFirstNode()}) {
    if (!end || source) continue;
    VDABuilding* b = island->GetBuildingAt(end->x, end->y);
    if (b && b != ghost_.get() && b->IsStaffSource()) source = b;
  }
  if (!source) return;
  const uint32_t colour = ServiceOutlineColour(ServiceLevelFromDistance(path->NodeCount() - 1, source->staffArea));
  if (colour == 0u) return;
  const int32_t oldX = ghost_->tileX, oldY = ghost_->tileY;
  ghost_->SetPosition(cx, cy);
  ghost_->RenderSelectionBorder(island->CameraPosition(), colour, source);
  ghost_->SetPosition(oldX, oldY);
}

void VDABuildingBrush::RenderServedOutlines(int32_t cx, int32_t cy) {
  const int32_t oldX = ghost_->tileX, oldY = ghost_->tileY;
  ghost_->SetPosition(cx, cy);
  ghost_->RefreshConnectionCount();
  std::vector<int32_t> field;
  island->DistanceField(*ghost_, field);
  for (VDABuilding* b : island->Buildings()) {
    if (b->removed || b->connectionCount <= 0 || !b->NeedsStaff() || b->IsStaffSource()) continue;
    if (!ghost_->CanStaff(*b)) continue;
    int32_t level = 3;
    if (b->serviceLevel != 3) {
      // Unreachable from the candidate: no service, so no outline.
      const int32_t distance = island->DistanceFromField(*b, *ghost_, field);
      level = distance < 0 ? 0 : ServiceLevelFromDistance(distance, ghost_->staffArea);
    }
    const uint32_t colour = ServiceOutlineColour(level);
    if (colour != 0u) b->RenderSelectionBorder(island->CameraPosition(), colour, ghost_.get());
  }
  ghost_->SetPosition(oldX, oldY);
  ghost_->RefreshConnectionCount();
}

void VDABuildingBrush::Render(const math::Vec2& camera) {
  if (!ghost_ || done) return;
  int32_t cx = 0, cy = 0;
  Candidate(cx, cy);
  // Passers-by in the way turn the ghost red where it stands, before the player clicks.
  const bool valid = IsValidAt(cx, cy);
  if (valid && GuestsInTheWay(cx, cy)) {
    for (int32_t j = 0; j < ghost_->height; ++j)
      for (int32_t i = 0; i < ghost_->width; ++i) DrawOnTile(invalidTile, cx + i, cy + j);
    const math::Vec2 at = island->TileToWorld(cx, cy) - camera;
    ghost_->SetPosition(cx, cy);
    ghost_->RenderWithScaffold(at, kGhostInvalid);
    ghost_->SetHover(at, kGhostInvalid);
    return;
  }
  if (valid) {
    const math::Vec2 at = island->TileToWorld(cx, cy) - camera;
    ghost_->SetPosition(cx, cy);
    ghost_->RenderWithScaffold(at, kGhostValid);
    ghost_->SetHover(at, kGhostValid);
    return;
  }
  const int32_t w = island->GridWidth();
  for (int32_t j = 0; j < ghost_->height; ++j)
    for (int32_t i = 0; i < ghost_->width; ++i) {
      const int32_t x = cx + i, y = cy + j;
      const bool covered = x >= 0 && y >= 0 && x < w && y < island->GridHeight() && !validity_.empty() &&
                           validity_[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 1];
      if (!covered) DrawOnTile(invalidTile, x, y);
    }
  // Held by its centre like the snapped ghost, so it does not jump when the place turns invalid.
  const math::Vec2 at = pointer - halfSize_;
  ghost_->RenderWithScaffold(at, kGhostInvalid);
  ghost_->SetHover(at, kGhostInvalid);
}

void VDABuildingBrush::Apply() {
  if (age < kMinAge || rebuilding || done || !ghost_) return;
  int32_t cx = 0, cy = 0;
  Candidate(cx, cy);
  // A refused click says why: the red ghost shows a bad place or passers-by in the way, the text
  // which of the two it is.
  if (!IsValidAt(cx, cy)) {
    ShowRefusal("PLACE_NOT_HERE");
    return;
  }
  if (GuestsInTheWay(cx, cy)) {
    ShowRefusal("PLACE_BLOCKED_BY_GUESTS");
    return;
  }
  const bool editor = island->IsEditorOpen();
  // Nothing is added or counted before the whole price is known to be there: a building that
  // cannot be paid for stays a ghost.
  if (!editor && !CanPay()) {
    ShowRefusal("PLACE_CANT_AFFORD");
    return;
  }
  const VDA_BUILDING_DATA* record = GetBuildingData().Find(ghost_->name);
  VDABuilding* placed = nullptr;
  if (record && !record->BuildReq.empty()) {
    // An upgrade turns the standing building into the new one in place, so its guests, visitors
    // and the island's counts follow it.
    VDABuilding* standing = island->GetBuildingAt(cx, cy);
    if (!standing || !UpgradeBuilding(*standing, ghost_->name)) {
      ShowRefusal("PLACE_NOT_HERE");
      return;
    }
    placed = standing;
    ghost_.reset();
  } else {
    ghost_->SetPosition(cx, cy);
    placed = island->AddBuilding(std::move(ghost_));
    placed->ApplyTileMarks();
    if (!placed->StartConstruction(true)) {
      LOG_WARNING("Placed building " << placed->name << " could not start; taken away again");
      island->RemoveBuilding(placed);
      econ::QueueSound(kSoundInvalid);
      CreateGhost();
      return;
    }
    if (!editor) placed->RecordChange();
  }
  if (editor) {
    placed->FinishConstruction();
  } else {
    if (placed->IsBuiltInstantly() && placed->constructing) placed->FinishConstruction();
    island->AssignWorkers();
    island->ClearSelection(false);
    island->SelectObject(placed);
    placed->OnClick();
  }
  island->RoadNetwork().Invalidate(true, true);
  if (editor) {
    CreateGhost();
    if (IslandEditorLink* link = island->InputLinks().editor) link->TakeSnapshot();
  } else {
    done = true;
  }
  econ::QueueSound(kSoundBuildingPlaced);
}

void VDABuildingBrush::OnWheel(int delta, int) {
  if (!island->IsEditorOpen()) return;
  name = delta <= 0 ? GetBuildingData().GetNextName(name) : GetBuildingData().GetPrevName(name);
  CreateGhost();
}

// ---------------------------------------------------------------------------------------------
// Costed tool

VDABuildingCostedBrush::VDABuildingCostedBrush(VDAGlade* owner, const std::string& buildingName)
    : VDABuildingBrush(owner, buildingName),
      costText_(std::make_unique<VDAStaticTextFX>("", "smallfont")) {}

VDABuildingCostedBrush::~VDABuildingCostedBrush() = default;

int32_t VDABuildingCostedBrush::Cost() const {
  if (!ghost_) return 0;
  return econ::Scaled(ghost_->GetCost("Gold"), ghost_->CostFactor());
}

void VDABuildingCostedBrush::Render(const math::Vec2& camera) {
  VDABuildingBrush::Render(camera);
  if (!ghost_ || done) return;
  const int32_t cost = Cost();
  costText_->ShowMoney(cost, false);
  costText_->SetPosition(pointer + camera - math::Vec2(0.0f, 15.0f / 600.0f), math::Vec2(0.5f, 0.1f));
  costText_->Render(camera, island->GoldCount() < cost ? kRed : kWhite);
}

void VDABuildingCostedBrush::Apply() {
  if (ghost_ && island->GoldCount() < Cost()) {
    ShowRefusal("PLACE_CANT_AFFORD");
    return;
  }
  VDABuildingBrush::Apply();
  if (done) {
    done = false;
    CreateGhost();
  }
}

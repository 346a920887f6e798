// The demolition tool: a click orders (or cancels) a building's demolition, a drag clears the
// roads and jetties it passes over.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/buildings/building.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "game/shell/cursor.h"
#include "game/world/glade.h"
#include "game/world/text_fx.h"
#include "game/world/tools/brush.h"

namespace {

// Null counts as no way, so callers pass the result of a tile lookup straight in.
bool IsWayTile(const VDATile* t) { return t && (t->kind == kTileRoad || t->kind == kTileJetty); }

// Expects a way tile: any kind other than a jetty is priced as a road.
int32_t ClearingCost(const VDATile& t) {
  return GetConstant().GetInt(t.kind == kTileJetty ? "DemolishJettyCost" : "DemolishRoadCost");
}

}  // namespace

VDADemolishBrush::VDADemolishBrush(VDAGlade* owner) : VDABrush(owner, "demolish") {
  kind = kBrushDemolish;
  // The click checks treat zero or more as still cooling down, so a negative value lets the first
  // click through.
  coolDown.remaining = -1.0f;  // not running
  VDACursor::Instance().Request(kCursorDestroy, false);
  costText_ = std::make_unique<VDAStaticTextFX>("", "smallfont");
}

// The cursor requests last one frame each; nothing is held that outlives the tool.
VDADemolishBrush::~VDADemolishBrush() = default;

VDABuilding* VDADemolishBrush::Target() const { return island->Resolve(target_); }

void VDADemolishBrush::OnBuildingRemoved() {
  if (!Target()) target_ = util::Handle<VDABuilding>();
}

// What the player sees under the pointer: a click on a building's roof means that building,
// though its footprint lies lower.
VDABuilding* VDADemolishBrush::BuildingUnderPointer() const {
  return island->BuildingSeenAt(pointer + island->CameraPosition());
}

// An order already given is not tested here, so a building waiting for demolition still passes and
// a second click can cancel it.
bool VDADemolishBrush::CanDemolish(const VDABuilding& b) const {
  if (!b.IsPlayerBuildable()) return false;
  // A building that goes at once and needs no builders skips the state checks below, so it can be
  // removed even while under construction.
  if (b.IsRemovedInstantly() && !b.NeedsBuilders()) return true;
  if (b.removed || b.constructing || b.demolishing) return false;
  // A building that needs builders must have at least one connection.
  if (b.NeedsBuilders() && b.connectionCount <= 0) return false;
  return true;
}

void VDADemolishBrush::OnMouseDown() {
  mode = kModeNone;
  target_ = util::Handle<VDABuilding>();
  if (coolDown.remaining >= 0.0f) return;
  if (VDABuilding* b = BuildingUnderPointer()) {
    if (CanDemolish(*b)) {
      target_ = b->handle;
      mode = kModeBuilding;
    }
    // Returns for a refused building too: the mode stays kModeNone, so the release sounds the
    // refusal and no way on the tile there is cleared by the press.
    return;
  }
  int32_t x = 0, y = 0;
  if (!TileUnderPointer(x, y)) return;
  mode = kModeTile;
  // The tile pressed on is the path's first: a drag may leave it before the next frame.
  ClearWay(x, y);
}

void VDADemolishBrush::SetMousePos(const math::Vec2& position) {
  // The old tile has to be read before the base class moves the pointer, since TileUnderPointer
  // works from it.
  int32_t fromX = 0, fromY = 0;
  const bool from = TileUnderPointer(fromX, fromY);
  VDABrush::SetMousePos(position);
  int32_t toX = 0, toY = 0;
  if (mode != kModeTile || !from || !TileUnderPointer(toX, toY)) return;
  // The tiles the pointer crossed since the last move, in the order it crossed them; the one it
  // rests on now is the frame's (Update) or the release's, as a slow drag's are.
  const int32_t steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY));
  // One step per tile along the longer axis, leaving out the end tile. From (2,5) to (6,7) there
  // are 4 steps: (2,5), (3,6), (4,6), (5,7). With no tile change steps is 0, so the loop and its
  // division never run.
  for (int32_t i = 0; i < steps; ++i) {
    const int32_t x = fromX + static_cast<int32_t>(std::lround(static_cast<double>(toX - fromX) * i / steps));
    const int32_t y = fromY + static_cast<int32_t>(std::lround(static_cast<double>(toY - fromY) * i / steps));
    // The first tile was usually tried by the press or the last frame; skipping it avoids a
    // repeated refusal sound.
    if (x != triedX_ || y != triedY_) ClearWay(x, y);
  }
}

void VDADemolishBrush::ClearWay(int32_t x, int32_t y) {
  triedX_ = x;
  triedY_ = y;
  if (IsWayTile(island->GetTile(x, y))) DemolishTile(x, y);
}

void VDADemolishBrush::Update(float dt) {
  VDABrush::Update(dt);
  VDACursor& cursor = VDACursor::Instance();
  if (coolDown.remaining >= 0.0f) {
    coolDown.Update(dt);
    cursor.Request(kCursorInvalid, false);
  }
  VDABuilding* under = BuildingUnderPointer();
  switch (mode) {
    case kModeNone:
      cursor.Request(!under || CanDemolish(*under) ? kCursorDestroy : kCursorInvalid, false);
      break;
    case kModeTile: {
      int32_t x = 0, y = 0;
      if (TileUnderPointer(x, y)) ClearWay(x, y);
      cursor.Request(kCursorDestroy, false);
      break;
    }
    case kModeBuilding:
      // Over another building the cursor warns that a release there will not demolish it.
      cursor.Request(!under || under == Target() ? kCursorDestroy : kCursorInvalid, false);
      break;
  }
}

void VDADemolishBrush::Apply() {
  if (coolDown.remaining >= 0.0f) return;
  VDABuilding* under = BuildingUnderPointer();
  if (mode == kModeBuilding) {
    VDABuilding* target = Target();
    // The release must land on the building that was pressed. Over open ground nothing happens, so
    // dragging off a building calls the click off.
    if (under && under == target && CanDemolish(*under))
      DemolishBuilding(*under);
    else if (under && under != target)
      econ::QueueSound(kSoundInvalid);
  } else if (mode == kModeTile) {
    int32_t x = 0, y = 0;
    // Catches a last tile reached since the latest frame, which SetMousePos leaves out. If Update
    // already cleared it, it is no longer a way and is not charged twice.
    if (TileUnderPointer(x, y) && IsWayTile(island->GetTile(x, y))) DemolishTile(x, y);
  } else {
    econ::QueueSound(kSoundInvalid);
  }
  mode = kModeNone;
  target_ = util::Handle<VDABuilding>();
}

void VDADemolishBrush::DemolishBuilding(VDABuilding& b) {
  // Cost and order state are copied first: the branches below need the state before the toggle,
  // and the building is not touched again after Destroy.
  const int32_t cost = b.demolishCost;
  const bool ordered = b.demolitionOrdered;
  if (!CanDemolish(b)) {
    econ::QueueSound(kSoundInvalid);
    return;
  }
  // Only a new order pays. Cancelling skips the charge, and this test comes before any change, so
  // a short stock leaves the building as it was.
  if (!ordered && cost > 0 && !island->Resources().DecreaseResource("Gold", cost)) {
    econ::QueueSound(kSoundInvalid);
    return;
  }
  b.RecordChange();
  if (b.IsRemovedInstantly()) {
    b.Destroy();
  } else {
    b.SetDemolitionOrdered(!ordered);
    if (!ordered) {
      b.refreshRequested = true;
      island->AssignWorkers();
    } else if (cost > 0) {
      island->Resources().IncreaseResource("Gold", cost);
    }
  }
  econ::QueueSound(kSoundDemolish);
  coolDown.remaining = kCoolDown;
}

void VDADemolishBrush::DemolishTile(int32_t x, int32_t y) {
  const VDATile* t = island->GetTile(x, y);
  if (!IsWayTile(t)) return;
  const int32_t cost = ClearingCost(*t);
  const IslandCritters* critters = island->InputLinks().critters;
  // Critters within one tile or a lack of workers refuse the job before any Gold is taken.
  if ((critters && critters->IsCritterNear(x, y, 1)) || !island->CheckAvailableWorkers(1, true)) {
    econ::QueueSound(kSoundInvalid);
    return;
  }
  if (cost > 0 && !island->Resources().DecreaseResource("Gold", cost)) {
    econ::QueueSound(kSoundInvalid);
    return;
  }
  const bool editor = island->IsEditorOpen();
  // A jetty goes back to water, a road to walkable land.
  island->SetTileKind(x, y, t->kind == kTileJetty ? kTileWater : kTileWalk, !editor);
  // The neighbours are refreshed as well: for tile (10,4) that is columns 9 to 11 and rows 3 to 5.
  island->UpdateTileSprites(x - 1, y - 1, x + 1, y + 1);
  island->RoadNetwork().Invalidate(true, true);
  if (!editor) island->OnMapChanged(true, true);
  // Unlike DemolishBuilding, this starts no cool-down, so a drag can go on clearing tile after
  // tile.
  econ::QueueSound(kSoundDemolish);
}

void VDADemolishBrush::Render(const math::Vec2& camera) {
  int32_t price = 0;
  VDABuilding* under = BuildingUnderPointer();
  int32_t x = 0, y = 0;
  const bool onTile = TileUnderPointer(x, y);
  const VDATile* t = onTile ? island->GetTile(x, y) : nullptr;
  // A drag over ways ignores buildings under the pointer; before a press, a building takes
  // precedence over the way.
  if (mode == kModeTile || (mode == kModeNone && !under)) {
    if (IsWayTile(t)) {
      if (mode == kModeTile) DrawOnTile(invalidTile, x, y);
      price = ClearingCost(*t);
    }
  } else if (under && CanDemolish(*under)) {
    price = under->demolishCost;
  }
  // Nothing to demolish, or a free demolition, shows no price.
  if (price < 1) return;
  costText_->ShowMoney(price, false);
  costText_->SetPosition(pointer + camera - math::Vec2(0.0f, island->TileSize().y), math::Vec2(0.5f, 0.1f));
  // Red when Gold falls short: at a price of 50, a stock of 49 is red and 50 is white.
  costText_->Render(camera, island->GoldCount() < price ? 0xFFFF0000u : 0xFFFFFFFFu);
}

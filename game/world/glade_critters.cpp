// The island's critter list.
#include <algorithm>

#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/world/critter.h"
#include "game/world/critter_car.h"
#include "game/world/critter_tourist.h"
#include "game/world/island_hooks.h"
#include "game/world/tile.h"
#include "game/world/trash.h"
#include "game/world/glade.h"

namespace {

class GladeCritterLinks : public IslandCritters {
 public:
  explicit GladeCritterLinks(VDAGlade* island) : island_(island) {}
  // Searches the square of tiles reaching r in each direction, so r = 1 covers nine tiles and r =
  // 0 only the tile itself. Critters marked removed no longer count, even if their last move is
  // still playing.
  bool IsCritterNear(int32_t x, int32_t y, int32_t r) const override {
    for (VDACritter* c : island_->Critters()) {
      if (c->removed) continue;
      for (int32_t ty = y - r; ty <= y + r; ++ty)
        for (int32_t tx = x - r; tx <= x + r; ++tx)
          if (c->OccupiesTile(tx, ty, 2)) return true;
    }
    return false;
  }
  // Walks from the newest critter to the oldest, so where bounds overlap the latest one added
  // wins. The lower bounds belong to the box and the upper ones do not, which keeps a point on a
  // shared border from matching both neighbours.
  VDAObject* CritterAt(const math::Vec2& world) const override {
    const std::vector<VDACritter*>& list = island_->Critters();
    for (size_t i = list.size(); i-- > 0;) {
      VDACritter* c = list[i];
      if (c->removed || !c->IsClickable()) continue;
      math::Vec2 min, max;
      c->GetBounds(min, max, false);
      if (world.x >= min.x && world.x < max.x && world.y >= min.y && world.y < max.y) return c;
    }
    return nullptr;
  }
  // False tells the caller that the object is no critter and nothing was sent.
  bool SendTo(VDAObject& object, const math::Vec2& world) override {
    auto* c = dynamic_cast<VDACritter*>(&object);
    if (!c) return false;
    c->SendTo(world);
    return true;
  }

 private:
  VDAGlade* island_;
};

// The incidents' response teams drive out in event cars.
class GladeEventCars : public EventCarDispatch {
 public:
  explicit GladeEventCars(VDAGlade* island) : island_(island) {}
  util::Handle<VDAObject> SendEventCar(VDABuilding& source, VDABuilding& site) override {
    std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterEventcar, island_);
    // The raw pointer is taken before ownership moves to the island, and it stays good afterwards
    // because the critter itself does not move. If the kind yields no event car, the made critter
    // is destroyed here and the caller gets an empty handle.
    auto* car = dynamic_cast<VDACritterEventcar*>(made.get());
    if (!car) return util::Handle<VDAObject>();
    // The car must join the island first: AddCritter gives it the handle that is returned below.
    island_->AddCritter(std::move(made));
    car->SetRoute(&source, &site);
    car->MoveTowardBuilding(kMoveComeOut, source, -1.0f);
    return car->handle;
  }

 private:
  VDAGlade* island_;
};

}  // namespace

// Fills only the hooks that are still empty, so a link set beforehand by someone else stays in
// force.
void VDAGlade::LinkCritterHooks() {
  critterLinks_ = std::make_unique<GladeCritterLinks>(this);
  eventCarDispatch_ = std::make_unique<GladeEventCars>(this);
  if (!inputLinks_.critters) inputLinks_.critters = critterLinks_.get();
  if (!hooks_.eventCars) hooks_.eventCars = eventCarDispatch_.get();
}

// From now on nothing on the island reaches the critter, though it is deleted later.
void VDAGlade::Forget(VDACritter* critter) {
  if (auto* car = dynamic_cast<VDACritterWorkcar*>(critter)) {
    // The cast turns the car into the same base pointer type that the list stores, so the
    // comparison finds it.
    workCars_.erase(std::remove(workCars_.begin(), workCars_.end(), static_cast<WorkCarView*>(car)), workCars_.end());
    // A car that never got home (its way was cut) still frees its place in the crew.
    if (auto* shop = dynamic_cast<VDABuildingWorkshop*>(car->Home())) shop->ForgetCar(car->handle);
  }
  // Comes after the workshop's bookkeeping, which names the car by this very handle.
  objectHandles_.Release(critter->handle);
}

// Takes no ownership. Null and an object already listed are ignored, so nothing is drawn twice.
void VDAGlade::AddDrawnObject(VDAObject* object) {
  if (!object || std::find(drawList_.begin(), drawList_.end(), object) != drawList_.end()) return;
  drawList_.push_back(object);
  drawListDirty_ = true;
}

void VDAGlade::RemoveDrawnObject(VDAObject* object) {
  drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), object), drawList_.end());
}

// Takes ownership and returns a plain pointer for the caller's use, or null for null. The newcomer
// goes to the end of critterList_, which is why the backward walk in UpdateCritters does not meet
// it in the same frame.
VDACritter* VDAGlade::AddCritter(std::unique_ptr<VDACritter> critter) {
  if (!critter) return nullptr;
  VDACritter* c = critter.get();
  ownedCritters_.push_back(std::move(critter));
  c->handle = objectHandles_.Add(c);
  critterList_.push_back(c);
  drawList_.push_back(c);
  if (!loading_) c->SetUniqueId(0);
  c->placed = true;
  if (auto* t = dynamic_cast<VDACritterTourist*>(c)) t->SetNeedSwitches(PlayerLevel());
  drawListDirty_ = true;
  // A restore refreshes the portraits once, after the last critter came back.
  if (!loading_ && c->IsClickable()) {
    // While portraits are held, only the debt is noted, and HoldPortraits pays it later.
    if (portraitsHeld_)
      portraitsOwed_ = true;
    else
      RefreshPortraits();
  }
  return c;
}

// Brackets a batch of arrivals: three clickable critters added between the calls with true and
// false cost one refresh instead of three. Letting go with nothing owed does nothing.
void VDAGlade::HoldPortraits(bool on) {
  portraitsHeld_ = on;
  if (on || !portraitsOwed_) return;
  portraitsOwed_ = false;
  RefreshPortraits();
}

// Rebuilds the whole row in list order. The slot number advances only when a portrait is set, so
// skipped critters leave no gaps, and the slots left over are blanked. With three clickable
// critters, slots 0 to 2 are filled and the rest emptied.
void VDAGlade::RefreshPortraits() {
  if (!hooks_.hud) return;
  int32_t slot = 0;
  for (VDACritter* c : critterList_) {
    if (slot >= kPortraitSlots) break;
    if (c->removed || !c->IsClickable()) continue;
    hooks_.hud->SetPortraitSlot(slot++, c->descKey, c->portrait, c->name, c->id);
  }
  for (; slot < kPortraitSlots; ++slot) hooks_.hud->SetPortraitSlot(slot, std::string(), std::string(), std::string(), 0);
}

// Runs one frame in three steps: the living critters, then the removed ones that are still moving,
// then the clearing away of those that are done.
void VDAGlade::UpdateCritters(float dt) {
  VDACritterTourist::s_choicesThisFrame = 0;
  // While this is set RemoveDeadCritters returns at once, so a call made from inside an Update
  // cannot erase entries under the loops.
  crittersUpdating_ = true;
  // By index from the newest: critters added meanwhile wait for the next frame.
  for (size_t i = critterList_.size(); i-- > 0;) {
    // The walk goes downward, so the critter needed soon has the lower index. The first test keeps
    // the unsigned subtraction from wrapping around; the second is there because an Update may
    // have shortened the list, for example through DetachCritter.
    if (i >= kPrefetchAhead && i < critterList_.size())
      PrefetchObject(critterList_[i - kPrefetchAhead], sizeof(VDACritterTourist));
    if (i < critterList_.size() && !critterList_[i]->removed) critterList_[i]->Update(dt);
  }
  // A removed car still plays its step into its home: it stays until the move ends.
  for (size_t i = critterList_.size(); i-- > 0;)
    if (i < critterList_.size() && critterList_[i]->removed && critterList_[i]->moveKind != kMoveNone)
      critterList_[i]->Update(dt);
  // Must be cleared before the next call, which would otherwise do nothing.
  crittersUpdating_ = false;
  RemoveDeadCritters();
}

// Takes a critter off the island alive and hands its ownership to the caller, where
// RemoveDeadCritters would pass it to the deleter. A critter the island does not own gives null
// and changes nothing.
std::unique_ptr<VDACritter> VDAGlade::DetachCritter(VDACritter* critter) {
  auto it = std::find_if(ownedCritters_.begin(), ownedCritters_.end(),
                         [critter](const auto& p) { return p.get() == critter; });
  if (it == ownedCritters_.end()) return nullptr;
  std::unique_ptr<VDACritter> out = std::move(*it);
  ownedCritters_.erase(it);
  critterList_.erase(std::remove(critterList_.begin(), critterList_.end(), critter), critterList_.end());
  drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), critter), drawList_.end());
  selection_.erase(std::remove(selection_.begin(), selection_.end(), critter), selection_.end());
  hover_.erase(std::remove(hover_.begin(), hover_.end(), critter), hover_.end());
  // The object lives on outside the island, so its own mark has to go along with its place in
  // selection_.
  critter->selected = false;
  Forget(critter);
  if (hooks_.hud) hooks_.hud->ForgetCritter(critter);
  // Works only after the erasing above, since the refresh reads critterList_.
  if (critter->IsClickable()) RefreshPortraits();
  return out;
}

// Clears away critters that are marked removed and whose move has ended; one still fading out or
// driving home waits for a later frame.
void VDAGlade::RemoveDeadCritters() {
  if (crittersUpdating_) return;
  bool portraitGone = false;
  // Going backward, an erase shifts only entries that were already looked at.
  for (size_t i = critterList_.size(); i-- > 0;) {
    VDACritter* c = critterList_[i];
    if (!c->removed || c->moveKind != kMoveNone) continue;
    critterList_.erase(critterList_.begin() + static_cast<std::ptrdiff_t>(i));
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), c), drawList_.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), c), selection_.end());
    hover_.erase(std::remove(hover_.begin(), hover_.end(), c), hover_.end());
    Forget(c);
    if (hooks_.hud) hooks_.hud->ForgetCritter(c);
    // The critter is still asked here although it is off the lists: ownership passes to the
    // deleter only further down. The portraits are refreshed once after the loop, however many
    // critters went.
    portraitGone = portraitGone || c->IsClickable();
    auto it = std::find_if(ownedCritters_.begin(), ownedCritters_.end(), [c](const auto& p) { return p.get() == c; });
    if (it != ownedCritters_.end()) {
      deleter_.DeleteLater(std::move(*it));
      ownedCritters_.erase(it);
    }
  }
  if (portraitGone) RefreshPortraits();
}

// Empties the island of critters and litter alike, whether or not they are marked removed.
void VDAGlade::RemoveAllCritters() {
  for (VDACritter* c : critterList_) {
    // Has to run while the critter is still owned here, because it reads the car's home and the
    // handle.
    Forget(c);
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), c), drawList_.end());
  }
  critterList_.clear();
  // Deleted at the next safe point; the island flushes before its graph goes.
  for (std::unique_ptr<VDACritter>& c : ownedCritters_) deleter_.DeleteLater(std::move(c));
  ownedCritters_.clear();
  for (VDATrash* t : trashList_) {
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), t), drawList_.end());
    // The tile is cleared only if it still points at this very piece.
    if (VDATile* tile = GetTile(t->tileX, t->tileY); tile && tile->trash == t) tile->trash = nullptr;
  }
  trashList_.clear();
  for (std::unique_ptr<VDATrash>& t : ownedTrash_) deleter_.DeleteLater(std::move(t));
  ownedTrash_.clear();
}

// Unhooks the objects from their tiles and from the four lists that hold plain pointers to them.
// Nothing is deleted here; that is left to whoever owns them.
void VDAGlade::RemoveAllTileObjects() {
  for (VDATile& tile : tiles_) {
    if (!tile.object) continue;
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), tile.object), drawList_.end());
    hover_.erase(std::remove(hover_.begin(), hover_.end(), tile.object), hover_.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), tile.object), selection_.end());
    pointerList_.erase(std::remove(pointerList_.begin(), pointerList_.end(), tile.object), pointerList_.end());
    tile.object = nullptr;
  }
}

// Brings tourists already on the island up to the player's present level; those who come later get
// theirs in AddCritter.
void VDAGlade::UpdateTouristUnlocks() {
  const int32_t level = PlayerLevel();
  for (VDACritter* c : critterList_)
    if (auto* t = dynamic_cast<VDACritterTourist*>(c); t && !t->removed) t->SetNeedSwitches(level);
}

// Matches the tile a critter is booked on, oldest first. The pointers in the result stay owned by
// the island.
std::vector<VDACritter*> VDAGlade::CrittersAt(int32_t x, int32_t y) const {
  std::vector<VDACritter*> out;
  for (VDACritter* c : critterList_)
    if (!c->removed && c->tileX == x && c->tileY == y) out.push_back(c);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Litter

VDATrash* VDAGlade::GetTileTrash(int32_t x, int32_t y) const {
  // The grid is stored row by row: on an island 10 tiles wide, tile (3, 2) is entry 2 * 10 + 3 =
  // 23. Coordinates off the map give null.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
  return static_cast<VDATrash*>(tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)].trash);
}

// A tile holds one piece of litter at most. If the piece is null, the tile is off the map or
// already littered, the result is null and the piece passed in is destroyed with the argument.
VDATrash* VDAGlade::AddTrash(std::unique_ptr<VDATrash> trash, int32_t x, int32_t y) {
  VDATile* tile = GetTile(x, y);
  if (!trash || !tile || tile->trash) return nullptr;
  VDATrash* t = trash.get();
  t->SetTile(x, y);
  ownedTrash_.push_back(std::move(trash));
  trashList_.push_back(t);
  drawList_.push_back(t);
  t->SetUniqueId(0);
  t->placed = true;
  drawListDirty_ = true;
  // Since the count is brought up to date here, UpdateTrash will not see this piece as a change;
  // DropTrash asks for the recount itself.
  trashCount = static_cast<int32_t>(trashList_.size());
  return t;
}

bool VDAGlade::DropTrash(int32_t x, int32_t y) {
  // Checked before a piece is made, so a refused drop creates no object.
  VDATile* tile = GetTile(x, y);
  if (!tile || tile->trash) return false;
  // The sand of a beach takes litter; a beach's buildings and water do not.
  if (tile->beach && tile->kind != kTileWalk) return false;
  if (!AddTrash(std::make_unique<VDATrash>(this), x, y)) return false;
  // Litter is part of the island's pollution: the HUD and the goals see it as it falls.
  if (!loading_) RecountTotals(true);
  return true;
}

// Updates all pieces first and clears away afterwards. A piece marked removed stays listed and
// drawn as long as IsAlive still holds.
void VDAGlade::UpdateTrash(float dt) {
  for (size_t i = trashList_.size(); i-- > 0;)
    if (i < trashList_.size()) trashList_[i]->Update(dt);
  for (size_t i = trashList_.size(); i-- > 0;) {
    VDATrash* t = trashList_[i];
    if (!t->removed || t->IsAlive()) continue;
    trashList_.erase(trashList_.begin() + static_cast<std::ptrdiff_t>(i));
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), t), drawList_.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), t), selection_.end());
    hover_.erase(std::remove(hover_.begin(), hover_.end(), t), hover_.end());
    VDATile* tile = GetTile(t->tileX, t->tileY);
    if (tile && tile->trash == t) tile->trash = nullptr;
    auto it = std::find_if(ownedTrash_.begin(), ownedTrash_.end(), [t](const auto& p) { return p.get() == t; });
    if (it != ownedTrash_.end()) {
      deleter_.DeleteLater(std::move(*it));
      ownedTrash_.erase(it);
    }
  }
  // The totals are recounted only when the number of pieces differs from the one last noted.
  const int32_t before = trashCount;
  trashCount = static_cast<int32_t>(trashList_.size());
  if (trashCount != before) RecountTotals(true);
}

// ---------------------------------------------------------------------------------------------
// Overpopulation

bool VDAGlade::SendAwayRandomTourist(const VDABuilding* lodging) {
  // Looks first among the tourists walking about, then inside the attractions. The resident and
  // population figures are left to the caller, who lowers them when the result is true.
  std::vector<VDACritterTourist*> tourists, own;
  for (VDACritter* c : critterList_)
    if (auto* t = dynamic_cast<VDACritterTourist*>(c); t && !t->removed) {
      tourists.push_back(t);
      if (lodging && t->HomeLodging() == lodging) own.push_back(t);
    }
  // A lodging that loses a resident loses one of its own; any tourist serves only when the
  // caller names no lodging.
  std::vector<VDACritterTourist*>& from = lodging ? own : tourists;
  if (!from.empty()) {
    VDACritterTourist* t = from[static_cast<size_t>(std::rand()) % from.size()];
    t->holdsRoom = false;  // the caller takes the resident off
    t->removed = true;
    // Marked removed but given a move, the tourist is kept by RemoveDeadCritters until the fade
    // has ended.
    t->StartScriptedMove(kMoveFadeOut, t->tileX, t->tileY, -1.0f);
    return true;
  }
  std::vector<VDABuildingAttractor*> busy;
  // Two visitors are the least, so the attraction chosen keeps at least one.
  for (VDABuilding* b : buildingList_)
    if (auto* a = dynamic_cast<VDABuildingAttractor*>(b); a && a->IsOperational() && a->visitors.size() >= 2)
      busy.push_back(a);
  if (busy.empty()) return false;
  VDABuildingAttractor* a = busy[static_cast<size_t>(std::rand()) % busy.size()];
  auto* t = dynamic_cast<VDACritterTourist*>(a->EjectRandomVisitor());
  if (!t) return false;
  t->holdsRoom = false;
  t->removed = true;
  return true;
}

// A max above zero takes at most one resident from each lodging and max in all; zero or less
// evicts the whole surplus. With surpluses of 3 and 1, a max of 2 takes one from each lodging, and
// a max of 0 takes all four. Returns the number evicted.
int32_t VDAGlade::CheckOverpopulation(int32_t max) {
  // Attractions whose room shrank (an upgrade, an incident) send their surplus visitors out first.
  for (VDABuilding* b : buildingList_) {
    auto* a = dynamic_cast<VDABuildingAttractor*>(b);
    if (!a || a->removed || a->constructing || a->demolishing) continue;
    // The work is done in the condition. An ejection that yields nobody ends the loop even if the
    // attraction is still too full, so it cannot spin forever.
    while (static_cast<float>(a->visitors.size()) > a->GetStat(kStatOccupancy, true) && a->EjectRandomVisitor()) {
    }
  }
  int32_t evictions = 0;
  for (VDABuilding* b : buildingList_) {
    auto* l = dynamic_cast<VDABuildingLodging*>(b);
    if (!l || l->removed || l->constructing || l->demolishing) continue;
    // A reservation is given up first, and a tourist is sent away only when there is none. If
    // neither can be had, the lodging stays over its capacity and the loop ends.
    while (l->residents > l->Capacity() && (l->PopReservation() || SendAwayRandomTourist(l))) {
      l->SetResidents(l->residents - 1);
      --population;
      ++evictions;
      if (max > 0) break;
    }
    if (max > 0 && evictions >= max) break;
  }
  if (evictions > 0 && !overpopulationWarned) {
    // The flag is set only if the island is still too full after the evictions. Otherwise it stays
    // false, and a later eviction may post the notice again.
    overpopulationWarned = capacity < population;
    if (hooks_.notices)
      hooks_.notices->PostNotice("warning", "OVERPOPULATION_WARNING", "", "Customer_Mood_Unhappy", "");
  }
  return evictions;
}

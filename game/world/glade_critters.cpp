// The island's critter list.
#include <algorithm>

#include "game/world/critter.h"
#include "game/world/island_hooks.h"
#include "game/world/glade.h"

// From now on nothing on the island reaches the critter, though it is deleted later.
void VDAGlade::Forget(VDACritter* critter) {
  objectHandles_.Release(critter->handle);
  if (auto* car = dynamic_cast<WorkCarView*>(critter))
    workCars_.erase(std::remove(workCars_.begin(), workCars_.end(), car), workCars_.end());
}

VDACritter* VDAGlade::AddCritter(std::unique_ptr<VDACritter> critter) {
  if (!critter) return nullptr;
  VDACritter* c = critter.get();
  ownedCritters_.push_back(std::move(critter));
  c->handle = objectHandles_.Add(c);
  critterList_.push_back(c);
  drawList_.push_back(c);
  if (!loading_) c->SetUniqueId(0);
  c->placed = true;
  drawListDirty_ = true;
  return c;
}

void VDAGlade::UpdateCritters(float dt) {
  crittersUpdating_ = true;
  // By index from the newest: critters added meanwhile wait for the next frame.
  for (size_t i = critterList_.size(); i-- > 0;)
    if (i < critterList_.size() && !critterList_[i]->removed) critterList_[i]->Update(dt);
  // A removed car still plays its step into its home: it stays until the move ends.
  for (size_t i = critterList_.size(); i-- > 0;)
    if (i < critterList_.size() && critterList_[i]->removed && critterList_[i]->moveKind != kMoveNone)
      critterList_[i]->Update(dt);
  crittersUpdating_ = false;
  RemoveDeadCritters();
}

void VDAGlade::RemoveDeadCritters() {
  if (crittersUpdating_) return;
  for (size_t i = critterList_.size(); i-- > 0;) {
    VDACritter* c = critterList_[i];
    if (!c->removed || c->moveKind != kMoveNone) continue;
    critterList_.erase(critterList_.begin() + static_cast<std::ptrdiff_t>(i));
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), c), drawList_.end());
    selection_.erase(std::remove(selection_.begin(), selection_.end(), c), selection_.end());
    hover_.erase(std::remove(hover_.begin(), hover_.end(), c), hover_.end());
    Forget(c);
    auto it = std::find_if(ownedCritters_.begin(), ownedCritters_.end(), [c](const auto& p) { return p.get() == c; });
    if (it != ownedCritters_.end()) {
      deleter_.DeleteLater(std::move(*it));
      ownedCritters_.erase(it);
    }
  }
}

void VDAGlade::RemoveAllCritters() {
  for (VDACritter* c : critterList_) {
    Forget(c);
    drawList_.erase(std::remove(drawList_.begin(), drawList_.end(), c), drawList_.end());
  }
  critterList_.clear();
  // Deleted at the next safe point; the island flushes before its graph goes.
  for (std::unique_ptr<VDACritter>& c : ownedCritters_) deleter_.DeleteLater(std::move(c));
  ownedCritters_.clear();
}

std::vector<VDACritter*> VDAGlade::CrittersAt(int32_t x, int32_t y) const {
  std::vector<VDACritter*> out;
  for (VDACritter* c : critterList_)
    if (!c->removed && c->tileX == x && c->tileY == y) out.push_back(c);
  return out;
}

// What the building kinds do with the critters that come to them.
#include <algorithm>

#include "engine/core/base/log/log.h"
#include "game/buildings/building_kinds.h"
#include "game/world/critter_car.h"
#include "game/world/glade.h"

void VDABuilding::StartWorkAnimation() {
  working = true;
  if (!workSpriteName.empty() && currentSprite != workSpriteName && pendingSprite != workSpriteName)
    pendingSprite = workSpriteName;
}

int32_t VDABuildingWorkshop::DispatchWorkers(VDABuilding* site, int32_t count) {
  if (!site || site == this || count < 1 || !island_ || !IsOperational()) return 0;
  std::unique_ptr<VDACritter> made = VDACritterData::Instance().CreateCritter(kCritterWorkcar, island_);
  auto* car = dynamic_cast<VDACritterWorkcar*>(made.get());
  if (!car) return 0;
  island_->AddCritter(std::move(made));
  car->SetRoute(this, site);
  car->MoveTowardBuilding(kMoveComeOut, *this, -1.0f);
  ++carsOut;
  return 1;
}

void VDABuildingWorkshop::OnWorkerCarReturned(VDACritterWorkcar& car) {
  carsOut = std::max(0, carsOut - 1);
  car.removed = true;
  car.MoveTowardBuilding(kMoveGoIn, *this, -1.0f);
}

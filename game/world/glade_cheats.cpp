// The tester's cheat keys that act on the island itself: the day's end, an incident, arrivals
// and the player level (the jungle's is the island's own regrowth).
// The help tips live with the screens and are reached through the cheats link.
#include "game/buildings/building_kinds.h"
#include "game/buildings/incident.h"
#include "game/world/glade.h"
#include "game/world/glade_goals.h"

void VDAGlade::CheatEndDaySoon() {
  float timeUnit = 0.0f;
  int32_t dayUnits = 0;
  ClockConstants(timeUnit, dayUnits);
  // A clock that stands still (no constants) has no day to end.
  if (!(timeUnit > 0.0f) || dayUnits <= 0) return;
  timeUnitCounter_.remaining = 1.0f;
  unitsToday_ = dayUnits - 1;
}

void VDAGlade::CheatIncident() {
  if (frameHooks_.incidents)
    frameHooks_.incidents->TryRandomBuildingEvent();
  else
    StartRandomIncident(*this);
}

void VDAGlade::CheatLevelUp() {
  if (goalManager_) LevelUpGoals(*goalManager_);
}

void VDAGlade::CheatArrivals() {
  for (size_t i = 0; i < buildingList_.size(); ++i) {
    auto* airport = dynamic_cast<VDABuildingAirport*>(buildingList_[i]);
    if (airport && airport->IsOperational()) airport->AddArrivals(1);
  }
}

// The detached host of the goals: an island with nothing on it, the building table for upgrade
// chains, and the economy's routes of script text and sounds.
#include "game/economy/goal_host.h"

#include "engine/core/base/log/log.h"
#include "game/tables/building_data.h"
#include "game/economy/economy_hooks.h"

// The queries answer with fixed values and do not go through Dropped, so asking them leaves no
// warning in the log.
int VDADetachedGoalHost::GetBuildingCount(const std::string&, const std::string&, bool, bool) const { return 0; }
std::vector<int> VDADetachedGoalHost::GetBuildingsByName(const std::string&, bool) const { return {}; }
std::vector<int> VDADetachedGoalHost::GetBuildingsOfTypeName(const std::string&) const { return {}; }
bool VDADetachedGoalHost::IsConnectedTo(int, int) const { return false; }
// Needs no island: the answer comes from the building table alone.
bool VDADetachedGoalHost::IsSameOrUpgradeOf(const std::string& name, const std::string& building) const {
  return GetBuildingData().IsSameOrUpgradeOf(name, building);
}
bool VDADetachedGoalHost::IsConsultantHired(const std::string&) const { return false; }
bool VDADetachedGoalHost::IsBlueprintOwned(const std::string&) const { return true; }
VDAGoalFigures VDADetachedGoalHost::Figures() const { return {}; }
// With null here, RefreshGoals starts from base level 0.
const VDA_LEVEL_DATA* VDADetachedGoalHost::LevelRecord() const { return nullptr; }

// The flag belongs to the host object, and Default() hands out one shared host, so a single
// warning covers all managers using it. It names the first request alone: after "a goal met", a
// dropped save is silent.
void VDADetachedGoalHost::Dropped(const char* what) {
  if (logged_) return;
  logged_ = true;
  LOG_WARNING("Goals: no island to tell (" << what << "); such requests are dropped");
}

void VDADetachedGoalHost::OnGoalCompleted(const VDAGoal&) { Dropped("a goal met"); }
void VDADetachedGoalHost::OnGoalLost(const VDAGoal&) { Dropped("a goal lost"); }
void VDADetachedGoalHost::UpdateTouristUnlocks() { Dropped("tourist unlocks"); }
void VDADetachedGoalHost::SaveToRMS() { Dropped("a save"); }
void VDADetachedGoalHost::ShowStageSummary(int) { Dropped("a stage summary"); }
void VDADetachedGoalHost::OnLevelComplete(const std::string&) { Dropped("the level's end"); }
void VDADetachedGoalHost::PostNotice(const std::string&, const std::string&, const std::string&) {
  Dropped("a notice");
}
void VDADetachedGoalHost::HighlightOptionButton(const std::string&) { Dropped("a build button"); }
void VDADetachedGoalHost::SetUILevel(int, bool) { Dropped("the widgets' level"); }
// Script text and sounds have a route without an island, so they are passed on instead of dropped.
void VDADetachedGoalHost::RunScript(const std::string& text) { econ::RunScript(text); }
void VDADetachedGoalHost::QueueSound(int index) { econ::QueueSound(index); }

// Built at the first call and kept until the program ends, so a manager can hold the pointer
// without owning it.
VDAGoalHost& VDAGoalHost::Default() {
  static VDADetachedGoalHost host;
  return host;
}

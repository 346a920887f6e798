// The defaults of the goals' host: an island with nothing on it, the building table for upgrade
// chains, and the economy's routes of script text and sounds.
#include "game/economy/goal_host.h"

#include "game/tables/building_data.h"
#include "game/economy/economy_hooks.h"

int VDAGoalHost::GetBuildingCount(const std::string&, const std::string&, bool, bool) const { return 0; }
std::vector<int> VDAGoalHost::GetBuildingsByName(const std::string&, bool) const { return {}; }
std::vector<int> VDAGoalHost::GetBuildingsOfTypeName(const std::string&) const { return {}; }
bool VDAGoalHost::IsConnectedTo(int, int) const { return false; }
bool VDAGoalHost::IsSameOrUpgradeOf(const std::string& name, const std::string& building) const {
  return GetBuildingData().IsSameOrUpgradeOf(name, building);
}
bool VDAGoalHost::IsConsultantHired(const std::string&) const { return false; }
bool VDAGoalHost::IsBlueprintOwned(const std::string&) const { return true; }
VDAGoalFigures VDAGoalHost::Figures() const { return {}; }
const VDA_LEVEL_DATA* VDAGoalHost::LevelRecord() const { return nullptr; }
void VDAGoalHost::OnGoalCompleted(const VDAGoal&) {}
void VDAGoalHost::OnGoalLost(const VDAGoal&) {}
void VDAGoalHost::UpdateTouristUnlocks() {}
void VDAGoalHost::SaveToRMS() {}
void VDAGoalHost::ShowStageSummary(int) {}
void VDAGoalHost::OnLevelComplete(const std::string&) {}
void VDAGoalHost::ShowUnlocks(int, int, bool) {}
void VDAGoalHost::FlushUnlocks() {}
void VDAGoalHost::PostNotice(const std::string&, const std::string&, const std::string&) {}
void VDAGoalHost::HighlightOptionButton(const std::string&) {}
void VDAGoalHost::SetUILevel(int, bool) {}

void VDAGoalHost::RunScript(const std::string& text) { econ::RunScript(text); }
void VDAGoalHost::QueueSound(int index) { econ::QueueSound(index); }

VDAGoalHost& VDAGoalHost::Default() {
  static VDAGoalHost host;
  return host;
}

#include "game/economy/goals.h"
#include "game/world/glade_save.h"

namespace island_save {

void SaveGoals(const VDAGoalManager& goals, std::vector<saves::GoalSaveEntry>& out) {
  out.clear();
  std::string name;
  int32_t progress[VDAGoal::kConditions];
  const int total = static_cast<int>(goals.Current().size() + goals.Completed().size());
  for (int i = 0; i < total; ++i)
    if (goals.GetGoalInfo(i, name, progress) && name.size() < saves::kNameBytes)
      out.push_back({name, {progress[0], progress[1], progress[2], progress[3]}});
}

void RestoreGoals(VDAGoalManager& goals, const std::vector<saves::GoalSaveEntry>& saved) {
  goals.Reload();
  for (const saves::GoalSaveEntry& e : saved) goals.SetGoalProgress(e.name, e.progress.data());
}

}  // namespace island_save

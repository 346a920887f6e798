#include <algorithm>

#include "game/economy/goals.h"
#include "game/world/glade_save.h"

namespace island_save {

void SaveGoals(const VDAGoalManager& goals, std::vector<saves::GoalSaveEntry>& out) {
  // Each island writes the goals of its own level only. A level started afresh resets every goal
  // from its base level up, so the other levels' goals have been re-counted on this island's
  // buildings: their progress in the profile is what their own islands saved, and stays.
  const uint32_t group = goals.GroupId();
  const auto ours = [&](const VDAGoal* goal) { return group == 0 || goal->IsInGroup(group); };
  out.erase(std::remove_if(out.begin(), out.end(),
                           [&](const saves::GoalSaveEntry& e) {
                             const VDAGoal* goal = goals.FindGoal(e.name);
                             return !goal || ours(goal);
                           }),
            out.end());
  std::string name;
  int32_t progress[VDAGoal::kConditions];
  const int total = static_cast<int>(goals.Current().size() + goals.Completed().size());
  for (int i = 0; i < total; ++i)
    if (goals.GetGoalInfo(i, name, progress) && name.size() < saves::kNameBytes) {
      const VDAGoal* goal = goals.FindGoal(name);
      if (goal && ours(goal)) out.push_back({name, {progress[0], progress[1], progress[2], progress[3]}});
    }
}

void RestoreGoals(VDAGoalManager& goals, const std::vector<saves::GoalSaveEntry>& saved) {
  goals.Reload();
  for (const saves::GoalSaveEntry& e : saved) goals.SetGoalProgress(e.name, e.progress.data());
}

}  // namespace island_save

// The advisor's look at the island's goals; apart, as the goals' figure names and the
// buildings' statistic names cannot share one translation unit.
#include "game/economy/goals.h"
#include "game/screens/island_advisor.h"
#include "game/world/glade.h"

bool GladeAdvisor::HasGoalManager() const { return island_.Goals() != nullptr; }

std::vector<std::string> GladeAdvisor::OpenGoalAdvisorKeys() const {
  std::vector<std::string> keys;
  if (VDAGoalManager* goals = island_.Goals()) {
    std::vector<VDAGoal*> open;
    goals->CollectOpenGoals(open, true);
    for (const VDAGoal* goal : open) keys.push_back(goal->GetAdvisorKey());
  }
  return keys;
}


// The goal manager's own translation unit: its statistic kinds share names with the buildings'
// and the statistics book's.
#include "game/world/glade_goals.h"

#include "engine/core/base/log/log.h"
#include "engine/ui/help/ui_enabler.h"
#include "game/economy/goals.h"
#include "game/economy/level_data.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"

// Free functions pass calls on to the goal manager, so that callers who know only its forward
// declaration can drive it, and the deleter destroys it here, where the class is complete. The
// island's own methods below install a manager and start a level's goals. SetGoalManager ties the
// manager to the event hooks and the save book; StartLevelGoals, called after it, restores or
// starts the goals and applies the player level they give.
void GoalManagerDeleter::operator()(VDAGoalManager* goals) const { delete goals; }

void PollGoals(VDAGoalManager& goals, float dt) { goals.Poll(dt); }
void RefreshGoalLines(VDAGoalManager& goals) { goals.RefreshGoalHUD(); }
void RenderGoals(VDAGoalManager& goals) { goals.Render(); }
std::string GoalLineAdvice(const VDAGoalManager& goals, int line) {
  const VDAGoal* goal = goals.GoalOfLine(line);
  return goal && !goal->IsCompleted() ? goal->GetAdvisorKey() : std::string();
}

void LevelUpGoals(VDAGoalManager& goals) { goals.LevelUp(); }
void BlueprintGoals(VDAGoalManager& goals, const std::string& blueprint) { goals.OnBlueprint(blueprint); }
int32_t NextGoalStage(int32_t stage) { return VDAGoalManager::NextStage(stage); }
std::vector<std::string> StageUnlocks(const VDAGoalManager& goals, int32_t stage) {
  std::vector<std::string> names;
  goals.CollectStageUnlocks(names, stage, false);
  return names;
}
void ConsultantGoals(VDAGoalManager& goals, const std::string& consultant, bool hired) {
  goals.OnConsultant(consultant, hired);
}

std::unique_ptr<VDAGoalManager, GoalManagerDeleter> MakeGoalManager(VDAGoalHost* host, const std::string& file) {
  return std::unique_ptr<VDAGoalManager, GoalManagerDeleter>(new VDAGoalManager(host, file));
}

void GoalManagerHooks::OnBuildingAdded(const std::string& name, const std::string& typeName) {
  goals_.OnAddBuilding(name, typeName);
}

void GoalManagerHooks::OnBuildingRemoved(const std::string& name, const std::string& typeName) {
  goals_.OnRemoveBuilding(name, typeName);
}

void GoalManagerHooks::OnConnectionsChanged() { goals_.OnConnectionsChanged(); }

void GoalManagerHooks::OnPlantAdded(const std::string& name) { goals_.OnAddPlant(name); }

void VDAGlade::ApplyBaseLevel(int32_t level) {
  SetPlayerLevelValue(level);
  UIEnabler::Instance().SetLevel(level, false);
}

void VDAGlade::SetGoalManager(std::unique_ptr<VDAGoalManager, GoalManagerDeleter> goals) {
  // The old manager's forwarder goes with it; hooks someone else set stay theirs.
  const bool ours = goalManagerHooks_ && hooks_.goals == goalManagerHooks_.get();
  // The hook is a bare pointer to the forwarder, and the forwarder holds a reference to the old
  // manager. So the hook is cleared first, the forwarder goes next, and the assignment destroys
  // the old manager last.
  if (ours) hooks_.goals = nullptr;
  goalManagerHooks_.reset();
  goalManager_ = std::move(goals);
  // Done before the null check, so that when the manager is taken away the save book gets null
  // instead of keeping the old address.
  if (saveBook_) saveBook_->SetGoals(goalManager_.get());
  if (!goalManager_) return;
  goalManagerHooks_ = std::make_unique<GoalManagerHooks>(*goalManager_);
  if (!hooks_.goals) hooks_.goals = goalManagerHooks_.get();
}

void VDAGlade::EndIfGoalsWereMet() {
  // Left between meeting its last goal and its end, the island comes back with every goal met and
  // nothing left to complete: it ends now, as it was about to, instead of never.
  std::string next;
  // A level already complete is not ended twice. LevelGoalsMet also fills in the next level's
  // name, which OnLevelComplete needs.
  if (complete_ || !goalManager_ || !goalManager_->LevelGoalsMet(next)) return;
  LOG_COMMENT("Island: every goal of " << (levelData_ ? levelData_->Name : levelName_)
                                        << " was met before it was left; the level ends");
  OnLevelComplete(next);
}

void VDAGlade::StartLevelGoals(bool fresh) {
  if (!goalManager_ || !levelData_ || goalManager_->IsDisabled()) return;
  // Saved goals come back before new ones start, and the group is set before RefreshGoals, whose
  // result becomes the player level.
  if (saveBook_) saveBook_->RestoreGoals();
  if (fresh) goalManager_->StartNewGoals(levelData_->BaseLevel);
  goalManager_->SetGroup(levelData_->Name, -1);
  ApplyBaseLevel(goalManager_->RefreshGoals());
}

// The goals of "info/goals.lua": one record per goal, its kinds, and the manager that feeds them the
// island's events, moves them as they complete, raises the player level and ends stages and levels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/state_holder.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/economy/goal_host.h"

namespace luakit {
class Object;
}
struct VDAResourceData;
class VDAGoalManager;
struct lua_State;

// True for a building without a record or type, or of the removable type: never announced or
// listed as an unlock.
bool IsRemovableBuilding(const std::string& name);

enum GoalType : int32_t {
  kGoalItemSale = 0,
  kGoalBuildings = 1,
  kGoalBuildingType = 2,
  kGoalBuildingName = 3,
  kGoalWorkers = 4,
  kGoalPlants = 5,
  kGoalPlantType = 6,
  kGoalResource = 7,
  kGoalTourists = 8,
  kGoalStatistics = 9,
  kGoalBlueprints = 10,
  kGoalConnection = 11,
  kGoalConnectType = 12,
  kGoalDemolishType = 13,
  kGoalDemolishName = 14,
  kGoalConsultant = 15,
  kGoalBuildNewName = 16,
  kGoalBuildNewType = 17,
  kGoalTypeCount = 18,
};

std::string GoalTypeToString(int type);
// The first type name equal ignoring case; -1 for an unknown name (callers decide the fallback).
int GoalTypeLookup(std::string_view name);
// An unknown name gives itemsale.
int GoalTypeFromString(std::string_view name);

enum GoalStatKind : int32_t {
  kStatNone = 0,
  kStatOccupancy = 1,
  kStatRefreshment = 2,
  kStatEco = 3,
  kStatFun = 4,
  kStatPopularity = 5,
  kStatHousekeeping = 6,
  kStatKitchen = 7,
  kStatService = 8,
  kStatSecurity = 9,
  kStatConstruction = 10,
  kStatPollution = 11,
  kStatJungle = 12,
};
int GoalStatKindFromString(std::string_view name);
// 100 when a >= b, 0 when a <= 0, else a x 100 / b truncated.
int PercentOf(int32_t a, int32_t b);

class VDAGoal {
 public:
  static constexpr int kConditions = 4;
  static constexpr size_t kMaxNameBytes = 255;

  VDAGoal(VDAGoalHost* host, VDAGoalManager* manager) : host_(host), manager_(manager) {}
  virtual ~VDAGoal() = default;
  VDAGoal(const VDAGoal&) = delete;
  VDAGoal& operator=(const VDAGoal&) = delete;

  virtual void Read(const luakit::Object& entry);
  virtual void Reset();
  virtual void Poll(float frameTime);
  virtual void RunCompletionScript();
  virtual void OnCompleted();
  virtual void OnLost();
  virtual bool OnEvent(const std::string& name, int32_t delta);
  virtual bool IsActive() const;
  virtual bool IsPrerequisiteDone() const;
  virtual bool IsConditionMet(int i) const;
  virtual std::string GetDesc() const;
  virtual std::string GetAdvisorKey() const { return "ADVISOR_" + Desc; }

  // Stores one condition's progress and re-evaluates completion; notify reports a change of the
  // completed state to OnCompleted / OnLost.
  void SetProgress(int i, int32_t value, bool notify);
  // Stores all four at once and evaluates completion once, never notifying.
  void SetAllProgress(const int32_t values[kConditions]);
  bool IsInGroup(uint32_t groupId) const { return groupId_ != 0 && groupId_ == groupId; }
  // The leading conditions whose target is at least 1.
  int ConditionCount() const;

  GoalType type = kGoalItemSale;
  std::string Name, Desc, Script, Prerequisite, GroupID;
  std::string Condition[kConditions];
  int32_t target[kConditions] = {};
  int32_t progress[kConditions] = {};
  int32_t Level = 0;
  int32_t StageID = 0;

  bool IsCompleted() const { return completed_; }
  bool IsChanged() const { return changed_; }
  uint32_t GroupId() const { return groupId_; }
  VDAGoal* PrerequisiteGoal() const { return prerequisite_; }
  const std::vector<VDAGoal*>& Dependents() const { return dependents_; }

 protected:
  VDAGoalHost& Host() const;
  // Re-evaluates after progress was stored; notifies only a change against `wasCompleted`.
  void Evaluate(bool wasCompleted, bool notify);
  bool AllMet() const;

  VDAGoalHost* host_;
  VDAGoalManager* manager_;

 private:
  friend class VDAGoalManager;
  bool completed_ = false;
  bool changed_ = false;
  // Dependents are reset when this goal first completes after its own reset; a goal that is lost and
  // met again leaves their progress alone.
  bool dependentsReleased_ = false;
  uint32_t groupId_ = 0;
  // Where the goal stands in the goal file: goals of one Level keep that order on the HUD.
  size_t fileOrder_ = 0;
  std::vector<VDAGoal*> dependents_;
  VDAGoal* prerequisite_ = nullptr;
};

class VDAGoalBuildings : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Reset() override;
  bool OnEvent(const std::string& name, int32_t delta) override;
  std::string GetDesc() const override;
};

class VDAGoalConnection : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Reset() override;
  bool OnEvent(const std::string& name, int32_t delta) override;
};

class VDAGoalConsultant : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Reset() override;
  bool OnEvent(const std::string& name, int32_t delta) override;
};

class VDAGoalBlueprints : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Reset() override;
};

class VDAGoalPlants : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  bool OnEvent(const std::string& name, int32_t delta) override;
};

class VDAGoalResource : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Read(const luakit::Object& entry) override;
  void Poll(float frameTime) override;

 private:
  VDAResourceData* entry_[kConditions] = {};
};

class VDAGoalStatistics : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Read(const luakit::Object& entry) override;
  void Poll(float frameTime) override;
  bool IsConditionMet(int i) const override;
  int32_t GetStatValue(int kind) const;

 private:
  int kind_[kConditions] = {};
};

class VDAGoalTourists : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
  void Poll(float frameTime) override;
};

// Counts the critters scripts report by name, as the base goal counts sales.
class VDAGoalWorkers : public VDAGoal {
 public:
  using VDAGoal::VDAGoal;
};

std::unique_ptr<VDAGoal> CreateGoal(int type, VDAGoalHost* host, VDAGoalManager* manager);

// One goal's saved progress: its Name and its four progress values.
struct VDAGoalProgress {
  std::string name;
  int32_t progress[VDAGoal::kConditions] = {};
};

class VDAGoalManager : public script::StateHolder {
 public:
  static constexpr int kPlayerLevelValue = 32;
  static constexpr int kSandboxValue = 33;

  // host may be null: the default host. Loads the goals at once.
  explicit VDAGoalManager(VDAGoalHost* host = nullptr, std::string goalsFile = "info/goals.lua");
  virtual ~VDAGoalManager();

  void Reload();
  void Clear();
  VDAGoal* FindGoal(std::string_view name) const;
  bool SetGroup(const std::string& name, int stage);

  bool OnItemSale(const std::string& name, int32_t count);
  bool OnAddBuilding(const std::string& name, const std::string& typeName);
  bool OnRemoveBuilding(const std::string& name, const std::string& typeName);
  bool OnAddCritter(const std::string& name);
  bool OnAddPlant(const std::string& name);
  bool OnBlueprint(const std::string& blueprint);
  bool OnConnectionsChanged();
  bool OnConsultant(const std::string& consultant, bool hired);

  bool Poll(float frameTime);
  bool CheckGoals();
  int RefreshGoals();
  bool CheckStageComplete(bool advance);
  // Every goal of the level's group met with none open (an island saved between its last goal and
  // its end comes back so): true, with the level after it as the last stage's end would name it.
  bool LevelGoalsMet(std::string& next) const;
  // The level the group's end will name as next, asked before its goals are met: the group of the
  // first open goal of another group at the group's highest goal level or above; empty when none.
  std::string NextLevel() const;
  void LevelUp();
  void StartNewGoals(int baseLevel);

  bool GetGoalInfo(int index, std::string& name, int32_t progress[VDAGoal::kConditions]) const;
  bool SetGoalProgress(const std::string& name, const int32_t progress[VDAGoal::kConditions]);
  // Every changed goal's progress, and the reverse: a fresh load, then the saved entries in order.
  std::vector<VDAGoalProgress> SaveProgress() const;
  void RestoreProgress(const std::vector<VDAGoalProgress>& saved);

  int CollectOpenGoals(std::vector<VDAGoal*>& out, bool onlyOpen) const;
  VDAGoal* FirstOpenGoal() const;
  static bool ListContains(const VDAGoal* goal, const std::vector<VDAGoal*>& list);

  bool IsDisabled() const { return disabled_; }
  uint32_t GroupId() const { return groupId_; }
  const std::string& GroupName() const { return groupName_; }
  const std::vector<VDAGoal*>& Current() const { return current_; }
  const std::vector<VDAGoal*>& Completed() const { return completed_; }
  const std::vector<VDAGoal*>& Stage() const { return stage_; }
  VDAGoalHost& Host() const { return *host_; }

  // ---- displays, unlock notices and the script class (goal_display.cpp)
  // The goal lines of the panel "game_screen", bound by the constructor; missing ones are skipped.
  void BindGoalHud();
  void RefreshGoalHUD();
  void RefreshCurrentGoalUI();
  void RefreshGoalListUI();
  void RenderDebug(bool on) { debugOverlay_ = on; }
  bool IsDebugOverlayOn() const { return debugOverlay_; }
  // The overlay's lines, each goal's Desc passed as a value, never as a format.
  std::vector<std::string> DebugLines() const;
  void Render();
  // The goal shown on HUD goal line n (from 0): the stage's goals whose prerequisite is done, in
  // order; past the last, the stage's last goal when its prerequisite is done; else null.
  const VDAGoal* GoalOfLine(int n) const;
  std::string GetCurrentGoalName() const;
  std::string GetCurrentGoalDesc() const;
  // A notice per building and consultant the levels oldLevel + 1 .. newLevel unlock; `all` takes
  // upgrades in too. The buildings wait in the pending list for FlushUnlocks to light their buttons.
  void ShowUnlocks(int oldLevel, int newLevel, bool all);
  void FlushUnlocks();
  static const std::vector<std::string>& PendingUnlocks();
  static void CollectUnlocks(std::vector<std::string>& names, int minLevel, int maxLevel, bool all);
  void CollectStageUnlocks(std::vector<std::string>& names, int stage, bool all) const;
  static int NextStage(int stage) { return stage + 1; }
  // The class "VDAGoalManager"; a state that has it is left alone.
  static void Register(lua_State* L);

 private:
  static constexpr int kGoalLines = 6;
  std::array<ui::WidgetHandle, kGoalLines + 1> goalText_{};  // [0] the title
  std::array<ui::WidgetHandle, kGoalLines> goalCheck_{};
  bool debugOverlay_ = false;

  void LoadGoals(const std::string& file);
  void AddGoal(const luakit::Object& entry);
  void LinkPrerequisites();
  void CheckStageNumbers() const;
  static void InsertByLevel(VDAGoal* goal, std::vector<VDAGoal*>& list);
  static void Remove(VDAGoal* goal, std::vector<VDAGoal*>& list);
  // Offers an event to the active stage goals of the listed types; text by type.
  bool Offer(const std::vector<std::pair<int, std::string>>& typesAndTexts, int32_t delta);
  bool RunPass();
  // The group of the first open goal at that player level or above: the level that comes next.
  std::string NextGroupFrom(int level) const;

  VDAGoalHost* host_;
  std::string file_;
  bool disabled_ = false;
  std::string groupName_;
  uint32_t groupId_ = 0;
  std::vector<VDAGoal*> current_;  // owning
  std::vector<VDAGoal*> completed_;  // owning
  std::vector<VDAGoal*> stage_;
  // Scripts run from a pass may report events or reload the goals: a nested check is deferred to the
  // end of the running one, and a reload bumps the generation so that walks over copies stop.
  int checkDepth_ = 0;
  bool recheck_ = false;
  uint64_t generation_ = 0;
};

int GetPlayerLevelValue();
void SetPlayerLevelValue(int level);

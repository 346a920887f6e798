// What the goals read of the running island and what they tell it, its display, its advisor and the
// screens. The economy sits below the island: the island implements this and hands it to its goal
// manager. Every operation must be answered by the host, so an island that forgets one does not
// build; a manager made without an island gets the detached host below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VDA_LEVEL_DATA;
class VDAGoal;

// The island figures that statistics and tourist goals follow.
struct VDAGoalFigures {
  int32_t occupancy = 0;
  int32_t refreshment = 0;
  int32_t eco = 0;
  int32_t fun = 0;
  int32_t popularity = 0;
  int32_t staff[6] = {};  // staff supply by staff type 1 (housekeeping) .. 5 (construction)
  int32_t pollution = 0;  // trash included
  int32_t jungleArea = 0;
  int32_t landTiles = 0;
  int32_t population = 0;
};

class VDAGoalHost {
 public:
  virtual ~VDAGoalHost() = default;

  // Buildings standing on the island. Names and types compare without case.
  virtual int GetBuildingCount(const std::string& name, const std::string& typeName, bool onlyFinished,
                               bool withUpgrades) const = 0;
  // Opaque handles of the standing buildings, valid until the island changes.
  virtual std::vector<int> GetBuildingsByName(const std::string& name, bool withUpgrades) const = 0;
  virtual std::vector<int> GetBuildingsOfTypeName(const std::string& typeName) const = 0;
  virtual bool IsConnectedTo(int building, int other) const = 0;
  // Whether a building of the name `building` is `name` or an upgrade of it.
  virtual bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const = 0;
  virtual bool IsConsultantHired(const std::string& name) const = 0;
  // Whether the blueprint has been researched; an unknown blueprint counts as owned, as the
  // blueprint store answers it.
  virtual bool IsBlueprintOwned(const std::string& name) const = 0;
  virtual VDAGoalFigures Figures() const = 0;
  // The record of the running level; null while none.
  virtual const VDA_LEVEL_DATA* LevelRecord() const = 0;

  // The advisor's reactions.
  virtual void OnGoalCompleted(const VDAGoal& goal) = 0;
  virtual void OnGoalLost(const VDAGoal& goal) = 0;
  // The island after a pass that moved goals.
  virtual void UpdateTouristUnlocks() = 0;
  virtual void SaveToRMS() = 0;
  // A finished stage's summary, and the end of the level's last stage with the next level's name.
  virtual void ShowStageSummary(int stage) = 0;
  virtual void OnLevelComplete(const std::string& nextLevel) = 0;
  // A notice with a finished text (no key) on the island's notice stack.
  virtual void PostNotice(const std::string& kind, const std::string& text, const std::string& icon) = 0;
  // Lights the build button offering that building, when the HUD shows one.
  virtual void HighlightOptionButton(const std::string& name) = 0;
  // Widgets enabled by player level; `activate` runs the activation scripts of newly enabled ones.
  virtual void SetUILevel(int level, bool activate) = 0;

  // Script text for the console and sound events of the catalogue by index.
  virtual void RunScript(const std::string& text) = 0;
  virtual void QueueSound(int index) = 0;

  // The detached host, for a manager made without an island.
  static VDAGoalHost& Default();
};

// Goals without an island (table checks, benchmarks): nothing stands and nothing is hired, the
// building table answers upgrade chains, script text and sounds take the economy's routes
// (econ::RunScript, econ::QueueSound). What would reach an island (notices, summaries, the level's
// end) is dropped, with one log line the first time, so a goal manager that lost its island shows.
class VDADetachedGoalHost : public VDAGoalHost {
 public:
  int GetBuildingCount(const std::string& name, const std::string& typeName, bool onlyFinished,
                       bool withUpgrades) const override;
  std::vector<int> GetBuildingsByName(const std::string& name, bool withUpgrades) const override;
  std::vector<int> GetBuildingsOfTypeName(const std::string& typeName) const override;
  bool IsConnectedTo(int building, int other) const override;
  bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const override;
  bool IsConsultantHired(const std::string& name) const override;
  bool IsBlueprintOwned(const std::string& name) const override;
  VDAGoalFigures Figures() const override;
  const VDA_LEVEL_DATA* LevelRecord() const override;
  void OnGoalCompleted(const VDAGoal& goal) override;
  void OnGoalLost(const VDAGoal& goal) override;
  void UpdateTouristUnlocks() override;
  void SaveToRMS() override;
  void ShowStageSummary(int stage) override;
  void OnLevelComplete(const std::string& nextLevel) override;
  void PostNotice(const std::string& kind, const std::string& text, const std::string& icon) override;
  void HighlightOptionButton(const std::string& name) override;
  void SetUILevel(int level, bool activate) override;
  void RunScript(const std::string& text) override;
  void QueueSound(int index) override;

 private:
  void Dropped(const char* what);
  bool logged_ = false;
};

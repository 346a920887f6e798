// What the goals read of the running island and what they tell it, its display, its advisor and the
// screens. The economy sits below the island: the island implements this and hands it to its goal
// manager. Every operation has a harmless default, so a host that lacks a service (no advisor, no
// display yet) simply leaves those steps out.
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
                               bool withUpgrades) const;
  // Opaque handles of the standing buildings, valid until the island changes.
  virtual std::vector<int> GetBuildingsByName(const std::string& name, bool withUpgrades) const;
  virtual std::vector<int> GetBuildingsOfTypeName(const std::string& typeName) const;
  virtual bool IsConnectedTo(int building, int other) const;
  // Whether a building of the name `building` is `name` or an upgrade of it (the building table by default).
  virtual bool IsSameOrUpgradeOf(const std::string& name, const std::string& building) const;
  virtual bool IsConsultantHired(const std::string& name) const;
  // An unknown blueprint counts as owned, as the blueprint store answers it.
  virtual bool IsBlueprintOwned(const std::string& name) const;
  virtual VDAGoalFigures Figures() const;
  // The record of the running level; null while none.
  virtual const VDA_LEVEL_DATA* LevelRecord() const;

  // The advisor's reactions.
  virtual void OnGoalCompleted(const VDAGoal& goal);
  virtual void OnGoalLost(const VDAGoal& goal);
  // The island after a pass that moved goals.
  virtual void UpdateTouristUnlocks();
  virtual void SaveToRMS();
  // A finished stage's summary, and the end of the level's last stage with the next level's name.
  virtual void ShowStageSummary(int stage);
  virtual void OnLevelComplete(const std::string& nextLevel);
  // Notices and highlighted build buttons of what the levels above `from` up to `to` unlock.
  virtual void ShowUnlocks(int from, int to, bool stageOnly);
  virtual void FlushUnlocks();
  // A notice with a finished text (no key); the island's notice stack by default has none.
  virtual void PostNotice(const std::string& kind, const std::string& text, const std::string& icon);
  // Lights the build button offering that building, when the HUD shows one.
  virtual void HighlightOptionButton(const std::string& name);
  // Widgets enabled by player level; `activate` runs the activation scripts of newly enabled ones.
  virtual void SetUILevel(int level, bool activate);

  // Script text for the console and sound events of the catalogue by index: the economy's routes
  // (econ::RunScript, econ::QueueSound) by default.
  virtual void RunScript(const std::string& text);
  virtual void QueueSound(int index);

  // The host used when none is given: every default above.
  static VDAGoalHost& Default();
};

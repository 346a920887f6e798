// The research items of "info/blueprints_data.lua": one per building that must be researched before it
// can be built, with its research state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

struct lua_State;
class VDAIslandHooks;

struct BLUEPRINT_DATA {
  std::string Name;  // the building it unlocks
  int32_t Cost = 0;
  int32_t MinLevel = 0;
  float ResearchTime = 1.0f;
  float progress = 0.0f;  // game seconds researched so far
  bool owned = false;
  bool researching = false;
};

// One blueprint's state as a saved island keeps it.
struct BlueprintSaveEntry {
  std::string name;
  bool owned = false;
  bool researching = false;
  float progress = 0.0f;
};

class VDABlueprints : public script::StateHolder {
 public:
  explicit VDABlueprints(std::string_view file = "info/blueprints_data.lua");
  virtual ~VDABlueprints();

  void ResetAll();
  // Every record whose MinLevel is at least level goes back to available.
  void ResetFromLevel(int level);
  // True without a record, when owned, or (level >= 0) when MinLevel is below level.
  bool IsOwned(std::string_view name, int level) const;
  void SetOwned(std::string_view name);
  int32_t GetCost(std::string_view name) const;
  int32_t GetLevel(std::string_view name) const;
  float GetResearchTime(std::string_view name) const;
  bool IsResearching(std::string_view name) const;
  // progress / ResearchTime while researching a record of positive time; false otherwise.
  bool GetResearchProgress(std::string_view name, float* fraction) const;
  void SetResearching(std::string_view name);
  // Append in table order; return the list's new length.
  int CollectOwned(std::vector<BLUEPRINT_DATA*>& list) const;
  int CollectResearching(std::vector<BLUEPRINT_DATA*>& list) const;

  // The island's research step for dt seconds of game time; the number of researches completed.
  int UpdateResearch(float dt, VDAIslandHooks* island);

  // The owned and researching records, for a saved island; restoring resets every record first and
  // skips names the table does not hold.
  std::vector<BlueprintSaveEntry> SaveState() const;
  void RestoreState(const std::vector<BlueprintSaveEntry>& entries);

  BLUEPRINT_DATA* Find(std::string_view name) const { return byName_.Find(name); }
  const std::vector<std::unique_ptr<BLUEPRINT_DATA>>& Records() const { return records_; }

  // The class "VDABlueprints" and the global "GetBlueprints"; a state that has them is left alone.
  static void Register(lua_State* L);

 private:
  std::vector<std::unique_ptr<BLUEPRINT_DATA>> records_;  // file order
  num::NamedSet<BLUEPRINT_DATA> byName_{false, true};
};

// Loaded on first use; the application destroys it at shutdown and a later use loads it again.
VDABlueprints& GetBlueprints();
void DestroyBlueprints();

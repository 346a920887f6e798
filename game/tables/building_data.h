// The building records of "info/buildings.lua": look-ups by name and walks along upgrade chains.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

struct VDA_BUILDING_DATA {
  std::string Name;
  std::string Desc;
  std::string Type = "invalid";
  std::string BuildRes1;
  int32_t BuildCount1 = 0;
  std::string BuildRes2;
  int32_t BuildCount2 = 0;
  int32_t BuildTime = -1;  // only > 0 is player-buildable
  std::string BuildReq;    // the record this one upgrades
  int32_t DemolishCost = 0;  // -1: never buildable
  bool WalkOn = false;
  bool BuildOnWater = false;
  bool BuildOnBeach = false;
  int32_t IsDecor = 0;  // eco radius in tiles
  int32_t MaxCount = -1;
  int32_t MaxWorkers = 0;
  int32_t MinLevel = 0;
  int32_t Occupancy = 0;
  int32_t Fun = 0;
  int32_t Refreshment = 0;
  int32_t Eco = 0;
  int32_t Staffing = 0;
  std::string StaffType = "none";
  int32_t StaffArea = 0;
  int32_t VisitTime = 0;
  int32_t Revenue = 0;
  float CustomData1 = 0.0f;
  float CustomData2 = 0.0f;
};

// What the island answers for BelowMaxCount.
class BuildingCounter {
 public:
  virtual ~BuildingCounter() = default;
  // Standing buildings (finished or not) of that name or upgraded from it.
  virtual int CountStanding(std::string_view name) const = 0;
};

class VDABuildingData : public script::StateHolder {
 public:
  // Loads the file; without it the store is empty and every look-up answers
  // as for an unknown name.
  explicit VDABuildingData(std::string_view file = "info/buildings.lua");
  virtual ~VDABuildingData();

  // Records in file order; a duplicate name stays in this list but is never found by name.
  const std::vector<std::unique_ptr<VDA_BUILDING_DATA>>& Records() const { return list_; }
  const VDA_BUILDING_DATA* Find(std::string_view name) const { return index_.Find(name); }

  bool Exists(std::string_view name) const { return Find(name) != nullptr; }
  std::string GetDesc(std::string_view name) const;
  std::string GetTypeName(std::string_view name) const;
  int32_t GetGoldCost(std::string_view name) const;
  int32_t GetMaxWorkers(std::string_view name) const;
  // The first record upgrading name decides; empty when none does or when a
  // positive level is below its MinLevel.
  std::string GetUpgradeName(std::string_view name, int level) const;

  // The chain walks follow BuildReq links and stop after as many steps as
  // there are records, so a cycle in the data (logged at load) cannot hang them.
  std::string GetRootName(std::string_view name) const;
  int GetUpgradeDepth(std::string_view name) const;
  // True when candidate is name or a record that name upgrades, directly or further down.
  bool IsSameOrUpgradeOf(std::string_view candidate, std::string_view name) const;

  // The root exists, is not marked never-buildable, its level is reached
  // (player level from the profile store) and it takes build time.
  bool IsRootBuildable(std::string_view name) const;
  bool IsRootBuildable(std::string_view name, int playerLevel) const;
  bool BelowMaxCount(std::string_view name, const BuildingCounter& island) const;

  // The neighbours in file order, wrapping; name itself when not indexed.
  std::string GetNextName(std::string_view name) const;
  std::string GetPrevName(std::string_view name) const;

  // Appends records with min <= MinLevel (<= max unless max is -1); returns how many.
  int CollectByLevel(std::vector<const VDA_BUILDING_DATA*>& out, int min, int max) const;
  int CollectByType(std::string_view typeName, std::vector<const VDA_BUILDING_DATA*>& out) const;

 private:
  const VDA_BUILDING_DATA* Parent(const VDA_BUILDING_DATA* record) const;
  int ListPosition(std::string_view name) const;
  void LogCycles() const;

  std::vector<std::unique_ptr<VDA_BUILDING_DATA>> list_;
  num::NamedSet<VDA_BUILDING_DATA> index_{false, true};  // the list owns the records
};

// The store, loaded on first use.
VDABuildingData& GetBuildingData();
// Drops the store at shutdown; the next GetBuildingData loads it again.
void DestroyBuildingData();

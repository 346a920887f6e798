// The level table of "info/levels_data.lua" and the popularity rows of "info/popularity_data.lua".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/named_set/named_set.h"
#include "engine/script/state_holder.h"

struct VDA_LEVEL_DATA {
  std::string Name;
  std::string Desc;
  std::string IntroText;
  std::string WinText;
  std::string WinScript = "_default";
  std::string Music = "theme_main";
  std::string Res[5];  // starting resources; the island stops at the first empty one
  int32_t Count[5] = {};
  int32_t BaseLevel = 0;
  int32_t MaxGoalLevel = 99999;
  int32_t StartPopularity = 75;
  int32_t StartPopulation = 0;
  float EventChance = -1.0f;  // the island may overwrite it while it plays
  float NeedsMod = 1.0f;      // within 0.01..9.99
  float NeedsModInverse = 1.0f;
  int32_t Performance1 = 1000;
  int32_t Performance2 = 2000;
  int32_t TimeBonus1 = 60;
  int32_t TimeBonus2 = 120;
  int32_t PollutionLow = 0;
  int32_t PollutionMax = 99;
};

class VDALevelData : public script::StateHolder {
 public:
  explicit VDALevelData(std::string_view file = "info/levels_data.lua");
  virtual ~VDALevelData();

  // The record of the path's file name (folders and extension dropped), ignoring case.
  VDA_LEVEL_DATA* Find(std::string_view name) const;
  int Count() const { return count_; }

 private:
  num::NamedSet<VDA_LEVEL_DATA> records_{true, true};
  int count_ = 0;
};

// "level_" + n.
std::string LevelKey(int n);
// The least n in 1..record count whose LevelKey equals the name ignoring case; 0 when none.
int LevelIdFromName(std::string_view name);

struct VDAPopularityRow {
  int32_t Popularity = 0;
  float ArrivalRate = 0.0f;
  float PrimeBonus = 0.0f;
};

class VDAPopularityData : public script::StateHolder {
 public:
  explicit VDAPopularityData(std::string_view file = "info/popularity_data.lua");
  virtual ~VDAPopularityData();

  // Selects the highest row whose Popularity is at most p; none when every row is above.
  void Select(int popularity);
  float GetArrivalRate() const;
  // The selected row's bonus once the player level reaches "PrimeLandMinLevel"; else 0.
  float GetPrimeBonus() const;
  float GetPrimeBonus(int playerLevel) const;

  const std::vector<VDAPopularityRow>& Rows() const { return rows_; }
  const VDAPopularityRow* Selected() const { return selected_; }

 private:
  std::vector<VDAPopularityRow> rows_;  // ascending Popularity
  const VDAPopularityRow* selected_ = nullptr;
};

VDALevelData& GetLevelData();
VDAPopularityData& GetPopularityData();
// Both tables go at shutdown; their next use loads them again.
void DestroyLevelTables();

// The player's running totals of spending, income and events, kept three times in the current
// profile's integers: for the day, the map (level) and all time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/profile_records.h"

struct VDA_LEVEL_DATA;
struct lua_State;

// The profile store numbers the banks from 1000 up, 33 integers each: all, map, day. Scripts and the
// readers name periods instead, day first; the two numberings are kept apart on purpose.
enum StatisticsBank : int { kBankAll = 0, kBankMap = 1, kBankDay = 2 };
enum StatisticsPeriod : int { kPeriodDay = 0, kPeriodMap = 1, kPeriodAll = 2, kPeriodUnknown = 4 };

constexpr int kStatisticsFirstValue = 1000;
constexpr int kStatisticsCounters = 33;

// The profile integer of counter k in a bank.
constexpr int StatisticsValue(int bank, int counter) {
  return kStatisticsFirstValue + kStatisticsCounters * bank + counter;
}
// The bank a period reads: map and all their own, anything else the day.
int PeriodBank(int period);
std::string StatisticsPeriodToString(int period);
int StatisticsPeriodFromString(std::string_view name);

enum StatisticsCounter : int {
  kCounterIncome = 0,
  kCounterExpense = 1,
  kCounterSupplies = 2,
  kCounterWorkers = 3,
  kCounterResearch = 4,
  kCounterAdvertising = 5,
  kCounterBuildings = 6,
  kCounterMisc = 7,
  // Sales income; "GetProfitSales" sums these (and 15, which the scripts may write).
  kCounterSalesLodging = 10,
  kCounterSalesAttractions = 11,
  kCounterSalesEateries = 12,
  kCounterSalesOther = 13,
  kCounterRecipesResearched = 22,
  kCounterBuildingsBought = 23,
  kCounterBuildingsUpgraded = 24,
  kCounterBuildingsDemolished = 25,
  kCounterUpgradesBought = 26,
  kCounterWoodBought = 29,
  kCounterHappy = 30,
  kCounterNeutral = 31,
  kCounterUnhappy = 32,
};

class VDAStatistics {
 public:
  // Told after every change, so that the statistic trophies are tested again.
  using ChangeListener = std::function<void()>;
  // Where a day's normal-mode score goes: the online score table by default.
  using ScoreSink = std::function<void(int32_t score, int mode, int levelId)>;

  VDAStatistics();
  virtual ~VDAStatistics();

  // Adds to counter allSlot - 1000 of the day, map and all banks; sums stop at the 32-bit limits.
  void AddCounter(int allSlot, int64_t amount);
  // Counter k of a period; an unknown period reads the day.
  int32_t Get(int period, int counter) const;

  void CountBuildingBought(int buildingType, int32_t cost);
  void CountBuildingUpgraded(int buildingType, int32_t cost);
  void CountBuildingDemolished(int buildingType);
  void CountUpgradeBought(int upgradeType, int32_t cost);
  void CountRecipeResearched(const std::string& resource);
  // Costs and counts below zero come only from broken scripts: refused with a log line.
  void ItemPurchased(const std::string& name, int32_t count, int32_t cost);
  void RecipeSpending(const std::string& name, int32_t cost);
  void CritterHired(const std::string& name, int32_t cost);

  void OnNewDay();
  void OnNewMap();
  void OnNewProfile();
  // The level's and the day's counters that are not 0, for a saved island, and back (both banks
  // cleared first): a resumed island counts on from where it was left, and its day's score with it.
  void SaveIslandCounters(std::vector<saves::CounterSaveEntry>& out) const;
  void RestoreIslandCounters(const std::vector<saves::CounterSaveEntry>& saved);

  // The day's income less its expense, sent as a normal-mode score when uploads are on, it is above 0
  // and the profile does not cheat.
  void SubmitDayScore(bool cheatFlag);
  // Day income less day expense, in 64 bits.
  int64_t DayProfit() const;

  void SetLevel(const VDA_LEVEL_DATA* level) { level_ = level; }
  const VDA_LEVEL_DATA* Level() const { return level_; }
  void SetChangeListener(ChangeListener listener) { changed_ = std::move(listener); }
  // Null restores the online score table.
  void SetScoreSink(ScoreSink sink);

  // The class "VDAStatistics" and the global "GetStatistics"; a state that has them keeps them.
  static void Register(lua_State* L);

 private:
  void Increment(int counter);
  void Changed() const;
  bool RefuseNegative(const char* what, const std::string& name, int64_t value) const;
  void ClearBank(int bank);

  const VDA_LEVEL_DATA* level_ = nullptr;
  ChangeListener changed_;
  ScoreSink sink_;
};

VDAStatistics& GetStatistics();
void DestroyStatistics();

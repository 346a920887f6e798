// The island's money and figures book: the running period, the period closed last, a copy
// taken when the goal stage began, and two running totals over the level.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/economy/trophies.h"

// The island totals the book copies at each refresh.
struct IslandTotals {
  int32_t occupancy = 0;
  int32_t fun = 0;
  int32_t refreshment = 0;
  int32_t eco = 0;
  int32_t popularity = 0;
  int32_t population = 0;
  int32_t pollution = 0;
};

// What the book reads of the island and the economy when it refreshes.
class StatsSource {
 public:
  virtual ~StatsSource() = default;
  virtual int32_t GoldCount() const = 0;
  virtual IslandTotals Totals() const = 0;
  // Game seconds since the level began: DayUnits x TimeUnit x day + the time of day.
  virtual float LevelSeconds() const = 0;
};

enum GameStat : int32_t {
  kStatPeriodsEnded = 0,
  kStatGold = 1,
  kStatProfit = 2,
  kStatIncome = 3,
  kStatLodgingIncome = 4,
  kStatAttractionIncome = 5,
  kStatEateryIncome = 6,
  kStatOtherIncome = 7,
  kStatExpense = 8,
  kStatBuildingExpense = 9,
  kStatConsultantExpense = 10,
  kStatRoadExpense = 11,
  kStatOccupancy = 12,
  kStatFun = 13,
  kStatRefreshment = 14,
  kStatEco = 15,
  kStatPopularity = 16,
  kStatPopulation = 17,
  kStatPollution = 18,
  kStatUnused = 19,
  kStatElapsed = 20,  // a float, kept as its bits
  kStatCount = 21,
};

// The trophies' money and statistic tests read the book; it registers with one trophy store at a
// time and leaves it when it goes.
class VDAGameStats : public VDATrophyFigures {
 public:
  using Values = std::array<int32_t, kStatCount>;
  // The saved island's statistics field: flag, the three sets, the two totals, then zeros.
  static constexpr size_t kRecordBytes = 400;
  static constexpr size_t kFilledBytes = 4 + 3 * kStatCount * 4 + 2 * 4;
  using Record = std::array<uint8_t, kRecordBytes>;

  explicit VDAGameStats(StatsSource* source);
  ~VDAGameStats() override;

  void SetTrophies(VDATrophies* trophies);
  int32_t CurrentRevenue() const override { return current[kStatIncome]; }
  int32_t CurrentExpenses() const override { return current[kStatExpense]; }
  int32_t MapRevenue() const override { return totalIncome; }
  int32_t MapExpenses() const override { return totalExpense; }
  int32_t Population() const override { return current[kStatPopulation]; }
  int32_t Pollution() const override { return current[kStatPollution]; }
  int32_t Fun() const override { return current[kStatFun]; }
  int32_t Refreshment() const override { return current[kStatRefreshment]; }

  void Refresh();
  void Reset();
  void EndDay();
  void NewPeriod();
  void Accumulate();
  void SaveStageStart();
  float ElapsedTime() const;
  void SaveToRecord(Record& record);
  void LoadFromRecord(const Record& record);

  // Income and expenses of the running period (buildings, consultants, the road tool).
  void Add(GameStat stat, int32_t amount);

  Values current{};
  Values previous{};
  Values stageStart{};
  int32_t totalIncome = 0;
  int32_t totalExpense = 0;

  static float GetFloat(const Values& values, GameStat stat);
  static void SetFloat(Values& values, GameStat stat, float value);

 private:
  void ZeroAll();
  void AddToTotals();
  StatsSource* source_;
  VDATrophies* trophies_ = nullptr;
};

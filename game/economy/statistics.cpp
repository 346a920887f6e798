// The statistics counters over the profile's integers, and the day's score.
#include "game/economy/statistics.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "game/economy/highscore.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/table_util.h"

namespace {

// Keeps the totals in the profile's integers, so this object holds just the level, the listener
// and the score sink. Event calls check their amounts and go through AddCounter, which writes the
// day, map and all banks and tells the listener; readers choose a bank by period. The day's score
// is worked out from the day bank, so it has to be submitted before OnNewDay or OnNewMap clears
// that bank.
std::unique_ptr<VDAStatistics> g_statistics;

// The position is the StatisticsPeriod value, not the bank number, so the order must follow that
// enum.
constexpr const char* kPeriodNames[] = {"day", "map", "all"};
constexpr int kWoodId = 30;

using econ::Saturate;

void DefaultSink(int32_t score, int mode, int levelId) { GetHighscore().SubmitScore(score, mode, levelId); }

}  // namespace

// The numberings run in opposite directions: period 0 (day) is bank 2, and period 2 (all) is bank
// 0. Passing a period where a bank is expected would read the wrong integers.
int PeriodBank(int period) {
  switch (period) {
    case kPeriodMap: return kBankMap;
    case kPeriodAll: return kBankAll;
    default: return kBankDay;
  }
}

std::string StatisticsPeriodToString(int period) { return econ::NameOf(kPeriodNames, period); }

int StatisticsPeriodFromString(std::string_view name) { return econ::ValueOf(kPeriodNames, name, kPeriodUnknown); }

VDAStatistics::VDAStatistics() : sink_(DefaultSink) {}
VDAStatistics::~VDAStatistics() = default;

// Calling an empty std::function throws, so an empty sink is replaced and SubmitDayScore can call
// sink_ without a test.
void VDAStatistics::SetScoreSink(ScoreSink sink) { sink_ = sink ? std::move(sink) : ScoreSink(DefaultSink); }

void VDAStatistics::Changed() const {
  if (changed_) changed_();
}

// Callers name the slot in the all bank: 1001 is counter 1, which is then also added at 1034 (map)
// and 1067 (day). Slots outside 1000 to 1032 are ignored.
void VDAStatistics::AddCounter(int allSlot, int64_t amount) {
  const int counter = allSlot - kStatisticsFirstValue;
  if (amount == 0 || counter < 0 || counter >= kStatisticsCounters) return;
  // Any amount beyond twice the counter's range lands on a limit anyway; cutting it first keeps the
  // 64-bit sum itself from overflowing.
  constexpr int64_t kReach = int64_t{1} << 33;
  amount = std::clamp(amount, -kReach, kReach);
  GameRMS* store = GameRMS::GetScriptInstance();
  for (int bank : {kBankDay, kBankMap, kBankAll}) {
    if (store) {
      const int value = StatisticsValue(bank, counter);
      // The sum is made in 64 bits and then cut: 2147483640 + 100 stays at 2147483647 and does not
      // wrap to a negative total.
      store->SetInt(value, Saturate(int64_t{store->GetInt(value)} + amount));
    }
    // Runs once per bank, so at the first call the listener sees the new day value with the old
    // map and all values.
    Changed();
  }
}

int32_t VDAStatistics::Get(int period, int counter) const {
  const GameRMS* store = GameRMS::GetScriptInstance();
  if (!store || counter < 0 || counter >= kStatisticsCounters) return 0;
  return store->GetInt(StatisticsValue(PeriodBank(period), counter));
}

void VDAStatistics::Increment(int counter) { AddCounter(kStatisticsFirstValue + counter, 1); }

// True means the caller must stop. It is asked before the first counter is touched, so a refused
// event leaves nothing half counted; 0 is accepted.
bool VDAStatistics::RefuseNegative(const char* what, const std::string& name, int64_t value) const {
  if (value >= 0) return false;
  LOG_WARNING("Statistics: " << what << " of " << name << " is " << value << "; a negative amount is not counted");
  return true;
}

// A price of 500 adds 1 to counter 23 and 500 each to counters 6 and 1: spending goes both to its
// own heading and to total expense.
void VDAStatistics::CountBuildingBought(int, int32_t cost) {
  if (RefuseNegative("building price", "a building", cost)) return;
  Increment(kCounterBuildingsBought);
  AddCounter(kStatisticsFirstValue + kCounterBuildings, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

void VDAStatistics::CountBuildingUpgraded(int, int32_t cost) {
  if (RefuseNegative("upgrade price", "a building", cost)) return;
  Increment(kCounterBuildingsUpgraded);
  AddCounter(kStatisticsFirstValue + kCounterBuildings, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

void VDAStatistics::CountBuildingDemolished(int) { Increment(kCounterBuildingsDemolished); }

void VDAStatistics::CountUpgradeBought(int, int32_t cost) {
  if (RefuseNegative("upgrade cost", "an upgrade", cost)) return;
  Increment(kCounterUpgradesBought);
  AddCounter(kStatisticsFirstValue + kCounterMisc, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

void VDAStatistics::CountRecipeResearched(const std::string&) { Increment(kCounterRecipesResearched); }

void VDAStatistics::ItemPurchased(const std::string& name, int32_t count, int32_t cost) {
  // Both values are checked before anything is added, and the first bad one ends the test, so
  // there is one log line.
  if (RefuseNegative("count", name, count) || RefuseNegative("cost", name, cost)) return;
  // The number of pieces is kept for Wood alone; other goods leave just their cost.
  if (ResourceFromString(name) == kWoodId) AddCounter(kStatisticsFirstValue + kCounterWoodBought, count);
  AddCounter(kStatisticsFirstValue + kCounterSupplies, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

void VDAStatistics::RecipeSpending(const std::string& name, int32_t cost) {
  if (RefuseNegative("research cost", name, cost)) return;
  AddCounter(kStatisticsFirstValue + kCounterResearch, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

void VDAStatistics::CritterHired(const std::string& name, int32_t cost) {
  if (RefuseNegative("hire cost", name, cost)) return;
  AddCounter(kStatisticsFirstValue + kCounterWorkers, cost);
  AddCounter(kStatisticsFirstValue + kCounterExpense, cost);
}

// Does not tell the listener; the callers do that once, after their last write.
void VDAStatistics::ClearBank(int bank) {
  if (GameRMS* store = GameRMS::GetScriptInstance())
    for (int k = 0; k < kStatisticsCounters; ++k) store->SetInt(StatisticsValue(bank, k), 0);
}

void VDAStatistics::OnNewDay() {
  ClearBank(kBankDay);
  Changed();
}

// A new map also starts a new day, so both banks are cleared before the single notice.
void VDAStatistics::OnNewMap() {
  ClearBank(kBankMap);
  ClearBank(kBankDay);
  Changed();
}

// The totals live in the profile, so a change of profile changes what Get returns; only the
// listener needs to hear of it.
void VDAStatistics::OnNewProfile() { Changed(); }

void VDAStatistics::SaveIslandCounters(std::vector<saves::CounterSaveEntry>& out) const {
  out.clear();
  for (int k = 0; k < kStatisticsCounters; ++k) {
    const int32_t level = Get(kPeriodMap, k), day = Get(kPeriodDay, k);
    // One value above or below 0 is enough to save the pair. Counters left out come back as 0,
    // because the restore clears both banks first.
    if (level != 0 || day != 0) out.push_back({k, level, day});
  }
}

void VDAStatistics::RestoreIslandCounters(const std::vector<saves::CounterSaveEntry>& saved) {
  ClearBank(kBankMap);
  ClearBank(kBankDay);
  if (GameRMS* store = GameRMS::GetScriptInstance())
    for (const saves::CounterSaveEntry& e : saved) {
      // The island's restore has told of these already, once for all of them.
      if (e.counter < 0 || e.counter >= kStatisticsCounters) continue;
      // Written directly, since AddCounter would add the saved amounts to the all bank a second
      // time.
      store->SetInt(StatisticsValue(kBankMap, e.counter), e.level);
      store->SetInt(StatisticsValue(kBankDay, e.counter), e.day);
    }
  Changed();
}

int64_t VDAStatistics::DayProfit() const {
  // The first operand is widened before the subtraction, so two extreme 32-bit totals cannot
  // overflow.
  return int64_t{Get(kPeriodDay, kCounterIncome)} - Get(kPeriodDay, kCounterExpense);
}

void VDAStatistics::SubmitDayScore(bool cheatFlag) {
  if (!level_) return;
  const int64_t profit = DayProfit();
  // A day that breaks even sends nothing, just like a loss.
  if (!UploadHighScore() || profit <= 0 || cheatFlag) return;
  // The profit is cut to 32 bits because the sink takes no more.
  sink_(Saturate(profit), kScoreNormal, LevelIdFromName(level_->Name));
}

VDAStatistics& GetStatistics() {
  if (!g_statistics) g_statistics = std::make_unique<VDAStatistics>();
  return *g_statistics;
}

// The totals survive in the profile, but the level, listener and sink are lost and must be set
// again on the next object.
void DestroyStatistics() { g_statistics.reset(); }

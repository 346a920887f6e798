/*
 * Keeps the island's figures for the current period, the previous one and the start of the stage,
 * with running totals of income and expense. Callers add amounts to single stats; Refresh then
 * derives the sums and reads the live values from the source. EndDay and Accumulate add the
 * refreshed period to the totals, so they must run before NewPeriod clears it.
 */
#include "game/world/game_stats.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Bytes are written lowest first on any machine, so 258 becomes 2, 1, 0, 0.
void PutLE(uint8_t* at, int32_t value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetLE(const uint8_t* at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
  int32_t value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Sums held to the int range: a saved island may carry any values, and a sum past the range
// must not be undefined.
int32_t Saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t Sum(std::initializer_list<int64_t> values) {
  int64_t total = 0;
  for (int64_t v : values) total += v;
  return Saturate(total);
}

}  // namespace

VDAGameStats::VDAGameStats(StatsSource* source) : source_(source) {}

VDAGameStats::~VDAGameStats() { SetTrophies(nullptr); }

// The old trophies are detached before the new ones are attached. The destructor passes null, so
// no trophies keep a pointer to a destroyed object.
void VDAGameStats::SetTrophies(VDATrophies* trophies) {
  if (trophies_ == trophies) return;
  if (trophies_) trophies_->ClearStatistics(this);
  trophies_ = trophies;
  if (trophies_) trophies_->SetStatistics(this);
}

float VDAGameStats::GetFloat(const Values& values, GameStat stat) {
  float value;
  std::memcpy(&value, &values[static_cast<size_t>(stat)], sizeof value);
  return value;
}

void VDAGameStats::SetFloat(Values& values, GameStat stat, float value) {
  std::memcpy(&values[static_cast<size_t>(stat)], &value, sizeof value);
}

void VDAGameStats::Add(GameStat stat, int32_t amount) {
  // The elapsed slot holds the bits of a float, which an integer addition would garble.
  if (stat < 0 || stat >= kStatCount || stat == kStatElapsed) return;
  int32_t& value = current[static_cast<size_t>(stat)];
  value = Sum({value, amount});
}

void VDAGameStats::Refresh() {
  Values& v = current;
  v[kStatIncome] = Sum({v[kStatLodgingIncome], v[kStatAttractionIncome], v[kStatEateryIncome], v[kStatOtherIncome]});
  v[kStatExpense] = Sum({v[kStatBuildingExpense], v[kStatConsultantExpense], v[kStatRoadExpense]});
  // Profit needs the two sums above it. The expense is widened before the minus sign, because the
  // lowest 32-bit value has no positive counterpart.
  v[kStatProfit] = Sum({v[kStatIncome], -static_cast<int64_t>(v[kStatExpense])});
  if (!source_) return;
  v[kStatGold] = source_->GoldCount();
  const IslandTotals t = source_->Totals();
  v[kStatOccupancy] = t.occupancy;
  v[kStatFun] = t.fun;
  v[kStatRefreshment] = t.refreshment;
  v[kStatEco] = t.eco;
  v[kStatPopularity] = t.popularity;
  v[kStatPopulation] = t.population;
  v[kStatPollution] = t.pollution;
  SetFloat(v, kStatElapsed, source_->LevelSeconds());
}

void VDAGameStats::ZeroAll() {
  current.fill(0);
  previous.fill(0);
  stageStart.fill(0);
  totalIncome = 0;
  totalExpense = 0;
}

void VDAGameStats::Reset() {
  ZeroAll();
  Refresh();
  // Both copies are taken after Refresh, so they start from the live values and not from zero.
  previous = current;
  stageStart = current;
}

void VDAGameStats::EndDay() {
  current[kStatPeriodsEnded] = Sum({current[kStatPeriodsEnded], 1});
  Refresh();
  AddToTotals();
}

void VDAGameStats::NewPeriod() {
  previous = current;
  current.fill(0);
  Refresh();
}

void VDAGameStats::Accumulate() {
  Refresh();
  AddToTotals();
}

void VDAGameStats::AddToTotals() {
  totalIncome = Sum({totalIncome, current[kStatIncome]});
  totalExpense = Sum({totalExpense, current[kStatExpense]});
}

void VDAGameStats::SaveStageStart() { stageStart = current; }

float VDAGameStats::ElapsedTime() const {
  const float now = source_ ? source_->LevelSeconds() : 0.0f;
  // Without a source the current time counts as 0.
  return now - GetFloat(stageStart, kStatElapsed);
}

void VDAGameStats::SaveToRecord(Record& record) {
  Refresh();
  record.fill(0);
  uint8_t* at = record.data();
  // The leading 1 marks the layout. LoadFromRecord must read the three sets and two totals in this
  // same order.
  PutLE(at, 1);
  at += 4;
  for (const Values* set : {&current, &previous, &stageStart})
    for (int32_t value : *set) {
      PutLE(at, value);
      at += 4;
    }
  PutLE(at, totalIncome);
  PutLE(at + 4, totalExpense);
}

void VDAGameStats::LoadFromRecord(const Record& record) {
  ZeroAll();
  const uint8_t* at = record.data();
  // A record with another mark leaves everything at zero.
  if (GetLE(at) != 1) return;
  at += 4;
  for (Values* set : {&current, &previous, &stageStart})
    for (int32_t& value : *set) {
      value = GetLE(at);
      at += 4;
    }
  totalIncome = GetLE(at);
  totalExpense = GetLE(at + 4);
}

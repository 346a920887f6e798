// The statistics book's side of the island, apart from the buildings' statistic names.
#include <memory>

#include "engine/core/base/log/log.h"
#include "game/economy/level_data.h"
#include "game/world/game_stats.h"
#include "game/world/glade.h"

namespace {

// Links the island to its statistics in both directions. Gold, totals and level time are read back
// through a small adapter that asks the island anew at each call and keeps no figures itself,
// while income, expenses and the day, period and stage steps are forwarded to stats_. The
// forwarding methods use stats_ without a null check, so MakeStats must run before them and none
// may follow DropStats.
class GladeStatsSource : public StatsSource {
 public:
  explicit GladeStatsSource(VDAGlade* island) : island_(island) {}
  int32_t GoldCount() const override { return island_->GoldCount(); }
  IslandTotals Totals() const override {
    IslandTotals t;
    t.occupancy = island_->occupancyTotal;
    t.fun = island_->funTotal;
    t.refreshment = island_->refreshmentTotal;
    t.eco = island_->ecoTotal;
    t.popularity = island_->popularity;
    t.population = island_->population;
    t.pollution = island_->pollutionTotal;
    return t;
  }
  float LevelSeconds() const override { return island_->LevelSeconds(); }

 private:
  VDAGlade* island_;
};

}  // namespace

void VDAGlade::MakeStats() {
  statsSource_ = new GladeStatsSource(this);
  stats_ = new VDAGameStats(statsSource_);
}

void VDAGlade::DropStats() {
  // The statistics go before the source they were built on; the nulls make a repeated call
  // harmless.
  delete stats_;
  stats_ = nullptr;
  delete statsSource_;
  statsSource_ = nullptr;
}

void VDAGlade::AddBuildingExpense(int32_t gold) { stats_->Add(kStatBuildingExpense, gold); }

void VDAGlade::AddIncome(IncomeKind kind, int32_t gold) {
  // The island's own count sees every kind, including those the switch lumps together as other
  // income.
  CountIncome(kind, gold);
  switch (kind) {
    case IncomeKind::kLodging: stats_->Add(kStatLodgingIncome, gold); break;
    case IncomeKind::kAttraction: stats_->Add(kStatAttractionIncome, gold); break;
    case IncomeKind::kEatery: stats_->Add(kStatEateryIncome, gold); break;
    default: stats_->Add(kStatOtherIncome, gold); break;
  }
}
void VDAGlade::AddRoadExpense(int32_t gold) { stats_->Add(kStatRoadExpense, gold); }

void VDAGlade::AddConsultantCost(int32_t gold) { stats_->Add(kStatConsultantExpense, gold); }

void VDAGlade::RefreshStats() { stats_->Refresh(); }

void VDAGlade::StatsEndDay() { stats_->EndDay(); }
void VDAGlade::StatsNewPeriod() { stats_->NewPeriod(); }
void VDAGlade::StatsCloseLevel(bool dayInTotals) {
  // True after a timed island's last day, whose figures that day's end already added: accumulating
  // again would count a day's 200 gold as 400. Either branch must precede the log line, which
  // reads the totals.
  if (dayInTotals)
    stats_->Refresh();
  else
    stats_->Accumulate();
  // The figures the money trophies are about to read, as a run's log shows the level's end.
  LOG_COMMENT("Level " << (levelData_ ? levelData_->Name : levelName_) << " complete: revenue " << stats_->totalIncome
                       << ", expenses " << stats_->totalExpense);
}
void VDAGlade::StatsSaveStageStart() { stats_->SaveStageStart(); }
void VDAGlade::StatsSetTrophies(VDATrophies* trophies) { stats_->SetTrophies(trophies); }

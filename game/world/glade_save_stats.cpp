/*
 * Moves an island's statistics between the live objects and its save: the game stats as one
 * fixed-size byte record, the counters as a list of numbered entries.
 */
#include <algorithm>
#include <string>

#include "game/economy/statistics.h"
#include "game/world/game_stats.h"
#include "game/world/glade.h"
#include "game/world/glade_save.h"
#include "game/world/save_skips.h"

namespace island_save {

// The copies below check no bounds, so both arrays must hold the same number of bytes.
static_assert(VDAGameStats::kRecordBytes == saves::kStatisticsBytes, "the record's statistics field");

void SaveStats(VDAGlade& island, std::array<uint8_t, saves::kStatisticsBytes>& out) {
  VDAGameStats::Record record{};
  island.Stats().SaveToRecord(record);
  std::copy(record.begin(), record.end(), out.begin());
}

void LoadStats(VDAGlade& island, const std::array<uint8_t, saves::kStatisticsBytes>& in) {
  VDAGameStats::Record record{};
  std::copy(in.begin(), in.end(), record.begin());
  island.Stats().LoadFromRecord(record);
}

}  // namespace island_save

namespace island_save {

// SetupLevelStart calls this after it has placed the start population and noted startEco and
// startPollution.
void ResetStats(VDAGlade& island) { island.Stats().Reset(); }

namespace {
// An island without statistics of its own falls back to the shared ones, for saving and restoring
// alike.
VDAStatistics& CountersOf(VDAGlade& island) { return island.Statistics() ? *island.Statistics() : GetStatistics(); }
}  // namespace

void SaveCounters(VDAGlade& island, std::vector<saves::CounterSaveEntry>& out) {
  CountersOf(island).SaveIslandCounters(out);
}

void RestoreCounters(VDAGlade& island, const std::vector<saves::CounterSaveEntry>& saved) {
  // Told here, once per kind with the island's other skips; the counters pass them over.
  for (const saves::CounterSaveEntry& e : saved)
    if (e.counter < 0 || e.counter >= kStatisticsCounters)
      SavedIslandSkips::Note("statistics counters of no known number, skipped",
                             [&e] { return std::to_string(e.counter); });
  // The whole list goes on, since the loop above only reports: an entry numbered
  // kStatisticsCounters is noted yet still passed.
  CountersOf(island).RestoreIslandCounters(saved);
}

}  // namespace island_save

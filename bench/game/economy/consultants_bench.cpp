// The consultants' factors over one recount of 500 buildings' figures (each building's seven
// statistics, its revenue, its eco or pollution figure), with four consultants hired against none
// hired. BM_RecountRatio times both in the same run and reports hired / none as "ratio".
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/log/log.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/economy_hooks.h"
#include "game/economy/resources.h"

namespace {

const char* const kStatistics[7] = {"Occupancy", "Fun", "Refreshment", "Eco", "Staffing", "Revenue", "VisitTime"};
const char* const kTypes[8] = {"cabin", "hotel", "eatery", "attraction", "stall", "decor", "beach", "workshop"};

// Log masks and the sound and script sinks are set before either manager exists, and the working
// directory is switched for the whole process before the table is built.
struct Fixture {
  Fixture() {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    econ::SetSoundSink([](int) {});
    econ::SetScriptSink([](const std::string&) {});
    std::filesystem::current_path(VELANDRA_SOURCE_DIR "/content/game");
    table = std::make_unique<VDAConsultantData>();
    store = std::make_unique<VDAResource>(nullptr);
    none = std::make_unique<VDAConsultantManager>(nullptr, table.get(), store.get());
    hired = std::make_unique<VDAConsultantManager>(nullptr, table.get(), store.get());
    // Stops at whichever runs out first, slots or table records, so a short table leaves the
    // remaining slots unset.
    for (int i = 0; i < VDAConsultantManager::kSlotCount && i < table->Count(); ++i)
      hired->SetSlot(i, table->Records()[static_cast<size_t>(i)]->Name, true, 0.0f);
    for (int b = 0; b < 500; ++b) types.push_back(kTypes[b % 8]);
  }
  // Members are destroyed in reverse order, so both managers go before the table and store whose
  // raw pointers they were given.
  std::unique_ptr<VDAConsultantData> table;
  std::unique_ptr<VDAResource> store;
  std::unique_ptr<VDAConsultantManager> none, hired;
  std::vector<std::string> types;
};

// Built on the first call and then shared; each benchmark calls this ahead of its loop, which
// keeps the setup out of the timing.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Makes nine GetMultiplier calls per building, 4500 for 500 buildings; returning the sum gives the
// caller a result to keep alive, so the work isn't optimised away.
float Recount(const VDAConsultantManager& m, const std::vector<std::string>& types) {
  float total = 0.0f;
  for (size_t b = 0; b < types.size(); ++b) {
    for (const char* stat : kStatistics) {
      float f = 1.0f;
      m.GetMultiplier(kEffectStatistic, stat, f);
      total += f;
    }
    float revenue = 1.0f, eco = 1.0f;
    m.GetMultiplier(kEffectRevenue, types[b], revenue);
    // Odd indices ask for eco, even ones for pollution. As the types repeat every eight, a type
    // stays on one side: cabin (0, 8, ...) is always pollution, hotel (1, 9, ...) always eco.
    m.GetMultiplier(b % 2 ? kEffectEco : kEffectPollution, "", eco);
    total += revenue + eco;
  }
  return total;
}

void BM_RecountFourHired(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Recount(*f.hired, f.types));
}
BENCHMARK(BM_RecountFourHired);

void BM_RecountNoneHired(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(Recount(*f.none, f.types));
}
BENCHMARK(BM_RecountNoneHired);

void BM_RecountRatio(benchmark::State& state) {
  Fixture& f = Shared();
  using Clock = std::chrono::steady_clock;
  Clock::duration hired{}, none{};
  for (auto _ : state) {
    const Clock::time_point a = Clock::now();
    benchmark::DoNotOptimize(Recount(*f.hired, f.types));
    // One reading ends the hired span and starts the other.
    const Clock::time_point b = Clock::now();
    benchmark::DoNotOptimize(Recount(*f.none, f.types));
    hired += b - a;
    none += Clock::now() - b;
  }
  // Divides summed times, so 3 ms against 2 ms gives 1.5; a zero divisor reports 0.
  state.counters["ratio"] = none.count() > 0 ? static_cast<double>(hired.count()) / static_cast<double>(none.count()) : 0.0;
}
BENCHMARK(BM_RecountRatio);

}  // namespace

// The game's profile store with 7 profiles of 10 saved islands, each of 300 buildings and 200
// critters: saving it (image and tagged data, flushed to disk and renamed over the old file) and
// loading it, against writing and reading the same number of bytes raw with the same flush.
// BM_StoreRatio times both in one run and reports store / raw as "ratio".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/base/log/log.h"
#include "game/economy/profile_store.h"

namespace {

// Holds the populated store and its serialized bytes, so the store path and the raw path work on
// the same amount of data.
struct Fixture {
  Fixture() {
    // Every log level is masked, so log output does not count in the timings.
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    folder = std::filesystem::temp_directory_path() / ("velandra_profile_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    store = std::make_unique<VDAGameRMS>((folder / "store.dat").string());
    store->Reset();
    for (int p = 0; p < saves::kProfileSlots; ++p) {
      store->AddProfile("Player" + std::to_string(p), "english", "Town");
      saves::ProfileExtra& extra = store->ExtraAt(p);
      for (int l = 0; l < 10; ++l) {
        saves::LevelSaveRecord r;
        r.levelName = "level_" + std::to_string(l + 1);
        r.levelUid = l;
        // One value for each of 96 * 73 = 7008 ground cells.
        r.ground.assign(96 * 73, 2);
        for (int b = 0; b < 300; ++b) {
          saves::BuildingSaveEntry e;
          e.name = "Cabin";
          // Rows of 90 give each building its own cell: building 299 lands at x = 29, y = 3.
          e.x = b % 90;
          e.y = b / 90;
          e.progressState = 1;
          e.countsForGoals = true;
          r.buildings.push_back(e);
        }
        for (int c = 0; c < 200; ++c) {
          saves::CritterSaveEntry e;
          e.kind = c % 3;
          e.x = c % 90;
          e.targetName = "Hotel";
          r.critters.push_back(e);
        }
        extra.records.push_back(std::move(r));
      }
    }
    // Taken once, after all profiles are filled; its size is both the raw payload and the figure
    // behind the throughput counters.
    bytes = store->Serialize();
    store->SaveExtra(bytes);  // the whole file, as a save writes it
  }
  ~Fixture() { std::filesystem::remove_all(folder); }

  void RawWriteAndRead() {
    const std::string path = (folder / "raw.dat").string();
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    size_t done = 0;
    // A write may take fewer bytes than asked, so the loop goes on from the last offset until all
    // are out; an error or a zero return ends it.
    while (fd >= 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // The flush comes before the rename, so the data reaches the disk before the final name points
    // to it.
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    std::rename(temp.c_str(), path.c_str());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    benchmark::DoNotOptimize(s.str().size());
  }
  void StoreSaveAndLoad() {
    store->SetInt(100, store->GetInt(100) + 1);  // a change, so the save is not skipped
    store->Save();
    // A second store on the same path has to get its records from the file, not from the memory of
    // the first.
    VDAGameRMS again(store->GetPath());
    again.Load();
    // Index 6 is the last of the seven profiles; using its record count keeps the load's result
    // alive.
    benchmark::DoNotOptimize(again.Extra().profiles[6].records.size());
  }

  std::filesystem::path folder;
  std::unique_ptr<VDAGameRMS> store;
  std::string bytes;
};

// Built on the first call and kept until the process exits. Each benchmark calls it before its
// timed loop, so the filling is not measured.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_StoreSaveAndLoad(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) f.StoreSaveAndLoad();
  // Counts the payload once per iteration, though an iteration both saves and loads it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_StoreSaveAndLoad)->Unit(benchmark::kMillisecond);

void BM_RawWriteAndRead(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) f.RawWriteAndRead();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes.size()));
}
BENCHMARK(BM_RawWriteAndRead)->Unit(benchmark::kMillisecond);

void BM_StoreRatio(benchmark::State& state) {
  Fixture& f = Shared();
  double storeSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    f.StoreSaveAndLoad();
    // Ends the store's span and starts the raw one; alternating the two lets slow drift in disk
    // speed touch both.
    const auto b = std::chrono::steady_clock::now();
    f.RawWriteAndRead();
    const auto c = std::chrono::steady_clock::now();
    storeSeconds += std::chrono::duration<double>(b - a).count();
    rawSeconds += std::chrono::duration<double>(c - b).count();
  }
  // A ratio of summed times, not a mean of ratios: 30 ms against 20 ms gives 1.5.
  state.counters["ratio"] = rawSeconds > 0 ? storeSeconds / rawSeconds : 0;
  state.counters["MB"] = static_cast<double>(f.bytes.size()) / 1e6;
}
BENCHMARK(BM_StoreRatio)->Unit(benchmark::kMillisecond);

}  // namespace

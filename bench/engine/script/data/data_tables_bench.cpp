// Benchmarks of data access: typed reads, entries found by name, and loading a data file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/script/scripthelper.h"
#include "engine/script/state_holder.h"
#include "engine/script/table_readers.h"

namespace {

constexpr int kEntries = 2000;

void Quiet() {
  // A zero mask at each level keeps log output out of the timings.
  for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
}

// A buildings-like table written once to the temporary folder.
const std::string& DataFile() {
  // The lambda runs on the first call; later calls return the same path without writing the file
  // again.
  static const std::string path = [] {
    std::string text = "Buildings = {\n";
    // Numbering starts at 1, so the names run from Building1 to Building2000; the lookups below
    // count on that.
    for (int i = 1; i <= kEntries; ++i)
      text += "{ Name = \"Building" + std::to_string(i) + "\", Cost = " + std::to_string(i) +
              ", Width = 2.5, Enabled = true, Colour = { 1, 0.5, 0.25, 1 }, Label = \"Hut\" },\n";
    text += "}\n";
    const std::string p = (std::filesystem::temp_directory_path() / "velandra_bench_buildings.lua").string();
    FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return p;
  }();
  return path;
}

void BM_TypedReadInt(benchmark::State& st) {
  Quiet();
  auto state = script::CreateState();
  std::string error;
  state->RunString("T = { v = 42 }", &error);
  // The table is fetched before the loop, so an iteration times one read of a field that exists,
  // not the search for the global.
  const luakit::Object table = state->GetGlobal("T");
  for (auto _ : st) benchmark::DoNotOptimize(script::GetInt(table, "v", 0));
}
BENCHMARK(BM_TypedReadInt);

// How game code reads a data table: find an entry by name, then read five of its fields.
void BM_EntryAndFiveReads(benchmark::State& st) {
  Quiet();
  script::StateHolder holder;
  holder.Load(DataFile());
  // The index is built after the load and before the first lookup, and stays outside the timed
  // loop.
  holder.BuildIndex("Buildings", "Name");
  int i = 0;
  std::string names[64];
  // Names are made beforehand so that building strings is not timed. Steps of 31 spread them over
  // the table: Building1, Building32 and so on to Building1954, all different and all present in
  // the file.
  for (int k = 0; k < 64; ++k) names[k] = "Building" + std::to_string(1 + (k * 31) % kEntries);
  for (auto _ : st) {
    // The mask works because 64 is a power of two: after name 63 comes name 0 again.
    const luakit::Object entry = holder.GetEntry(names[i++ & 63]);
    benchmark::DoNotOptimize(script::GetInt(entry, "Cost", 0));
    benchmark::DoNotOptimize(script::GetFloat(entry, "Width", 0));
    benchmark::DoNotOptimize(script::GetBool(entry, "Enabled", false));
    benchmark::DoNotOptimize(script::GetString(entry, "Label", ""));
    benchmark::DoNotOptimize(script::GetVec4(entry, "Colour", math::Vec4()));
  }
}
BENCHMARK(BM_EntryAndFiveReads);

void BM_LoadAndIndex(benchmark::State& st) {
  Quiet();
  // Fetched ahead of the loop, so writing the file is not part of the load time.
  const std::string& path = DataFile();
  for (auto _ : st) {
    // A new holder each time, so no pass profits from an earlier load; its construction and
    // destruction are timed too.
    script::StateHolder holder;
    holder.Load(path);
    holder.BuildIndex("Buildings", "Name");
    benchmark::DoNotOptimize(holder.FindIndex("Building7"));
  }
  // File size times passes lets the report show loading speed in bytes per second.
  st.SetBytesProcessed(static_cast<int64_t>(st.iterations()) * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadAndIndex)->Unit(benchmark::kMillisecond);

}  // namespace

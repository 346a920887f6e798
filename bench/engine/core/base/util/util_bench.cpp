// Benchmarks: CRC-32 against zlib's crc32 over the same data; MT19937 words.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/base/util/crc32.h"
#include "engine/core/base/util/random.h"

namespace {

// The fixed seed gives both CRC benchmarks identical bytes for a given size. Each byte is the low
// 8 bits of one generator word.
std::vector<unsigned char> Data(size_t n) {
  std::vector<unsigned char> data(n);
  num::Random r;
  r.Seed(1);
  for (auto& b : data) b = static_cast<unsigned char>(r.Next());
  return data;
}

void BM_Crc32Ours(benchmark::State& state) {
  auto data = Data(static_cast<size_t>(state.range(0)));
  const num::Crc32& crc = num::Crc32::Instance();
  for (auto _ : state) benchmark::DoNotOptimize(crc.Update(data.size(), data.data()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// The 16-byte case mostly shows the cost per call, the 1 MiB case the throughput.
BENCHMARK(BM_Crc32Ours)->Arg(16)->Arg(4096)->Arg(1 << 20);

void BM_Crc32Zlib(benchmark::State& state) {
  auto data = Data(static_cast<size_t>(state.range(0)));
  // zlib inverts the CRC before returning it. The XOR undoes that and yields the raw register: an
  // empty input would give 0xFFFFFFFF instead of 0.
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())) ^ 0xFFFFFFFFu);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32Zlib)->Arg(16)->Arg(4096)->Arg(1 << 20);

// Keys as the game makes them: short names, upper-cased.
void BM_Crc32OfNameUpper(benchmark::State& state) {
  const std::string name = "GoalGroup_Stage3_Hotels";
  const num::Crc32& crc = num::Crc32::Instance();
  // The upper-casing happens inside the call, so it is part of the measured time.
  for (auto _ : state) benchmark::DoNotOptimize(crc.OfString(name, true));
}
BENCHMARK(BM_Crc32OfNameUpper);

void BM_RandomNext(benchmark::State& state) {
  num::Random r;
  // Same seed as BM_StdMt19937 below, which makes the two runs comparable.
  r.Seed(5489);
  for (auto _ : state) benchmark::DoNotOptimize(r.Next());
}
BENCHMARK(BM_RandomNext);

void BM_StdMt19937(benchmark::State& state) {
  std::mt19937 mt(5489);
  // One word per iteration; the periodic regeneration of the 624-word state is averaged in.
  for (auto _ : state) benchmark::DoNotOptimize(mt());
}
BENCHMARK(BM_StdMt19937);

}  // namespace

// Bench helper: what writing a file costs without the atomic writer (one fopen, fwrite and
// fclose of the same bytes), the yardstick the editors' snapshot benchmarks compare against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace bench_support {

inline void TimePlainWrite(benchmark::State& state, const std::string& sameBytesAs) {
  std::ifstream in(sameBytesAs, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    FILE* out = std::fopen("plain_copy", "wb");
    if (!out) {
      state.SkipWithError("plain_copy cannot be written");
      return;
    }
    benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), out));
    std::fclose(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace bench_support

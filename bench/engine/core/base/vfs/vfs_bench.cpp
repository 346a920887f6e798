// Name look-ups against a string-keyed map, archive reads against plain zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/named_set/named_set.h"

namespace {

struct Sprite {
  int id;
};

// Names of 10 to 40 characters, like those of sprites and string keys.
std::vector<std::string> MakeNames(size_t count) {
  // A fixed seed, so both look-up benchmarks get the same names. The index in each name keeps them
  // unique whatever letters follow.
  std::mt19937 rng(42);
  std::vector<std::string> names;
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string n = "ui/sprite_" + std::to_string(i);
    const size_t extra = rng() % 25;
    for (size_t k = 0; k < extra; ++k) n += static_cast<char>('a' + rng() % 26);
    names.push_back(n);
  }
  return names;
}

// The same names in a different but repeatable order, so look-ups always hit and do not follow
// insertion order. They are copies, so the query strings are not the objects that were inserted.
std::vector<std::string> Queries(const std::vector<std::string>& names) {
  std::vector<std::string> q(names);
  std::shuffle(q.begin(), q.end(), std::mt19937(7));
  return q;
}

void BM_NamedSetFind(benchmark::State& state) {
  const auto names = MakeNames(static_cast<size_t>(state.range(0)));
  num::NamedSet<Sprite> set;
  for (size_t i = 0; i < names.size(); ++i) set.Add(names[i], new Sprite{static_cast<int>(i)});
  const auto queries = Queries(names);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(set.Find(queries[i]));
    // Wraps with a comparison instead of a modulo, which keeps a division out of the timed loop.
    if (++i == queries.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NamedSetFind)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_StringMapFind(benchmark::State& state) {
  const auto names = MakeNames(static_cast<size_t>(state.range(0)));
  // Sized in full before any address is taken; growing it later would invalidate the pointers held
  // by the map.
  std::vector<Sprite> sprites(names.size());
  std::unordered_map<std::string, Sprite*> map;
  for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i], &sprites[i]);
  const auto queries = Queries(names);
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(queries[i]);
    benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
    if (++i == queries.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringMapFind)->Arg(1000)->Arg(10000)->Arg(100000);

// Text-like content that deflates to about a third.
std::vector<uint8_t> Content(size_t size) {
  // Seeded by the size, so the archive and zlib benchmarks work on identical content at each size.
  std::mt19937 rng(size);
  static const char* words[] = {"island ", "resort ", "guest ", "pool ", "palm ", "= ", "{ ", "}\n", "0.5, ", "42 "};
  std::vector<uint8_t> b;
  while (b.size() < size) {
    // The modulus must match the number of entries in words, which is ten.
    const char* w = words[rng() % 10];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  // The last word can overshoot: 4094 bytes plus the 7 of "island " make 4101, cut back here to
  // 4096.
  b.resize(size);
  return b;
}

// One archive per entry size, written once per run.
struct ArchiveFixture {
  explicit ArchiveFixture(size_t size) : content(Content(size)) {
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
    // The process id and size keep concurrent runs and different entry sizes from sharing files.
    const std::string base = std::filesystem::temp_directory_path().string() + "/velandra_bench_" +
                             std::to_string(getpid()) + "_" + std::to_string(size);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // archive writer is given its path.
    std::ofstream(base + ".bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    vfs::Archive writer;
    writer.AddFile(base + ".bin", "bench/entry.bin");
    writer.SaveArchive(base + ".arc");
    archive.LoadArchive(base + ".arc");
    std::remove((base + ".bin").c_str());
    std::remove((base + ".arc").c_str());  // stays readable through the open stream
    // compressBound gives the worst-case size, so the buffer cannot be too small. compress2 then
    // sets n to the length actually written, and the second resize trims to it.
    uLongf n = compressBound(content.size());
    packed.resize(n);
    compress2(packed.data(), &n, content.data(), content.size(), 9);
    packed.resize(n);
  }
  std::vector<uint8_t> content, packed;
  vfs::Archive archive;
};

void BM_ArchiveCopyOut(benchmark::State& state) {
  ArchiveFixture f(static_cast<size_t>(state.range(0)));
  // Must hash the same name that was passed to AddFile. Done once here, so hashing is not part of
  // the measured read.
  const uint32_t key = num::HashString("bench/entry.bin", true);
  util::FileData out;
  for (auto _ : state) {
    if (!f.archive.CopyOut(key, out)) state.SkipWithError("CopyOut failed");
    benchmark::DoNotOptimize(out.buffer);
  }
  // Counts unpacked bytes, as BM_ZlibUncompress does, so the two rates can be compared directly.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ArchiveCopyOut)->Arg(4 << 10)->Arg(16 << 10)->Arg(256 << 10)->Arg(4 << 20);

void BM_ZlibUncompress(benchmark::State& state) {
  ArchiveFixture f(static_cast<size_t>(state.range(0)));
  std::vector<uint8_t> out(f.content.size());
  for (auto _ : state) {
    // uncompress reads n as the buffer's capacity and overwrites it with the length produced, so
    // it is set afresh on each pass. The output buffer itself is allocated once, outside the
    // timing.
    uLongf n = out.size();
    uncompress(out.data(), &n, f.packed.data(), f.packed.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ZlibUncompress)->Arg(4 << 10)->Arg(16 << 10)->Arg(256 << 10)->Arg(4 << 20);

}  // namespace

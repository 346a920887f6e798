// Shared helpers of the file tests: temp folders, captured log lines, hand-made archives.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/base/log/log.h"

namespace vfstest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Gives each file test an empty folder of its own and a record of the log lines written while it
// runs, and builds archives byte by byte. The lines sit in one function-local static shared by the
// hook and the fixture, which is why the fixture empties it at the start of a test. Archives place
// a compressed directory after the data area, with their numbers stored low byte first.
inline std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void CaptureLine(const char* text) { Lines().emplace_back(text); }

inline Bytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void WriteBytes(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A fresh temp folder per test and the engine log's lines captured.
class VfsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep runs in parallel processes apart.
    dir = fs::temp_directory_path() /
          ("velandra_vfs_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // A process id can come round again, so leftovers of a run that never reached TearDown go
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    Lines().clear();
    oldHook = util::Log::Instance().hook;
    util::Log::Instance().hook = CaptureLine;
  }
  void TearDown() override {
    util::Log::Instance().hook = oldHook;
    fs::remove_all(dir);
  }
  bool Logged(const std::string& part) const {
    for (const auto& l : Lines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  fs::path dir;
  util::Log::Hook oldHook = nullptr;
};

// Low byte first: 0x01020304 is stored as 04 03 02 01. The caller makes sure that four bytes exist
// from at onwards.
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline Bytes Deflate(const Bytes& in) {
  uLongf n = compressBound(in.size());
  Bytes out(n);
  compress2(out.data(), &n, in.data(), in.size(), 9);
  out.resize(n);
  return out;
}
inline Bytes Inflate(const Bytes& in, size_t size) {
  // The spare byte exposes a stream longer than expected: one byte too many shows in the returned
  // size, more than that fails the zlib call.
  Bytes out(size + 1);
  uLongf n = out.size();
  EXPECT_EQ(uncompress(out.data(), &n, in.data(), in.size()), Z_OK);
  out.resize(n);
  return out;
}

// A directory record as the file holds it, written independently of the
// engine's writer so that the reader is checked against the format itself.
struct Record {
  std::string name;
  uint32_t offset, storedSize, uncompressedSize, flags;
  // When false, name is ignored and the whole name field is filled, leaving no zero before the
  // offset.
  bool terminate = true;
};

// Builds an archive from records and the data area (placed at offset 36).
inline Bytes BuildArchive(const std::vector<Record>& records, const Bytes& data) {
  Bytes dirBytes(records.size() * 276, 0);
  for (size_t i = 0; i < records.size(); ++i) {
    uint8_t* r = dirBytes.data() + i * 276;
    if (records[i].terminate) {
      // A name can have at most 255 bytes if a zero from the cleared record is still to end it.
      std::memcpy(r, records[i].name.data(), records[i].name.size());
    } else {
      std::memset(r, 'x', 256);
    }
    Put32(dirBytes, i * 276 + 256, records[i].offset);
    Put32(dirBytes, i * 276 + 260, records[i].storedSize);
    Put32(dirBytes, i * 276 + 264, 0xDEADBEEF);  // readers ignore it
    Put32(dirBytes, i * 276 + 268, records[i].uncompressedSize);
    Put32(dirBytes, i * 276 + 272, records[i].flags);
  }
  const Bytes packed = Deflate(dirBytes);
  Bytes file(36, 0);
  std::memcpy(file.data(), "CRAD", 4);
  Put32(file, 4, 1);
  Put32(file, 8, static_cast<uint32_t>(records.size()));
  // The directory follows the data: with 100 data bytes it starts at 136, and two records unpack
  // to 552 bytes.
  Put32(file, 12, static_cast<uint32_t>(36 + data.size()));
  Put32(file, 16, static_cast<uint32_t>(packed.size()));
  Put32(file, 20, static_cast<uint32_t>(dirBytes.size()));
  Put32(file, 24, 36);
  Put32(file, 28, static_cast<uint32_t>(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

// Bytes that zlib cannot shrink.
inline Bytes Noise(size_t n, uint32_t seed) {
  Bytes b(n);
  // The same seed gives the same bytes. Adding 1 keeps seed 0 from starting at state 0, which the
  // shifts would never leave; it starts at 1 instead and its first byte is 0x21.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& c : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<uint8_t>(x);
  }
  return b;
}

}  // namespace vfstest

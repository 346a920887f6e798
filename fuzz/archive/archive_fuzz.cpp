// Fuzz target: any bytes as an archive file, loaded and every entry read.
// The directory is a zlib stream, so plain byte mutations almost never get a
// changed entry table past its checksum; the custom mutator below also
// mutates the inflated table and packs it again.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>
#include <zlib.h>

#include "engine/core/base/vfs/archive.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/log/log.h"
#include "fuzz/support/quiet_log.h"

// Only libFuzzer has it; the corpus replayer never calls the mutator.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize) __attribute__((weak));

namespace {

namespace format = vfs::archive_format;

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The archive again with its directory mutated as raw records (same size, so
// the entry count still fits) and packed anew; false when the input has no
// directory that inflates.
bool MutateDirectory(const uint8_t* data, size_t size, size_t maxSize, std::vector<uint8_t>& out) {
  if (size < format::kHeaderSize) return false;
  const uint32_t entryCount = GetU32(data + 8), directoryOffset = GetU32(data + 12), packedSize = GetU32(data + 16);
  const uint64_t directorySize = static_cast<uint64_t>(entryCount) * format::kRecordSize;
  if (entryCount == 0 || directorySize > (1u << 20) || directoryOffset < format::kHeaderSize ||
      static_cast<uint64_t>(directoryOffset) + packedSize > size)
    return false;
  std::vector<uint8_t> directory(static_cast<size_t>(directorySize));
  uLongf length = static_cast<uLongf>(directory.size());
  if (uncompress(directory.data(), &length, data + directoryOffset, packedSize) != Z_OK || length != directory.size())
    return false;
  LLVMFuzzerMutate(directory.data(), directory.size(), directory.size());
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(directory.size())));
  uLongf packedLength = static_cast<uLongf>(packed.size());
  if (compress2(packed.data(), &packedLength, directory.data(), static_cast<uLong>(directory.size()), 1) != Z_OK)
    return false;
  if (directoryOffset + packedLength > maxSize) return false;
  out.assign(data, data + directoryOffset);
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedLength));
  PutU32(out.data() + 16, static_cast<uint32_t>(packedLength));
  return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::vector<uint8_t> rebuilt;
  if (seed % 2 == 0 && MutateDirectory(data, size, maxSize, rebuilt)) {
    std::memcpy(data, rebuilt.data(), rebuilt.size());
    return rebuilt.size();
  }
  return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    // Refused archives log a line each; keep the fuzzer's output readable.
    fuzz_support::SilenceLog();
    // The folder the environment names (TMPDIR); none usable means no run.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) return std::string();
    return (folder / ("velandra_fuzz_archive_" + std::to_string(getpid()) + ".arc")).string();
  }();
  if (path.empty()) return 0;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  {
    vfs::Archive archive;
    if (archive.LoadArchive(path)) {
      for (const auto& [key, entry] : archive.Entries()) {
        util::FileData out;
        if (archive.CopyOut(key, out) && entry->uncompressedSize != static_cast<uint32_t>(out.size)) __builtin_trap();
        archive.CopyOut(key, out);  // cached or read again
        // Names come from the file: look each up and list its folder.
        (void)archive.FileExists(entry->name);
        const size_t slash = entry->name.rfind('/');
        std::vector<std::string> names;
        archive.ListFiles(names, slash == std::string::npos ? std::string() : entry->name.substr(0, slash), "");
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}

// Fuzz target: any bytes as an archive file, loaded and every entry read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/core/vfs/archive.h"
#include "engine/core/vfs/file_io.h"
#include "engine/core/log/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    // Refused archives log a line each; keep the fuzzer's output readable.
    for (int level = 0; level < util::Log::kLevelCount; ++level) util::Log::Instance().SetLevelMask(level, 0);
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
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}

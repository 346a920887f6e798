// Fuzz target: any contents of "dev.lua", which the game reads at every start; the developer
// switches must come out on or off with a log line, never a crash or a hang.
#include <cstdint>
#include <cstdio>

#include "engine/core/base/vfs/file_system.h"
#include "fuzz/support/capped_state.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"
#include "game/shell/dev_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    return true;
  }();
  (void)quiet;
  if (size > 64 * 1024 || !fuzz_support::EnterScratchFolder() || !fuzz_support::DataFinishesWhenCapped(data, size)) return 0;
  std::FILE* f = std::fopen("dev.lua", "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  vfs::FileSystem::Instance().ForgetDiskListings();
  (void)LoadDevSettings();
  return 0;
}

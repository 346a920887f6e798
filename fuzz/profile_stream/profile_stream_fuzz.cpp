// Fuzz target: the game's data after the profile store's image, and the island statistics block
// each saved island carries. Seeds: the store-stream fixtures of tests/game/economy/fixtures.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/base/log/log.h"
#include "game/economy/profile_records.h"
#include "game/world/game_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    util::Log::Instance().enabled = false;
    return true;
  }();
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  saves::ExtraData read;
  std::string why;
  const bool ok = saves::ReadExtra(bytes, read, why);
  if (!ok && why.empty()) std::abort();
  // Whatever was read, whole or up to the damage, stays inside its fields.
  for (const saves::ProfileExtra& p : read.profiles)
    for (const saves::LevelSaveRecord& r : p.records) {
      if (r.levelName.size() >= saves::kNameBytes || r.winMessage.size() >= saves::kNameBytes) std::abort();
      VDAGameStats stats(nullptr);
      VDAGameStats::Record record{};
      std::copy(r.statistics.begin(), r.statistics.end(), record.begin());
      stats.LoadFromRecord(record);
    }
  if (!ok) return 0;
  // A stream that reads writes back to bytes that read to the same bytes again.
  std::string written;
  if (!saves::WriteExtra(read, written)) std::abort();
  saves::ExtraData back;
  std::string rewritten;
  if (!saves::ReadExtra(written, back, why) || !saves::WriteExtra(back, rewritten) || rewritten != written)
    std::abort();
  return 0;
}

// Fuzz target: the profile store's file reader. Inputs at least as long as
// the image are whole files; shorter ones are edits of a valid store, so a
// small corpus still reaches every field.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "fuzz/support/quiet_log.h"

namespace {

const std::string& ReferenceFile() {
  static const std::string bytes = [] {
    GameRMS store("unused");
    store.Reset();
    store.AddProfile("Ann", "english", "Harbour");
    store.AddProfile("Bob", "japanese", "Hill");
    store.SetInt(5, 5);
    return store.Serialize();
  }();
  return bytes;
}

// [u32 length][edits of 4 bytes: u24 offset, value]: the reference file cut
// or padded to the length (modulo a little over the image) with the edits applied.
void FromEdits(const uint8_t* data, size_t size, std::string& file) {
  file.assign(ReferenceFile());
  if (size < 4) {
    file.resize(std::min(file.size(), size * 1000));
    return;
  }
  const uint32_t length =
      (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) % (rms::kImageSize + 64);
  file.resize(length, '\0');
  for (size_t i = 4; i + 4 <= size && !file.empty(); i += 4) {
    const uint32_t offset = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % file.size();
    file[offset] = static_cast<char>(data[i + 3]);
  }
}

// Objects and buffers of a store's size live across runs: made afresh each
// run, the sanitizers' allocator maps and faults in new pages for every one,
// and that, not the reader, was most of a run's time.
struct Scratch {
  GameRMS store{"unused"};
  GameRMS again{"unused"};
  std::string file;
  std::string fresh;  // a reset store's image
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch& scratch = []() -> Scratch& {
    util::Log::Instance().enabled = false;
    fuzz_support::SilenceLog();
    auto* s = new Scratch();
    s->store.Reset();
    s->fresh = s->store.Serialize();
    return *s;
  }();
  std::string& file = scratch.file;
  if (size >= rms::kImageSize)
    file.assign(reinterpret_cast<const char*>(data), size);
  else
    FromEdits(data, size, file);
  GameRMS& store = scratch.store;
  store.Reset();
  std::string why;
  if (!store.Deserialize(file, why)) {
    // A refused file leaves the store untouched.
    if (why.empty() || store.Serialize() != scratch.fresh) std::abort();
    return 0;
  }
  if (store.GetProfileC() < 0 || store.GetProfileC() > rms::kMaxProfiles) std::abort();
  // What was read writes back to the same image and reads back the same.
  const std::string written = store.Serialize();
  GameRMS& again = scratch.again;
  again.Reset();
  if (!again.Deserialize(written, why) || again.Serialize() != written) std::abort();
  // Every getter stays inside the data, whatever the counts and indices said.
  for (int i = -1; i <= rms::kMaxProfiles; ++i) {
    (void)store.GetNameFromID(i).size();
    (void)store.GetLocationFromID(i).size();
  }
  store.SetProfile(store.GetCurrentProfile());
  (void)store.GetName().size();
  (void)(store.GetInt(0) + store.GetRank(1999) + store.GetTrophyValue(999) + store.IsOpen(0));
  return 0;
}

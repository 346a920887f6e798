// Fuzz target: the profile store's file reader. Inputs at least as long as
// the image are whole files; shorter ones are edits of a valid store, so a
// small corpus still reaches every field.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/profile/game_rms.h"
#include "engine/core/log/log.h"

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
std::string FromEdits(const uint8_t* data, size_t size) {
  std::string file = ReferenceFile();
  if (size < 4) return file.substr(0, size * 1000);
  const uint32_t length = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) %
                          (rms::kImageSize + 64);
  file.resize(length, '\0');
  for (size_t i = 4; i + 4 <= size && !file.empty(); i += 4) {
    const uint32_t offset = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % file.size();
    file[offset] = static_cast<char>(data[i + 3]);
  }
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  util::Log::Instance().enabled = false;
  const std::string file = size >= rms::kImageSize ? std::string(reinterpret_cast<const char*>(data), size)
                                                   : FromEdits(data, size);
  GameRMS store("unused");
  store.Reset();
  const std::string before = store.Serialize();
  std::string why;
  if (!store.Deserialize(file, why)) {
    // A refused file leaves the store untouched.
    if (why.empty() || store.Serialize() != before) std::abort();
    return 0;
  }
  if (store.GetProfileC() < 0 || store.GetProfileC() > rms::kMaxProfiles) std::abort();
  // What was read writes back to the same image and reads back the same.
  const std::string written = store.Serialize();
  GameRMS again("unused");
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

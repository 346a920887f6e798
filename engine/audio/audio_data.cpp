// Name look-ups of the sound catalogue.
#include "engine/audio/audio_data.h"

#include "engine/audio/audio.h"
#include "engine/core/base/text/text_util.h"

namespace audio {
namespace {
// Backs the four name look-ups of the catalogue: each passes its own count and a lambda that gives
// the name at an index, and the scan returns an index or kNotFound.
template <typename NameOf>
int FindIn(int count, std::string_view name, NameOf nameOf) {
  // With the names Rain, Wind and rain, a search for RAIN gives 0; a count of zero or less skips
  // the loop.
  for (int i = 0; i < count; ++i)
    if (EqualsIgnoreCase(nameOf(i), name)) return i;
  return AudioData::kNotFound;
}
}  // namespace

int AudioData::FindTheme(std::string_view name) const {
  return FindIn(GetThemeCount(), name, [this](int i) { return GetMusicName(i); });
}
int AudioData::FindSting(std::string_view name) const {
  return FindIn(GetStingCount(), name, [this](int i) { return GetStingName(i); });
}
int AudioData::FindSound(std::string_view name) const {
  return FindIn(GetSoundCount(), name, [this](int i) { return GetSoundName(i); });
}
int AudioData::FindLoop(std::string_view name) const {
  return FindIn(GetLoopCount(), name, [this](int i) { return GetLoopName(i); });
}

}  // namespace audio

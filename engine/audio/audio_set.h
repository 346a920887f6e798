// The sound bank: sound-event names mapped to groups of alternative samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/util/random.h"

namespace audio {

// One group: the files one event picks from at random.
class AudioSubset {
 public:
  struct Entry {
    std::string file;
    Handle handle = 0;  // 0 when the file did not load
    float bias = 1.0f;  // playback gain, 0.1..1.0
    uint32_t length = 0;
  };

  std::string name;
  std::vector<Entry> entries;  // in file order
  Handle lastChannel = 0;
};

class AudioSet : public num::NamedSet<AudioSubset> {
 public:
  // What Play gives when the bank cannot serve the name.
  static constexpr Handle kNotServed = 0xFFFFFFFFu;
  static constexpr float kMinBias = 0.1f;
  static constexpr float kMaxBias = 1.0f;

  // Called once per bank entry while loading (the loading screen's bar).
  using ProgressCallback = void (*)(void* user);
  static void SetProgressCallback(ProgressCallback callback, void* user);

  // The bank loads its samples through the backend that owns it.
  explicit AudioSet(Audio& backend);

  // Runs the bank file and adds each "SoundBank" entry. False (logged) when
  // the file cannot be run.
  bool Load(const std::string& path);
  // Appends one entry to the group of that name (created when new).
  void AddEntry(const std::string& name, const std::string& file, float bias);
  // A random entry of the group plays at its bias: the channel (0 when no
  // channel was free), or kNotServed for an unknown group or an entry whose
  // sample did not load.
  Handle Play(std::string_view name);

  static void ReportProgress();

 private:
  Audio& backend_;
  // The picks' own generator: the sounds a run happens to play leave the game's random
  // stream alone, so a replayed run stays the same run.
  num::Random random_;
};

}  // namespace audio

// Fuzz helper: an Audio that plays nothing, started on a sound bank file, for the readers of
// the sound files.
#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/audio.h"

namespace fuzz_support {

class QuietAudio : public audio::Audio {
 public:
  void Shutdown() override {}
  audio::Handle PlayMusic(const std::string&, float, bool) override { return 1; }
  audio::Handle PlayMusicSample(audio::Handle, float) override { return 1; }
  audio::Handle LoadSampleData(const util::FileData&, bool) override { return 1; }
  audio::Handle PlaySample(audio::Handle, float) override { return 1; }
  bool IsChannelActive(audio::Handle) override { return true; }
  void StopSound(audio::Handle) override {}
  void StopMusic() override {}
  void Pause() override {}
  void Resume() override {}
  uint32_t GetSampleLength(audio::Handle) override { return 0; }
};

}  // namespace fuzz_support

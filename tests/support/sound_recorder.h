// Test helper: an Audio that plays nothing and records the sound events asked of it, by name
// and gain, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio.h"

namespace testing_support {

class SoundRecorder : public audio::Audio {
 public:
  audio::Handle PlaySoundEvent(const std::string& name, float gain) override {
    played.push_back(name);
    gains.push_back(gain);
    return 0;
  }
  void Shutdown() override {}
  audio::Handle PlayMusic(const std::string&, float, bool) override { return 0; }
  audio::Handle PlayMusicSample(audio::Handle, float) override { return 0; }
  audio::Handle LoadSampleData(const util::FileData&, bool) override { return 0; }
  audio::Handle PlaySample(audio::Handle, float) override { return 0; }
  bool IsChannelActive(audio::Handle) override { return false; }
  void StopSound(audio::Handle) override {}
  void StopMusic() override {}
  void Pause() override {}
  void Resume() override {}
  uint32_t GetSampleLength(audio::Handle) override { return 0; }

  // How many times the event was played.
  int Count(const std::string& name) const {
    int n = 0;
    for (const std::string& p : played) n += p == name;
    return n;
  }

  std::vector<std::string> played;
  std::vector<float> gains;
};

}  // namespace testing_support

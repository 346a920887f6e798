// The engine's one sound backend, a process-wide singleton over the platform sound device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/base/frame/frame_services.h"
#include "platform/audio/sound_device.h"

namespace audio {

// It is also an audio service: the game registers it with the application's
// services, so that the window's focus changes pause and resume the sound.
class BassAudio final : public Audio, public AudioService {
 public:
  static constexpr int kOutputRate = 44100;
  static constexpr int kPlaybacksPerSample = 10;

  // Built on first use over the SDL mixer device. The application shuts it down
  // before SDL goes; its destruction at exit then finds the device closed.
  static BassAudio& Instance();

  // A backend over the given device (tests give a fake one).
  explicit BassAudio(std::unique_ptr<platform::sound::Device> device);
  ~BassAudio() override;

  bool Init(const std::string& bankPath) override;
  void Shutdown() override;
  // Shutdown as the program ends: nothing plays any more and every sample is gone, but the
  // device may leave closing its output to the exit.
  void ShutdownAtExit();
  Handle PlayMusic(const std::string& name, float gain, bool loop) override;
  Handle PlayMusicSample(Handle sample, float gain) override;
  Handle LoadSampleData(const util::FileData& file, bool loop) override;
  Handle PlaySample(Handle sample, float gain) override;
  bool IsChannelActive(Handle channel) override;
  void StopSound(Handle channel) override;
  void StopMusic() override;
  void Pause() override;
  void Resume() override;
  uint32_t GetSampleLength(Handle sample) override;
  void SetMusicVolume(int volume) override;
  // What the output plays at the moment, by sample name with the channel and volume it plays at: the music
  // (no name for none) and every effect channel, paused ones included. Sounds that do not go by
  // name show as "?".
  struct Sound {
    std::string name;
    Handle channel = 0;
    int volume = 0;  // 0..100 as the device plays it
  };
  struct Heard {
    Sound music;
    std::vector<Sound> effects;
  };
  Heard Playing() const;
  // The device under the backend, for sounds that do not go by name (SWF movies).
  platform::sound::Device& SoundDevice() { return *device_; }

 private:
  void StopAndFreeMusic();
  // Samples whose decode failed after their load: logged, dropped and remembered as broken.
  void ForgetFailedSamples();
  void Close(bool atExit);

  std::unique_ptr<platform::sound::Device> device_;
};

}  // namespace audio

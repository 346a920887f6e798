// Sounds of SWF movies as samples of the sound device: the movie's handler for its sounds.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/sound_device.h"
#include "platform/swf/handlers.h"

namespace audio {

class FlashSoundHandler : public swf::SoundHandler {
 public:
  static constexpr int kMaxPlaybacks = 8;

  // The device must outlive the handler.
  explicit FlashSoundHandler(platform::sound::Device& device) : device_(device) {}
  ~FlashSoundHandler() override;

  // Native16 sounds keep their own rate; Mp3 data goes to the device's decoders. Any other
  // kind, or a sound the device refuses, is logged and keeps its id with no sample.
  int CreateSound(const void* data, int bytes, int sampleCount, swf::SoundFormat format, int sampleRate,
                  bool stereo) override;
  // The loop count is not used: each start plays the sound once.
  void PlaySound(int id, int loops) override;
  // Stops the sound and frees its sample: the id plays nothing afterwards.
  void StopSound(int id) override;
  void DeleteSound(int id) override;

  // The device's sample of a sound id, 0 when none.
  platform::sound::Handle Sample(int id) const;

  bool enabled = true;

 private:
  platform::sound::Device& device_;
  std::vector<platform::sound::Handle> samples_;  // index = id, 0 = none
};

// A WAV file image of signed 16-bit little-endian PCM.
std::vector<uint8_t> WavFromPcm16(const void* data, size_t bytes, int sampleRate, int channels);

// The handler over the engine's sound backend.
std::unique_ptr<swf::SoundHandler> CreateFlashSoundHandler();

}  // namespace audio

// Fuzz target: sound files read from their headers and then decoded on the mixer device's own
// thread, played while their decode may still be under way, and freed.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio/sdl/mixer_device.h"
#include "platform/audio/sound_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::sound::SoundInfo info;
  std::string why;
  platform::sound::ReadOggVorbisInfo(data, size, info, why);
  platform::sound::ReadPcmWavInfo(data, size, info, why);

  static std::unique_ptr<platform::sound::Device> device = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto d = platform::sound::CreateMixerDevice();
    d->Open(44100);
    return d;
  }();
  const platform::sound::Handle sample = device->LoadSample(data, size, false, 2);
  if (sample != 0) {
    const platform::sound::Handle channel = device->PlaySample(sample, 10, platform::sound::Role::Effect);
    device->IsActive(channel);
    device->FreeSample(sample);  // waits for its decode
    platform::sound::Handle failed = 0;
    while (device->TakeFailedSample(failed, why)) {
    }
  }
  return 0;
}

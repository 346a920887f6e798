// Factory of the SDL2_mixer sound device (the only real backend).
#pragma once

#include <memory>

#include "platform/audio/sound_device.h"

namespace platform::sound {

// Mixer channels the device plays on; one of them is kept for music samples.
constexpr int kMixerChannels = 32;

std::unique_ptr<Device> CreateMixerDevice();

}  // namespace platform::sound

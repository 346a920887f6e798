// A sound device that plays nothing: the audio layer runs on it where no sound output exists
// (headless servers, game-logic tests and benchmarks).
#pragma once

#include <memory>

#include "platform/audio/sound_device.h"

namespace platform::sound {

// Opens always; samples and music load from any non-empty data, and a sample's length is its
// data size, since nothing is decoded. Effects finish the moment they start; music counts as
// playing from PlayMusic until it is stopped or freed, as a silent loop would.
std::unique_ptr<Device> CreateNullDevice();

}  // namespace platform::sound

/*
 * Turns a movie's sounds into samples of the platform sound device and plays them by integer id.
 * CreateSound wraps raw 16-bit PCM in a WAV image built in memory, or passes Mp3 bytes on
 * unchanged, and returns the index of the new slot in samples_. Playing, stopping and deleting
 * look the slot up through Sample, where 0 means there is nothing to act on. Slots are zeroed but
 * not removed, so the other ids keep their meaning.
 */
#include "engine/audio/flash_sound_handler.h"

#include <cstring>

#include "engine/audio/bass_audio.h"
#include "platform/swf/player.h"

namespace audio {
namespace {

// Low byte first, whatever the machine's own order: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> WavFromPcm16(const void* data, size_t bytes, int sampleRate, int channels) {
  // An odd last byte is half a sample and is dropped: 7 bytes become 6.
  bytes &= ~size_t{1};
  std::vector<uint8_t> out;
  out.reserve(44 + bytes);
  PutTag(out, "RIFF");
  // RIFF counts what follows its first 8 bytes: the 44-byte header less 8, plus the data.
  Put32(out, static_cast<uint32_t>(36 + bytes));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Bytes per second: 22050 Hz in stereo gives 22050 * 2 * 2 = 88200.
  Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(bytes));
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + bytes);
  return out;
}

FlashSoundHandler::~FlashSoundHandler() = default;

int FlashSoundHandler::CreateSound(const void* data, int bytes, int /*sampleCount*/, swf::SoundFormat format,
                                   int sampleRate, bool stereo) {
  // No slot is used up, and Sample turns -1 into 0, so the id can be played or stopped without
  // effect.
  if (!enabled) return -1;
  platform::sound::Handle handle = 0;
  if (data && bytes > 0) {
    if (format == swf::SoundFormat::Native16 && sampleRate > 0) {
      const std::vector<uint8_t> wav = WavFromPcm16(data, static_cast<size_t>(bytes), sampleRate, stereo ? 2 : 1);
      handle = device_.LoadSample(wav.data(), wav.size(), false, kMaxPlaybacks);
    } else if (format == swf::SoundFormat::Mp3) {
      handle = device_.LoadSample(data, static_cast<size_t>(bytes), false, kMaxPlaybacks);
    }
  }
  if (handle == 0) {
    // Through the player's log, like its own messages.
    swf::LogError("Unable to load sound");
    swf::LogError("Sound device error: " +
                  (device_.LastError().empty() ? std::string("unsupported sound kind") : device_.LastError()));
  }
  // A failed sound takes a slot too, so the returned id is still the index.
  samples_.push_back(handle);
  return static_cast<int>(samples_.size()) - 1;
}

platform::sound::Handle FlashSoundHandler::Sample(int id) const {
  if (id < 0 || id >= static_cast<int>(samples_.size())) return 0;
  return samples_[static_cast<size_t>(id)];
}

void FlashSoundHandler::PlaySound(int id, int /*loops*/) {
  const platform::sound::Handle h = Sample(id);
  if (h) device_.PlaySample(h, 100, platform::sound::Role::Effect);
}

void FlashSoundHandler::StopSound(int id) {
  const platform::sound::Handle h = Sample(id);
  if (!h) return;
  device_.FreeSample(h);
  // Zeroed so that a second stop or a later delete does not free the sample again.
  samples_[static_cast<size_t>(id)] = 0;
}

void FlashSoundHandler::DeleteSound(int id) {
  const platform::sound::Handle h = Sample(id);
  if (!h) return;
  device_.FreeSample(h);
  samples_[static_cast<size_t>(id)] = 0;
}

std::unique_ptr<swf::SoundHandler> CreateFlashSoundHandler() {
  return std::make_unique<FlashSoundHandler>(BassAudio::Instance().SoundDevice());
}

}  // namespace audio

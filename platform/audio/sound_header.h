// What a sound file's header tells without decoding its sound: the stream's format and length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sound {

struct SoundInfo {
  int channels = 0;
  uint32_t rate = 0;
  uint64_t frames = 0;  // sound frames in the file
};

// True when the data starts with an Ogg page that begins a Vorbis stream (its first packet is a
// Vorbis identification header), however damaged the rest may be.
bool LooksLikeOggVorbis(const void* data, size_t size);

// Walks the pages of an Ogg Vorbis stream held in memory: every page must be whole and carry a
// matching checksum up to the three Vorbis header packets (identification, comment, setup); the
// frame count comes from the last whole, valid page. Damaged pages in the sound are skipped and a
// file cut inside its sound keeps the pages before the cut, as a decoder would. False with `why` when the headers are missing,
// damaged or name no sound at all.
bool ReadOggVorbisInfo(const void* data, size_t size, SoundInfo& info, std::string& why);

// True for a RIFF WAVE file whose format chunk names plain integer PCM of 8 or 16 bits.
bool LooksLikePcmWav(const void* data, size_t size);

// The format and frame count of a plain PCM WAV file: whole frames of its data chunk, as far as
// the file holds them. False with `why` when there is no data chunk or no whole frame in it.
bool ReadPcmWavInfo(const void* data, size_t size, SoundInfo& info, std::string& why);

// A WAV file (with its RIFF header or, as SDL's loader also takes it, without) whose chunks declare
// more bytes than the file holds (a few kilobytes whose data chunk claims gigabytes): a copy with
// those sizes brought down to what it holds, as a decoder sizes its buffers from them. Empty when
// the data is no WAV or every chunk fits.
std::vector<uint8_t> WavFittedToItsBytes(const void* data, size_t size);

// The sample rates a WAV file may state. Far below them a few kilobytes of sound are stretched
// to hundreds of megabytes at the output's rate, and take minutes to resample.
constexpr uint32_t kMinWavRate = 1000;
constexpr uint32_t kMaxWavRate = 384000;
// True, with `why`, for a WAV file whose format chunk states a rate outside those.
bool WavRateRefused(const void* data, size_t size, std::string& why);

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, no reflection, zero start) over bytes.
uint32_t OggCrc(const uint8_t* bytes, size_t size, uint32_t crc = 0);

}  // namespace platform::sound

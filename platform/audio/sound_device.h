// Sound output device: decoded samples, mixer channels and one tracker/stream music slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::sound {

// Handles are plain 32-bit values so the engine can keep them in the same
// fields as its own sample handles. Every handle carries a tag in its top bits
// and channel/music handles also carry a generation, so a value the device did
// not give out, or one whose channel has since been reused, is simply inert:
// operations on it do nothing and queries answer "not playing".
using Handle = uint32_t;

// Volumes are 0..100 and pans -100 (left) .. 100 (right); values outside are
// clamped. Passing kUnchanged leaves the attribute as it is.
constexpr int kUnchanged = -1000;

enum class Role {
  Effect,  // any free mixer channel
  Music,   // the channel kept aside for music samples, so effects never starve it
};

// A sound the output holds at the moment: an effect channel's sample, or the music slot.
struct PlayingSound {
  Handle channel = 0;  // as PlaySample or LoadMusic gave it: a sound started again has a new one
  Handle sample = 0;   // the device sample; 0 for a tracker module or streamed music
  bool music = false;  // on the music channel or in the music slot
  int volume = 0;      // 0..100, as last set
};

class Device {
 public:
  virtual ~Device() = default;

  // Opens the output at the given rate. False with LastError() on failure.
  virtual bool Open(int frequency) = 0;
  // Stops everything, frees every sample and the music, closes the output.
  virtual void Close() = 0;
  // Close as the program ends: what the operating system takes back at exit anyway (the output
  // and the thread that feeds it, whose closing waits out a buffer or two) may be left to it,
  // but nothing plays any more once this returns. The device then counts as closed.
  virtual void CloseAtExit() { Close(); }
  virtual bool IsOpen() const = 0;
  // Open on a silent stand-in because no sound output could be opened; LastError() then says
  // why the output could not.
  virtual bool PlaysSilently() const { return false; }

  // Takes a whole file (WAV, OGG, MP3, FLAC, …) held in memory. At most maxPlaybacks
  // channels play it at once. 0 on failure, with LastError(); a file whose header is sound may
  // still fail in its body later (TakeFailedSample).
  virtual Handle LoadSample(const void* data, size_t size, bool loop, int maxPlaybacks) = 0;
  // Stops and frees a sample; its handle is then unknown. Devices that keep
  // samples until Close may leave it to Close.
  virtual void FreeSample(Handle /*sample*/) {}
  // Bytes of decoded sound; 0 for an unknown handle.
  virtual uint32_t GetSampleLength(Handle sample) const = 0;
  // A device may check a file at load and decode its body later. A sample whose late decode
  // failed is forgotten (its handle unknown from then on) and reported here once, oldest first,
  // with the reason. False when there is none to report.
  virtual bool TakeFailedSample(Handle& /*sample*/, std::string& /*why*/) { return false; }

  // Starts the sample on a free channel at the given volume (pan centred,
  // the sample's own rate). 0 when the handle is unknown or all of the
  // sample's playbacks (or all channels) are busy.
  virtual Handle PlaySample(Handle sample, int volume, Role role) = 0;

  // Tracker module or streamed music from memory; the one music slot.
  // Loading replaces (and frees) any previous music. 0 on failure.
  virtual Handle LoadMusic(const void* data, size_t size, bool loop) = 0;
  virtual bool PlayMusic(Handle music) = 0;
  virtual void FreeMusic(Handle music) = 0;

  // Channel or music handle.
  virtual void SetAttributes(Handle channel, int frequency, int volume, int pan) = 0;
  // Playing or paused: a paused device keeps what was playing counted as playing.
  virtual bool IsActive(Handle channel) const = 0;
  virtual void Stop(Handle channel) = 0;

  // Every sound playing (or paused) now, effects in channel order, then the music slot.
  virtual void ListPlaying(std::vector<PlayingSound>& out) const = 0;

  // Whole-output pause and restart (focus loss and gain).
  virtual void Pause() = 0;
  virtual void Start() = 0;
  virtual bool IsPaused() const = 0;

  virtual const std::string& LastError() const = 0;
};

}  // namespace platform::sound

// The engine's sound player: named samples, one music track, volumes, the sound bank and music segments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/base/named_set/named_set.h"

struct lua_State;

namespace util {
class FileData;
}

namespace audio {

class AudioSet;

// A loaded sample. `handle` is the name hash of its file name, so a name
// always gives the same handle and a handle finds its sample without a name.
struct Sample {
  int32_t length = 0;         // bytes of the file it came from
  uint32_t deviceSample = 0;  // the sound device's sample
  uint32_t handle = 0;
  std::string name;
};

// A named piece of music that scripts start with "PlaySegment". Order and
// Row are kept for the game's scripts and data; the engine does not read them.
struct MusicSegments {
  std::string Name;
  std::string File;
  int Order = 0;
  int Row = 0;
  float Bias = 1.0f;
};

// Handles and channels are 32-bit; 0 means none.
using Handle = uint32_t;

class Audio {
 public:
  // Marks a name that failed to load; carries nothing but its presence.
  struct BrokenSamples {};

  static constexpr float kEffectsScale = 0.6f;
  // Music does not start at or below this music volume.
  static constexpr int kMusicVolumeFloor = 5;
  static constexpr const char* kSegmentFile = "sounds/segments.lua";

  Audio();
  virtual ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Every operation but the two volume setters does nothing and gives 0 or
  // false while not initialised.
  virtual bool Init(const std::string& bankPath);
  virtual void Shutdown() = 0;
  virtual Handle LoadSample(const std::string& name, bool loop);
  // Stops the music only: effects play on.
  virtual void StopAll();
  virtual Handle PlayMusic(const std::string& name, float gain, bool loop) = 0;
  virtual Handle PlayMusicSample(Handle sample, float gain) = 0;
  virtual Handle PlaySoundEvent(const std::string& name, float gain);
  virtual Handle LoadSampleData(const util::FileData& file, bool loop) = 0;
  virtual Handle PlaySample(Handle sample, float gain) = 0;
  virtual bool IsChannelActive(Handle channel) = 0;
  virtual void StopSound(Handle channel) = 0;
  virtual void StopMusic() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual uint32_t GetSampleLength(Handle sample) = 0;
  virtual void SetSFXVolume(int volume);
  virtual void SetMusicVolume(int volume);

  // Registers the script class "Audio" (the game adds a global that returns the backend).
  static void RegisterLua(lua_State* L);

  void LoadSoundBank(const std::string& path);
  void LoadSegments(const std::string& path);
  void PlaySegment(const std::string& name);

  int GetSFXVolume() const { return effectsVolume_; }
  int GetMusicVolume() const { return musicVolume_; }
  bool IsInitialised() const { return initialised_; }
  Handle GetMusicChannel() const { return musicChannel_; }
  const std::string& GetCurrentMusicName() const { return currentMusicName_; }
  const std::string& GetCurrentSegmentName() const { return currentSegmentName_; }
  AudioSet* GetSoundBank() const { return soundBank_.get(); }
  const Sample* FindSample(Handle sample) const { return samples_.FindKey(sample); }
  const MusicSegments* FindSegment(std::string_view name) const { return segments_.Find(name); }
  size_t GetSegmentCount() const { return segments_.Count(); }

 protected:
  // Adds a segment record unless one of that name exists (then it is dropped).
  void AddSegment(std::unique_ptr<MusicSegments> segment);

  Handle musicChannel_ = 0;
  std::unique_ptr<AudioSet> soundBank_;
  int effectsVolume_ = 70;
  int musicVolume_ = 70;
  std::string currentMusicName_;
  float effectsScale_ = kEffectsScale;
  float musicGain_ = 1.0f;
  num::NamedSet<Sample> samples_;
  num::NamedSet<MusicSegments> segments_;
  num::NamedSet<BrokenSamples> brokenSamples_;
  std::string currentSegmentName_;
  bool initialised_ = false;
};

// A volume from a product of volume and gain, truncated toward zero; values
// that are not finite (a script passing nan) give 0 instead of undefined casts.
int TruncVolume(double value);

}  // namespace audio

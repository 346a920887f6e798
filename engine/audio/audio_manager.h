// The audio manager: music themes and stings, counted looping sounds and queued sound events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_data.h"

struct lua_State;

namespace audio {

class AudioManager {
 public:
  // Music and effects volumes of the player's settings: false when there
  // are no settings yet. The application sets it, since the settings live
  // above the audio layer; without a source the backend keeps its volumes.
  using VolumeSource = bool (*)(float& music, float& sound);
  static void SetVolumeSource(VolumeSource source);

  // Registers the script class "AudioManager" and the global "GetAudioMan".
  static void RegisterLua(lua_State* L);

  // Built on first use over BassAudio::Instance(). The application calls Shutdown
  // before the backend's, so that its static destruction at exit has nothing left to do.
  static AudioManager& Instance();

  // A manager over the given backend (tests); null means BassAudio::Instance().
  explicit AudioManager(Audio* backend = nullptr);
  virtual ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Initialises the backend with the catalogue's bank, caches the themes and
  // stings, and starts the initial theme. Nothing without a catalogue.
  void Init(AudioData* catalogue, bool owns);
  // Stops the music, deletes a catalogue it owns and forgets every theme, sting
  // and loop; Init may start it again. The destructor does the same.
  void Shutdown();
  // Once per frame: music succession, loops kept going, queued sounds played.
  void Update();

  void SetTheme(const std::string& name, bool restart);
  void SetSting(const std::string& name);
  void PlayStingIndex(int index);
  // Starts the current theme from its beginning.
  void ResumeCurrent();
  void PlaySound(const std::string& name, bool now = false);
  void QueueSound(int index, bool now);
  void PlayLoop(const std::string& name);
  void PlayLoopIndex(int index);
  void StopLoop(const std::string& name, bool all);
  void StopLoopIndex(int index, bool all);
  void PlayQueued();
  std::string MakePath(const std::string& name) const;

  // State, for the game's display and for tests.
  AudioData* GetCatalogue() const { return catalogue_; }
  int GetCurrentTheme() const { return currentTheme_; }
  int GetPlays() const { return plays_; }
  bool IsStingPlaying() const { return stingPlaying_; }
  Handle GetMusicChannel() const { return musicChannel_; }
  int GetLoopHolders(int index) const;
  Handle GetLoopChannel(int index) const;
  bool IsSoundQueued(int index) const;

 private:
  struct Loop {
    Handle channel = 0;
    int count = 0;
  };

  Audio& backend_;
  AudioData* catalogue_ = nullptr;
  std::vector<Handle> themeHandles_;
  std::vector<Handle> stingHandles_;
  Handle musicChannel_ = 0;
  int currentTheme_ = -1;
  int plays_ = 0;
  bool stingPlaying_ = false;
  std::vector<Loop> loops_;
  std::vector<uint32_t> soundRequests_;
  bool ownsCatalogue_ = true;
};

}  // namespace audio

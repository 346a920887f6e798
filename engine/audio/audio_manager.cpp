// The audio manager's sequencing of themes, stings, loops and queued sound events.
#include "engine/audio/audio_manager.h"

#include "engine/audio/bass_audio.h"
#include <algorithm>

#include "engine/core/base/log/log.h"

namespace audio {
namespace {
// Sequences the game's music and sounds over an Audio backend. Init takes a catalogue, loads its
// themes and stings and starts the first theme; Update, called repeatedly, then notices music that
// has ended, picks what follows, restarts held loops and plays queued sounds. The public calls
// turn a name into a catalogue index, and the index methods ignore one that is out of range.
// Theme, sting and play count are shared state: SetTheme and the sting code change them, and
// Update reads them to choose the next theme. Until Init has run, these calls do nothing.
AudioManager::VolumeSource g_volumeSource = nullptr;

// Also rejects kNotFound and the -1 that currentTheme_ holds while no theme is chosen, so both
// stop here before a vector is indexed.
bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }
}  // namespace

// Only Init reads the source, so a new one takes effect at the next Init.
void AudioManager::SetVolumeSource(VolumeSource source) { g_volumeSource = source; }

AudioManager& AudioManager::Instance() {
  // The constructor touches the backend singleton first, so the backend is
  // fully built before the manager and therefore destroyed after it.
  static AudioManager instance;
  return instance;
}

// A null backend selects the BassAudio singleton. The manager keeps a reference, so a backend
// passed in must outlive it.
AudioManager::AudioManager(Audio* backend) : backend_(backend ? *backend : BassAudio::Instance()) {}

AudioManager::~AudioManager() { Shutdown(); }

void AudioManager::Shutdown() {
  backend_.StopAll();
  // Deleted only when owned; the pointer is then cleared, so a second Shutdown, such as the
  // destructor's, does not delete it again.
  if (ownsCatalogue_) delete catalogue_;
  catalogue_ = nullptr;
  ownsCatalogue_ = true;
  themeHandles_.clear();
  stingHandles_.clear();
  loops_.clear();
  soundRequests_.clear();
  musicChannel_ = 0;
  currentTheme_ = -1;
  plays_ = 0;
  stingPlaying_ = false;
}

void AudioManager::Init(AudioData* catalogue, bool owns) {
  if (!catalogue) return;
  // Passing the same catalogue again must not delete it, as it is about to be used.
  if (catalogue_ && ownsCatalogue_ && catalogue_ != catalogue) delete catalogue_;
  catalogue_ = catalogue;
  ownsCatalogue_ = owns;
  // A negative count is raised to 0 because these values size the vectors below.
  const int themes = std::max(0, catalogue_->GetThemeCount());
  const int stings = std::max(0, catalogue_->GetStingCount());
  const int sounds = std::max(0, catalogue_->GetSoundCount());
  const int loops = std::max(0, catalogue_->GetLoopCount());

  // Has to come before the samples are loaded, since a backend that is not initialised gives
  // handle 0 for each. With the default folder and bank file the path is sounds/soundbank.lua.
  backend_.Init(catalogue_->GetFolder() + catalogue_->GetBankFile());
  float music = 0, sound = 0;
  bool haveSettings = false;
  if (g_volumeSource) haveSettings = g_volumeSource(music, sound);
  if (haveSettings) {
    backend_.SetMusicVolume(TruncVolume(music));
    backend_.SetSFXVolume(TruncVolume(sound));
    LOG_INIT("Audio Manager Init");
  }

  themeHandles_.assign(themes, 0);
  for (int i = 0; i < themes; ++i)
    themeHandles_[i] = backend_.LoadSample(MakePath(catalogue_->GetMusicName(i)), catalogue_->IsThemeLooping(i));
  stingHandles_.assign(stings, 0);
  for (int i = 0; i < stings; ++i) stingHandles_[i] = backend_.LoadSample(MakePath(catalogue_->GetStingName(i)), false);
  soundRequests_.assign(sounds, 0);
  loops_.assign(loops, Loop{});
  musicChannel_ = 0;
  stingPlaying_ = false;
  plays_ = 0;
  currentTheme_ = -1;

  if (themes > 0) {
    int index = catalogue_->GetInitialTheme();
    if (!InRange(index, themeHandles_.size())) index = 0;
    musicChannel_ = backend_.PlayMusicSample(themeHandles_[index], 1.0f);
    currentTheme_ = index;
    // Counts the first theme as played, so that when it ends Update asks the catalogue for a
    // successor.
    plays_ = 1;
  }
  LOG_INIT("Audio Manager Cache Complete");
}

void AudioManager::Update() {
  if (!catalogue_) return;
  if (musicChannel_ == 0 || !backend_.IsChannelActive(musicChannel_)) {
    // Music a script started through the backend plays out before the
    // themes take over again.
    const Handle other = backend_.GetMusicChannel();
    const bool othersMusic = other != 0 && other != musicChannel_ && backend_.IsChannelActive(other);
    if (!othersMusic) {
      if (stingPlaying_) {
        // The catalogue may change the index through the reference; its default leaves it alone,
        // and the theme the sting interrupted comes back.
        catalogue_->NextThemeAfterSting(currentTheme_);
        stingPlaying_ = false;
      } else {
        // A theme chosen without restart has a count of 0, so it starts here as it is and the
        // count becomes 1; at its end the count is above 0 and the catalogue moves on.
        const bool played = plays_ > 0;
        ++plays_;
        if (played) catalogue_->NextThemeAfterTheme(currentTheme_);
      }
      ResumeCurrent();
    }
  }
  for (size_t i = 0; i < loops_.size(); ++i) {
    Loop& loop = loops_[i];
    if (loop.channel != 0 && !backend_.IsChannelActive(loop.channel))
      loop.channel = backend_.PlaySoundEvent(catalogue_->GetLoopName(static_cast<int>(i)), 0.0f);
  }
  PlayQueued();
}

void AudioManager::SetTheme(const std::string& name, bool restart) {
  if (!catalogue_) return;
  const int index = catalogue_->FindTheme(name);
  // Asking for the current theme changes nothing, even with restart set.
  if (themeHandles_.empty() || !InRange(index, themeHandles_.size()) || index == currentTheme_) return;
  currentTheme_ = index;
  // Without restart the music now playing runs to its end, and Update then starts the new theme.
  plays_ = 0;
  if (restart) {
    stingPlaying_ = false;
    plays_ = 1;
    ResumeCurrent();
  }
}

void AudioManager::SetSting(const std::string& name) {
  if (catalogue_) PlayStingIndex(catalogue_->FindSting(name));
}

void AudioManager::PlayStingIndex(int index) {
  // A sting that failed to load has handle 0 and leaves the current music and state untouched.
  if (!catalogue_ || !InRange(index, stingHandles_.size()) || stingHandles_[index] == 0) return;
  musicChannel_ = backend_.PlayMusicSample(stingHandles_[index], 1.0f);
  plays_ = 0;
  stingPlaying_ = true;
}

void AudioManager::ResumeCurrent() {
  if (!catalogue_ || !InRange(currentTheme_, themeHandles_.size()) || themeHandles_[currentTheme_] == 0) return;
  musicChannel_ = backend_.PlayMusicSample(themeHandles_[currentTheme_], 1.0f);
}

void AudioManager::PlaySound(const std::string& name, bool now) {
  if (catalogue_) QueueSound(catalogue_->FindSound(name), now);
}

void AudioManager::QueueSound(int index, bool now) {
  if (!catalogue_ || !InRange(index, soundRequests_.size())) return;
  // A flag and not a counter: three requests for one sound before the next PlayQueued play it
  // once.
  soundRequests_[index] = 1;
  // Plays everything waiting in the queue, not just this sound.
  if (now) PlayQueued();
}

void AudioManager::PlayLoop(const std::string& name) {
  if (catalogue_) PlayLoopIndex(catalogue_->FindLoop(name));
}

void AudioManager::PlayLoopIndex(int index) {
  if (!catalogue_ || !InRange(index, loops_.size())) return;
  Loop& loop = loops_[index];
  // Counts holders: after two PlayLoop calls, one StopLoop leaves a count of 1 and the loop goes
  // on; the second brings it to 0.
  ++loop.count;
  if (loop.channel == 0) loop.channel = backend_.PlaySoundEvent(catalogue_->GetLoopName(index), 0.0f);
}

void AudioManager::StopLoop(const std::string& name, bool all) {
  if (catalogue_) StopLoopIndex(catalogue_->FindLoop(name), all);
}

void AudioManager::StopLoopIndex(int index, bool all) {
  if (!catalogue_ || !InRange(index, loops_.size())) return;
  Loop& loop = loops_[index];
  if (all) {
    loop.count = 0;
  } else if (loop.count > 0) {
    --loop.count;
  }
  // The sound already playing finishes; it is just not started again.
  if (loop.count == 0) loop.channel = 0;
}

void AudioManager::PlayQueued() {
  if (!catalogue_) return;
  for (size_t i = 0; i < soundRequests_.size(); ++i) {
    if (!soundRequests_[i]) continue;
    soundRequests_[i] = 0;
    backend_.PlaySoundEvent(catalogue_->GetSoundName(static_cast<int>(i)), 0.0f);
  }
}

// With the default folder and extension, the name intro becomes sounds/intro.ogg.
std::string AudioManager::MakePath(const std::string& name) const {
  return catalogue_ ? catalogue_->GetFolder() + name + catalogue_->GetExtension() : name;
}

int AudioManager::GetLoopHolders(int index) const { return InRange(index, loops_.size()) ? loops_[index].count : 0; }
Handle AudioManager::GetLoopChannel(int index) const {
  return InRange(index, loops_.size()) ? loops_[index].channel : 0;
}
bool AudioManager::IsSoundQueued(int index) const {
  return InRange(index, soundRequests_.size()) && soundRequests_[index] != 0;
}

}  // namespace audio

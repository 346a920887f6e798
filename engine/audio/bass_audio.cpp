// The sound backend's device calls: samples, channels, music samples and tracker modules.
#include "engine/audio/bass_audio.h"

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "platform/audio/sdl/mixer_device.h"

namespace audio {

using platform::sound::kUnchanged;
using platform::sound::Role;

// A function-local static, so the mixer device is created at the first call and not at program
// start.
BassAudio& BassAudio::Instance() {
  static BassAudio instance(platform::sound::CreateMixerDevice());
  return instance;
}

BassAudio::BassAudio(std::unique_ptr<platform::sound::Device> device) : device_(std::move(device)) {}

BassAudio::~BassAudio() {
  if (device_) device_->Close();
}

bool BassAudio::Init(const std::string& bankPath) {
  // Cleared before the device opens, so that a failed reopening leaves the backend uninitialised
  // and the guarded calls below answer 0 or do nothing.
  initialised_ = false;
  if (!device_->Open(kOutputRate)) {
    LOG_WARNING("Unable to load BASS sound system!");
    LOG_COMMENT("Sound device: " << device_->LastError());
    return false;
  }
  // A device that opened without an output still counts as success: loading goes on and only the
  // log tells the difference.
  if (device_->PlaysSilently())
    LOG_COMMENT("No sound output (" << device_->LastError() << "); the game plays on silently");
  return Audio::Init(bankPath);
}

void BassAudio::Shutdown() { Close(false); }

void BassAudio::ShutdownAtExit() { Close(true); }

void BassAudio::Close(bool atExit) {
  if (atExit)
    device_->CloseAtExit();
  else
    device_->Close();
  // Closing freed the device's samples; records kept of them would name
  // whatever the device loads next after a new Init.
  samples_.Clear();
  // The channel died with the device, so a later StopMusic or SetMusicVolume must not address it.
  musicChannel_ = 0;
  initialised_ = false;
}

// The returned handle is the key of the file's name in samples_, not the device's own handle.
// PlaySample, PlayMusicSample and GetSampleLength translate it back through FindKey, so device
// handles stay inside this class.
Handle BassAudio::LoadSampleData(const util::FileData& file, bool loop) {
  if (!initialised_) return 0;
  // A negative size becomes 0 before the cast; -1 cast directly would be the largest size_t.
  const Handle deviceSample =
      device_->LoadSample(file.buffer, static_cast<size_t>(file.size > 0 ? file.size : 0), loop, kPlaybacksPerSample);
  if (deviceSample == 0) {
    LOG_WARNING("Cannot decode sound " << file.name << ": " << device_->LastError());
    return 0;
  }
  auto sample = std::make_unique<Sample>();
  sample->length = file.size;
  sample->deviceSample = deviceSample;
  sample->handle = samples_.KeyOf(file.name);
  sample->name = file.name;
  const Handle handle = sample->handle;
  // The record is released to the set only once Add has taken it. When Add refuses, the unique_ptr
  // deletes it, and the returned key finds the sample that was there first.
  if (samples_.Add(file.name, sample.get())) {
    sample.release();
  } else {
    LOG_WARNING("Sound " << file.name << " shares its name hash with a loaded sound; that one plays instead");
  }
  return handle;
}

// Drains the device's list of samples that turned out undecodable after LoadSample had accepted
// them. The playing and polling methods call it before they look at a sample or channel, so a
// failure is dealt with at the next use.
void BassAudio::ForgetFailedSamples() {
  platform::sound::Handle deviceSample = 0;
  std::string why;
  while (device_->TakeFailedSample(deviceSample, why)) {
    // The device reports its own handle while samples_ is keyed by name, hence the search through
    // all entries. A sample without a record here, such as one loaded straight through
    // SoundDevice(), is skipped.
    const Sample* failed = nullptr;
    for (const auto& entry : samples_)
      if (entry.second->deviceSample == deviceSample) failed = entry.second;
    if (!failed) continue;
    LOG_WARNING("Cannot decode sound " << failed->name << ": " << why);
    // From now on as if its load had failed: handles to it play nothing, its name is not read again.
    const std::string name = failed->name;
    // The record is not used past this call, which is why its name was copied first.
    samples_.RemoveKey(failed->handle, true);
    if (!brokenSamples_.Find(name)) brokenSamples_.Add(name, new BrokenSamples());
  }
}

Handle BassAudio::PlaySample(Handle handle, float gain) {
  // Muted effects take no channel at all; callers see the same 0 as when no channel was free.
  if (!initialised_ || effectsVolume_ <= 0) return 0;
  ForgetFailedSamples();
  const Sample* sample = samples_.FindKey(handle);
  if (!sample) return 0;
  // The player's volume, the scale and the sample's own gain multiply: 80 with scale 0.5 and gain
  // 0.5 gives 20.
  const int volume = TruncVolume(static_cast<double>(effectsVolume_) * effectsScale_ * gain);
  return device_->PlaySample(sample->deviceSample, volume, Role::Effect);
}

bool BassAudio::IsChannelActive(Handle channel) {
  if (!initialised_) return false;
  ForgetFailedSamples();
  return channel != 0 && device_->IsActive(channel);
}

void BassAudio::StopSound(Handle channel) {
  if (initialised_) device_->Stop(channel);
}

// Unlike StopAndFreeMusic this keeps the music's name. PlayMusic can still start the same name
// again, because channel 0 never counts as active.
void BassAudio::StopMusic() {
  if (!initialised_) return;
  device_->Stop(musicChannel_);
  musicChannel_ = 0;
}

void BassAudio::Pause() {
  if (initialised_) device_->Pause();
}

void BassAudio::Resume() {
  if (initialised_) device_->Start();
}

uint32_t BassAudio::GetSampleLength(Handle handle) {
  if (!initialised_) return 0;
  const Sample* sample = samples_.FindKey(handle);
  return sample ? device_->GetSampleLength(sample->deviceSample) : 0;
}

void BassAudio::SetMusicVolume(int volume) {
  Audio::SetMusicVolume(volume);
  // The track's gain is multiplied in again at every change, otherwise moving the slider would
  // lose it: volume 80 at gain 0.5 plays at 40. Both music starters also come through here, after
  // setting the channel and gain.
  if (initialised_ && musicChannel_ != 0)
    device_->SetAttributes(musicChannel_, kUnchanged, TruncVolume(static_cast<double>(volume) * musicGain_),
                           kUnchanged);
}

BassAudio::Heard BassAudio::Playing() const {
  Heard heard;
  if (!initialised_) return heard;
  std::vector<platform::sound::PlayingSound> playing;
  device_->ListPlaying(playing);
  for (const platform::sound::PlayingSound& sound : playing) {
    // A playing sound with sample 0 is a tracker module, which has no record in samples_ and goes
    // by the current music's name. The "?" stays for samples that were loaded past this class.
    std::string name = sound.sample == 0 ? currentMusicName_ : "?";
    for (const auto& entry : samples_)
      if (sound.sample != 0 && entry.second->deviceSample == sound.sample) name = entry.second->name;
    if (sound.music)
      heard.music = {name, sound.channel, sound.volume};
    else
      heard.effects.push_back({name, sound.channel, sound.volume});
  }
  return heard;
}

void BassAudio::StopAndFreeMusic() {
  device_->Stop(musicChannel_);
  device_->FreeMusic(musicChannel_);
  musicChannel_ = 0;
  currentMusicName_.clear();
}

Handle BassAudio::PlayMusicSample(Handle handle, float gain) {
  if (!initialised_) return 0;
  musicGain_ = gain;
  // Tested before StopAndFreeMusic, so a direct call refused for low volume leaves the present
  // music playing.
  if (musicVolume_ <= kMusicVolumeFloor) return 0;
  StopAndFreeMusic();
  ForgetFailedSamples();
  const Sample* sample = samples_.FindKey(handle);
  if (!sample) return 0;
  const Handle channel = device_->PlaySample(sample->deviceSample,
                                             TruncVolume(static_cast<double>(musicVolume_) * musicGain_), Role::Music);
  if (channel == 0) return 0;
  musicChannel_ = channel;
  SetMusicVolume(musicVolume_);
  return channel;
}

Handle BassAudio::PlayMusic(const std::string& name, float gain, bool loop) {
  if (!initialised_) return 0;
  // Asking for the track that already plays returns its channel without restarting it, so callers
  // may repeat the request freely.
  if (IsChannelActive(musicChannel_) && EqualsIgnoreCase(name, currentMusicName_)) return musicChannel_;
  if (name.empty()) return 0;
  const std::string ext = util::GetExtension(name);
  // These formats are loaded as samples and played in the music role; any other extension is taken
  // for a tracker module and goes through the device's LoadMusic.
  if (ext == "ogg" || ext == "mp3" || ext == "wav") {
    StopAndFreeMusic();
    const Handle sample = LoadSample(name, loop);
    // When nothing starts (music volume too low, no channel) the result is
    // 0 and nothing counts as playing: callers see the music did not start.
    if (sample != 0) PlayMusicSample(sample, gain);
  } else {
    StopAndFreeMusic();
    // Modules that failed once are not read (and logged) again.
    if (!brokenSamples_.Find(name)) {
      util::FileData file;
      Handle music = 0;
      if (vfs::FileSystem::Instance().LoadFile(name, file)) {
        music = device_->LoadMusic(file.buffer, static_cast<size_t>(file.size > 0 ? file.size : 0), loop);
        if (music == 0) LOG_WARNING("Cannot decode music " << name << ": " << device_->LastError());
      }
      if (music != 0) {
        LOG_COMMENT("Playing music " << name);
        musicChannel_ = music;
        musicGain_ = gain;
        // Channel and gain are set first because SetMusicVolume reads both, and the volume is set
        // before the start so that the module's first notes already have it.
        SetMusicVolume(musicVolume_);
        device_->PlayMusic(music);
      } else {
        // Reached for a file that could not be read as well as for one that could not be decoded.
        brokenSamples_.Add(name, new BrokenSamples());
      }
    }
  }
  // Set last, since StopAndFreeMusic clears the name on either path. It is set even when nothing
  // started.
  currentMusicName_ = name;
  return musicChannel_;
}

}  // namespace audio

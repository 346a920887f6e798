// The backend-independent part of the sound player: sample cache, events, volumes, segments.
#include "engine/audio/audio.h"

#include <cmath>

#include "engine/audio/audio_set.h"
#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"

namespace audio {

int TruncVolume(double value) {
  if (!std::isfinite(value)) return 0;
  if (value > 1e6) return 1000000;
  if (value < -1e6) return -1000000;
  return static_cast<int>(value);
}

Audio::Audio() = default;
Audio::~Audio() = default;

bool Audio::Init(const std::string& bankPath) {
  initialised_ = true;
  if (!bankPath.empty()) LoadSoundBank(bankPath);
  LoadSegments(kSegmentFile);
  return true;
}

Handle Audio::LoadSample(const std::string& name, bool loop) {
  if (!initialised_) return 0;
  if (const Sample* s = samples_.Find(name)) return s->handle;  // first load's loop flag stays
  if (brokenSamples_.Find(name)) return 0;
  util::FileData file;
  Handle handle = 0;
  if (vfs::FileSystem::Instance().LoadFile(name, file)) {
    file.name = name;  // cached under the name asked for, whatever the archive calls it
    handle = LoadSampleData(file, loop);
  }
  if (handle == 0) brokenSamples_.Add(name, new BrokenSamples());
  return handle;
}

void Audio::StopAll() { StopMusic(); }

Handle Audio::PlaySoundEvent(const std::string& name, float gain) {
  if (!initialised_) return 0;
  if (soundBank_) {
    // A group that found no free channel has still answered for the name: its name is no file.
    const Handle channel = soundBank_->Play(name);
    if (channel != AudioSet::kNotServed) return channel;
  }
  // Not a group (or its pick did not load): the name is tried as a file.
  return PlaySample(LoadSample(name, false), gain);
}

void Audio::SetSFXVolume(int volume) { effectsVolume_ = volume; }
void Audio::SetMusicVolume(int volume) { musicVolume_ = volume; }

void Audio::LoadSoundBank(const std::string& path) {
  if (path.empty()) return;
  soundBank_ = std::make_unique<AudioSet>(*this);
  soundBank_->Load(path);
}

void Audio::AddSegment(std::unique_ptr<MusicSegments> segment) {
  const std::string name = segment->Name;
  if (segments_.Add(name, segment.get())) segment.release();
}

void Audio::PlaySegment(const std::string& name) {
  if (!initialised_) return;
  const MusicSegments* segment = segments_.Find(name);
  if (!segment) return;
  // The segment already playing is left alone; once its music has stopped
  // the same segment can be started again.
  if (EqualsIgnoreCase(name, currentSegmentName_) && IsChannelActive(musicChannel_)) return;
  if (PlayMusic(segment->File, segment->Bias, true) != 0) currentSegmentName_ = name;
}

}  // namespace audio

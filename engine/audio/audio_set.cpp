// Sound bank groups: building them entry by entry and playing a random pick.
#include "engine/audio/audio_set.h"

#include <cmath>
#include <memory>

namespace audio {
namespace {
AudioSet::ProgressCallback g_progress = nullptr;
void* g_progressUser = nullptr;
}  // namespace

// Seeded like the game's generators, so a run with a fixed start seed repeats its sounds too.
AudioSet::AudioSet(Audio& backend) : backend_(backend) { random_.Seed(num::StartSeed()); }

void AudioSet::SetProgressCallback(ProgressCallback callback, void* user) {
  g_progress = callback;
  g_progressUser = user;
}

void AudioSet::ReportProgress() {
  if (g_progress) g_progress(g_progressUser);
}

void AudioSet::AddEntry(const std::string& name, const std::string& file, float bias) {
  AudioSubset* group = Find(name);
  if (!group) {
    auto created = std::make_unique<AudioSubset>();
    created->name = name;
    group = created.get();
    if (!Add(name, group)) return;  // cannot happen: Find just failed
    created.release();
  }
  AudioSubset::Entry entry;
  entry.file = file;
  entry.handle = backend_.LoadSample(file, false);
  entry.length = backend_.GetSampleLength(entry.handle);
  // A bias that is not a number would reach the volume arithmetic: full gain instead.
  entry.bias = std::isnan(bias) ? kMaxBias : std::fmin(kMaxBias, std::fmax(kMinBias, bias));
  group->entries.push_back(std::move(entry));
}

Handle AudioSet::Play(std::string_view name) {
  AudioSubset* group = Find(name);
  if (!group || group->entries.empty()) return kNotServed;
  const AudioSubset::Entry& entry = group->entries[static_cast<size_t>(random_.Next() % group->entries.size())];
  if (entry.handle == 0) return kNotServed;
  const Handle channel = backend_.PlaySample(entry.handle, entry.bias);
  group->lastChannel = channel;
  return channel;
}

}  // namespace audio

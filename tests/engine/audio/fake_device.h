// A scripted sound device for tests: records what is played and lets tests end channels.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/sound_device.h"

namespace audio_test {

using platform::sound::Handle;
using platform::sound::Role;

// Stands in for real sound hardware by keeping every channel as a record in a map, whose playing
// flag changes only when a call or a test changes it. Open must succeed before samples or music
// load or samples start. Loading yields a handle, and PlaySample opens a new channel on it, while
// music is itself a single channel that LoadMusic creates and PlayMusic starts. Ended channels
// stay in the map, so tests can still look up their volume and sample. The top four bits of a
// handle tell its kind: 5 for samples, A for sample channels, B for music.
class FakeDevice final : public platform::sound::Device {
 public:
  struct Channel {
    Handle sample = 0;  // device sample, or 0 for the music
    int volume = 0;
    Role role = Role::Effect;
    bool playing = false;
  };

  bool openFails = false;
  int loadMusicCalls = 0;
  int loadSampleCalls = 0;
  // Music is listed here too, once for each PlayMusic that succeeds.
  std::vector<Handle> played;  // channels in the order they started

  bool Open(int) override {
    if (openFails) {
      error_ = "no audio hardware";
      return false;
    }
    open_ = true;
    return true;
  }
  void Close() override {
    open_ = false;
    // Forgetting the channels makes IsActive false for every handle given out before the close.
    channels_.clear();
  }
  bool IsOpen() const override { return open_; }

  // Data beginning with "BAD" does not decode; anything else does.
  Handle LoadSample(const void* data, size_t size, bool loop, int) override {
    ++loadSampleCalls;
    if (!open_ || Bad(data, size)) return Fail("unrecognised sound data");
    // The length is simply four times the byte count: 100 bytes give 400. Bad refuses data under 3
    // bytes, so ordinary test data never gets length 0, which PlaySample takes to mean an unknown
    // sample.
    samples_.push_back({static_cast<uint32_t>(size * 4), loop});
    return 0x50000000u | static_cast<Handle>(samples_.size());
  }
  uint32_t GetSampleLength(Handle sample) const override {
    // Handles count from 1, so 0x50000001 is index 0. A zero count wraps round to a huge index and
    // fails the range check.
    const size_t i = (sample & 0xFFFFFFF) - 1;
    return (sample >> 28) == 5 && i < samples_.size() ? samples_[i].length : 0;
  }
  Handle PlaySample(Handle sample, int volume, Role role) override {
    if (!open_ || GetSampleLength(sample) == 0 || full) return 0;
    const Handle ch = 0xA0000000u | ++nextChannel_;
    channels_[ch] = Channel{sample, volume, role, true};
    played.push_back(ch);
    return ch;
  }
  Handle LoadMusic(const void* data, size_t size, bool) override {
    ++loadMusicCalls;
    if (!open_ || Bad(data, size)) return Fail("unrecognised music data");
    // Only one piece of music exists at a time. The old one goes only after the new data has
    // passed, so a failed load leaves it in place.
    FreeMusic(music_);
    music_ = 0xB0000000u | ++nextChannel_;
    channels_[music_] = Channel{0, 100, Role::Music, false};
    return music_;
  }
  bool PlayMusic(Handle music) override {
    auto it = channels_.find(music);
    if (it == channels_.end() || music != music_) return false;
    it->second.playing = true;
    played.push_back(music);
    return true;
  }
  void FreeMusic(Handle music) override {
    if (music == 0 || music != music_) return;
    channels_.erase(music);
    music_ = 0;
  }
  void SetAttributes(Handle channel, int, int volume, int) override {
    auto it = channels_.find(channel);
    if (it != channels_.end() && volume != platform::sound::kUnchanged) it->second.volume = volume;
  }
  bool IsActive(Handle channel) const override {
    auto it = channels_.find(channel);
    return it != channels_.end() && it->second.playing;
  }
  void Stop(Handle channel) override {
    auto it = channels_.find(channel);
    if (it != channels_.end()) it->second.playing = false;
  }
  void ListPlaying(std::vector<platform::sound::PlayingSound>& out) const override {
    out.clear();
    // The map is ordered by handle, so sample channels (A...) are listed before the music (B...).
    for (const auto& [handle, c] : channels_)
      if (c.playing) out.push_back({handle, c.sample, c.role == Role::Music, c.volume});
  }
  void Pause() override { paused_ = true; }
  void Start() override { paused_ = false; }
  bool IsPaused() const override { return paused_; }
  const std::string& LastError() const override { return error_; }

  // Test controls.
  void Finish(Handle channel) {
    // A paused device makes no progress, so nothing can end until Start is called.
    if (!paused_) Stop(channel);
  }
  void FinishAll() {
    for (auto& c : channels_)
      if (!paused_) c.second.playing = false;
  }
  const Channel* Find(Handle channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : &it->second;
  }
  int PlayingCount() const {
    int n = 0;
    for (auto& c : channels_) n += c.second.playing ? 1 : 0;
    return n;
  }
  // How many channels were started for the given device sample.
  int StartsOf(Handle sample) const {
    int n = 0;
    // Finished channels count as well, because Stop clears the flag but keeps the record.
    for (Handle ch : played) {
      auto it = channels_.find(ch);
      if (it != channels_.end() && it->second.sample == sample) ++n;
    }
    return n;
  }
  bool full = false;  // no free channel

 private:
  struct Rec {
    uint32_t length;
    bool loop;
  };
  static bool Bad(const void* data, size_t size) {
    // Null and short data are refused first, since the comparison reads three bytes.
    return !data || size < 3 || std::string(static_cast<const char*>(data), 3) == "BAD";
  }
  Handle Fail(const char* why) {
    error_ = why;
    return 0;
  }
  bool open_ = false;
  bool paused_ = false;
  std::vector<Rec> samples_;
  std::map<Handle, Channel> channels_;
  Handle music_ = 0;
  uint32_t nextChannel_ = 0;
  std::string error_;
};

}  // namespace audio_test

// A sound device that plays nothing.
#include "platform/audio/null_device.h"

#include <string>
#include <vector>

namespace platform::sound {
namespace {

// Tags in the top bits tell samples, effect channels and music apart, so a value of one kind
// given where another is expected is inert, as with the mixer device.
constexpr Handle kSampleTag = 0x10000000u;
constexpr Handle kChannelTag = 0x20000000u;
constexpr Handle kMusicTag = 0x30000000u;
constexpr Handle kTagMask = 0xF0000000u;
constexpr Handle kIndexMask = 0x0FFFFFFFu;

class NullDevice final : public Device {
 public:
  bool Open(int) override {
    open_ = true;
    return true;
  }
  void Close() override {
    open_ = false;
    paused_ = false;
    samples_.clear();
    music_ = 0;
    musicPlaying_ = false;
  }
  bool IsOpen() const override { return open_; }

  Handle LoadSample(const void* data, size_t size, bool, int) override {
    if (!open_) return Fail("the device is not open");
    if (!data || size == 0) return Fail("empty sound data");
    if (samples_.size() >= kIndexMask) return Fail("too many samples");
    samples_.push_back(static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
    return kSampleTag | static_cast<Handle>(samples_.size());
  }
  void FreeSample(Handle sample) override {
    if (const size_t i = SampleIndex(sample); i < samples_.size()) samples_[i] = 0;
  }
  uint32_t GetSampleLength(Handle sample) const override {
    const size_t i = SampleIndex(sample);
    return i < samples_.size() ? samples_[i] : 0;
  }

  Handle PlaySample(Handle sample, int, Role) override {
    if (!open_ || GetSampleLength(sample) == 0) return 0;
    nextChannel_ = (nextChannel_ + 1) & kIndexMask;
    if (nextChannel_ == 0) nextChannel_ = 1;
    return kChannelTag | nextChannel_;
  }

  Handle LoadMusic(const void* data, size_t size, bool) override {
    if (!open_) return Fail("the device is not open");
    if (!data || size == 0) return Fail("empty music data");
    nextMusic_ = (nextMusic_ + 1) & kIndexMask;
    if (nextMusic_ == 0) nextMusic_ = 1;
    music_ = kMusicTag | nextMusic_;
    musicPlaying_ = false;
    return music_;
  }
  bool PlayMusic(Handle music) override {
    if (!open_ || music == 0 || music != music_) return false;
    musicPlaying_ = true;
    return true;
  }
  void FreeMusic(Handle music) override {
    if (music == 0 || music != music_) return;
    music_ = 0;
    musicPlaying_ = false;
  }

  void SetAttributes(Handle, int, int, int) override {}
  bool IsActive(Handle channel) const override { return channel != 0 && channel == music_ && musicPlaying_; }
  void Stop(Handle channel) override {
    if (channel != 0 && channel == music_) musicPlaying_ = false;
  }

  // Effects end as they start; only the music is ever held.
  void ListPlaying(std::vector<PlayingSound>& out) const override {
    out.clear();
    if (music_ != 0 && musicPlaying_) out.push_back({music_, 0, true, 100});
  }

  void Pause() override { paused_ = true; }
  void Start() override { paused_ = false; }
  bool IsPaused() const override { return paused_; }
  const std::string& LastError() const override { return error_; }

 private:
  static size_t SampleIndex(Handle sample) {
    if ((sample & kTagMask) != kSampleTag || (sample & kIndexMask) == 0) return static_cast<size_t>(-1);
    return static_cast<size_t>((sample & kIndexMask) - 1);
  }
  Handle Fail(const char* why) {
    error_ = why;
    return 0;
  }

  bool open_ = false;
  bool paused_ = false;
  std::vector<uint32_t> samples_;  // data sizes; 0 once freed
  Handle music_ = 0;
  bool musicPlaying_ = false;
  uint32_t nextChannel_ = 0;
  uint32_t nextMusic_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<Device> CreateNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace platform::sound

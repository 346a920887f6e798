// SDL2_mixer sound device: samples decoded (large ones kept as their files until first played),
// generation-tagged channels, one music slot.
#include "platform/audio/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace platform::sound {
namespace {

// Handle layout: tag in bits 28..31; channels keep a 20-bit generation in
// bits 8..27 and the slot in bits 0..7; music keeps a 28-bit generation.
constexpr uint32_t kTagSample = 0x5u;
constexpr uint32_t kTagChannel = 0xAu;
constexpr uint32_t kTagMusic = 0xBu;
constexpr uint32_t kChannelGenMask = 0xFFFFFu;
constexpr uint32_t kMusicGenMask = 0xFFFFFFFu;
constexpr int kMusicSlot = 0;  // reserved from Mix_PlayChannel(-1) and from effects

uint32_t Tag(Handle h) { return h >> 28; }

int ToMixVolume(int volume) {
  volume = std::clamp(volume, 0, 100);
  return volume * MIX_MAX_VOLUME / 100;
}

// A decoded sound several times its file's size waits as the file's bytes until it first plays:
// most of a game's music and stings are loaded up front and heard later, if at all.
constexpr size_t kKeepEncodedFactor = 2;

struct SampleRec {
  Mix_Chunk* chunk = nullptr;    // the decoded sound; null while it waits encoded
  std::vector<uint8_t> encoded;  // the file's bytes of a sound not decoded yet
  uint32_t length = 0;           // bytes of the decoded sound
  bool loop = false;
  int maxPlaybacks = 1;
  bool Live() const { return chunk || !encoded.empty(); }
};

Mix_Chunk* Decode(const void* data, size_t size, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) error = Mix_GetError();
  return chunk;
}

struct Slot {
  uint32_t generation = 0;
  size_t sample = SIZE_MAX;        // index into samples_ of what the slot plays
  Mix_Chunk* resampled = nullptr;  // owned copy at another rate, or null
  std::vector<uint8_t> resampledData;
};

class MixerDevice final : public Device {
 public:
  ~MixerDevice() override { Close(); }

  bool Open(int frequency) override {
    if (open_) return true;
    if (abandoned_) {
      // What CloseAtExit left to the exit, done now that the program goes on.
      Mix_CloseAudio();
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      abandoned_ = false;
    }
    silent_ = false;
    if (OpenOutput(frequency)) return true;
    // A machine without a sound output (a server, a container, a muted session) still plays the
    // game: the mixer runs on SDL's silent driver, where sounds decode, play and finish in time
    // just as they would be heard. The first failure stays as the reason.
    if (failedDriver_ == "dummy") return false;
    const std::string reason = error_;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = OpenOutput(frequency);
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!opened) return false;
    silent_ = true;
    error_ = reason;
    return true;
  }

  bool PlaysSilently() const override { return open_ && silent_; }

  void Close() override {
    if (!open_) return;
    HaltAndFreeEverything();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    paused_ = false;
  }

  void CloseAtExit() override {
#ifdef VELANDRA_ASAN
    // The leak checker is to see every allocation go.
    Close();
#else
    if (!open_) return;
    // The samples go; the output stays open until the process ends, so its close does not wait
    // out the buffers still queued.
    HaltAndFreeEverything();
    open_ = false;
    paused_ = false;
    abandoned_ = true;
#endif
  }

  bool IsOpen() const override { return open_; }

  Handle LoadSample(const void* data, size_t size, bool loop, int maxPlaybacks) override {
    if (!open_) return Fail("device not open");
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return Fail("empty or oversized sound data");
    // Decoded once here all the same, so that a file that does not play is refused now.
    std::string error;
    Mix_Chunk* chunk = Decode(data, size, error);
    if (!chunk) return Fail(error);
    // A header with no sound after it decodes "successfully" to nothing.
    if (chunk->alen == 0) {
      Mix_FreeChunk(chunk);
      return Fail("no samples in the sound data");
    }
    SampleRec rec;
    rec.length = chunk->alen;
    rec.loop = loop;
    rec.maxPlaybacks = std::max(1, maxPlaybacks);
    if (size * kKeepEncodedFactor <= chunk->alen) {
      rec.encoded.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
      Mix_FreeChunk(chunk);
    } else {
      rec.chunk = chunk;
    }
    samples_.push_back(std::move(rec));
    return (kTagSample << 28) | static_cast<uint32_t>(samples_.size());
  }

  // The slot stays taken (handles never come back), only the sound goes.
  void FreeSample(Handle sample) override {
    if (!FindSample(sample)) return;
    const size_t index = (sample & 0xFFFFFFFu) - 1;
    for (const Slot& s : slots_)
      if (s.sample == index) Mix_HaltChannel(SlotIndex(s));
    Mix_FreeChunk(samples_[index].chunk);
    samples_[index].chunk = nullptr;
    samples_[index].encoded = std::vector<uint8_t>();
  }

  uint32_t GetSampleLength(Handle sample) const override {
    const SampleRec* r = FindSample(sample);
    return r ? r->length : 0;
  }

  Handle PlaySample(Handle sample, int volume, Role role) override {
    if (!FindSample(sample)) return 0;
    const size_t index = (sample & 0xFFFFFFFu) - 1;
    SampleRec* r = &samples_[index];
    int playing = 0;
    for (const Slot& s : slots_)
      if (s.sample == index && Mix_Playing(SlotIndex(s))) ++playing;
    if (playing >= r->maxPlaybacks) return 0;

    int slot = -1;
    if (role == Role::Music && !Mix_Playing(kMusicSlot)) slot = kMusicSlot;
    for (int i = 1; slot < 0 && i < kMixerChannels; ++i)
      if (!Mix_Playing(i)) slot = i;
    if (slot < 0) return 0;
    if (!r->chunk) {
      std::string error;
      r->chunk = Decode(r->encoded.data(), r->encoded.size(), error);
      if (!r->chunk) return Fail(error);
      r->encoded = std::vector<uint8_t>();
    }

    Slot& s = slots_[slot];
    FreeResampled(s);
    s.generation = (s.generation + 1) & kChannelGenMask;
    if (s.generation == 0) s.generation = 1;
    s.sample = index;
    Mix_SetPanning(slot, 255, 255);
    Mix_Volume(slot, ToMixVolume(volume));
    if (Mix_PlayChannel(slot, r->chunk, r->loop ? -1 : 0) < 0) {
      s.sample = SIZE_MAX;
      return Fail(Mix_GetError());
    }
    if (paused_) Mix_Pause(slot);
    return (kTagChannel << 28) | (s.generation << 8) | static_cast<uint32_t>(slot);
  }

  Handle LoadMusic(const void* data, size_t size, bool loop) override {
    if (!open_) return Fail("device not open");
    FreeCurrentMusic();
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return Fail("empty or oversized music data");
    // The decoder reads from the buffer while it plays: keep our own copy.
    musicData_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    SDL_RWops* rw = SDL_RWFromConstMem(musicData_.data(), static_cast<int>(musicData_.size()));
    if (!rw) return Fail(SDL_GetError());
    music_ = Mix_LoadMUS_RW(rw, 1);
    if (!music_) {
      musicData_.clear();
      return Fail(Mix_GetError());
    }
    musicLoop_ = loop;
    musicStarted_ = false;
    musicGeneration_ = (musicGeneration_ + 1) & kMusicGenMask;
    if (musicGeneration_ == 0) musicGeneration_ = 1;
    return CurrentMusicHandle();
  }

  bool PlayMusic(Handle music) override {
    if (!IsCurrentMusic(music)) return false;
    if (Mix_PlayMusic(music_, musicLoop_ ? -1 : 1) != 0) {
      error_ = Mix_GetError();
      return false;
    }
    musicStarted_ = true;
    musicEndedBeforePause_ = false;
    if (paused_) Mix_PauseMusic();
    return true;
  }

  void FreeMusic(Handle music) override {
    if (IsCurrentMusic(music)) FreeCurrentMusic();
  }

  void SetAttributes(Handle channel, int frequency, int volume, int pan) override {
    if (IsCurrentMusic(channel)) {
      // Music has one output volume; pan and rate have no meaning for it here.
      if (volume != kUnchanged) Mix_VolumeMusic(ToMixVolume(volume));
      return;
    }
    const int slot = CurrentSlot(channel);
    if (slot < 0) return;
    if (volume != kUnchanged) Mix_Volume(slot, ToMixVolume(volume));
    if (pan != kUnchanged) {
      const int p = std::clamp(pan, -100, 100);
      const int left = p <= 0 ? 255 : 255 * (100 - p) / 100;
      const int right = p >= 0 ? 255 : 255 * (100 + p) / 100;
      Mix_SetPanning(slot, static_cast<Uint8>(left), static_cast<Uint8>(right));
    }
    if (frequency != kUnchanged && frequency > 0) Retune(slot, frequency);
  }

  bool IsActive(Handle channel) const override {
    if (IsCurrentMusic(channel)) {
      // SDL_mixer reports paused music as stopped; a paused device must
      // not make the music look finished, or it would be restarted.
      return musicStarted_ && (Mix_PlayingMusic() || (paused_ && !musicEndedBeforePause_));
    }
    const int slot = CurrentSlot(channel);
    return slot >= 0 && Mix_Playing(slot);  // paused channels count as playing
  }

  void Stop(Handle channel) override {
    if (IsCurrentMusic(channel)) {
      Mix_HaltMusic();
      musicStarted_ = false;
      return;
    }
    const int slot = CurrentSlot(channel);
    if (slot >= 0) Mix_HaltChannel(slot);
  }

  void Pause() override {
    if (!open_ || paused_) return;
    musicEndedBeforePause_ = !Mix_PlayingMusic();
    Mix_Pause(-1);
    Mix_PauseMusic();
    paused_ = true;
  }

  void Start() override {
    if (!open_ || !paused_) return;
    Mix_Resume(-1);
    Mix_ResumeMusic();
    paused_ = false;
  }

  bool IsPaused() const override { return paused_; }
  const std::string& LastError() const override { return error_; }

 private:
  Handle Fail(const std::string& why) {
    error_ = why;
    return 0;
  }

  int SlotIndex(const Slot& s) const { return static_cast<int>(&s - slots_.data()); }

  const SampleRec* FindSample(Handle h) const {
    if (!open_ || Tag(h) != kTagSample) return nullptr;
    const uint32_t n = h & 0xFFFFFFFu;
    if (n == 0 || n > samples_.size() || !samples_[n - 1].Live()) return nullptr;
    return &samples_[n - 1];
  }

  int CurrentSlot(Handle h) const {
    if (!open_ || Tag(h) != kTagChannel) return -1;
    const int slot = static_cast<int>(h & 0xFFu);
    if (slot >= static_cast<int>(slots_.size())) return -1;
    const Slot& s = slots_[slot];
    if (s.sample == SIZE_MAX || s.generation != ((h >> 8) & kChannelGenMask)) return -1;
    return slot;
  }

  Handle CurrentMusicHandle() const { return (kTagMusic << 28) | musicGeneration_; }
  bool IsCurrentMusic(Handle h) const { return open_ && music_ && Tag(h) == kTagMusic && h == CurrentMusicHandle(); }

  void FreeCurrentMusic() {
    if (music_) {
      Mix_HaltMusic();
      Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicData_.clear();
    musicStarted_ = false;
  }

  // Halting takes the output's lock: once it returns, the mixer's thread touches nothing of ours.
  void HaltAndFreeEverything() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Slot& s : slots_) FreeResampled(s);
    for (SampleRec& r : samples_) Mix_FreeChunk(r.chunk);
    samples_.clear();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicData_.clear();
  }

  void FreeResampled(Slot& s) {
    if (!s.resampled) return;
    Mix_HaltChannel(SlotIndex(s));
    Mix_FreeChunk(s.resampled);  // the chunk does not own resampledData
    s.resampled = nullptr;
    s.resampledData.clear();
  }

  // The mixer cannot change a channel's rate in place: the sound restarts
  // from a copy resampled (linearly) so it plays at `frequency` Hz.
  void Retune(int slot, int frequency) {
    Slot& s = slots_[slot];
    const SampleRec& r = samples_[s.sample];
    const int channels = std::max(1, outChannels_);
    const size_t frames = r.chunk->alen / (2 * channels);
    if (frames == 0 || rate_ <= 0) return;
    const double step = static_cast<double>(frequency) / rate_;
    const size_t outFrames = std::max<size_t>(1, static_cast<size_t>(frames / step));
    if (outFrames > (1u << 26)) return;  // refuse absurd rates rather than allocate gigabytes
    const bool wasPaused = Mix_Paused(slot);
    const int volume = Mix_Volume(slot, -1);
    FreeResampled(s);
    s.resampledData.resize(outFrames * 2 * channels);
    const auto* in = reinterpret_cast<const int16_t*>(r.chunk->abuf);
    auto* out = reinterpret_cast<int16_t*>(s.resampledData.data());
    for (size_t f = 0; f < outFrames; ++f) {
      const double pos = f * step;
      const size_t i0 = std::min(frames - 1, static_cast<size_t>(pos));
      const size_t i1 = std::min(frames - 1, i0 + 1);
      const double t = pos - static_cast<double>(i0);
      for (int c = 0; c < channels; ++c)
        out[f * channels + c] = static_cast<int16_t>(in[i0 * channels + c] * (1.0 - t) + in[i1 * channels + c] * t);
    }
    s.resampled = Mix_QuickLoad_RAW(s.resampledData.data(), static_cast<Uint32>(s.resampledData.size()));
    if (!s.resampled) {
      s.resampledData.clear();
      return;
    }
    Mix_Volume(slot, volume);
    Mix_PlayChannel(slot, s.resampled, r.loop ? -1 : 0);
    if (wasPaused || paused_) Mix_Pause(slot);
  }

  // Opens the mixer on the driver SDL picks; on failure the subsystem is shut again and
  // failedDriver_ names the driver that was tried (empty when none started).
  bool OpenOutput(int frequency) {
    failedDriver_.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error_ = std::string("SDL audio: ") + SDL_GetError();
      return false;
    }
    // Decoders that fail to load only narrow what plays; not fatal.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MOD | MIX_INIT_FLAC);
    if (Mix_OpenAudio(frequency > 0 ? frequency : 44100, AUDIO_S16SYS, 2, 1024) != 0) {
      error_ = std::string("Mix_OpenAudio: ") + Mix_GetError();
      const char* driver = SDL_GetCurrentAudioDriver();
      failedDriver_ = driver ? driver : "";
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&rate_, &format, &outChannels_);
    Mix_AllocateChannels(kMixerChannels);
    Mix_ReserveChannels(1);
    slots_.assign(kMixerChannels, Slot{});
    open_ = true;
    paused_ = false;
    return true;
  }

  bool open_ = false;
  // Left open for the exit to close (CloseAtExit); a later Open joins the output still open.
  bool abandoned_ = false;
  bool silent_ = false;
  std::string failedDriver_;
  bool paused_ = false;
  int rate_ = 0;
  int outChannels_ = 2;
  std::vector<SampleRec> samples_;
  std::vector<Slot> slots_;
  Mix_Music* music_ = nullptr;
  std::vector<uint8_t> musicData_;
  bool musicLoop_ = false;
  bool musicStarted_ = false;
  bool musicEndedBeforePause_ = false;
  uint32_t musicGeneration_ = 0;
  std::string error_;
};

}  // namespace

std::unique_ptr<Device> CreateMixerDevice() { return std::make_unique<MixerDevice>(); }

}  // namespace platform::sound

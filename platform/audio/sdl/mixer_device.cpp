// SDL2_mixer sound device: samples decoded on the device's own thread (large ones kept as their
// files until first played), generation-tagged channels, one music slot.
#include "platform/audio/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/sound_header.h"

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

// Decodes a whole file into a chunk at the output's format; null with `error` on failure.
// Safe on any thread while the output is open: it touches no mixer channel.
Mix_Chunk* DecodeChunk(const void* data, size_t size, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  // Closed here, not by the mixer: on some refusals of a file it does not know (a few bytes that
  // start like an MP3) the mixer left the stream open.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
  SDL_RWclose(rw);
  if (!chunk) {
    error = Mix_GetError();
    return nullptr;
  }
  // A header with no sound after it decodes "successfully" to nothing.
  if (chunk->alen == 0) {
    Mix_FreeChunk(chunk);
    error = "no samples in the sound data";
    return nullptr;
  }
  return chunk;
}

// A sound whose body is decoded away from the caller's thread. The file's bytes are copied in,
// since the caller's buffer goes once the load returns.
struct DecodeJob {
  enum class State { Queued, Decoding, Done };
  size_t sample = 0;  // index of its sample record
  std::vector<uint8_t> data;
  State state = State::Queued;
  Mix_Chunk* chunk = nullptr;  // the result once Done; null when the decode failed
  std::string error;
};

// A decoded sound several times its file's size waits as the file's bytes until it first plays:
// most of a game's music and stings are loaded up front and heard later, if at all.
constexpr size_t kKeepEncodedFactor = 2;

struct SampleRec {
  Mix_Chunk* chunk = nullptr;      // the decoded sound
  std::vector<uint8_t> encoded;    // the file's bytes of a sound waiting to be first played
  std::shared_ptr<DecodeJob> job;  // set while the decoder is to make the chunk
  uint32_t length = 0;             // bytes of decoded sound, known from the header before the body
  bool loop = false;
  int maxPlaybacks = 1;
  bool Live() const { return chunk || job || !encoded.empty(); }
};

struct Slot {
  uint32_t generation = 0;
  size_t sample = SIZE_MAX;        // index into samples_ of what the slot plays
  bool pending = false;            // asked to play before its sample was decoded; starts once it is
  int volume = 0;                  // as last asked for, 0..100
  Mix_Chunk* resampled = nullptr;  // owned copy at another rate, or null
  std::vector<uint8_t> resampledData;
};

class MixerDevice final : public Device {
 public:
  ~MixerDevice() override {
    Close();
    StopDecoder();
  }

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
    StopDecoder();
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
    // Sounds still waiting for their decode are dropped; one being decoded is waited out.
    StopDecoder();
    // The samples go; the output stays open until the process ends, so its close does not wait
    // out the buffers still queued.
    HaltAndFreeEverything();
    open_ = false;
    paused_ = false;
    abandoned_ = true;
#endif
  }

  bool IsOpen() const override { return open_; }

  // Ogg Vorbis and PCM WAV files are checked and measured from their headers here and decoded on
  // the device's own thread: at once when small, else when first played (sounds asked to play
  // before those only loaded). Other formats decode here.
  Handle LoadSample(const void* data, size_t size, bool loop, int maxPlaybacks) override {
    if (!open_) return Fail("device not open");
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return Fail("empty or oversized sound data");
    // The decoder is handed no more than the file holds, whatever its chunks declare.
    const std::vector<uint8_t> fitted = WavFittedToItsBytes(data, size);
    if (!fitted.empty()) data = fitted.data();
    std::string refused;
    if (WavRateRefused(data, size, refused)) return Fail(refused);
    std::unique_lock<std::mutex> lock(mutex_);
    SampleRec rec;
    rec.loop = loop;
    rec.maxPlaybacks = std::max(1, maxPlaybacks);
    const bool ogg = LooksLikeOggVorbis(data, size);
    if (ogg || LooksLikePcmWav(data, size)) {
      SoundInfo info;
      std::string why;
      if (!(ogg ? ReadOggVorbisInfo(data, size, info, why) : ReadPcmWavInfo(data, size, info, why))) return Fail(why);
      rec.length = DecodedBytes(info);
      rec.encoded.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
      samples_.push_back(std::move(rec));
      if (size * kKeepEncodedFactor > samples_.back().length) StartDecode(samples_.size() - 1, false);
    } else {
      // Decoded here all the same, so that a file that does not play is refused now.
      std::string error;
      lock.unlock();  // the decoder thread may finish its own meanwhile
      Mix_Chunk* chunk = DecodeChunk(data, size, error);
      lock.lock();
      if (!chunk) return Fail(error);
      rec.length = chunk->alen;
      if (size * kKeepEncodedFactor <= chunk->alen) {
        rec.encoded.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        Mix_FreeChunk(chunk);
      } else {
        rec.chunk = chunk;
      }
      samples_.push_back(std::move(rec));
    }
    return (kTagSample << 28) | static_cast<uint32_t>(samples_.size());
  }

  bool TakeFailedSample(Handle& sample, std::string& why) override {
    std::unique_lock<std::mutex> lock(mutex_);

    if (failures_.empty()) return false;
    sample = failures_.front().first;
    why = failures_.front().second;
    failures_.pop_front();
    return true;
  }

  // The slot stays taken (handles never come back), only the sound goes.
  void FreeSample(Handle sample) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!FindSample(sample)) return;
    const size_t index = (sample & 0xFFFFFFFu) - 1;
    Settle(index, lock);
    for (Slot& s : slots_)
      if (s.sample == index) {
        ClearPending(s);
        Mix_HaltChannel(SlotIndex(s));
      }
    Mix_FreeChunk(samples_[index].chunk);
    samples_[index].chunk = nullptr;
    samples_[index].encoded = std::vector<uint8_t>();
  }

  uint32_t GetSampleLength(Handle sample) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    const SampleRec* r = FindSample(sample);
    return r ? r->length : 0;
  }

  // A sample still being decoded gets its channel at once; the decoder thread starts the sound
  // as soon as it has decoded it.
  Handle PlaySample(Handle sample, int volume, Role role) override {
    std::unique_lock<std::mutex> lock(mutex_);

    const SampleRec* r = FindSample(sample);
    if (!r) return 0;
    const size_t index = (sample & 0xFFFFFFFu) - 1;
    int playing = 0;
    for (const Slot& s : slots_)
      if (s.sample == index && Busy(SlotIndex(s))) ++playing;
    if (playing >= r->maxPlaybacks) return 0;

    int slot = -1;
    if (role == Role::Music && !Busy(kMusicSlot)) slot = kMusicSlot;
    for (int i = 1; slot < 0 && i < kMixerChannels; ++i)
      if (!Busy(i)) slot = i;
    if (slot < 0) return 0;

    Slot& s = slots_[slot];
    FreeResampled(s);
    s.generation = (s.generation + 1) & kChannelGenMask;
    if (s.generation == 0) s.generation = 1;
    s.sample = index;
    Mix_SetPanning(slot, 255, 255);
    Mix_Volume(slot, ToMixVolume(volume));
    s.volume = std::clamp(volume, 0, 100);
    if (!r->chunk) {
      s.pending = true;
      ++pendingCount_;
      if (r->job)
        Hurry(index);
      else
        StartDecode(index, true);
    } else if (!StartSlot(slot)) {
      return Fail(Mix_GetError());
    }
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
    std::unique_lock<std::mutex> lock(mutex_);

    if (IsCurrentMusic(channel)) {
      // Music has one output volume; pan and rate have no meaning for it here.
      if (volume != kUnchanged) {
        Mix_VolumeMusic(ToMixVolume(volume));
        musicVolume_ = std::clamp(volume, 0, 100);
      }
      return;
    }
    const int slot = CurrentSlot(channel);
    if (slot < 0) return;
    if (volume != kUnchanged) {
      Mix_Volume(slot, ToMixVolume(volume));
      slots_[slot].volume = std::clamp(volume, 0, 100);
    }
    if (pan != kUnchanged) {
      const int p = std::clamp(pan, -100, 100);
      const int left = p <= 0 ? 255 : 255 * (100 - p) / 100;
      const int right = p >= 0 ? 255 : 255 * (100 + p) / 100;
      Mix_SetPanning(slot, static_cast<Uint8>(left), static_cast<Uint8>(right));
    }
    if (frequency != kUnchanged && frequency > 0) {
      // Resampling needs the decoded sound: wait for this sample only.
      Slot& s = slots_[slot];
      if (s.pending) {
        Settle(s.sample, lock);
        if (CurrentSlot(channel) < 0 || s.pending) return;
      }
      Retune(slot, frequency);
    }
  }

  bool IsActive(Handle channel) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (IsCurrentMusic(channel)) {
      // SDL_mixer reports paused music as stopped; a paused device must
      // not make the music look finished, or it would be restarted.
      return musicStarted_ && (Mix_PlayingMusic() || (paused_ && !musicEndedBeforePause_));
    }
    const int slot = CurrentSlot(channel);
    return slot >= 0 && Busy(slot);  // paused channels count as playing
  }

  void ListPlaying(std::vector<PlayingSound>& out) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    if (!open_) return;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
      const Slot& s = slots_[i];
      if (s.sample == SIZE_MAX || !Busy(i)) continue;
      out.push_back({(kTagChannel << 28) | (s.generation << 8) | static_cast<uint32_t>(i),
                     (kTagSample << 28) | static_cast<uint32_t>(s.sample + 1), i == kMusicSlot, s.volume});
    }
    if (music_ && musicStarted_ && (Mix_PlayingMusic() || (paused_ && !musicEndedBeforePause_)))
      out.push_back({CurrentMusicHandle(), 0, true, musicVolume_});
  }

  void Stop(Handle channel) override {
    std::unique_lock<std::mutex> lock(mutex_);

    if (IsCurrentMusic(channel)) {
      Mix_HaltMusic();
      musicStarted_ = false;
      return;
    }
    const int slot = CurrentSlot(channel);
    if (slot < 0) return;
    ClearPending(slots_[slot]);
    Mix_HaltChannel(slot);
  }

  void Pause() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || paused_) return;
    musicEndedBeforePause_ = !Mix_PlayingMusic();
    Mix_Pause(-1);
    Mix_PauseMusic();
    paused_ = true;
  }

  void Start() override {
    std::lock_guard<std::mutex> lock(mutex_);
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

  // Decoded, or still to be: a sample whose decode failed or that was freed is unknown.
  const SampleRec* FindSample(Handle h) const {
    if (!open_ || Tag(h) != kTagSample) return nullptr;
    const uint32_t n = h & 0xFFFFFFFu;
    if (n == 0 || n > samples_.size() || !samples_[n - 1].Live()) return nullptr;
    return &samples_[n - 1];
  }

  // Taken: playing, paused, or waiting for its sample's decode.
  bool Busy(int slot) const { return slots_[slot].pending || Mix_Playing(slot); }

  void ClearPending(Slot& s) {
    if (!s.pending) return;
    s.pending = false;
    --pendingCount_;
  }

  bool StartSlot(int slot) {
    Slot& s = slots_[slot];
    const SampleRec& r = samples_[s.sample];
    if (Mix_PlayChannel(slot, r.chunk, r.loop ? -1 : 0) < 0) {
      s.sample = SIZE_MAX;
      return false;
    }
    if (paused_) Mix_Pause(slot);
    return true;
  }

  // Takes a finished decode into its sample (the caller holds the lock) and starts the sounds
  // that waited for it; a failed one is dropped with its waiting sounds and reported.
  void Adopt(DecodeJob& job) {
    SampleRec& r = samples_[job.sample];
    r.chunk = job.chunk;
    if (!r.chunk) failures_.emplace_back((kTagSample << 28) | static_cast<uint32_t>(job.sample + 1), job.error);
    r.job.reset();  // the job may go with it
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
      Slot& s = slots_[i];
      if (!s.pending || s.sample != job.sample) continue;
      ClearPending(s);
      if (r.chunk)
        StartSlot(i);
      else
        s.sample = SIZE_MAX;
    }
  }

  // Sees a sample's decode done, waiting only for that one: a decode not yet begun runs here
  // and now, one under way is waited for.
  void Settle(size_t index, std::unique_lock<std::mutex>& lock) {
    std::shared_ptr<DecodeJob> job = samples_[index].job;
    if (!job) return;
    if (job->state == DecodeJob::State::Queued) {
      for (auto* q : {&urgent_, &queue_}) {
        const auto queued = std::find(q->begin(), q->end(), job);
        if (queued != q->end()) q->erase(queued);
      }
      DecodeOutsideTheLock(*job, lock);
    } else {
      decoded_.wait(lock, [&] { return !samples_[index].job; });
    }
  }

  // A sound asked to play is decoded before those only loaded, after others asked before it
  // (the caller holds the lock).
  void Hurry(size_t index) {
    const auto queued = std::find(queue_.begin(), queue_.end(), samples_[index].job);
    if (queued == queue_.end()) return;
    urgent_.push_back(std::move(*queued));
    queue_.erase(queued);
  }

  // Hands a sample kept as its file to the decoder (the caller holds the lock).
  void StartDecode(size_t index, bool urgent) {
    SampleRec& r = samples_[index];
    auto job = std::make_shared<DecodeJob>();
    job->sample = index;
    job->data = std::move(r.encoded);
    r.encoded = std::vector<uint8_t>();
    r.job = job;
    Enqueue(std::move(job), urgent);
  }

  std::shared_ptr<DecodeJob> NextJob() {
    auto& from = urgent_.empty() ? queue_ : urgent_;
    if (from.empty()) return nullptr;
    std::shared_ptr<DecodeJob> job = std::move(from.front());
    from.pop_front();
    return job;
  }

  // A job taken off the queues is decoded without the lock, so that playing and loading go on
  // meanwhile, and adopted under it again.
  void DecodeOutsideTheLock(DecodeJob& job, std::unique_lock<std::mutex>& lock) {
    job.state = DecodeJob::State::Decoding;
    lock.unlock();
    RunJob(job);
    lock.lock();
    job.state = DecodeJob::State::Done;
    Adopt(job);
  }

  static void RunJob(DecodeJob& job) {
    job.chunk = DecodeChunk(job.data.data(), job.data.size(), job.error);
    job.data = std::vector<uint8_t>();
  }

  // The caller holds the lock. The thread runs while there is work and ends when the queue is
  // empty, so that closing the device seldom has a thread to wake and wait for.
  void Enqueue(std::shared_ptr<DecodeJob> job, bool urgent) {
    (urgent ? urgent_ : queue_).push_back(std::move(job));
    if (decoderRunning_) return;
    JoinDecoder();  // it has left the lock for good: this is brief
    stopDecoder_ = false;
    decoder_ = SDL_CreateThread(
        [](void* self) {
          static_cast<MixerDevice*>(self)->DecodeLoop();
          return 0;
        },
        "sound decoder", this);
    if (decoder_) {
      decoderRunning_ = true;
      return;
    }
    // No thread to be had: the sounds are decoded here, as they load.
    while (std::shared_ptr<DecodeJob> next = NextJob()) {
      RunJob(*next);
      next->state = DecodeJob::State::Done;
      Adopt(*next);
    }
  }

  // SDL's own thread, not a std::thread: SDL keeps per-thread data (its error text) that only
  // its threads give back when they end.
  void JoinDecoder() {
    if (decoder_) SDL_WaitThread(decoder_, nullptr);
    decoder_ = nullptr;
  }

  void DecodeLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::shared_ptr<DecodeJob> job = stopDecoder_ ? nullptr : NextJob();
      if (!job) {
        decoderRunning_ = false;
        return;
      }
      DecodeOutsideTheLock(*job, lock);
      decoded_.notify_all();
    }
  }

  // Ends the decoder thread (a decode under way finishes first) and drops every decode not
  // taken yet, with the chunks of those that finished.
  void StopDecoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopDecoder_ = true;
      queue_.clear();
      urgent_.clear();
    }
    JoinDecoder();
    // Every decode was taken or never ran: only the queue's hold on the jobs is left.
    for (SampleRec& r : samples_) r.job.reset();
    for (Slot& s : slots_) ClearPending(s);
    failures_.clear();
  }

  // Bytes the decoder will give at the output's format, as the mixer converts the stream.
  uint32_t DecodedBytes(const SoundInfo& info) const {
    const uint64_t frames = info.frames * static_cast<uint64_t>(rate_ > 0 ? rate_ : info.rate) / info.rate;
    const uint64_t bytes = frames * static_cast<uint64_t>(std::max(1, outChannels_)) * 2;
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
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
  int musicVolume_ = 100;  // as last asked for, 0..100
  uint32_t musicGeneration_ = 0;
  std::string error_;

  // The decoder thread, started by a load that needs it; it ends when the queue runs dry, or at Close.
  // Guards the samples, the slots' sample and pending marks, the queue and the failures: the
  // decoder thread takes its results in and starts what waited for them.
  mutable std::mutex mutex_;
  std::condition_variable decoded_;                // a job was taken into its sample
  std::deque<std::shared_ptr<DecodeJob>> urgent_;  // asked to play, in the order asked
  std::deque<std::shared_ptr<DecodeJob>> queue_;   // only loaded
  SDL_Thread* decoder_ = nullptr;
  bool stopDecoder_ = false;
  bool decoderRunning_ = false;
  int pendingCount_ = 0;  // slots waiting for their sample's decode
  std::deque<std::pair<Handle, std::string>> failures_;
};

}  // namespace

std::unique_ptr<Device> CreateMixerDevice() { return std::make_unique<MixerDevice>(); }

}  // namespace platform::sound

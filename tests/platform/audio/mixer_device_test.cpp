// Tests of the SDL2_mixer sound device on the dummy and disk audio drivers.
#include "platform/audio/sdl/mixer_device.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/platform/audio/ogg_pages.h"

namespace {

using platform::sound::Device;
using platform::sound::Handle;
using platform::sound::kUnchanged;
using platform::sound::Role;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Generated(const std::string& name) {
  return ReadFile(std::string(VELANDRA_SOUND_DIR) + "/" + name);
}

// A mono 16-bit WAV (44.1 kHz unless told) holding a sine of the given peak amplitude.
std::vector<uint8_t> SineWav(double seconds, int peak, double freq = 441.0, uint32_t rate = 44100) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> b;
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(36 + frames * 2, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(rate, 4);
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i)
    put(static_cast<uint16_t>(static_cast<int16_t>(std::lrint(peak * std::sin(2 * M_PI * freq * i / rate)))), 2);
  return b;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class MixerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device = platform::sound::CreateMixerDevice();
    ASSERT_TRUE(device->Open(44100)) << device->LastError();
  }
  Handle Load(const std::vector<uint8_t>& bytes, bool loop, int max = 10) {
    return device->LoadSample(bytes.data(), bytes.size(), loop, max);
  }
  std::unique_ptr<Device> device;
};

TEST_F(MixerDeviceTest, DecodesEveryGeneratedFormat) {
  for (const char* name : {"button_over.wav", "whoosh.wav", "theme_main.ogg", "sting_levelcomplete.ogg"}) {
    SCOPED_TRACE(name);
    const auto bytes = Generated(name);
    ASSERT_FALSE(bytes.empty());
    const Handle s = Load(bytes, false);
    ASSERT_NE(s, 0u) << device->LastError();
    EXPECT_GT(device->GetSampleLength(s), 1000u);
    const Handle ch = device->PlaySample(s, 80, Role::Effect);
    EXPECT_NE(ch, 0u);
    EXPECT_TRUE(device->IsActive(ch));
  }
  const auto mod = Generated("island_groove.mod");
  const Handle music = device->LoadMusic(mod.data(), mod.size(), true);
  ASSERT_NE(music, 0u) << device->LastError();
  EXPECT_FALSE(device->IsActive(music)) << "loaded music is not playing until started";
  ASSERT_TRUE(device->PlayMusic(music));
  EXPECT_TRUE(device->IsActive(music));
  Sleep(50);
  EXPECT_TRUE(device->IsActive(music)) << "a looping module keeps playing";
  device->Stop(music);
  EXPECT_FALSE(device->IsActive(music));
}

// The generated music is a small fraction of its decoded sound and waits as its file's bytes:
// it tells its decoded length from the load on, plays again and again once decoded, and a
// sound freed before it ever played is gone like any other.
TEST_F(MixerDeviceTest, AMusicSampleWaitingAsItsFileActsAsADecodedOne) {
  const auto bytes = Generated("sting_levelcomplete.ogg");
  const Handle s = Load(bytes, false, 2);
  ASSERT_NE(s, 0u) << device->LastError();
  const uint32_t length = device->GetSampleLength(s);
  EXPECT_GT(length, 4 * bytes.size());
  const Handle first = device->PlaySample(s, 80, Role::Music);
  const Handle second = device->PlaySample(s, 80, Role::Effect);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_TRUE(device->IsActive(first) && device->IsActive(second));
  EXPECT_EQ(device->PlaySample(s, 80, Role::Effect), 0u) << "two playbacks at most";
  EXPECT_EQ(device->GetSampleLength(s), length);
  const Handle unplayed = Load(bytes, true);
  ASSERT_NE(unplayed, 0u);
  device->FreeSample(unplayed);
  EXPECT_EQ(device->GetSampleLength(unplayed), 0u);
  EXPECT_EQ(device->PlaySample(unplayed, 80, Role::Effect), 0u);
}

TEST_F(MixerDeviceTest, RefusesBadSoundDataWithAReason) {
  const auto wav = Generated("button_over.wav");
  const auto ogg = Generated("theme_main.ogg");
  std::vector<uint8_t> wrongMagic = wav;
  wrongMagic[3] = 'X';  // "RIFX"
  std::vector<uint8_t> zeroFormat = wav;
  for (int i = 20; i < 36; ++i) zeroFormat[i] = 0;  // fmt chunk wiped
  std::vector<uint8_t> noise(4096);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919u >> 3);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"wav header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 20)},
      {"wav with wrong magic", wrongMagic},
      {"wav with zeroed format", zeroFormat},
      {"ogg cut after its first page", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60)},
      {"noise", noise},
      // The mixer left the stream of such a file open (the sanitizer build sees the leak).
      {"a few bytes that start like an MP3", {'M', 'P', '3', 'R', 'R', 'I'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(device->LoadSample(c.bytes.data(), c.bytes.size(), false, 10), 0u);
    EXPECT_FALSE(device->LastError().empty());
    EXPECT_EQ(device->LoadMusic(c.bytes.data(), c.bytes.size(), false), 0u);
  }
  // A WAV at 1 Hz: its four kilobytes would take minutes to become hundreds of megabytes at the
  // output's rate.
  for (const uint32_t rate : {1u, 999u, 400000u}) {
    EXPECT_EQ(Load(SineWav(2000.0 / rate, 100, 0.1, rate), false), 0u) << rate;
    EXPECT_EQ(device->LastError().find("WAV sample rate"), 0u) << device->LastError();
  }
  // A well-formed header with no sound after it is no sample either.
  std::vector<uint8_t> headerOnly(wav.begin(), wav.begin() + 44);
  for (int i = 40; i < 44; ++i) headerOnly[i] = 0;  // data chunk of 0 bytes
  headerOnly[4] = 36;
  headerOnly[5] = headerOnly[6] = headerOnly[7] = 0;
  for (const auto& empty : {SineWav(0, 0), headerOnly}) {
    EXPECT_EQ(device->LoadSample(empty.data(), empty.size(), false, 10), 0u);
    EXPECT_EQ(device->LastError(), "no samples in the sound data");
  }
  // Truncated inside the data: decoders may keep what they got, but must not
  // read past the buffer (the sanitizer build watches this).
  for (size_t cut : {wav.size() / 2, ogg.size() / 2}) {
    const auto& src = cut == wav.size() / 2 ? wav : ogg;
    std::vector<uint8_t> part(src.begin(), src.begin() + cut);
    const Handle s = device->LoadSample(part.data(), part.size(), false, 10);
    if (s) {
      EXPECT_LE(device->GetSampleLength(s), 44100u * 4 * 10);
    }
  }
}

// The largest block SDL (and the mixer, through it) was asked for while one lives.
class LargestSdlRequest {
 public:
  LargestSdlRequest() {
    SDL_GetMemoryFunctions(&malloc_, &calloc_, &realloc_, &free_);
    Original() = {malloc_, calloc_, realloc_};
    Largest() = 0;
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, free_);
  }
  ~LargestSdlRequest() { SDL_SetMemoryFunctions(malloc_, calloc_, realloc_, free_); }
  size_t Bytes() const { return Largest(); }

 private:
  struct Functions {
    SDL_malloc_func malloc;
    SDL_calloc_func calloc;
    SDL_realloc_func realloc;
  };
  static Functions& Original() {
    static Functions f;
    return f;
  }
  static std::atomic<size_t>& Largest() {
    static std::atomic<size_t> largest{0};
    return largest;
  }
  static void Note(size_t bytes) {
    size_t seen = Largest().load();
    while (bytes > seen && !Largest().compare_exchange_weak(seen, bytes)) {
    }
  }
  static void* Malloc(size_t n) {
    Note(n);
    return Original().malloc(n);
  }
  static void* Calloc(size_t count, size_t n) {
    Note(count * n);
    return Original().calloc(count, n);
  }
  static void* Realloc(void* p, size_t n) {
    Note(n);
    return Original().realloc(p, n);
  }
  SDL_malloc_func malloc_ = nullptr;
  SDL_calloc_func calloc_ = nullptr;
  SDL_realloc_func realloc_ = nullptr;
  SDL_free_func free_ = nullptr;
};

// A WAV whose data chunk declares gigabytes it does not hold plays what it holds: the decoder
// is never asked to make room for the declared size, for plain PCM (measured from its header)
// as for the formats decoded at once (32-bit float).
TEST_F(MixerDeviceTest, AWavThatClaimsMoreThanItHoldsIsDecodedFromWhatItHolds) {
  std::vector<uint8_t> pcm = SineWav(0.04, 8000);
  for (int i = 0; i < 4; ++i) pcm[40 + i] = static_cast<uint8_t>(0xAD000000u >> (8 * i));  // 2.9 GB
  for (int i = 0; i < 4; ++i) pcm[4 + i] = 0xFF;
  std::vector<uint8_t> floats = pcm;
  floats[20] = 3;  // IEEE float, 32 bits: the same bytes as half as many frames
  floats[34] = 32;
  floats[32] = 4;
  // SDL's loader also takes a WAVE without its RIFF header.
  const std::vector<uint8_t> bare(pcm.begin() + 8, pcm.end());
  const std::vector<uint8_t>* const wavs[] = {&pcm, &floats, &bare};
  for (const std::vector<uint8_t>* wav : wavs) {
    SCOPED_TRACE(wav == &pcm ? "pcm" : wav == &floats ? "float" : "bare");
    LargestSdlRequest largest;
    const Handle s = Load(*wav, false);
    ASSERT_NE(s, 0u) << device->LastError();
    EXPECT_NE(device->PlaySample(s, 80, Role::Effect), 0u);
    EXPECT_GT(device->GetSampleLength(s), 0u);
    EXPECT_LE(device->GetSampleLength(s), 4 * (wav->size() - 44)) << "no more than the file holds";
    device->FreeSample(s);  // waits for its decode
    EXPECT_LT(largest.Bytes(), size_t{1} << 20) << "the decoder was asked for room the file does not hold";
  }
}

TEST_F(MixerDeviceTest, AReusedChannelNeverAnswersForTheOldSound) {
  const auto tone = SineWav(0.5, 8000);
  const Handle a = Load(tone, true);
  const Handle b = Load(tone, true);
  const Handle first = device->PlaySample(a, 50, Role::Effect);
  ASSERT_NE(first, 0u);
  device->Stop(first);
  EXPECT_FALSE(device->IsActive(first));
  const Handle second = device->PlaySample(b, 50, Role::Effect);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(second & 0xFF, first & 0xFF) << "the freed mixer channel is taken again";
  EXPECT_NE(second, first);
  EXPECT_FALSE(device->IsActive(first));
  device->Stop(first);
  device->SetAttributes(first, kUnchanged, 0, 100);
  EXPECT_TRUE(device->IsActive(second)) << "stopping a stale handle leaves the new sound alone";
}

TEST_F(MixerDeviceTest, ValuesItDidNotGiveOutAreInert) {
  const Handle s = Load(SineWav(0.2, 8000), true);
  const Handle ch = device->PlaySample(s, 50, Role::Effect);
  for (Handle h : {Handle{0}, Handle{17}, Handle{0x0011046E}, s, Handle{0xFFFFFFFF}, ch ^ 0x100u}) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(device->IsActive(h));
    device->Stop(h);
    device->SetAttributes(h, 22050, 10, -50);
    device->FreeMusic(h);
    EXPECT_FALSE(device->PlayMusic(h));
    EXPECT_EQ(device->PlaySample(h == s ? ch : h, 50, Role::Effect), 0u);
  }
  EXPECT_TRUE(device->IsActive(ch));
}

TEST_F(MixerDeviceTest, LimitsPlaybacksPerSampleAndKeepsAChannelForMusic) {
  const Handle s = Load(SineWav(0.3, 4000), true, 2);
  const Handle one = device->PlaySample(s, 50, Role::Effect);
  const Handle two = device->PlaySample(s, 50, Role::Effect);
  ASSERT_NE(one, 0u);
  ASSERT_NE(two, 0u);
  EXPECT_EQ(device->PlaySample(s, 50, Role::Effect), 0u) << "third playback of a 2-playback sample";
  device->Stop(one);
  EXPECT_NE(device->PlaySample(s, 50, Role::Effect), 0u);

  const Handle many = Load(SineWav(0.3, 2000), true, 100);
  int started = 0;
  while (device->PlaySample(many, 10, Role::Effect) != 0) ++started;
  EXPECT_EQ(started, platform::sound::kMixerChannels - 1 - 2);
  const Handle music = device->PlaySample(many, 10, Role::Music);
  EXPECT_NE(music, 0u) << "a full mixer must not starve the music";
  EXPECT_EQ(music & 0xFF, 0u);
}

TEST_F(MixerDeviceTest, ShortSoundsFinishAndPauseKeepsEverythingCountedAsPlaying) {
  const Handle click = Load(SineWav(0.03, 8000), false);
  const Handle ch = device->PlaySample(click, 50, Role::Effect);
  ASSERT_NE(ch, 0u);
  EXPECT_TRUE(WaitFor([&] { return !device->IsActive(ch); }, 3000)) << "a one-shot sound ends by itself";

  const Handle loop = device->PlaySample(Load(SineWav(0.2, 8000), true), 50, Role::Effect);
  const auto mod = Generated("island_groove.mod");
  const Handle music = device->LoadMusic(mod.data(), mod.size(), true);
  ASSERT_TRUE(device->PlayMusic(music));
  const Handle oneShot = device->PlaySample(click, 50, Role::Effect);

  device->Pause();
  EXPECT_TRUE(device->IsPaused());
  const Handle startedWhilePaused = device->PlaySample(click, 50, Role::Effect);
  Sleep(150);  // far longer than the one-shot: paused sounds do not run out
  for (Handle h : {loop, music, oneShot, startedWhilePaused}) EXPECT_TRUE(device->IsActive(h)) << h;

  device->Start();
  EXPECT_FALSE(device->IsPaused());
  EXPECT_TRUE(device->IsActive(loop));
  EXPECT_TRUE(device->IsActive(music));
  EXPECT_TRUE(WaitFor([&] { return !device->IsActive(startedWhilePaused); }, 3000));
}

// What the device says it plays is what its channels hold: each sound on its own channel with the
// volume last set, the music sample on the music channel and a module in the music slot; a sound
// stopped or run out is gone from the list, a paused one stays in it.
TEST_F(MixerDeviceTest, ListsWhatItsChannelsHoldWithTheirVolumes) {
  using platform::sound::PlayingSound;
  auto listed = [&] {
    std::vector<PlayingSound> out;
    device->ListPlaying(out);
    return out;
  };
  auto find = [](const std::vector<PlayingSound>& list, Handle channel) -> const PlayingSound* {
    for (const PlayingSound& p : list)
      if (p.channel == channel) return &p;
    return nullptr;
  };
  EXPECT_TRUE(listed().empty());
  const Handle hum = Load(SineWav(0.3, 4000), true);
  const Handle click = Load(SineWav(0.03, 8000), false);
  const Handle a = device->PlaySample(hum, 40, Role::Effect);
  const Handle b = device->PlaySample(hum, 60, Role::Effect);
  const Handle theme = device->PlaySample(hum, 70, Role::Music);
  const Handle once = device->PlaySample(click, 50, Role::Effect);
  device->SetAttributes(b, kUnchanged, 25, kUnchanged);
  std::vector<PlayingSound> now = listed();
  ASSERT_EQ(now.size(), 4u);
  for (const auto& [channel, volume, music] :
       {std::tuple{a, 40, false}, std::tuple{b, 25, false}, std::tuple{theme, 70, true}}) {
    const PlayingSound* p = find(now, channel);
    ASSERT_NE(p, nullptr) << channel;
    EXPECT_EQ(p->sample, hum);
    EXPECT_EQ(p->volume, volume);
    EXPECT_EQ(p->music, music);
  }

  device->Stop(a);
  EXPECT_TRUE(WaitFor([&] { return !find(listed(), once); }, 3000)) << "a one-shot leaves the list as it ends";
  now = listed();
  EXPECT_EQ(find(now, a), nullptr);
  EXPECT_NE(find(now, b), nullptr);

  const auto mod = Generated("island_groove.mod");
  const Handle module = device->LoadMusic(mod.data(), mod.size(), true);
  ASSERT_TRUE(device->PlayMusic(module));
  device->SetAttributes(module, kUnchanged, 30, kUnchanged);
  device->Pause();
  now = listed();
  const PlayingSound* m = find(now, module);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->sample, 0u);
  EXPECT_TRUE(m->music);
  EXPECT_EQ(m->volume, 30);
  EXPECT_NE(find(now, b), nullptr) << "paused sounds are still held";
  device->Start();
  device->Stop(module);
  EXPECT_EQ(find(listed(), module), nullptr);
}

TEST_F(MixerDeviceTest, FrequencyAndPanKeepTheChannel) {
  const Handle s = Load(SineWav(0.2, 8000), true);
  const Handle ch = device->PlaySample(s, 50, Role::Effect);
  device->SetAttributes(ch, 22050, 80, -100);
  EXPECT_TRUE(device->IsActive(ch));
  device->SetAttributes(ch, 88200, kUnchanged, 100);
  EXPECT_TRUE(device->IsActive(ch));
  device->SetAttributes(ch, 1, kUnchanged, kUnchanged);  // absurdly slow: refused, keeps playing
  EXPECT_TRUE(device->IsActive(ch));
  device->Stop(ch);
  EXPECT_FALSE(device->IsActive(ch));
}

TEST_F(MixerDeviceTest, ClosedDeviceDoesNothing) {
  const Handle s = Load(SineWav(0.2, 8000), true);
  const Handle ch = device->PlaySample(s, 50, Role::Effect);
  device->Close();
  EXPECT_FALSE(device->IsOpen());
  EXPECT_FALSE(device->IsActive(ch));
  EXPECT_EQ(device->PlaySample(s, 50, Role::Effect), 0u);
  EXPECT_EQ(device->GetSampleLength(s), 0u);
  const auto wav = SineWav(0.1, 100);
  EXPECT_EQ(device->LoadSample(wav.data(), wav.size(), false, 1), 0u);
  device->Pause();
  device->Start();
  ASSERT_TRUE(device->Open(44100)) << "a device can be opened again";
  EXPECT_NE(Load(wav, false), 0u);
}

// At the program's end the output may be left for the exit to close, but nothing plays on and
// the device counts as closed; should the program go on after all, an open starts afresh and
// its close leaves no audio subsystem behind.
TEST_F(MixerDeviceTest, AnExitCloseStopsEverythingAndAnOpenAfterItStartsAfresh) {
  const auto wav = SineWav(0.2, 8000);
  const Handle s = Load(wav, true);
  const Handle ch = device->PlaySample(s, 50, Role::Effect);
  ASSERT_TRUE(device->IsActive(ch));
  device->CloseAtExit();
  EXPECT_FALSE(device->IsOpen());
  EXPECT_FALSE(device->IsActive(ch));
  EXPECT_EQ(device->PlaySample(s, 50, Role::Effect), 0u);
  EXPECT_EQ(device->LoadSample(wav.data(), wav.size(), false, 1), 0u);
  device->CloseAtExit();  // a second one finds nothing to do

  ASSERT_TRUE(device->Open(44100)) << device->LastError();
  const Handle again = Load(wav, true);
  ASSERT_NE(again, 0u);
  const Handle playing = device->PlaySample(again, 50, Role::Effect);
  EXPECT_TRUE(WaitFor([&] { return device->IsActive(playing); }, 500));
  device->Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the output left open was closed with the new one";
}

// --- sounds measured at load, decoded on the device's thread ---------------

const char* const kOggs[] = {"sting_trophy.ogg",       "sting_levelcomplete.ogg", "sting_story.ogg",
                             "sting_theme_level1.ogg", "theme_story.ogg",         "theme_level1.ogg",
                             "theme_level2.ogg",       "theme_level3.ogg",        "theme_main.ogg"};

int SlotOf(Handle channel) { return static_cast<int>(channel & 0xFF); }

// The length given at load, before any decode, is what the mixer's own decoder makes of the file.
TEST_F(MixerDeviceTest, TheLengthKnownAtLoadIsTheDecodedLength) {
  for (const char* name : {"theme_main.ogg", "sting_levelcomplete.ogg", "theme_level4.ogg", "button_over.wav",
                           "construction_loop.wav", "whoosh.wav"}) {
    SCOPED_TRACE(name);
    const auto bytes = Generated(name);
    const Handle s = Load(bytes, false);
    ASSERT_NE(s, 0u) << device->LastError();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    EXPECT_EQ(device->GetSampleLength(s), chunk->alen);
    Mix_FreeChunk(chunk);
  }
}

// Asked to play while its decode waits behind others, a sound has its channel at once, counts as
// playing, and the decoder starts it without any further call; its playbacks are counted.
TEST_F(MixerDeviceTest, ASoundAskedBeforeItsDecodeStartsOnceDecoded) {
  std::vector<Handle> loaded;
  for (const char* name : kOggs) loaded.push_back(Load(Generated(name), false, 1));
  const Handle theme = loaded.back();
  const Handle ch = device->PlaySample(theme, 80, Role::Music);
  ASSERT_NE(ch, 0u) << device->LastError();
  EXPECT_EQ(SlotOf(ch), 0) << "music keeps its own channel while it waits";
  EXPECT_TRUE(device->IsActive(ch));
  EXPECT_EQ(device->PlaySample(theme, 80, Role::Effect), 0u) << "its one playback is taken";
  EXPECT_TRUE(WaitFor([&] { return Mix_Playing(SlotOf(ch)) != 0; }, 5000)) << "the decoder starts it";
  EXPECT_EQ(Mix_Volume(SlotOf(ch), -1), 80 * MIX_MAX_VOLUME / 100);
  EXPECT_TRUE(device->IsActive(ch));

  // Stopped or paused before its decode: nothing sounds, or it waits paused. Sounds asked to
  // play are decoded in the order asked: a damaged one asked last fails once both are done.
  device->Close();
  ASSERT_TRUE(device->Open(44100));
  loaded.clear();
  for (const char* name : kOggs) loaded.push_back(Load(Generated(name), false));
  const Handle stopped = device->PlaySample(loaded[0], 50, Role::Effect);
  ASSERT_NE(stopped, 0u);
  device->Stop(stopped);
  EXPECT_FALSE(device->IsActive(stopped));
  device->Pause();
  const Handle paused = device->PlaySample(loaded[1], 50, Role::Music);
  ASSERT_NE(paused, 0u);
  const Handle sentinel = Load(ogg_test::WithBrokenSetup(Generated("sting_trophy.ogg")), false);
  ASSERT_NE(sentinel, 0u);
  ASSERT_NE(device->PlaySample(sentinel, 50, Role::Effect), 0u);
  Handle failed = 0;
  std::string why;
  ASSERT_TRUE(WaitFor([&] { return device->TakeFailedSample(failed, why); }, 5000));
  EXPECT_EQ(Mix_Playing(SlotOf(stopped)), 0);
  EXPECT_NE(Mix_Paused(SlotOf(paused)), 0) << "started, and paused at once";
  EXPECT_TRUE(device->IsActive(paused));
  device->Start();
  EXPECT_EQ(Mix_Paused(SlotOf(paused)), 0);
  EXPECT_TRUE(device->IsActive(paused));
}

// Retuning and freeing need the decoded sound: they wait for that one sound, decoding it at
// once when its turn has not come.
TEST_F(MixerDeviceTest, RetuningOrFreeingASoundWaitingForItsDecodeWaitsForThatSound) {
  std::vector<Handle> loaded;
  for (const char* name : kOggs) loaded.push_back(Load(Generated(name), false));
  const Handle ch = device->PlaySample(loaded.back(), 60, Role::Effect);
  device->SetAttributes(ch, 11025, kUnchanged, kUnchanged);
  EXPECT_NE(Mix_Playing(SlotOf(ch)), 0) << "playing when the call returns";
  EXPECT_TRUE(device->IsActive(ch));

  const Handle other = device->PlaySample(loaded[loaded.size() - 2], 60, Role::Effect);
  device->FreeSample(loaded[loaded.size() - 2]);
  EXPECT_FALSE(device->IsActive(other));
  EXPECT_EQ(device->GetSampleLength(loaded[loaded.size() - 2]), 0u);
  EXPECT_EQ(device->PlaySample(loaded[loaded.size() - 2], 60, Role::Effect), 0u);
}

// A file whose header reads well but whose body no decoder takes: the load gives a handle, and
// once the decode has failed the sample is unknown, its waiting sound is gone, and the failure is
// reported once with its reason.
TEST_F(MixerDeviceTest, ASoundWhoseDecodeFailsAfterItsLoadIsForgottenAndReportedOnce) {
  const auto broken = ogg_test::WithBrokenSetup(Generated("sting_trophy.ogg"));
  ASSERT_FALSE(broken.empty());
  const Handle good = Load(Generated("sting_story.ogg"), false);
  const Handle s = Load(broken, false);
  ASSERT_NE(s, 0u) << device->LastError();
  EXPECT_GT(device->GetSampleLength(s), 0u);
  const Handle ch = device->PlaySample(s, 50, Role::Effect);
  EXPECT_NE(ch, 0u);
  Handle failed = 0;
  std::string why;
  ASSERT_TRUE(WaitFor([&] { return device->TakeFailedSample(failed, why); }, 5000));
  EXPECT_EQ(failed, s);
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(device->IsActive(ch));
  EXPECT_EQ(device->PlaySample(s, 50, Role::Effect), 0u);
  EXPECT_EQ(device->GetSampleLength(s), 0u);
  EXPECT_FALSE(device->TakeFailedSample(failed, why)) << "reported once";
  EXPECT_NE(device->PlaySample(good, 50, Role::Effect), 0u) << "other sounds are not touched";
}

// Closing, also at exit, while decodes are queued or under way leaves nothing behind (the
// sanitizer build watches for leaks) and a new open decodes afresh.
TEST_F(MixerDeviceTest, ClosingWhileSoundsWaitForTheirDecodeDropsThem) {
  for (bool atExit : {false, true}) {
    SCOPED_TRACE(atExit);
    std::vector<Handle> loaded;
    for (const char* name : kOggs) loaded.push_back(Load(Generated(name), false));
    const Handle ch = device->PlaySample(loaded.back(), 50, Role::Music);
    if (atExit)
      device->CloseAtExit();
    else
      device->Close();
    EXPECT_FALSE(device->IsActive(ch));
    EXPECT_EQ(device->GetSampleLength(loaded.front()), 0u);
    ASSERT_TRUE(device->Open(44100)) << device->LastError();
    const Handle again = Load(Generated("sting_story.ogg"), false);
    const Handle playing = device->PlaySample(again, 50, Role::Effect);
    EXPECT_TRUE(WaitFor([&] { return Mix_Playing(SlotOf(playing)) != 0; }, 5000));
  }
}

// --- audible output through SDL's "disk" driver ---------------------------

struct Capture {
  std::vector<int16_t> samples;  // interleaved stereo
  int Peak(size_t from, size_t to) const {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    return peak;
  }
};

// Plays a 441 Hz tone of peak 16000 at `volume` for a while, stops it, lets
// the mixer run on, and returns what reached the output. At 11.025 kHz the tone's file is an
// eighth of its decoded sound, which waits as the file until it plays.
Capture RecordTone(int volume, const std::string& file, uint32_t rate = 44100) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  Capture capture;
  {
    auto device = platform::sound::CreateMixerDevice();
    EXPECT_TRUE(device->Open(44100)) << device->LastError();
    const auto tone = SineWav(1.0, 16000, 441.0, rate);
    const Handle s = device->LoadSample(tone.data(), tone.size(), true, 1);
    const Handle ch = device->PlaySample(s, volume, Role::Effect);
    EXPECT_NE(ch, 0u);
    Sleep(200);
    device->Stop(ch);
    Sleep(200);
    device->Close();
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto bytes = ReadFile(file);
  capture.samples.resize(bytes.size() / 2);
  std::memcpy(capture.samples.data(), bytes.data(), capture.samples.size() * 2);
  std::remove(file.c_str());
  return capture;
}

TEST(MixerDeviceOutput, CarriesTheSoundAtItsVolumeAndSilenceAfterAStop) {
  const std::string dir = ::testing::TempDir();
  const Capture full = RecordTone(100, dir + "velandra_audio_full.raw");
  const Capture half = RecordTone(50, dir + "velandra_audio_half.raw");
  const Capture waited = RecordTone(100, dir + "velandra_audio_waited.raw", 11025);
  for (const Capture* c : {&full, &half, &waited})
    ASSERT_GT(c->samples.size(), 2u * 8192) << "the disk driver wrote too little";

  const int fullPeak = full.Peak(0, full.samples.size());
  const int halfPeak = half.Peak(0, half.samples.size());
  EXPECT_NEAR(fullPeak, 16000, 800) << "full volume passes the tone unchanged";
  EXPECT_NEAR(static_cast<double>(halfPeak) / fullPeak, 0.5, 0.03) << "volume 50 halves the amplitude";
  EXPECT_NEAR(waited.Peak(0, waited.samples.size()), 16000, 800) << "a sound decoded when first played";

  // After the stop and a few mixer buffers, the output is exact silence.
  for (const Capture* c : {&full, &half, &waited}) {
    const size_t tail = 2 * 2048;
    EXPECT_EQ(c->Peak(c->samples.size() - tail, c->samples.size()), 0);
  }
}

// Without a sound output the device still opens, on SDL's silent driver, and keeps the reason;
// sounds load, play and finish there as on any output. The silent driver is only a stand-in: the
// next open tries the driver asked for again.
TEST(MixerDeviceWithoutOutput, OpensSilentlyAndKeepsTheReason) {
  const std::string missingFolder = ::testing::TempDir() + "velandra_no_such_folder/out.raw";
  struct Case {
    const char* driver;
    const char* reasonHas;
  } cases[] = {{"nosuchdriver", "SDL audio"}, {"disk", "Mix_OpenAudio"}};
  setenv("SDL_DISKAUDIOFILE", missingFolder.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    auto device = platform::sound::CreateMixerDevice();
    ASSERT_TRUE(device->Open(44100)) << device->LastError();
    EXPECT_TRUE(device->PlaysSilently());
    EXPECT_NE(device->LastError().find(c.reasonHas), std::string::npos) << device->LastError();
    const auto tone = SineWav(0.05, 16000);
    const Handle s = device->LoadSample(tone.data(), tone.size(), false, 1);
    ASSERT_NE(s, 0u) << device->LastError();
    const Handle ch = device->PlaySample(s, 100, Role::Effect);
    EXPECT_NE(ch, 0u);
    for (int i = 0; i < 100 && device->IsActive(ch); ++i) Sleep(10);
    EXPECT_FALSE(device->IsActive(ch)) << "a short sound finishes on the silent driver too";
    device->Close();
    EXPECT_FALSE(device->PlaysSilently());
  }
  // The driver asked for is tried again on the next open: here the disk driver, into a file.
  const std::string file = ::testing::TempDir() + "velandra_audio_after_silence.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    auto device = platform::sound::CreateMixerDevice();
    ASSERT_TRUE(device->Open(44100)) << device->LastError();
    EXPECT_FALSE(device->PlaysSilently());
    Sleep(100);
    device->Close();
  }
  EXPECT_FALSE(ReadFile(file).empty());
  std::remove(file.c_str());
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace

// Tests of the sound backend over a fake device: samples, volumes, music and failure memory.
#include <cmath>
#include <limits>

#include "audio_fixture.h"
#include "engine/core/base/frame/frame_services.h"

namespace audio_test {
namespace {

TEST_F(AudioTest, EffectVolumeIsEffectsVolumeTimesScaleTimesGain) {
  WriteSound("sounds/click.wav");
  auto audio = MakeBackend();
  const audio::Handle sample = audio->LoadSample("sounds/click.wav", false);
  ASSERT_NE(sample, 0u);
  // A zero gain and a zero effects volume differ: gain 0 still opens a channel, at volume 0, while
  // an effects volume of 0 or below opens none and returns handle 0. A NaN gain counts as 0, so it
  // must be caught before the product is turned into an integer.
  const struct {
    int effects;
    float gain;
    int expected;  // -1: nothing plays
  } cases[] = {
      {70, 1.0f, 42},
      {70, 0.5f, 21},
      {100, 1.0f, 60},
      {100, 0.0f, 0},
      {0, 1.0f, -1},
      {-3, 1.0f, -1},
      {70, std::numeric_limits<float>::quiet_NaN(), 0},
      {200, 1.0f, 120},  // passed on; the device clamps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.effects << " x " << c.gain);
    audio->SetSFXVolume(c.effects);
    const audio::Handle ch = audio->PlaySample(sample, c.gain);
    if (c.expected < 0) {
      EXPECT_EQ(ch, 0u);
    } else {
      ASSERT_NE(ch, 0u);
      EXPECT_EQ(fake->Find(ch)->volume, c.expected);
      EXPECT_TRUE(audio->IsChannelActive(ch));
    }
  }
  EXPECT_EQ(audio->PlaySample(0x12345u, 1.0f), 0u) << "unknown handle";
}

// Both outcomes of a load are kept under the name without regard to case, so a second request for
// a loaded, missing or undecodable file never gets to the decoder.
TEST_F(AudioTest, SamplesAreCachedByNameAndFailuresAreNeverReadAgain) {
  WriteSound("sounds/a.wav");
  Write("sounds/broken.wav", "BAD header");
  auto audio = MakeBackend();
  const audio::Handle a = audio->LoadSample("sounds/a.wav", false);
  EXPECT_EQ(a, audio->LoadSample("SOUNDS/A.WAV", true)) << "same name in another case: same sample";
  EXPECT_EQ(fake->loadSampleCalls, 1);

  EXPECT_EQ(audio->LoadSample("sounds/missing.wav", false), 0u);
  // The file now exists and the disk listings are forgotten, so only the backend's own memory of
  // the failure can explain the 0 that follows.
  WriteSound("sounds/missing.wav");
  EXPECT_EQ(audio->LoadSample("sounds/missing.wav", false), 0u) << "a failed name is not tried again";

  EXPECT_EQ(audio->LoadSample("sounds/broken.wav", false), 0u);
  EXPECT_TRUE(Logged("Cannot decode sound sounds/broken.wav")) << "bad files are logged";
  EXPECT_EQ(audio->PlaySoundEvent("sounds/broken.wav", 1.0f), 0u);
  EXPECT_EQ(fake->loadSampleCalls, 2) << "only a.wav and broken.wav reached the decoder";
}

// Music starts only above volume 5, so 5 and 6 test both sides of the limit. Music volume has no
// 0.6 factor: 6 arrives at the device as 6.
TEST_F(AudioTest, MusicNeedsAVolumeAboveFiveAndIsNotRestartedWhilePlaying) {
  WriteSound("sounds/theme.ogg");
  auto audio = MakeBackend();
  audio->SetMusicVolume(5);
  EXPECT_EQ(audio->PlayMusic("sounds/theme.ogg", 1.0f, true), 0u) << "nothing starts, so nothing is reported";
  EXPECT_EQ(audio->GetMusicChannel(), 0u);
  EXPECT_EQ(fake->PlayingCount(), 0);
  EXPECT_NE(audio->FindSample(audio->LoadSample("sounds/theme.ogg", true)), nullptr) << "but the sample is loaded";

  audio->SetMusicVolume(6);
  const audio::Handle ch = audio->PlayMusic("sounds/theme.ogg", 1.0f, true);
  ASSERT_NE(ch, 0u);
  EXPECT_EQ(fake->Find(ch)->volume, 6);
  EXPECT_EQ(fake->Find(ch)->role, Role::Music);
  EXPECT_EQ(audio->PlayMusic("Sounds/Theme.OGG", 1.0f, true), ch) << "same music in another case: kept";
  EXPECT_EQ(fake->played.size(), 1u);

  audio->SetMusicVolume(80);
  // A volume change reaches the channel that is already playing, without a restart.
  EXPECT_EQ(fake->Find(ch)->volume, 80);
  // Unlike PlayMusic with the same name, PlayMusicSample starts a new channel even for the sample
  // that is playing. The gain applies on top of the music volume: 80 x 0.5 = 40.
  const audio::Handle half = audio->PlayMusicSample(audio->LoadSample("sounds/theme.ogg", true), 0.5f);
  EXPECT_FALSE(fake->IsActive(ch)) << "the previous music stops";
  EXPECT_EQ(fake->Find(half)->volume, 40) << "music volume x gain";
}

// No volume is set here, so the test relies on the default music volume of 70 being above the
// limit of 5.
TEST_F(AudioTest, StopAllStopsOnlyTheMusic) {
  WriteSound("sounds/theme.wav");
  WriteSound("sounds/fx.wav");
  auto audio = MakeBackend();
  const audio::Handle music = audio->PlayMusic("sounds/theme.wav", 1.0f, false);
  const audio::Handle fx = audio->PlaySoundEvent("sounds/fx.wav", 1.0f);
  ASSERT_NE(music, 0u);
  ASSERT_NE(fx, 0u);
  audio->StopAll();
  EXPECT_FALSE(audio->IsChannelActive(music));
  EXPECT_TRUE(audio->IsChannelActive(fx));
  EXPECT_EQ(audio->GetMusicChannel(), 0u);
}

// Modules go through the device's music loader, counted by loadMusicCalls, and not through the
// sample loader. They share the music channel, the volume rule and the failure memory with sampled
// music.
TEST_F(AudioTest, ModulesPlayAsMusicAndBadModulesAreRememberedAndLogged) {
  Write("sounds/groove.mod", "M.K. fake module");
  Write("sounds/bad.xm", "BAD module");
  auto audio = MakeBackend();
  const audio::Handle music = audio->PlayMusic("sounds/groove.mod", 0.5f, true);
  ASSERT_NE(music, 0u);
  EXPECT_TRUE(audio->IsChannelActive(music));
  EXPECT_EQ(fake->Find(music)->volume, 35) << "70 x 0.5";
  EXPECT_TRUE(Logged("Playing music sounds/groove.mod"));

  EXPECT_EQ(audio->PlayMusic("sounds/bad.xm", 1.0f, true), 0u);
  EXPECT_FALSE(audio->IsChannelActive(music)) << "the previous music was stopped first";
  EXPECT_TRUE(Logged("Cannot decode music sounds/bad.xm"));
  // The name is recorded even though nothing plays, so a current music name does not prove that a
  // channel is active.
  EXPECT_EQ(audio->GetCurrentMusicName(), "sounds/bad.xm");
  EXPECT_EQ(audio->PlayMusic("sounds/bad.xm", 1.0f, true), 0u);
  // One call for groove.mod and one for bad.xm; the second request for bad.xm is answered from
  // memory.
  EXPECT_EQ(fake->loadMusicCalls, 2) << "the bad module is not decoded again";
  EXPECT_EQ(audio->PlayMusic("", 1.0f, true), 0u);
}

TEST_F(AudioTest, WithoutADeviceEverythingIsSilent) {
  auto device = std::make_unique<FakeDevice>();
  device->openFails = true;
  // The raw pointer has to be taken before the move, which leaves device null. It stays usable
  // because the backend holds the device until the end of the test.
  FakeDevice* dev = device.get();
  WriteSound("sounds/a.wav");
  audio::BassAudio audio(std::move(device));
  EXPECT_FALSE(audio.Init("sounds/soundbank.lua"));
  EXPECT_TRUE(Logged("Unable to load BASS sound system!"));
  EXPECT_FALSE(audio.IsInitialised());
  EXPECT_EQ(audio.LoadSample("sounds/a.wav", false), 0u);
  EXPECT_EQ(audio.PlaySoundEvent("sounds/a.wav", 1.0f), 0u);
  EXPECT_EQ(audio.PlayMusic("sounds/a.wav", 1.0f, false), 0u);
  // These two return nothing to check; the point is that they can be called without an open
  // device.
  audio.PlaySegment("anything");
  audio.Pause();
  audio.SetSFXVolume(33);
  audio.SetMusicVolume(44);
  EXPECT_EQ(audio.GetSFXVolume(), 33) << "volumes are kept even without a device";
  EXPECT_EQ(audio.GetMusicVolume(), 44);
  // The file exists and would decode, so a count of 0 shows that the load gave up before asking
  // the device.
  EXPECT_EQ(dev->loadSampleCalls, 0);
}

// Pausing acts on the device as a whole, so no sound has to be playing.
TEST_F(AudioTest, PauseAndResumeReachTheDevice) {
  auto audio = MakeBackend();
  audio->Pause();
  EXPECT_TRUE(fake->IsPaused());
  audio->Resume();
  EXPECT_FALSE(fake->IsPaused());
}

// The window pauses the sound on focus loss through the application's audio service:
// the backend registered there is what it pauses, and only while it is registered.
TEST_F(AudioTest, TheRegisteredBackendIsTheFramesAudioService) {
  FrameServices services;
  {
    // The inner scope destroys this backend before the next one is made, and the service slot is
    // empty both before and after.
    auto failed = std::make_unique<FakeDevice>();
    failed->openFails = true;
    audio::BassAudio silent(std::move(failed));
    silent.Init("");
    EXPECT_EQ(services.Audio(), nullptr) << "a backend never registers itself";
  }
  auto audio = MakeBackend();
  EXPECT_EQ(services.Audio(), nullptr);
  ServiceRegistration registration = services.RegisterAudio(*audio);
  ASSERT_EQ(services.Audio(), static_cast<AudioService*>(audio.get()));
  services.Audio()->Pause();
  EXPECT_TRUE(fake->IsPaused());
  services.Audio()->Resume();
  EXPECT_FALSE(fake->IsPaused());

  // The registration goes before the shutdown, so that nobody can get a backend through the
  // services while it is closing.
  registration.Reset();
  EXPECT_EQ(services.Audio(), nullptr) << "no dangling service once the game lets the backend go";
  // The backend object still exists after Shutdown and fake is still read below, so the device
  // object has to outlive the shutdown.
  audio->Shutdown();
  audio->Pause();  // a shut-down backend ignores what a late caller still asks
  EXPECT_FALSE(fake->IsPaused());
}

}  // namespace
}  // namespace audio_test

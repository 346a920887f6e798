// The sample game's sound bank and segments, played through the real mixer (dummy driver).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio_fixture.h"
#include "engine/audio/audio_manager.h"
#include "engine/audio/audio_set.h"
#include "platform/audio/sdl/mixer_device.h"
#include "tests/platform/audio/ogg_pages.h"

namespace audio_test {
namespace {

// Plays the sample game's own sound files through the backend and the real mixer, with a driver
// that needs no sound hardware. Each test works on a copy of the files in the fixture's folder, so
// it can damage or replace them freely. SetUp copies the files, opens the backend on the copied
// bank, and leaves the tests to drive either the backend or a manager on top of it. Results are
// read from channel states and from the log.
class SampleBankTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    namespace fs = std::filesystem;
    // Must be set before the backend opens the device, as the driver is picked at that point.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto options = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    fs::copy(fs::path(VELANDRA_SOURCE_DIR) / "content/game/sounds", dir_ / "sounds", options);
    // Both trees go into the same folder. Where a name exists in both, this second copy wins.
    fs::copy(fs::path(VELANDRA_SOUND_DIR), dir_ / "sounds", options);
    // The copies were made without the file system's knowledge, so any listing it took earlier has
    // to be dropped before the bank is read.
    vfs::FileSystem::Instance().ForgetDiskListings();
    audio = std::make_unique<audio::BassAudio>(platform::sound::CreateMixerDevice());
    ASSERT_TRUE(audio->Init("sounds/soundbank.lua"));
  }
  void TearDown() override {
    audio.reset();
    AudioTest::TearDown();
  }
  std::unique_ptr<audio::BassAudio> audio;
};

TEST_F(SampleBankTest, EveryEventOfTheBankPlays) {
  const audio::AudioSet* bank = audio->GetSoundBank();
  ASSERT_NE(bank, nullptr);
  EXPECT_GE(bank->Count(), 10u);
  ASSERT_NE(bank->Find("button_press"), nullptr);
  EXPECT_EQ(bank->Find("button_press")->entries.size(), 2u);
  for (const auto& entry : *bank) {
    const audio::AudioSubset* group = entry.second;
    // Names the event in any failure below, since the loop runs the same checks for every event.
    SCOPED_TRACE(group->name);
    for (const auto& e : group->entries) EXPECT_NE(e.handle, 0u) << e.file;
    // A gain of 0 must still give a playing channel.
    const audio::Handle ch = audio->PlaySoundEvent(group->name, 0.0f);
    EXPECT_NE(ch, 0u);
    EXPECT_TRUE(audio->IsChannelActive(ch));
    // The bank holds more events than the mixer has channels: each is heard alone.
    audio->StopSound(ch);
  }
  EXPECT_FALSE(Logged("Cannot decode"));
}

TEST_F(SampleBankTest, SegmentsPlayTheModuleAndTheOggTheme) {
  EXPECT_EQ(audio->GetSegmentCount(), 2u);
  audio->PlaySegment("island_groove");
  const audio::Handle module = audio->GetMusicChannel();
  EXPECT_TRUE(audio->IsChannelActive(module));
  EXPECT_TRUE(Logged("Playing music sounds/island_groove.mod"));
  audio->PlaySegment("main_theme");
  // Starting a segment ends the one before it, so the module and the theme are never heard
  // together.
  EXPECT_FALSE(audio->IsChannelActive(module));
  EXPECT_TRUE(audio->IsChannelActive(audio->GetMusicChannel()));
  audio->Pause();
  // A pause does not end a channel. Code that waits for music to finish can therefore keep asking
  // while the game is paused.
  EXPECT_TRUE(audio->IsChannelActive(audio->GetMusicChannel()));
  audio->Resume();
}

TEST_F(SampleBankTest, TheManagerRunsItsThemeAndStingOnTheRealMixer) {
  // Each list has one entry, so the index can be ignored. The names have to match sounds the
  // sample game really has.
  struct Catalogue : audio::AudioData {
    int GetThemeCount() const override { return 1; }
    int GetStingCount() const override { return 1; }
    int GetSoundCount() const override { return 1; }
    int GetLoopCount() const override { return 1; }
    std::string GetMusicName(int) const override { return "theme_main"; }
    std::string GetStingName(int) const override { return "sting_levelcomplete"; }
    std::string GetSoundName(int) const override { return "popup_open"; }
    std::string GetLoopName(int) const override { return "event_construction_loop"; }
  };
  // A local object, so it is destroyed at the end of the test, before TearDown removes the backend
  // it points to.
  audio::AudioManager manager(audio.get());
  manager.Init(new Catalogue(), true);
  EXPECT_TRUE(audio->IsChannelActive(manager.GetMusicChannel()));
  manager.PlayLoop("event_construction_loop");
  EXPECT_TRUE(audio->IsChannelActive(manager.GetLoopChannel(0)));
  manager.SetSting("sting_levelcomplete");
  EXPECT_TRUE(manager.IsStingPlaying());
  // Only queued here; the Update below plays it while the sting is on.
  manager.PlaySound("popup_open", false);
  manager.Update();
  EXPECT_TRUE(audio->IsChannelActive(manager.GetMusicChannel()));
}

// Closes and reopens the backend to check that names keep their handles while the device samples
// behind them are made afresh.
TEST_F(SampleBankTest, AfterShutdownAndANewInitEveryNamePlaysItsOwnSound) {
  const audio::Handle over = audio->LoadSample("sounds/button_over.wav", false);
  ASSERT_NE(over, 0u);
  audio->Shutdown();
  ASSERT_TRUE(audio->Init(""));
  // Loaded before button_over this time. A device sample number left over from the first run could
  // then be the one the new device gives to whoosh, and two names would share one sound.
  const audio::Handle whoosh = audio->LoadSample("sounds/whoosh.wav", false);
  const audio::Handle overAgain = audio->LoadSample("sounds/button_over.wav", false);
  ASSERT_NE(whoosh, 0u);
  ASSERT_EQ(overAgain, over) << "a name keeps its handle";
  EXPECT_NE(audio->FindSample(overAgain)->deviceSample, audio->FindSample(whoosh)->deviceSample)
      << "a sample of the closed device must not stand for the device's new one";
  EXPECT_NE(audio->PlaySample(overAgain, 1.0f), 0u);
}

// A sound whose header reads well loads at once; should its body then fail to decode, the
// backend logs it, drops it and keeps its name as broken, as if its load had failed.
TEST_F(SampleBankTest, ASoundWhoseBodyFailsToDecodeAfterLoadingIsLoggedAndKeptAsBroken) {
  std::ifstream in(dir_ / "sounds/sting_trophy.ogg", std::ios::binary);
  const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<uint8_t> broken = ogg_test::WithBrokenSetup(good);
  // An empty result means the file could not be damaged as wanted, and the rest of the test would
  // prove nothing.
  ASSERT_FALSE(broken.empty());
  Write("sounds/damaged.ogg", std::string(broken.begin(), broken.end()));

  const audio::Handle handle = audio->LoadSample("sounds/damaged.ogg", true);
  ASSERT_NE(handle, 0u);
  EXPECT_NE(audio->PlaySample(handle, 1.0f), 0u) << "it is heard once decoded";
  EXPECT_FALSE(Logged("Cannot decode sound sounds/damaged.ogg"));
  // Decoding goes on in the background, so the failure turns up after an unknown delay. Five
  // seconds is the limit, and a steady clock keeps changes of the system time out of it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Logged("Cannot decode sound sounds/damaged.ogg") && std::chrono::steady_clock::now() < until) {
    // The answer does not matter, as 0 is no channel. The call gives the backend a chance to
    // notice the failed decode and log it.
    audio->IsChannelActive(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(Logged("Cannot decode sound sounds/damaged.ogg"));
  // The handle was valid a moment ago, so callers that keep one must expect the record to vanish
  // and plays to return 0.
  EXPECT_EQ(audio->FindSample(handle), nullptr);
  EXPECT_EQ(audio->PlaySample(handle, 1.0f), 0u);
  EXPECT_EQ(audio->PlayMusicSample(handle, 1.0f), 0u);
  std::filesystem::remove(dir_ / "sounds/damaged.ogg");
  // The file is now sound again, so a 0 from the next load can only come from the remembered
  // failure.
  Write("sounds/damaged.ogg", std::string(good.begin(), good.end()));
  EXPECT_EQ(audio->LoadSample("sounds/damaged.ogg", true), 0u) << "a broken name is not read again";
  EXPECT_NE(audio->PlaySoundEvent("button_press", 0.0f), 0u) << "the bank plays on";
}

}  // namespace
}  // namespace audio_test

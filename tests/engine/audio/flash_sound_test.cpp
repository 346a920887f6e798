// The SWF sound handler over the SDL mixer device (dummy driver): raw PCM keeps its rate,
// unsupported kinds are logged, a stopped sound plays no more.
#include "engine/audio/flash_sound_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/sdl/mixer_device.h"
#include "platform/swf/player.h"

namespace {

// Runs the Flash sound handler against a real mixer device that makes no audible sound, and
// gathers the errors it logs. SetUp opens the device first, because the handler works on a
// reference to it, and then routes error messages into a list the tests read. The tests hand in
// generated PCM, get back small integer ids, and use Sample to reach the device sample behind an
// id.
class FlashSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver is chosen from the environment when the device opens, so this has to come first.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    device = platform::sound::CreateMixerDevice();
    ASSERT_TRUE(device->Open(44100)) << device->LastError();
    handler = std::make_unique<audio::FlashSoundHandler>(*device);
    swf::RegisterLogCallback([this](bool error, const char* m) {
      if (error) errors.push_back(m);
    });
  }
  void TearDown() override {
    // The callback captures this fixture, so it is removed before the fixture goes away. The
    // handler then goes before the device it refers to is closed.
    swf::RegisterLogCallback(nullptr);
    handler.reset();
    if (device) device->Close();
  }
  static std::vector<int16_t> Tone(size_t n) {
    std::vector<int16_t> s(n);
    // A sawtooth that repeats every 50 samples, rising in steps of 400 from -10000 to 9600, well
    // inside the 16-bit range.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
    return s;
  }

  std::unique_ptr<platform::sound::Device> device;
  std::unique_ptr<audio::FlashSoundHandler> handler;
  std::vector<std::string> errors;
};

TEST_F(FlashSoundTest, WavWrapperCarriesTheGivenRateAndChannels) {
  const std::vector<int16_t> pcm = Tone(100);
  const std::vector<uint8_t> wav = audio::WavFromPcm16(pcm.data(), pcm.size() * 2, 11025, 2);
  // A 44-byte header plus 100 samples of two bytes each.
  ASSERT_EQ(wav.size(), 44u + 200u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(wav[22], 2);                       // channels
  // Header numbers are little-endian. 11025 is 0x2B11, so the two low bytes are enough to check
  // it.
  EXPECT_EQ(wav[24] | (wav[25] << 8), 11025);  // rate
  EXPECT_EQ(wav[40] | (wav[41] << 8), 200);    // data bytes
}

TEST_F(FlashSoundTest, RawSoundsPlayAtTheirOwnRateUntilStopped) {
  const std::vector<int16_t> pcm = Tone(22050);
  const int id = handler->CreateSound(pcm.data(), static_cast<int>(pcm.size() * 2), static_cast<int>(pcm.size()),
                                      swf::SoundFormat::Native16, 22050, false);
  ASSERT_EQ(id, 0);
  EXPECT_TRUE(errors.empty());
  // Half a second at 22050 Hz lasts as long as half a second at 44100 Hz.
  const std::vector<int16_t> twice = Tone(44100);
  // Both the sample count and the rate are doubled, so the playing time stays the same. Had the
  // handler ignored the given rate, the two device lengths compared below would differ.
  const int id2 = handler->CreateSound(twice.data(), static_cast<int>(twice.size() * 2), static_cast<int>(twice.size()),
                                       swf::SoundFormat::Native16, 44100, false);
  EXPECT_EQ(id2, 1);
  ASSERT_NE(handler->Sample(id), 0u);
  EXPECT_EQ(device->GetSampleLength(handler->Sample(id)), device->GetSampleLength(handler->Sample(id2)));
  EXPECT_NE(device->PlaySample(handler->Sample(id), 100, platform::sound::Role::Effect), 0u);
  handler->StopSound(id);
  // Stopping also lets go of the device sample, so the id stays known but has nothing left to
  // play.
  EXPECT_EQ(handler->Sample(id), 0u);
  handler->PlaySound(id, 0);  // nothing: the sample is gone
  handler->DeleteSound(id);   // nothing left to free
  handler->DeleteSound(id2);
  handler->DeleteSound(99);  // unknown ids are ignored
}

TEST_F(FlashSoundTest, UnsupportedKindsAreLoggedAndKeepTheirId) {
  const uint8_t data[64] = {};
  // The failed sound still takes id 0 instead of returning an error value, so later calls with
  // that id must cope with having no sample.
  EXPECT_EQ(handler->CreateSound(data, sizeof data, 64, swf::SoundFormat::Adpcm, 22050, false), 0);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Unable to load sound");
  handler->PlaySound(0, 0);
  handler->enabled = false;
  // The format is a supported one here, so -1 can only come from the handler being switched off.
  EXPECT_EQ(handler->CreateSound(data, sizeof data, 64, swf::SoundFormat::Native16, 22050, false), -1);
}

}  // namespace

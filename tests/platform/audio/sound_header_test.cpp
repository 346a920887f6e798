// Tests of reading a sound's format and length from its header, on the generated sounds and on
// damaged copies of them.
#include "platform/audio/sound_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/audio/ogg_pages.h"

namespace {

using platform::sound::SoundInfo;

std::vector<uint8_t> GeneratedSound(const std::string& name) {
  std::ifstream in(std::string(VELANDRA_SOUND_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The generated sounds are written by the Vorbis encoder library and our own WAV writer at
// 22050 Hz mono; their lengths in frames as the generator makes them.
TEST(SoundHeader, ReadsFormatAndLengthOfTheGeneratedSounds) {
  const struct {
    const char* file;
    uint64_t frames;
  } cases[] = {
      {"theme_main.ogg", 140767}, {"theme_story.ogg", 24805}, {"sting_levelcomplete.ogg", 26460},
      {"sting_trophy.ogg", 9922}, {"button_over.wav", 1323},  {"construction_loop.wav", 13230},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto bytes = GeneratedSound(c.file);
    ASSERT_FALSE(bytes.empty());
    const bool ogg = std::string(c.file).find(".ogg") != std::string::npos;
    EXPECT_EQ(platform::sound::LooksLikeOggVorbis(bytes.data(), bytes.size()), ogg);
    EXPECT_EQ(platform::sound::LooksLikePcmWav(bytes.data(), bytes.size()), !ogg);
    SoundInfo info;
    std::string why;
    const bool read = ogg ? platform::sound::ReadOggVorbisInfo(bytes.data(), bytes.size(), info, why)
                          : platform::sound::ReadPcmWavInfo(bytes.data(), bytes.size(), info, why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 22050u);
    EXPECT_EQ(info.frames, c.frames);
  }
}

TEST(SoundHeader, RefusesOggStreamsWhoseHeadersAreMissingOrDamaged) {
  const auto ogg = GeneratedSound("theme_main.ogg");
  const auto pages = ogg_test::Pages(ogg);
  ASSERT_GE(pages.size(), 4u);
  const size_t afterHeaders = pages[2].at;  // identification page, comment + setup page(s)

  std::vector<uint8_t> badChecksum = ogg;
  badChecksum[pages[0].at + 40] ^= 0x10;  // inside the identification header, checksum left as it was
  std::vector<uint8_t> noChannels = ogg;
  noChannels[pages[0].header + 11] = 0;
  ogg_test::Reseal(noChannels);
  std::vector<uint8_t> noSetup = ogg;
  noSetup[ogg_test::Find(ogg, "\x05vorbis", 7)] = 0x07;
  ogg_test::Reseal(noSetup);
  std::vector<uint8_t> notVorbis = ogg;
  std::memcpy(&notVorbis[pages[0].header + 1], "opusxx", 6);
  std::vector<uint8_t> noise(4096);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919u >> 3);

  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"empty", {}, "not an Ogg Vorbis"},
      {"noise", noise, "not an Ogg Vorbis"},
      {"another codec in Ogg", notVorbis, "not an Ogg Vorbis"},
      {"cut inside the first page", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 40), "three Vorbis headers"},
      {"cut after the first page", std::vector<uint8_t>(ogg.begin(), ogg.begin() + pages[1].at), "three Vorbis headers"},
      {"a header page whose checksum fails", badChecksum, "three Vorbis headers"},
      {"no channels", noChannels, "identification header is invalid"},
      {"setup header of another kind", noSetup, "setup header is missing"},
      {"headers and no sound", std::vector<uint8_t>(ogg.begin(), ogg.begin() + afterHeaders), "no samples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundInfo info;
    std::string why;
    EXPECT_FALSE(platform::sound::ReadOggVorbisInfo(c.bytes.data(), c.bytes.size(), info, why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

// A stream cut inside its sound keeps the sound of the whole pages before the cut; a damaged
// page in the sound is passed over, as a decoder does.
TEST(SoundHeader, AnOggStreamCutOrDamagedInItsSoundKeepsItsWholePages) {
  const auto ogg = GeneratedSound("theme_main.ogg");
  const auto pages = ogg_test::Pages(ogg);
  ASSERT_GE(pages.size(), 5u);
  SoundInfo whole, cut, damaged;
  std::string why;
  ASSERT_TRUE(platform::sound::ReadOggVorbisInfo(ogg.data(), ogg.size(), whole, why));
  const std::vector<uint8_t> half(ogg.begin(), ogg.begin() + pages[3].at + pages[3].header + 3);
  ASSERT_TRUE(platform::sound::ReadOggVorbisInfo(half.data(), half.size(), cut, why)) << why;
  EXPECT_GT(cut.frames, 0u);
  EXPECT_LT(cut.frames, whole.frames);
  std::vector<uint8_t> bad = ogg;
  bad[pages[3].at + pages[3].header + 1] ^= 0xFF;
  ASSERT_TRUE(platform::sound::ReadOggVorbisInfo(bad.data(), bad.size(), damaged, why)) << why;
  EXPECT_EQ(damaged.frames, whole.frames);
}

TEST(SoundHeader, ReadsPlainPcmWavOnlyAndCountsWholeFrames) {
  const auto wav = GeneratedSound("whoosh.wav");
  SoundInfo info;
  std::string why;
  ASSERT_TRUE(platform::sound::ReadPcmWavInfo(wav.data(), wav.size(), info, why)) << why;
  const uint64_t frames = info.frames;

  std::vector<uint8_t> cut(wav.begin(), wav.end() - 101);  // half a frame less than 51 frames
  ASSERT_TRUE(platform::sound::ReadPcmWavInfo(cut.data(), cut.size(), info, why));
  EXPECT_EQ(info.frames, frames - 51);

  std::vector<uint8_t> adpcm = wav;
  adpcm[20] = 2;  // format tag: Microsoft ADPCM, left to the full decoder
  std::vector<uint8_t> floats = wav;
  floats[34] = 32;  // 32-bit samples
  std::vector<uint8_t> noData = wav;
  std::memcpy(&noData[36], "junk", 4);
  std::vector<uint8_t> emptyData(wav.begin(), wav.begin() + 44);
  for (const auto* bytes : {&adpcm, &floats, &noData})
    EXPECT_FALSE(platform::sound::LooksLikePcmWav(bytes->data(), bytes->size()));
  EXPECT_TRUE(platform::sound::LooksLikePcmWav(emptyData.data(), emptyData.size()));
  EXPECT_FALSE(platform::sound::ReadPcmWavInfo(emptyData.data(), emptyData.size(), info, why));
  EXPECT_EQ(why, "no samples in the sound data");
}

}  // namespace

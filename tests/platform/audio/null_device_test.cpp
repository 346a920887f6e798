// The silent sound device: what it loads and answers, and the values it never gave out.
#include "platform/audio/null_device.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::sound::Handle;
using platform::sound::Role;

// These 21 bytes serve as both sample and music, so the tests pass only while the device accepts
// data it could not decode.
const std::string kSound = "RIFF any bytes at all";

TEST(NullDevice, LoadsAnythingNonEmptyAndEffectsFinishAtOnce) {
  auto device = platform::sound::CreateNullDevice();
  EXPECT_EQ(device->LoadSample(kSound.data(), kSound.size(), false, 4), 0u) << "closed";
  ASSERT_TRUE(device->Open(44100));
  EXPECT_TRUE(device->IsOpen());

  const Handle sample = device->LoadSample(kSound.data(), kSound.size(), false, 4);
  ASSERT_NE(sample, 0u);
  EXPECT_EQ(device->GetSampleLength(sample), kSound.size());
  // A non-zero channel means the play was accepted, not that it still sounds: the effect has
  // already finished when IsActive is asked.
  const Handle channel = device->PlaySample(sample, 80, Role::Effect);
  EXPECT_NE(channel, 0u);
  EXPECT_FALSE(device->IsActive(channel));

  // Size and pointer are refused separately: first a valid pointer with size 0, then a null
  // pointer with size 10.
  EXPECT_EQ(device->LoadSample(kSound.data(), 0, false, 4), 0u);
  EXPECT_FALSE(device->LastError().empty());
  EXPECT_EQ(device->LoadSample(nullptr, 10, false, 4), 0u);

  device->FreeSample(sample);
  EXPECT_EQ(device->GetSampleLength(sample), 0u);
  EXPECT_EQ(device->PlaySample(sample, 80, Role::Effect), 0u);
}

TEST(NullDevice, MusicPlaysUntilStoppedFreedOrReplaced) {
  auto device = platform::sound::CreateNullDevice();
  ASSERT_TRUE(device->Open(44100));
  const Handle first = device->LoadMusic(kSound.data(), kSound.size(), true);
  ASSERT_NE(first, 0u);
  EXPECT_FALSE(device->IsActive(first)) << "loaded, not started";
  ASSERT_TRUE(device->PlayMusic(first));
  EXPECT_TRUE(device->IsActive(first));
  device->Pause();
  EXPECT_TRUE(device->IsPaused());
  EXPECT_TRUE(device->IsActive(first)) << "a paused device keeps it counted as playing";
  device->Start();
  device->Stop(first);
  EXPECT_FALSE(device->IsActive(first));

  // Stop leaves the music loaded, so the same handle plays again, and the next load then replaces
  // music that is playing.
  ASSERT_TRUE(device->PlayMusic(first));
  const Handle second = device->LoadMusic(kSound.data(), kSound.size(), false);
  ASSERT_NE(second, 0u);
  // If the handle were reused, the stale one would start the new music and the next check would
  // fail.
  EXPECT_NE(second, first);
  EXPECT_FALSE(device->PlayMusic(first)) << "replaced music is gone";
  ASSERT_TRUE(device->PlayMusic(second));
  device->FreeMusic(second);
  EXPECT_FALSE(device->IsActive(second));
  EXPECT_FALSE(device->PlayMusic(second));

  ASSERT_TRUE(device->PlayMusic(device->LoadMusic(kSound.data(), kSound.size(), true)));
  device->Close();
  EXPECT_FALSE(device->IsOpen());
  EXPECT_EQ(device->LoadMusic(kSound.data(), kSound.size(), true), 0u);
}

TEST(NullDevice, ValuesItDidNotGiveOutAreInert) {
  auto device = platform::sound::CreateNullDevice();
  ASSERT_TRUE(device->Open(44100));
  const Handle sample = device->LoadSample(kSound.data(), kSound.size(), false, 1);
  const Handle music = device->LoadMusic(kSound.data(), kSound.size(), true);
  ASSERT_TRUE(device->PlayMusic(music));
  // Besides fixed values, this tries near misses: the numbers just after both live handles, and
  // the music handle with its top four bits flipped. The test therefore needs sample + 1 to differ
  // from music, which is playing and would answer as active.
  for (const Handle foreign : {Handle{0}, Handle{1}, Handle{0xFFFFFFFFu}, sample + 1, music + 1, music ^ 0xF0000000u}) {
    SCOPED_TRACE(foreign);
    EXPECT_EQ(device->GetSampleLength(foreign), 0u);
    EXPECT_EQ(device->PlaySample(foreign, 50, Role::Music), 0u);
    EXPECT_FALSE(device->IsActive(foreign));
    // These three calls have their results unchecked here; harm to the playing music would show
    // only in the check after the loop.
    device->Stop(foreign);
    device->FreeMusic(foreign);
    device->SetAttributes(foreign, 22050, 10, 0);
  }
  EXPECT_TRUE(device->IsActive(music)) << "untouched by the foreign values";
  EXPECT_FALSE(device->IsActive(sample)) << "a sample is no channel";
}

}  // namespace

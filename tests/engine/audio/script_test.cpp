// Tests of the script classes "Audio" and "AudioManager".
#include <luabind/luabind.hpp>

#include "audio_fixture.h"
#include "engine/audio/audio_manager.h"
#include "platform/lua/script_kit.h"

namespace audio_test {
namespace {

// Runs one script that calls the sound backend and the audio manager the way game scripts do, then
// checks the results from C++. The script leaves its results in global variables, which are read
// back as numbers and looked up on the fake device. Calls with unknown names are part of the
// script, so an error raised by one of them would fail the run.
TEST_F(AudioTest, ScriptsDriveTheBackendAndTheManager) {
  WriteSound("sounds/click.wav");
  WriteSound("sounds/theme.ogg");
  auto audio = MakeBackend();
  auto state = luakit::State::Create();
  lua_State* L = state->GetCState();
  // Must come before the classes are registered, as luabind keeps its registry in this state.
  luabind::open(L);
  audio::Audio::RegisterLua(L);
  audio::AudioManager::RegisterLua(L);
  // Scripts know the class Audio, so the pointer is passed as that type and not as the backend's
  // own.
  luabind::globals(L)["audio"] = static_cast<audio::Audio*>(audio.get());

  std::string error;
  ASSERT_EQ(state->RunString(R"(
audio:SetSFXVolume(50)
audio:SetMusicVolume(40)
sfx, music = audio:GetSFXVolume(), audio:GetMusicVolume()
fx = audio:PlaySound("sounds/click.wav", 1.0)
other = audio:PlaySoundEvent("sounds/click.wav", 0.5)
audio:StopSound(fx)
theme = audio:PlayMusic("sounds/theme.ogg", 1.0, true)
audio:StopAll()
audio:PlaySegment("no such segment")
local man = GetAudioMan()
man:SetTheme("none", true)
man:SetSting("none")
man:PlaySound("none", true)
man:PlayLoop("none")
man:StopLoop("none", false)
man:ResumeCurrent()
)",
                             &error),
            luakit::RunResult::Ok)
      << error;

  EXPECT_EQ(audio->GetSFXVolume(), 50);
  EXPECT_EQ(audio->GetMusicVolume(), 40);
  EXPECT_EQ(state->GetGlobal("sfx").GetNumber(), 50);
  // Channel handles have their top bit set. One such as 0xA0000001 is 2684354561, too big for a
  // signed 32-bit integer, and a single-precision float would lose its last digit.
  const audio::Handle fx = static_cast<audio::Handle>(state->GetGlobal("fx").GetNumber());
  const audio::Handle other = static_cast<audio::Handle>(state->GetGlobal("other").GetNumber());
  const audio::Handle theme = static_cast<audio::Handle>(state->GetGlobal("theme").GetNumber());
  ASSERT_NE(fx, 0u);
  EXPECT_FALSE(fake->IsActive(fx)) << "a channel handle survives the trip through a script";
  // Still playing after the script's StopAll, which ended the theme but not this sound effect.
  EXPECT_TRUE(fake->IsActive(other));
  EXPECT_EQ(fake->Find(other)->volume, 15);
  ASSERT_NE(theme, 0u);
  EXPECT_FALSE(fake->IsActive(theme));
}

}  // namespace
}  // namespace audio_test

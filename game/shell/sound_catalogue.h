// The game's sound catalogue: its music themes, stings, sound events and looping sounds by index and by name.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/audio/audio_data.h"

namespace shell {

// The catalogue's lists, for the game's code and for tests.
constexpr int kThemeCount = 7;
constexpr int kStingCount = 8;
constexpr int kSoundCount = 41;
constexpr int kLoopCount = 2;
extern const char* const kThemeNames[kThemeCount];
extern const char* const kStingNames[kStingCount];
extern const char* const kSoundNames[kSoundCount];  // "action_buidling_upg" is a bank key: keep its spelling
extern const char* const kLoopNames[kLoopCount];

}  // namespace shell

// Handed to audio::AudioManager::Init with ownership. An index outside a list
// names that list's fall-back entry; an unknown name finds kNotFound (so it
// plays nothing) and is logged once per name.
class VDAAudio : public audio::AudioData {
 public:
  bool IsThemeLooping(int index) const override { return index >= 0 && index < 2; }

  int GetThemeCount() const override { return shell::kThemeCount; }
  int GetStingCount() const override { return shell::kStingCount; }
  int GetSoundCount() const override { return shell::kSoundCount; }
  int GetLoopCount() const override { return shell::kLoopCount; }

  std::string GetMusicName(int index) const override;
  std::string GetStingName(int index) const override;
  std::string GetSoundName(int index) const override;
  std::string GetLoopName(int index) const override;

  int FindTheme(std::string_view name) const override;
  int FindSting(std::string_view name) const override;
  int FindSound(std::string_view name) const override;
  int FindLoop(std::string_view name) const override;

 private:
  int Logged(int found, const char* list, std::string_view name) const;
  mutable std::set<std::string> reported_;
};

namespace shell {
// The player's music and effects volumes from the profile store, for
// audio::AudioManager::SetVolumeSource; false while there is no store.
bool ProfileVolumes(float& music, float& sound);
}  // namespace shell

// The sound catalogue's fixed lists and their look-ups.
#include "game/shell/sound_catalogue.h"

#include "engine/core/base/log/log.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/text/text_util.h"

namespace shell {

// Holds the names behind the catalogue's indices and turns an index into a name or a name into an
// index. The arrays' order is part of their meaning: IsThemeLooping treats indices 0 and 1 as
// looping, which here are "theme_main" and "theme_story", and the fall-back entries below are
// given by position. Name look-ups go to the AudioData base and pass through Logged, which reports
// misses. ProfileVolumes stands apart and only reads the profile store.
const char* const kThemeNames[kThemeCount] = {"theme_main",   "theme_story",  "theme_level1", "theme_level2",
                                              "theme_level3", "theme_level4", "theme_level5"};
const char* const kStingNames[kStingCount] = {"sting_trophy",       "sting_levelcomplete", "sting_story",
                                              "sting_theme_level1", "sting_theme_level2",  "sting_theme_level3",
                                              "sting_theme_level4", "sting_theme_level5"};
const char* const kSoundNames[kSoundCount] = {
    "scene_change",          "popup_open",         "popup_close",          "goal_advisor_open",
    "goal_advisor_close",    "goal_checked",       "goal_unchecked",       "select_building",
    "action_construction",   "action_eco_built",   "action_road_placed",   "action_building_placed",
    "action_buidling_upg",   "action_item_demolish", "event_scaffolding",  "event_building_mouseover",
    "action_litter_tossed",  "action_litter_cleared", "action_consl_hired", "action_consl_dismiss",
    "event_repair",          "event_injury",       "event_theft",          "event_fire",
    "event_vip",             "event_repair_done",  "event_injury_done",    "event_theft_done",
    "event_fire_done",       "event_vip_done",     "event_unlock",         "event_money_earned",
    "event_tourist_come",    "event_tourist_go",   "event_invalid",        "event_notify_up",
    "blueprint_start",       "blueprint_done",     "event_score_star",     "fireworks_launch",
    "fireworks_detonate"};
const char* const kLoopNames[kLoopCount] = {"event_score_up", "event_construction_loop"};

// Without a store both outputs keep the values the caller put in them.
bool ProfileVolumes(float& music, float& sound) {
  const GameRMS* store = GameRMS::GetScriptInstance();
  if (!store) return false;
  music = store->GetMusicVolume();
  sound = store->GetSoundVolume();
  return true;
}

}  // namespace shell

namespace {
// N is deduced from the array, so the range check follows the list's length; fallback itself is
// not checked and must be a valid index.
template <int N>
std::string NameOr(const char* const (&names)[N], int index, int fallback) {
  return names[(index >= 0 && index < N) ? index : fallback];
}
}  // namespace

std::string VDAAudio::GetMusicName(int index) const { return NameOr(shell::kThemeNames, index, 0); }
// Index 2 is "sting_story", so GetStingName(8) or GetStingName(-1) gives that name.
std::string VDAAudio::GetStingName(int index) const { return NameOr(shell::kStingNames, index, 2); }
// Entry 7 is "select_building"; an entry inserted before it would change what a bad index names.
std::string VDAAudio::GetSoundName(int index) const { return NameOr(shell::kSoundNames, index, 7); }
std::string VDAAudio::GetLoopName(int index) const { return NameOr(shell::kLoopNames, index, 0); }

int VDAAudio::Logged(int found, const char* list, std::string_view name) const {
  // Scripts ask every frame for some names; one line per name is enough to find the typo.
  constexpr size_t kMostReported = 256;  // a script inventing names must not grow this without end
  // The order of the tests matters: a found name never reaches the set, and a full set is neither
  // grown nor logged to, so misses after the 256th stay silent. The key joins list and lower-case
  // name, so "Foo" and "foo" share one line while a name missing from two lists gets one for each.
  if (found == kNotFound && reported_.size() < kMostReported && reported_.insert(std::string(list) + ":" + ToLowerAscii(name)).second)
    LOG_WARNING("No " << list << " named '" << name << "' in the sound catalogue; nothing plays");
  return found;
}

// The base class must be named in the call; a plain FindTheme here would call this override again
// without end.
int VDAAudio::FindTheme(std::string_view name) const { return Logged(AudioData::FindTheme(name), "theme", name); }
int VDAAudio::FindSting(std::string_view name) const { return Logged(AudioData::FindSting(name), "sting", name); }
int VDAAudio::FindSound(std::string_view name) const { return Logged(AudioData::FindSound(name), "sound", name); }
int VDAAudio::FindLoop(std::string_view name) const { return Logged(AudioData::FindLoop(name), "loop", name); }

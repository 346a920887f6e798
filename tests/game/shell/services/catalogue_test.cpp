// The sound catalogue: index <-> name for every list, fall-backs, case-free finds, unknown names logged once.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/sound_catalogue.h"
#include "tests/support/log_capture.h"

namespace {

// Checks the sound catalogue as a fixed table, with no sound played. Each list is walked from
// index to name and back, then single entries are pinned by value, and last come names that no
// list holds. The expected counts and names are written out here, so a change to the catalogue's
// entries has to be made in these tests too.
TEST(SoundCatalogue, EveryListMapsIndexToNameAndBack) {
  const VDAAudio audio;
  // Pointers to member functions let one loop body test four lists whose accessors have different
  // names.
  struct List {
    const char* what;
    int count;
    std::string (VDAAudio::*name)(int) const;
    int (VDAAudio::*find)(std::string_view) const;
    int fallbackAt;        // the first index past the end
    const char* fallback;  // what that index and -1 name
  };
  const List lists[] = {
      {"themes", 7, &VDAAudio::GetMusicName, &VDAAudio::FindTheme, 7, "theme_main"},
      {"stings", 8, &VDAAudio::GetStingName, &VDAAudio::FindSting, 8, "sting_story"},
      {"sounds", 41, &VDAAudio::GetSoundName, &VDAAudio::FindSound, 41, "select_building"},
      {"loops", 2, &VDAAudio::GetLoopName, &VDAAudio::FindLoop, 2, "event_score_up"},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.what);
    for (int i = 0; i < l.count; ++i) {
      const std::string n = (audio.*l.name)(i);
      // The round trip also shows that names are unique within a list: if two indices shared a
      // name, the find could return only one of them and the other would fail.
      EXPECT_EQ((audio.*l.find)(n), i) << n;
      std::string upper = n;
      // The cast to unsigned char is needed because toupper is undefined for negative char values.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ((audio.*l.find)(upper), i) << upper;
    }
    // The count itself is the first bad index: 41 sounds end at index 40, so 41 must give the
    // fall-back.
    EXPECT_EQ((audio.*l.name)(l.fallbackAt), l.fallback);
    EXPECT_EQ((audio.*l.name)(-1), l.fallback);
  }
  EXPECT_EQ(audio.GetThemeCount(), 7);
  EXPECT_EQ(audio.GetStingCount(), 8);
  EXPECT_EQ(audio.GetSoundCount(), 41);
  EXPECT_EQ(audio.GetLoopCount(), 2);
}

TEST(SoundCatalogue, FixedEntriesAndLooping) {
  const VDAAudio audio;
  EXPECT_EQ(audio.GetStingName(0), "sting_trophy");
  EXPECT_EQ(audio.GetStingName(1), "sting_levelcomplete");
  EXPECT_EQ(audio.GetSoundName(12), "action_buidling_upg");  // the bank's spelling
  // Sound 7 is also the name given for a bad index, so the fall-back of a list need not be its
  // first entry.
  EXPECT_EQ(audio.FindSound("SELECT_BUILDING"), 7);
  EXPECT_EQ(audio.GetLoopName(1), "event_construction_loop");
  EXPECT_EQ(audio.GetFolder() + audio.GetBankFile(), "sounds/soundbank.lua");
  EXPECT_EQ(audio.GetExtension(), ".ogg");
  EXPECT_EQ(audio.GetInitialTheme(), 0);
  const bool looping[] = {true, true, false, false, false, false, false};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(audio.IsThemeLooping(i), looping[i]) << i;
  // A bad index still gets a theme name, but it is not reported as looping.
  EXPECT_FALSE(audio.IsThemeLooping(-1));
}

TEST(SoundCatalogue, UnknownNameFindsNothingAndIsLoggedOncePerName) {
  testing_support::LogCapture log;
  const VDAAudio audio;
  // Three rounds repeat the same four misses, so twelve failed finds may leave only one line for
  // each name.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(audio.FindSound("scene_chnage"), audio::AudioData::kNotFound);
    EXPECT_EQ(audio.FindTheme("theme_none"), audio::AudioData::kNotFound);
    EXPECT_EQ(audio.FindSting(""), audio::AudioData::kNotFound);
    EXPECT_EQ(audio.FindLoop("loop_none"), audio::AudioData::kNotFound);
  }
  EXPECT_EQ(log.Count("scene_chnage"), 1);
  EXPECT_EQ(log.Count("theme_none"), 1);
  EXPECT_EQ(log.Count("No sting named ''"), 1);
  EXPECT_EQ(log.Count("loop_none"), 1);
}

}  // namespace

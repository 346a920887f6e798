// Play time: whole seconds written only when the frame-rate window closes, kept in the profile it was played in.
#include "game/shell/play_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/app/profile/game_rms.h"

namespace {

std::string StorePath() { return testing::TempDir() + "play_time_test.rms"; }

// A fresh store with two profiles; the second is current.
struct TwoProfiles {
  GameRMS store{StorePath()};
  TwoProfiles() {
    std::remove(StorePath().c_str());
    store.Load();
    EXPECT_TRUE(store.AddProfile("Ada", "english", "Here"));
    EXPECT_TRUE(store.AddProfile("Bo", "english", "There"));
  }
  ~TwoProfiles() { std::remove(StorePath().c_str()); }
  int ValueOf(int profile) const { return const_cast<GameRMS&>(store).ProfileAt(profile).values[kPlayTimeValue]; }
};

TEST(PlayTime, TheTotalIsWrittenInWholeSecondsOnlyWhenTheWindowCloses) {
  TwoProfiles t;
  t.store.SetInt(kPlayTimeValue, 100);
  PlayTimeCounter counter;
  counter.Start(&t.store);
  EXPECT_DOUBLE_EQ(counter.Seconds(), 100.0);
  // A run shorter than one window adds nothing to the profile.
  for (int i = 0; i < 50; ++i) counter.Count(&t.store, 0.0175f, false);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 100);
  EXPECT_NEAR(counter.Seconds(), 100.875, 1e-4);
  counter.Count(&t.store, 0.25f, true);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 101) << "truncated, not rounded";
  counter.Count(&t.store, 0.9f, true);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 102);
}

// Frame times that make a whole second in float sum a hair below it in double: still a second.
TEST(PlayTime, ASecondSummedFromFloatFramesIsAWholeSecond) {
  TwoProfiles t;
  t.store.SetInt(kPlayTimeValue, 0);
  PlayTimeCounter counter;
  counter.Start(&t.store);
  counter.Count(&t.store, 0.9f, false);
  counter.Count(&t.store, 0.1f, true);
  ASSERT_LT(counter.Seconds(), 1.0);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 1);
}

TEST(PlayTime, AChangeOfProfileReadsTheNewProfilesOwnTotal) {
  struct Case {
    const char* what;
    void (*change)(GameRMS&);
    int expectOld;  // profile 1's total after the change
  };
  const Case cases[] = {
      {"switch to the other profile", [](GameRMS& s) { s.SetProfile(0); }, 5},
      {"a new profile", [](GameRMS& s) { ASSERT_TRUE(s.AddProfile("Cy", "english", "Far")); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoProfiles t;
    t.store.ProfileAt(0).values[kPlayTimeValue] = 40;
    t.store.ProfileAt(1).values[kPlayTimeValue] = 5;
    PlayTimeCounter counter;
    counter.Start(&t.store);
    counter.Count(&t.store, 0.5f, false);
    c.change(t.store);
    const int now = t.store.GetCurrentProfile();
    const int before = t.store.GetInt(kPlayTimeValue);
    counter.Count(&t.store, 1.0f, true);
    EXPECT_EQ(t.ValueOf(1), c.expectOld) << "the old profile keeps its own total";
    EXPECT_EQ(t.store.GetInt(kPlayTimeValue), before + 1) << "profile " << now << " counts on from its own total";
  }
}

TEST(PlayTime, AProfileReplacedAtTheSameIndexIsANewProfile) {
  TwoProfiles t;
  t.store.ProfileAt(0).values[kPlayTimeValue] = 7;
  t.store.ProfileAt(1).values[kPlayTimeValue] = 3000;
  t.store.SetProfile(0);
  PlayTimeCounter counter;
  counter.Start(&t.store);
  // Deleting the current profile 0 moves "Bo" to index 0, which the player then picks.
  t.store.DeleteProfile(0);
  t.store.SetProfile(0);
  ASSERT_EQ(t.store.GetName(), "Bo");
  counter.Count(&t.store, 1.0f, true);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 3001);
}

TEST(PlayTime, WithoutAStoreOrProfileNothingIsWrittenAndBadTotalsCountFromNothing) {
  PlayTimeCounter counter;
  counter.Start(nullptr);
  counter.Count(nullptr, 2.0f, true);
  EXPECT_DOUBLE_EQ(counter.Seconds(), 2.0);

  std::remove(StorePath().c_str());
  GameRMS empty(StorePath());
  empty.Load();
  counter.Start(&empty);
  counter.Count(&empty, 2.0f, true);
  EXPECT_EQ(empty.GetInt(kPlayTimeValue), 0);
  std::remove(StorePath().c_str());

  TwoProfiles t;
  t.store.SetInt(kPlayTimeValue, -50);
  counter.Start(&t.store);
  counter.Count(&t.store, 1.5f, true);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 1);
  // Past the value's range the total stays at its largest.
  t.store.SetInt(kPlayTimeValue, 2147483647);
  counter.Start(&t.store);
  counter.Count(&t.store, 5.0f, true);
  EXPECT_EQ(t.store.GetInt(kPlayTimeValue), 2147483647);
}

}  // namespace

// Trophies: what loads, the award of each type, the dirty flag's gating of the pending trophy, and
// the statistics block's registration.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/base/timer/frame_timer.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/economy/trophies.h"
#include "tests/game/economy/economy_fakes.h"
#include "tests/support/content_fixture.h"

namespace {

using testing_support::FakeTrophyValues;

// Runs a trophy table against fakes for everything it reads: the stored value of each trophy, the
// statistics figures and the island's buildings. A stored value is 0 until the trophy is earned, 1
// once earned and 2 once announced. The Check calls move 0 to 1 and return whether they awarded
// something. GetPendingTrophy tests the statistic trophies when the dirty flag is set and returns
// an earned one that is not yet announced, or 0. The fake values and figures stay as a test leaves
// them between its steps.
class FakeFigures : public VDATrophyFigures {
 public:
  int32_t CurrentRevenue() const override { return revenue; }
  int32_t CurrentExpenses() const override { return expenses; }
  int32_t MapRevenue() const override { return mapRevenue; }
  int32_t MapExpenses() const override { return mapExpenses; }
  int32_t Population() const override { return population; }
  int32_t Pollution() const override { return pollution; }
  int32_t Fun() const override { return fun; }
  int32_t Refreshment() const override { return refreshment; }
  int32_t revenue = 0, expenses = 0, mapRevenue = 0, mapExpenses = 0;
  // Pollution starts high because its trophy is earned at 10 or less, so a default of 0 would
  // award it unasked.
  int32_t population = 0, pollution = 100, fun = -1, refreshment = 0;
};

// Answers by name first: "Cabin" gives the cabins whatever the type is, and other names give a
// count only for the type "hotel".
class FakeBuildings : public VDATrophyIsland {
 public:
  int CountBoughtBuildings() const override { return bought; }
  int CountFinishedBuildings(const std::string& name, const std::string& type) const override {
    return name == "Cabin" ? cabins : (type == "hotel" ? hotels : 0);
  }
  int bought = 0, cabins = 0, hotels = 0;
};

class TrophyTest : public testing_support::ContentTest {
 protected:
  TrophyTest() : ContentTest("trophies", 64, 64) {}
  // Both files are written before the trophies are created, since the table is read at creation.
  // The rows are out of id order and mix valid ones with faulty ones: ids outside the range, a
  // repeated id, thresholds that are no whole numbers, an unknown type and a plain string.
  void SetUp() override {
    ContentTest::SetUp();
    WriteFile("info/resources.lua", "Resources = { { Name = 'Gold' } }");
    WriteFile("info/trophies_data.lua",
              "Trophies = {"
              " { TrophyID = 9, Name = 'Wins', Type = 'wintrophies', Param = '3' },"
              " { TrophyID = 1, Name = 'Done', Type = 'levelcomplete', Param = 'Level_1' },"
              " { TrophyID = 2, Name = 'Crowd', Type = 'statistic', Condition = 'population', Param = '10' },"
              " { TrophyID = 3, Name = 'Clean', Type = 'Statistic', Condition = 'pollution', Param = '10' },"
              " { TrophyID = 4, Name = 'Rich', Type = 'statistic', Condition = 'funds', Param = 500 },"
              " { TrophyID = 5, Name = 'DayRev', Type = 'revenue', Condition = 'day', Param = '100' },"
              " { TrophyID = 6, Name = 'MapProfit', Type = 'profit', Condition = 'map', Param = '1000' },"
              " { TrophyID = 7, Name = 'FunRev', Type = 'revenue', Condition = 'fun', Param = '0' },"
              " { TrophyID = 8, Name = 'Score', Type = 'gamescore', Param = '5000' },"
              " { TrophyID = 10, Name = 'Builder', Type = 'buildings', Param = '3' },"
              " { TrophyID = 11, Name = 'Cabins', Type = 'building_name', Condition = 'Cabin', Param = '2' },"
              " { TrophyID = 12, Name = 'Hotels', Type = 'building_type', Condition = 'hotel', Param = '1' },"
              " { TrophyID = 12, Name = 'HotelsAgain', Type = 'building_type', Condition = 'hotel', Param = '1' },"
              " { TrophyID = 0, Name = 'Zero', Type = 'gamescore', Param = '1' },"
              " { TrophyID = 5000, Name = 'Far', Type = 'gamescore', Param = '1' },"
              " { TrophyID = 20, Name = 'Words', Type = 'gamescore', Param = 'lots' },"
              " { TrophyID = 21, Name = 'Half', Type = 'gamescore', Param = 2.5 },"
              " { TrophyID = 22, Name = 'Odd', Type = 'nonsense', Param = '1' }, 'x' }");
    trophies_ = std::make_unique<VDATrophies>();
    trophies_->SetValues(&values_);
    trophies_->SetStatistics(&figures_);
  }
  // The trophies point at the fake values and figures, which are declared later and so are
  // destroyed first. The reset ends the trophies while both still exist.
  void TearDown() override {
    trophies_.reset();
    DestroyResourceTables();
    ContentTest::TearDown();
  }
  VDATrophies& t() { return *trophies_; }

  std::unique_ptr<VDATrophies> trophies_;
  FakeTrophyValues values_;
  FakeFigures figures_;
};

TEST_F(TrophyTest, LoadingRefusesIdsOutsideTheProfileAndThresholdsThatAreNoNumbers) {
  std::vector<int> ids;
  for (const auto& r : t().Records()) ids.push_back(r->TrophyID);
  // Of the 19 entries 13 remain, sorted by id. The two with id 12 are both kept; the ones with ids
  // 0, 5000, 20, 21 and 22 and the string are dropped.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12}));
  EXPECT_EQ(t().FindTrophy(12)->Name, "HotelsAgain");  // the later of two equal ids comes first
  EXPECT_EQ(t().FindTrophy(4)->ParamValue, 500);         // a number written without quotes
  EXPECT_EQ(t().FindTrophy(3)->ConditionKind, kTrophyPollution);
  // A level trophy's Param is a level name, so it needs no number: the value stays 0 and the
  // record is kept.
  EXPECT_EQ(t().FindTrophy(1)->ParamValue, 0);
  EXPECT_EQ(log().Count("TrophyID 0 is not 1 to 1000"), 1);
  EXPECT_EQ(log().Count("TrophyID 5000 is not 1 to 1000"), 1);
  EXPECT_EQ(log().Count("Trophy 20: Param is not a whole number"), 1);
  EXPECT_EQ(log().Count("Trophy 21: Param is not a whole number"), 1);
  EXPECT_EQ(TrophyTypeFromString("BUILDING_TYPE"), kTrophyBuildingType);
  EXPECT_EQ(TrophyTypeToString(9), "invalid");
  EXPECT_EQ(TrophyStatisticFromString("Map"), kTrophyMap);
  EXPECT_EQ(TrophyStatisticFromString("weather"), kTrophyStatisticInvalid);
}

TEST_F(TrophyTest, EachTypeAwardsAtItsThreshold) {
  VDA_LEVEL_DATA level;
  FakeBuildings island;
  struct Step {
    const char* what;
    std::function<bool()> test;
    bool awarded;
    std::vector<int> earned;  // ids whose value is 1 afterwards, in the whole table
  };
  // Values and figures carry over, so the earned list only grows. A check returns true for a new
  // award only: the short map profit (1500 - 501 = 999) returns false, although the day revenue
  // still meets trophy 5. One more unit makes it 1000 and earns 6. The last step awards three ids
  // in one call.
  const std::vector<Step> steps = {
      {"another level", [&] { level.Name = "level_2"; return t().CheckLevelComplete(level); }, false, {}},
      {"its level, any case", [&] { level.Name = "LEVEL_1"; return t().CheckLevelComplete(level); }, true, {1}},
      {"day revenue short", [&] { figures_.revenue = 99; return t().CheckMoneyTrophies(); }, false, {1}},
      {"day revenue reached", [&] { figures_.revenue = 100; return t().CheckMoneyTrophies(); }, true, {1, 5}},
      {"map profit short", [&] { figures_.mapRevenue = 1500; figures_.mapExpenses = 501; return t().CheckMoneyTrophies(); }, false, {1, 5}},
      {"map profit reached", [&] { figures_.mapExpenses = 500; return t().CheckMoneyTrophies(); }, true, {1, 5, 6}},
      {"score short", [&] { return t().CheckGameScore(4999); }, false, {1, 5, 6}},
      {"score reached", [&] { return t().CheckGameScore(5000); }, true, {1, 5, 6, 8}},
      {"buildings short", [&] { island.bought = 2; island.cabins = 1; return t().CheckBuildingTrophies(island); }, false, {1, 5, 6, 8}},
      {"buildings reached", [&] { island.bought = 3; island.cabins = 2; island.hotels = 1; return t().CheckBuildingTrophies(island); }, true, {1, 5, 6, 8, 10, 11, 12}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(s.test(), s.awarded);
    std::vector<int> earned;
    // Covers ids outside the tested type as well. Trophy 9 asks for three awards and stays
    // unearned here, because only CheckWinTrophies tests it.
    for (int id = 1; id <= 12; ++id)
      if (values_.ById(id) == 1) earned.push_back(id);
    EXPECT_EQ(earned, s.earned);
  }
  // "fun" is no money condition: never earned.
  EXPECT_EQ(values_.ById(7), 0);
}

TEST_F(TrophyTest, StatisticTrophiesWaitForTheDirtyFlag) {
  // The "funds" condition reads the gold in the global resource store, not the figures block. 500
  // is exactly the threshold.
  GetResource().SetResourceC("Gold", 500);
  figures_.population = 10;  // earned at 10 or more
  figures_.pollution = 11;   // earned at 10 or less
  EXPECT_TRUE(t().IsDirty());  // set at creation
  // One call tests all the statistic trophies but returns one id: 2 and 4 are both earned here,
  // and 2 is reported.
  EXPECT_EQ(t().GetPendingTrophy(), 2);
  EXPECT_EQ(values_.ById(4), 1);  // funds of 500
  EXPECT_EQ(values_.ById(3), 0);
  EXPECT_FALSE(t().IsDirty());
  figures_.pollution = 10;
  // Trophies 2 and 4 are still earned and not announced, yet the result is 0: a clear flag skips
  // the pending search as well as the tests.
  EXPECT_EQ(t().GetPendingTrophy(), 0);  // no counter changed since: not looked at
  EXPECT_EQ(values_.ById(3), 0);
  EXPECT_EQ(t().GetPendingTrophy(false), 2);  // the level end asks regardless of the flag
  EXPECT_FALSE(t().IsDirty());
  t().SetDirty();
  EXPECT_EQ(t().GetPendingTrophy(), 2);
  EXPECT_EQ(values_.ById(3), 1);
  // Announced trophies are never pending again nor awarded again.
  values_.Set(1, 2);
  // Set takes a slot counted from 0 while ById takes the id, so slots 1 to 3 are trophies 2 to 4.
  values_.Set(2, 2);
  values_.Set(3, 2);
  t().SetDirty();
  EXPECT_EQ(t().GetPendingTrophy(), 0);
  EXPECT_EQ(values_.ById(2), 2);
  EXPECT_EQ(values_.ById(3), 2);
  // Without a profile every value reads -1: nothing is awarded or pending.
  values_.profile = false;
  t().SetDirty();
  EXPECT_EQ(t().GetPendingTrophy(), 0);
  // The score is far above 5000, but an award needs a stored value of 0 and this one reads -1.
  EXPECT_FALSE(t().CheckGameScore(99999));
}

TEST_F(TrophyTest, WinTrophiesFollowTheNthAward) {
  for (int awarded = 1; awarded <= 3; ++awarded) {
    // Earned and announced both count as an award, so the value 2 counts in the same way as the
    // 1s.
    values_.Set(awarded + 4, awarded == 1 ? 2 : 1);  // ids 5, 6, 7 earned one by one (one announced)
    EXPECT_EQ(t().CheckWinTrophies(), awarded == 3) << awarded;
    EXPECT_EQ(values_.ById(9), awarded == 3 ? 1 : 0) << awarded;
  }
  // Trophy 9 already holds 1, so the same three awards do not earn it again.
  EXPECT_FALSE(t().CheckWinTrophies());  // once
}

// A popup that went with its island at once was not seen: its trophy is pending again. One that
// stood the time asked for (here a second), or one the trophy screen has shown since, is not.
TEST_F(TrophyTest, AnAnnouncementIsTakenBackOnlyWhileItCanNotHaveBeenSeen) {
  util::FrameTimer& clock = util::FrameTimer::Instance();
  // The clock is shared by the whole process, so its time is put back at the end for the tests
  // that follow.
  const double saved = clock.totalTime;
  // The limit is one second: 0.9 is still too short to have been seen, while exactly 1.0 is
  // enough. In the last row no time has passed, but the value has moved on from 2 to 3, so there
  // is nothing to take back.
  const struct {
    double after;
    int valueThen;
    bool takenBack;
  } cases[] = {{0.0, 2, true}, {0.9, 2, true}, {1.0, 2, false}, {5.0, 2, false}, {0.0, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    values_.Set(1, 2);
    clock.totalTime = 100.0;
    // The time of the announcement is taken from the clock now, so the clock has to be set first.
    t().NoteAnnounced(2);
    values_.Set(1, c.valueThen);
    clock.totalTime = 100.0 + c.after;
    // With the flag clear, the pending result further down can only be 2 if the recall has set the
    // flag again.
    t().GetPendingTrophy();  // the dirty flag cleared
    EXPECT_EQ(t().RecallUnseenAnnouncement(1.0), c.takenBack);
    // Taking back returns the value from 2 to 1, earned but not announced. Otherwise the value
    // stays as it was, including the 3.
    EXPECT_EQ(values_.ById(2), c.takenBack ? 1 : c.valueThen);
    EXPECT_EQ(t().GetPendingTrophy(), c.takenBack ? 2 : 0) << "the next island asks only when dirty";
    EXPECT_FALSE(t().RecallUnseenAnnouncement(1.0)) << "taken back once at most";
  }
  clock.totalTime = saved;
}

TEST_F(TrophyTest, OnlyTheRegisteredBlockClearsItsRegistration) {
  FakeFigures other;
  // Clearing names the block that is going away, so a block that was already replaced can't
  // unregister the one in use.
  t().ClearStatistics(&other);
  EXPECT_EQ(t().Statistics(), &figures_);
  t().ClearStatistics(&figures_);
  EXPECT_EQ(t().Statistics(), nullptr);
  // Well above the 100 that trophy 5 asks for, so only the missing block can explain the false.
  figures_.revenue = 1000000;
  EXPECT_FALSE(t().CheckMoneyTrophies());  // without a block: not tested
  figures_.population = 99;
  t().SetDirty();
  // A population of 99 would earn trophy 2. Without a block it is not awarded, even though the
  // flag is set.
  EXPECT_EQ(t().GetPendingTrophy(), 0);
}

}  // namespace

// Blueprints (ownership, research, saved states) and upgrades (learning by name, forgetting on restore).
#include <gtest/gtest.h>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/consultants.h"
#include "game/economy/upgrades.h"
#include "game/economy/resources.h"
#include "tests/game/economy/economy_fakes.h"
#include "tests/support/content_fixture.h"

namespace {

using testing_support::EconomyRecorder;
using testing_support::FakeIsland;

// Writes its tables in SetUp, before a test body first asks for the shared blueprints or upgrades,
// and destroys those shared tables afterwards so that the next test starts from its own files.
// gtest builds a new fixture for each test, so the recorder also starts empty.
class ResearchTest : public testing_support::ContentTest {
 protected:
  ResearchTest() : ContentTest("research", 64, 64) {}
  void SetUp() override {
    ContentTest::SetUp();
    // Of these eight entries four survive: Hotel, Pool, Statue and Beach. In Lua 0/0 is NaN, which
    // is how Statue gets a research time that is not finite.
    WriteFile("info/blueprints_data.lua",
              "Blueprints = {"
              " { Name = 'Hotel', Cost = 100, MinLevel = 3, ResearchTime = 1 },"
              " { Name = 'Pool', Cost = 50, MinLevel = 5, ResearchTime = 2.5 },"
              " { Name = 'Cafe', Cost = 0, MinLevel = 9 },"  // no cost: no blueprint
              " { Cost = 10 }, 'not a table',"
              " { Name = 'HOTEL', Cost = 999, MinLevel = 1 },"  // the first of two equal names stays
              " { Name = 'Statue', Cost = 5, MinLevel = 4, ResearchTime = 0/0 },"
              " { Name = 'Beach', Cost = 5, MinLevel = 4, ResearchTime = 60 } }");
    // Desc differs from Name in case, so a test can tell which of the two a notice carries.
    WriteFile("info/buildings.lua",
              "Buildings = { { Name = 'Hotel', Desc = 'HOTEL', Type = 'hotel' }, { Name = 'Pool', Desc = 'POOL', Type = 'attraction' } }");
    WriteFile("info/building_sprites.lua", "BuildingSprites = { { Name = 'Hotel', BaseSprite = 'hotel.png', Icon = 'hotel_icon.png' } }");
  }
  void TearDown() override {
    DestroyBlueprints();
    DestroyUpgrades();
    DestroyBuildingSprites();
    DestroyBuildingData();
    ContentTest::TearDown();
  }
  EconomyRecorder sinks;
};

// Covers each reason for dropping an entry, and the answers for a name that has no record: level 0
// and time 0.
TEST_F(ResearchTest, LoadingKeepsOnlyCostedNamedFirstRecords) {
  VDABlueprints& b = GetBlueprints();
  ASSERT_EQ(b.Records().size(), 4u);
  // The cost of 100 rather than 999 shows that the later HOTEL did not replace the first record,
  // and the lower-case query that lookup ignores case.
  EXPECT_EQ(b.GetCost("hotel"), 100);
  EXPECT_EQ(b.Find("Cafe"), nullptr);
  EXPECT_FLOAT_EQ(b.GetResearchTime("Statue"), 1.0f);  // NaN never completes: the default instead
  EXPECT_EQ(log().Count("Statue: ResearchTime is not a finite number"), 1);
  EXPECT_EQ(b.GetLevel("Nothing"), 0);
  EXPECT_FLOAT_EQ(b.GetResearchTime("Nothing"), 0.0f);
}

// A building counts as owned if its blueprint was set owned, if its MinLevel is strictly below the
// given level, or if it has no blueprint record. Level -1 rules out the second way, which is why
// later tests pass it to ask about ownership alone.
TEST_F(ResearchTest, IsOwnedByRecordStateAndLevel) {
  VDABlueprints& b = GetBlueprints();
  b.SetOwned("Beach");
  struct Case {
    const char* name;
    int level;
    bool owned;
  } const cases[] = {
      {"Hotel", 5, true},    // MinLevel 3 below 5
      {"Hotel", 3, false},   // not below
      {"Hotel", -1, false},  // ownership alone
      {"Pool", 5, false},    {"Pool", 6, true},   {"Pool", -1, false},
      {"Cafe", -1, true},    // no blueprint: buildable
      {"Nobody", 0, true},   {"beach", -1, true}, {"POOL", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(b.IsOwned(c.name, c.level), c.owned) << c.name << " at " << c.level;
}

TEST_F(ResearchTest, AMissingFileMakesEveryBuildingBuildable) {
  // A separate object, because the shared table reads the file the fixture wrote.
  VDABlueprints b("info/none.lua");
  EXPECT_TRUE(b.Records().empty());
  EXPECT_TRUE(b.IsOwned("Hotel", -1));
  EXPECT_EQ(log().Count("Unable to load Script from info/none.lua"), 1);
}

// Of the four SetResearching calls only the first starts anything: the second repeats it in
// another case, the third names an owned blueprint and the fourth an unknown one. Hence a single
// start sound.
TEST_F(ResearchTest, ResearchStartsOnceAndResetsFollowTheLevel) {
  VDABlueprints& b = GetBlueprints();
  b.SetResearching("Hotel");
  b.SetResearching("hotel");
  b.SetOwned("Beach");
  b.SetResearching("Beach");  // owned: nothing, no sound
  b.SetResearching("Nobody");
  EXPECT_EQ(sinks.SoundCount(econ::kSoundBlueprintStart), 1);
  EXPECT_TRUE(b.IsResearching("Hotel"));
  EXPECT_FALSE(b.IsResearching("Beach"));
  float f = -1.0f;
  EXPECT_TRUE(b.GetResearchProgress("Hotel", &f));
  EXPECT_FLOAT_EQ(f, 0.0f);
  // False means that the blueprint is not being researched; a research that has just begun returns
  // true with progress 0.
  EXPECT_FALSE(b.GetResearchProgress("Pool", &f));
  b.SetOwned("Pool");
  // The reset includes the given level itself, so MinLevel 4 is cleared and MinLevel 3 is not.
  b.ResetFromLevel(4);  // Pool (5) and Beach (4) back; Hotel (3) keeps its research
  EXPECT_FALSE(b.IsOwned("Pool", -1));
  EXPECT_FALSE(b.IsOwned("Beach", -1));
  EXPECT_TRUE(b.IsResearching("Hotel"));
  b.ResetAll();
  EXPECT_FALSE(b.IsResearching("Hotel"));
}

// Twelve frames of 0.25 s make 3 s. Hotel needs 1 / 0.25 = 4 frames and Pool 2.5 / 0.25 = 10,
// while Beach reaches only 3 of its 60 s. A quarter is exact in binary floating point, so the sums
// carry no rounding error and the completion frames are exact.
TEST_F(ResearchTest, ResearchRunsToCompletionUnderAFixedFrameTime) {
  VDABlueprints& b = GetBlueprints();
  FakeIsland island;
  b.SetResearching("Hotel");  // 1 s
  b.SetResearching("Pool");   // 2.5 s
  b.SetResearching("Beach");  // 60 s
  int frames = 0;
  std::vector<int> completedAt;
  while (frames < 12) {
    ++frames;
    // UpdateResearch returns how many blueprints finished in this call, so only frames with a
    // completion are noted.
    if (b.UpdateResearch(0.25f, &island) > 0) completedAt.push_back(frames);
  }
  EXPECT_EQ(completedAt, (std::vector<int>{4, 10}));
  EXPECT_EQ(island.completed, (std::vector<std::string>{"Hotel", "Pool"}));
  EXPECT_EQ(island.Count("BLUEPRINT_COMPLETE_P"), 2);
  // The notice carries the Desc from buildings.lua, not the blueprint's Name, and its icon comes
  // from building_sprites.lua.
  EXPECT_EQ(island.notices[0].param, "HOTEL");
  EXPECT_EQ(island.notices[0].icon, "hotel_icon.png");
  EXPECT_EQ(island.notices[0].kind, "info");
  EXPECT_EQ(sinks.ScriptCount("RefreshSelectBuildingUI(false)"), 2);  // once per frame with completions
  EXPECT_EQ(sinks.SoundCount(econ::kSoundBlueprintDone), 2);
  EXPECT_TRUE(b.IsOwned("Pool", -1));
  EXPECT_FALSE(b.IsResearching("Pool"));
  // The island is told a fraction from 0 to 1, the same figure GetResearchProgress gives.
  EXPECT_NEAR(island.progress["Beach"], 3.0f / 60.0f, 1e-6);
  float f = 0.0f;
  ASSERT_TRUE(b.GetResearchProgress("Beach", &f));
  EXPECT_NEAR(f, 0.05f, 1e-6);
  // A broken frame time moves nothing; without an island the research still advances.
  b.UpdateResearch(std::numeric_limits<float>::quiet_NaN(), &island);
  b.UpdateResearch(std::numeric_limits<float>::infinity(), nullptr);
  ASSERT_TRUE(b.GetResearchProgress("Beach", &f));
  EXPECT_NEAR(f, 0.05f, 1e-6);
  // Beach stands at 3 s, so 57 more bring it to exactly 60: reaching the time is enough to
  // complete. The UI refresh still runs without an island, which makes it the third.
  EXPECT_EQ(b.UpdateResearch(57.0f, nullptr), 1);
  EXPECT_EQ(sinks.ScriptCount("RefreshSelectBuildingUI(false)"), 3);
}

// Adds an upgrades table to the blueprint content. The base SetUp has to run first because it
// prepares the folder, and the inherited TearDown already destroys the upgrades.
class UpgradeTest : public ResearchTest {
 protected:
  void SetUp() override {
    ResearchTest::SetUp();
    WriteFile("info/upgrades_data.lua",
              "Upgrades = {"
              " { Name = 'FastHands', Type = 'action', Condition1 = 'Workshop', Value1 = 2 },"
              " { Name = 'Gaps', Type = 'Critter', Condition1 = 'a', Value1 = 1, Condition3 = 'c', Value3 = 3 },"
              " { Name = 'BadType', Type = 'magic', Condition1 = 'x' },"
              " { Name = 'NoCondition', Type = 'demand' },"
              " { Name = 'NanValue', Type = 'production', Condition1 = 'x', Value1 = 0/0 } }");
  }
};

// AddUpgrade returns true for an upgrade that is known afterwards, whether or not this call
// learned it. Entries with an unknown type or no condition are refused without a warning; only a
// name missing from the table logs any.
TEST_F(UpgradeTest, AddUpgradeLearnsValidEntriesOnce) {
  VDAUpgrades& u = GetUpgrades();
  struct Case {
    const char* name;
    bool learned;
    int warnings;  // new warning lines
  } const cases[] = {
      {"FastHands", true, 0},    {"fasthands", true, 0},  // already learned, any case
      {"Missing", false, 2},                              // the holder's and the table's
      {"BadType", false, 0},     {"NoCondition", false, 0},
      {"Gaps", true, 0},         {"NanValue", true, 0},
  };
  for (const Case& c : cases) {
    // The log grows over the whole test, so each case is measured by the difference.
    const int before = log().Count("MSG_WARNING");
    EXPECT_EQ(u.AddUpgrade(c.name), c.learned) << c.name;
    EXPECT_EQ(log().Count("MSG_WARNING") - before, c.warnings) << c.name;
  }
  EXPECT_EQ(log().Count("Unable to load upgrade: Invalid table entry for Missing"), 1);
  // Learned upgrades keep the order of learning: FastHands at 0, Gaps at 1, NanValue at 2. The
  // repeated "fasthands" added nothing.
  ASSERT_EQ(u.Learned().size(), 3u);
  EXPECT_EQ(u.Learned()[1]->Condition[0], "a");
  // Gaps has no Condition2, so its Condition3 'c' and Value3 are never taken over.
  EXPECT_EQ(u.Learned()[1]->Condition[2], "");  // stops at the first empty condition
  EXPECT_FLOAT_EQ(u.Learned()[1]->Value[2], 0.0f);
  // A NaN value is stored as 0 and does not stop the upgrade from being learned.
  EXPECT_FLOAT_EQ(u.Learned()[2]->Value[0], 0.0f);
  EXPECT_TRUE(u.IsUpgradeAvailable("GAPS"));
  EXPECT_FALSE(u.IsUpgradeAvailable("BadType"));
  EXPECT_EQ(ParseUpgradeType("Sprinkler"), 3);
  // The two conversions do not mirror each other here: the text "invalid" parses to 7, while 6 is
  // already written as "invalid".
  EXPECT_EQ(ParseUpgradeType("invalid"), 7);
  EXPECT_EQ(UpgradeTypeToString(5), "production");
  EXPECT_EQ(UpgradeTypeToString(6), "invalid");
  u.ResetAll();
  EXPECT_FALSE(u.IsUpgradeAvailable("FastHands"));
}

}  // namespace

namespace {

// Runs the bound calls from Lua and reads the results back as globals, so apart from b the
// script's variables must not be declared local.
TEST_F(UpgradeTest, ScriptsReachBothTablesAndARegisteredStateIsLeftAlone) {
  script::StatePtr state = script::CreateState();
  ASSERT_TRUE(state);
  lua_State* L = state->GetCState();
  VDABlueprints::Register(L);
  VDAUpgrades::Register(L);
  VDABlueprints::Register(L);  // luabind refuses a class twice: the second registration does nothing
  VDAUpgrades::Register(L);
  std::string error;
  // The three IsOwned calls pass an ordinary level, NaN and a number far beyond 32 bits, the cases
  // in which converting a Lua number to an int needs care.
  ASSERT_EQ(state->RunString("local b = GetBlueprints()\n"
                             "b:SetResearching('Hotel')\n"
                             "owned = { b:IsOwned('Hotel', 5), b:IsOwned('Hotel', 0/0), b:IsOwned('Hotel', 1e300) }\n"
                             "researching = b:IsResearching('HOTEL')\n"
                             "cost, level = b:GetCost('Pool'), b:GetLevel('Pool')\n"
                             "learned = GetUpgrades():AddUpgrade('FastHands')\n"
                             "available = GetUpgrades():IsUpgradeAvailable('fasthands')",
                             &error),
            luakit::RunResult::Ok)
      << error;
  // Positions count from 1, as in Lua. Hotel is owned at level 5 through its MinLevel of 3, even
  // though the script has just put it under research.
  const luakit::Object owned = state->GetGlobal("owned");
  // A level that is no number counts as 0: ownership and MinLevel below 0, so not owned; a level
  // past the 32-bit range stands at its top, above any MinLevel.
  EXPECT_TRUE(owned.GetByIndex(1).GetBoolean());
  EXPECT_FALSE(owned.GetByIndex(2).GetBoolean());
  EXPECT_TRUE(owned.GetByIndex(3).GetBoolean());
  EXPECT_TRUE(state->GetGlobal("researching").GetBoolean());
  EXPECT_EQ(state->GetGlobal("cost").GetNumber(), 50);
  EXPECT_EQ(state->GetGlobal("level").GetNumber(), 5);
  EXPECT_TRUE(state->GetGlobal("learned").GetBoolean());
  EXPECT_TRUE(state->GetGlobal("available").GetBoolean());
}

}  // namespace

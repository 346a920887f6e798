// Tuning constants: names, typed reads of the cells, loading rules and the bad files that must only log.
#include "game/shell/constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

// Checks how a constants file written in Lua becomes typed cells. Most tests write a small file
// into the fixture's content folder, load it into a local VDAConstants and compare the cells and
// the captured log. The last test goes through the shared instance of GetConstant instead, and so
// has to destroy it before and after.
class ConstantsTest : public testing_support::ContentTest {
 protected:
  ConstantsTest() : ContentTest("constants", 64, 64) {}
};

TEST_F(ConstantsTest, KeyNamesAndFloatKeysFollowTheTable) {
  EXPECT_EQ(VDAConstants::KeyFromName("timeunit"), kTimeUnit);
  EXPECT_EQ(VDAConstants::KeyFromName("JUNGLEREGROWMINLEVEL"), kJungleRegrowMinLevel);
  EXPECT_EQ(VDAConstants::KeyFromName("invalid"), kInvalidConstant);
  EXPECT_EQ(VDAConstants::KeyFromName("nothing"), kInvalidConstant);
  EXPECT_STREQ(VDAConstants::KeyName(kWasteRate), "WasteRate");
  EXPECT_STREQ(VDAConstants::KeyName(42), "invalid");
  EXPECT_STREQ(VDAConstants::KeyName(-1), "invalid");
  int floats = 0;
  for (int key = 0; key < VDAConstants::kCellCount; ++key) {
    // Keys 0 to 41 must survive the trip to a name and back. From 42 on the name is "invalid",
    // which turns into kInvalidConstant and not into the key.
    EXPECT_EQ(VDAConstants::KeyFromName(VDAConstants::KeyName(key)), key < 42 ? key : kInvalidConstant);
    // The bool adds 1 for each float key, so the sum is the number of float cells. A new float
    // constant changes the 9 expected below.
    floats += VDAConstants::IsFloatKey(key);
  }
  EXPECT_EQ(floats, 9);
  EXPECT_TRUE(VDAConstants::IsFloatKey(kHungerRate));
  EXPECT_FALSE(VDAConstants::IsFloatKey(kHungerThreshold));
}

TEST_F(ConstantsTest, LoadsTypedCellsLaterEntriesWinAndUnknownsReadZero) {
  // The list mixes good entries with a repeated name, the reserved name 'invalid' and a plain
  // string; the bad ones must not stop the entries after them, which is why DayUnits stands last.
  WriteFile("c.lua",
            "Constants = { { Name = 'timeunit', Value = 12 }, { Name = 'HungerRate', Value = 0.25 },"
            " { Name = 'RoadCost', Value = 5 }, { Name = 'RoadCost', Value = 7 }, { Name = 'invalid', Value = 9 },"
            " 'not a table', { Name = 'DayUnits', Value = 3.9 } }");
  VDAConstants c;
  ASSERT_TRUE(c.Load("c.lua"));
  EXPECT_EQ(c.GetInt("TimeUnit"), 12);
  EXPECT_EQ(c.GetInt("RoadCost"), 7);
  EXPECT_EQ(c.GetInt("DayUnits"), 3);  // whole numbers toward zero
  // The file gives 'invalid' the value 9, yet it reads 0 just like a name that does not exist.
  EXPECT_EQ(c.GetInt("invalid"), 0);
  EXPECT_EQ(c.GetInt("NoSuchKey"), 0);
  EXPECT_FLOAT_EQ(c.GetFloat("HungerRate"), 0.25f);
  const float rate = 0.25f;
  int32_t bits = 0;
  // Copying the bytes gets the bit pattern without breaking the aliasing rules. For 0.25f it is
  // 0x3E800000, so the integer read gives 1048576000, where a conversion would give 0.
  std::memcpy(&bits, &rate, sizeof bits);
  EXPECT_EQ(c.GetInt("HungerRate"), bits);  // the same 32 bits, not a rounded value

  // A second file overwrites only what it names.
  WriteFile("d.lua", "Constants = { { Name = 'RoadCost', Value = 1 } }");
  // Loading does not clear the cells first: RoadCost goes from 7 to 1 while TimeUnit keeps its 12.
  ASSERT_TRUE(c.Load("d.lua"));
  EXPECT_EQ(c.GetInt("RoadCost"), 1);
  EXPECT_EQ(c.GetInt("TimeUnit"), 12);
}

TEST_F(ConstantsTest, BadFilesLogOneLineEachAndLeaveZeros) {
  struct Case {
    const char* text;  // null: no file
    const char* logged;
    // The result of Load tells only whether the file could be read and run. A file that runs but
    // holds wrong content still returns true, and the fault shows in the log alone.
    bool loads;
  };
  const Case cases[] = {
      {nullptr, "Unable to load constants from file", false},
      {"Constants = {", "Unable to load constants from file", false},
      {"Constants = 5", "has no table Constants", true},
      {"Constants = { { Name = 'RoadCost', Value = 'five' } }", "RoadCost has no number Value", true},
      {"Constants = { { Name = 'Nope', Value = 1 } }", "unknown constant 'Nope'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    if (c.text) WriteFile("bad.lua", c.text);
    // Cleared for each case, so the count of 1 below cannot include a line from the case before.
    log().Clear();
    VDAConstants k;
    EXPECT_EQ(k.Load(c.text ? "bad.lua" : "missing.lua"), c.loads);
    EXPECT_EQ(log().Count(c.logged), 1) << log().All();
    // Every cell is read as an integer, float keys included, so a cell passes only if all its bits
    // are zero.
    for (int key = 0; key < VDAConstants::kCellCount; ++key) EXPECT_EQ(k.Int(static_cast<VDAConstantKey>(key)), 0);
  }
}

// Each tourist searches twice its walking range around it: only a range whose double no 32-bit
// figure holds is brought back, to the largest one that does, with a line. Any other value, a
// negative one or one far past the island's edges, is kept as written, without a line.
TEST_F(ConstantsTest, OnlyAWalkingRangeWhoseDoubleOverflowsIsBroughtBack) {
  // This is 2^30 - 1. Doubled it gives 2147483646, which fits in 32 bits, while 2^30 doubled gives
  // 2147483648, one more than the largest int32_t.
  constexpr int32_t kLargest = 1073741823;
  struct Case {
    const char* value;
    int32_t read;
    bool logged;
  };
  // The values are Lua expressions, pasted unquoted into the file, so -1/0 arrives as minus
  // infinity. The bounds are symmetric: -2^30 is moved by one to -kLargest and logged, while
  // -(2^30 - 1) stays without a line.
  const Case cases[] = {{"2^31", kLargest, true},     {"1e308", kLargest, true},   {"2^30", kLargest, true},
                        {"2^30 - 1", kLargest, false}, {"101", 101, false},         {"100", 100, false},
                        {"12", 12, false},             {"0", 0, false},             {"-1", -1, false},
                        {"-5000", -5000, false},       {"-(2^30 - 1)", -kLargest, false},
                        {"-2^30", -kLargest, true},    {"-1/0", -kLargest, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WriteFile("w.lua", std::string("Constants = { { Name = 'WalkingRange', Value = ") + c.value + " } }");
    log().Clear();
    VDAConstants k;
    ASSERT_TRUE(k.Load("w.lua"));
    EXPECT_EQ(k.Int(kWalkingRange), c.read);
    EXPECT_EQ(log().Count("WalkingRange"), c.logged ? 1 : 0) << log().All();
  }
}

TEST_F(ConstantsTest, SampleFileSetsEveryKeyWithoutAWarning) {
  const std::string sample = testing_support::SampleFile("info/constants.lua");
  ASSERT_FALSE(sample.empty());
  WriteFile("info/constants.lua", sample);
  // The shared instance may already exist with other content; destroying it makes GetConstant
  // build it again from the file just written.
  DestroyConstants();
  const VDAConstants& c = GetConstant();
  // This has to follow GetConstant, since the load that could warn happens there.
  EXPECT_FALSE(log().Contains("MSG_WARNING")) << log().All();
  EXPECT_GT(c.Int(kTimeUnit), 0);
  EXPECT_GT(c.Int(kDayUnits), 0);
  EXPECT_GT(c.Int(kDissatisfactionThreshold), 0);
  for (VDAConstantKey key : {kNeedsMinLevel, kDissatisfactionMinLevel, kWasteMinLevel, kPollutionMinLevel,
                             kPrimeLandMinLevel, kEcoLandMinLevel, kDecorBonusMinLevel})
    EXPECT_EQ(c.Int(key), 0) << VDAConstants::KeyName(key);
  EXPECT_GT(c.Int(kJungleRegrowMinLevel), 10);
  // Leaves no shared instance holding the sample values for later tests.
  DestroyConstants();
}

}  // namespace

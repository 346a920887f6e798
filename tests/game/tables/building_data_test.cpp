// Building records: defaults, duplicates, load-time clamps, look-ups and chain walks (a cycle included).
#include "game/tables/building_data.h"

#include <gtest/gtest.h>

#include "game/tables/building_types.h"
#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

// Writes Lua tables into the fixture's content, loads them as VDABuildingData and checks both the
// records and the log. Load-time rules come first (defaults, clamps, cycle reports), then the
// look-ups that walk BuildReq from an upgrade down to its root. Further tests cover the count
// limit, stores left empty, the sample table and scripts that run too long or print too much. The
// log is shared through a whole test, so its counts add up until a test clears it.
class BuildingDataTest : public testing_support::ContentTest {
 protected:
  BuildingDataTest() : ContentTest("building_data", 64, 64) {}
  VDABuildingData Load(const std::string& text) {
    WriteFile("b.lua", text);
    return VDABuildingData("b.lua");
  }
};

// The nameless entry and the bare 7 are skipped, but both twins stay in Records, which makes
// three. A look-up by name ignores case and gives the first twin, while CollectByType still
// returns both.
TEST_F(BuildingDataTest, DefaultsDuplicatesAndEmptyNames) {
  WriteFile("b.lua",
            "Buildings = { { Name = 'Plain' }, { Desc = 'nameless' }, 7,"
            " { Name = 'Twin', Type = 'cabin', Desc = 'first' }, { Name = 'twin', Type = 'cabin', Desc = 'second' } }");
  const VDABuildingData data("b.lua");
  ASSERT_EQ(data.Records().size(), 3u);
  const VDA_BUILDING_DATA* p = data.Find("PLAIN");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Type, "invalid");
  EXPECT_EQ(BuildingTypeFromString(p->Type), kBuildingInvalid);
  EXPECT_EQ(p->BuildTime, -1);
  EXPECT_EQ(p->MaxCount, -1);
  EXPECT_EQ(p->StaffType, "none");
  EXPECT_EQ(p->DemolishCost, 0);
  EXPECT_FALSE(p->WalkOn);
  EXPECT_FLOAT_EQ(p->CustomData1, 0.0f);
  EXPECT_EQ(data.GetDesc("twin"), "first");
  std::vector<const VDA_BUILDING_DATA*> cabins;
  EXPECT_EQ(data.CollectByType("CABIN", cabins), 2);
  EXPECT_EQ(log().Count("listed twice"), 1);
  // An unknown name gives an empty string or zero, so callers need no check of their own.
  EXPECT_EQ(data.GetDesc("nobody"), "");
  EXPECT_EQ(data.GetMaxWorkers("nobody"), 0);
}

// Each of the five values is out of range and costs one warning: 1e6 workers become 16, a
// StaffArea of 4000 becomes 75, and the NaN from 0/0 and the infinity from 1/0 both become 0.
TEST_F(BuildingDataTest, ValuesThatDriveLoopsAreClampedAtLoad) {
  WriteFile("b.lua",
            "Buildings = { { Name = 'Huge', MaxWorkers = 1e6, IsDecor = -3, StaffArea = 4000,"
            " CustomData1 = 0/0, CustomData2 = 1/0 } }");
  const VDABuildingData data("b.lua");
  const VDA_BUILDING_DATA* r = data.Find("Huge");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->MaxWorkers, 16);
  EXPECT_EQ(r->IsDecor, 0);
  EXPECT_EQ(r->StaffArea, 75);
  EXPECT_FLOAT_EQ(r->CustomData1, 0.0f);
  EXPECT_FLOAT_EQ(r->CustomData2, 0.0f);
  EXPECT_EQ(log().Count("MSG_WARNING"), 5) << log().All();
}

TEST_F(BuildingDataTest, ChainWalksAndLevelGates) {
  WriteFile("b.lua",
            "Buildings = {"
            " { Name = 'Cabin', BuildTime = 8, BuildRes1 = 'Wood', BuildCount1 = 3, BuildRes2 = 'gold', BuildCount2 = 50 },"
            " { Name = 'Cabin2', BuildReq = 'Cabin', MinLevel = 2, BuildTime = 8 },"
            " { Name = 'Cabin3', BuildReq = 'cabin2', MinLevel = 4, BuildTime = 8 },"
            " { Name = 'CabinB', BuildReq = 'Cabin', MinLevel = 1 },"
            " { Name = 'Locked', MinLevel = 3, BuildTime = 5 },"
            " { Name = 'Never', DemolishCost = -1, BuildTime = 5 },"
            " { Name = 'Orphan', BuildReq = 'Missing' } }");
  const VDABuildingData data("b.lua");
  struct Walk {
    const char* name;
    const char* root;
    int depth;
  };
  // Cabin3 needs cabin2, which needs Cabin, so its depth is 2 and its root Cabin. A walk may end
  // on a name without a record: Orphan gives Missing at depth 1, and an unknown name is its own
  // root at depth 0.
  for (const Walk& w : {Walk{"Cabin3", "Cabin", 2}, Walk{"cabin2", "Cabin", 1}, Walk{"Cabin", "Cabin", 0},
                        Walk{"Orphan", "Missing", 1}, Walk{"Unknown", "Unknown", 0}}) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(data.GetRootName(w.name), w.root);
    EXPECT_EQ(data.GetUpgradeDepth(w.name), w.depth);
  }
  // The first argument is the building sought, the second the one whose chain is walked down, so
  // swapping them changes the answer.
  EXPECT_TRUE(data.IsSameOrUpgradeOf("Cabin", "Cabin3"));
  EXPECT_TRUE(data.IsSameOrUpgradeOf("CABIN2", "Cabin3"));
  EXPECT_FALSE(data.IsSameOrUpgradeOf("Cabin3", "Cabin"));
  // The gold price is found by resource name in either slot, ignoring case: here it is the 50 of
  // the second slot, and the wood is left out.
  EXPECT_EQ(data.GetGoldCost("Cabin"), 50);
  // The first record upgrading Cabin decides, even when a later one needs a lower level.
  struct Up {
    int level;
    const char* upgrade;
  };
  // Levels 0 and -1 switch the level gate off. At level 1 Cabin2 is still locked by its MinLevel
  // of 2, and the answer is empty although CabinB would be open.
  for (const Up& u : {Up{0, "Cabin2"}, Up{-1, "Cabin2"}, Up{1, ""}, Up{2, "Cabin2"}, Up{3, "Cabin2"}})
    EXPECT_EQ(data.GetUpgradeName("cabin", u.level), u.upgrade) << u.level;
  EXPECT_EQ(data.GetUpgradeName("Cabin3", 0), "");
  struct Buildable {
    const char* name;
    int level;
    bool yes;
  };
  // Locked opens exactly at its MinLevel of 3. Never, with a DemolishCost of -1, stays refused at
  // level 9, and so does Orphan, whose root has no record.
  for (const Buildable& b : {Buildable{"Cabin3", 0, true}, Buildable{"Locked", 2, false}, Buildable{"Locked", 3, true},
                             Buildable{"Never", 9, false}, Buildable{"CabinB", 0, true}, Buildable{"Orphan", 0, false}})
    EXPECT_EQ(data.IsRootBuildable(b.name, b.level), b.yes) << b.name << " at " << b.level;
  // Next and previous follow the table's order and wrap round at its ends; an unknown name comes
  // back unchanged.
  EXPECT_EQ(data.GetNextName("Orphan"), "Cabin");
  EXPECT_EQ(data.GetPrevName("Cabin"), "Orphan");
  EXPECT_EQ(data.GetNextName("Cabin"), "Cabin2");
  EXPECT_EQ(data.GetNextName("Nobody"), "Nobody");
  std::vector<const VDA_BUILDING_DATA*> out;
  EXPECT_EQ(data.CollectByLevel(out, 2, 3), 2);  // Cabin2 and Locked
  // A negative upper level means no upper limit: Cabin2, Cabin3, CabinB and Locked have a MinLevel
  // of at least 1.
  EXPECT_EQ(data.CollectByLevel(out, 1, -1), 4);
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
}

TEST_F(BuildingDataTest, ACycleEndsEveryWalkAndIsLoggedOnceAtLoad) {
  WriteFile("b.lua",
            "Buildings = { { Name = 'A', BuildReq = 'C' }, { Name = 'B', BuildReq = 'A' }, { Name = 'C', BuildReq = 'B' },"
            " { Name = 'D', BuildReq = 'A' } }");
  const VDABuildingData data("b.lua");
  EXPECT_EQ(log().Count("runs in a cycle"), 1) << log().All();
  // The four steps are D to A, A to C, C to B and B back to A, where the walk has to stop.
  EXPECT_EQ(data.GetUpgradeDepth("D"), 4);
  EXPECT_FALSE(data.GetRootName("A").empty());
  // Z is nowhere in the chain, so this look-up has no match to end it and relies on the walk's own
  // stop.
  EXPECT_FALSE(data.IsSameOrUpgradeOf("Z", "D"));
  EXPECT_TRUE(data.IsSameOrUpgradeOf("C", "D"));
  EXPECT_FALSE(data.IsRootBuildable("D", 99));
}

// Thousands of chained records are checked in one pass: each loop gives one line however long
// the chain that leads into it.
TEST_F(BuildingDataTest, ALongRequirementChainIsCheckedInOnePass) {
  // R1 leads through to R20000, which points back to R19995, so the loop holds the last six R
  // records. X and Y form a second loop apart from it.
  WriteFile("b.lua",
            "Buildings = {} local n = 20000"
            " for i = 1, n do Buildings[i] = { Name = 'R' .. i, BuildReq = 'R' .. (i + 1) } end"
            " Buildings[n].BuildReq = 'R' .. (n - 5)"
            " Buildings[n + 1] = { Name = 'X', BuildReq = 'Y' } Buildings[n + 2] = { Name = 'Y', BuildReq = 'X' }");
  const VDABuildingData data("b.lua");
  EXPECT_EQ(data.Records().size(), 20002u);
  EXPECT_EQ(log().Count("runs in a cycle"), 2) << log().All();
  // The line names R19995, the record at which the chain from R1 enters the loop.
  EXPECT_EQ(log().Count("Building R19995: its BuildReq chain runs in a cycle"), 1) << log().All();
}

// The figures the island adds up over all its buildings stay far inside the 32-bit range.
TEST_F(BuildingDataTest, FiguresTheIslandSumsAreClampedAtLoad) {
  WriteFile("b.lua",
            "Buildings = { { Name = 'Vast', Staffing = 2^31 - 1, Occupancy = 2^31 - 1, Fun = -2^31, Refreshment = 1e9,"
            " Eco = -1e9 }, { Name = 'Plain', Staffing = 6, Occupancy = 10, Eco = -3 } }");
  const VDABuildingData data("b.lua");
  const VDA_BUILDING_DATA* vast = data.Find("Vast");
  ASSERT_NE(vast, nullptr);
  // At 100000 a building, it takes more than 21,000 of them to pass 2147483647. Negative figures
  // are held at -100000, as Fun and Eco show.
  EXPECT_EQ(vast->Staffing, 100000);
  EXPECT_EQ(vast->Occupancy, 100000);
  EXPECT_EQ(vast->Fun, -100000);
  EXPECT_EQ(vast->Refreshment, 100000);
  EXPECT_EQ(vast->Eco, -100000);
  EXPECT_EQ(log().Count("Vast"), 5) << log().All();
  const VDA_BUILDING_DATA* plain = data.Find("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->Staffing, 6);
  EXPECT_EQ(plain->Eco, -3);
}

// Stands in for the island: it reports the same number of standing buildings whatever name is
// asked for.
class CountOf : public BuildingCounter {
 public:
  explicit CountOf(int n) : n_(n) {}
  int CountStanding(std::string_view) const override { return n_; }

 private:
  int n_;
};

TEST_F(BuildingDataTest, MaxCountAgainstTheIsland) {
  WriteFile("b.lua", "Buildings = { { Name = 'One', MaxCount = 1 }, { Name = 'Free', MaxCount = 0 } }");
  const VDABuildingData data("b.lua");
  // The limit is the number that may stand, so One with MaxCount 1 is allowed at 0 and refused at
  // 1. A MaxCount of 0 sets no limit, and neither does a name without a record.
  EXPECT_TRUE(data.BelowMaxCount("One", CountOf(0)));
  EXPECT_FALSE(data.BelowMaxCount("One", CountOf(1)));
  EXPECT_TRUE(data.BelowMaxCount("Free", CountOf(50)));
  EXPECT_TRUE(data.BelowMaxCount("Nobody", CountOf(50)));
}

TEST_F(BuildingDataTest, MissingFileOrTableLeavesAnEmptyStore) {
  const VDABuildingData none("nothing.lua");
  EXPECT_TRUE(none.Records().empty());
  EXPECT_FALSE(none.Exists("Cabin"));
  // With no records at all, a name is still its own root, as for any unknown name.
  EXPECT_EQ(none.GetRootName("Cabin"), "Cabin");
  EXPECT_TRUE(log().Contains("Unable to load Script"));
  WriteFile("b.lua", "Buildings = 'no'");
  const VDABuildingData wrong("b.lua");
  EXPECT_TRUE(wrong.Records().empty());
  EXPECT_TRUE(log().Contains("has no table Buildings"));
}

TEST_F(BuildingDataTest, SampleTableLoadsCleanWithEveryKindAndAChain) {
  WriteFile("info/buildings.lua", testing_support::SampleFile("info/buildings.lua"));
  const VDABuildingData data;
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
  // The extra slot takes records whose type is not known. The loop below runs up to that slot, so
  // the sample must hold such a record too.
  std::vector<bool> kinds(kBuildingInvalid + 1, false);
  for (const auto& r : data.Records()) {
    kinds[BuildingTypeFromString(r->Type)] = true;
    // A building that takes time to build must admit at least one worker.
    if (r->BuildTime > 0) {
      EXPECT_GE(r->MaxWorkers, 1) << r->Name;
    }
    for (const std::string& res : {r->BuildRes1, r->BuildRes2}) EXPECT_TRUE(res.empty() || res == "Gold") << r->Name;
  }
  for (int t = 0; t <= kBuildingInvalid; ++t)
    if (t != kBuildingUnused22) {
      EXPECT_TRUE(kinds[t]) << BuildingTypeToString(t);
    }
  EXPECT_EQ(data.GetUpgradeDepth("Cabin2"), 1);
}

// A buildings table whose library calls would never finish inside one instruction is refused
// with one line, and the game goes on without its records; one that floods the log is cut short.
TEST_F(BuildingDataTest, TablesThatHangTheLibraryOrFloodTheLogAreStoppedWithOneLine) {
  // Each tail runs after the complete sample table, so a refusal has to discard records that the
  // script had already set. Only the printing case keeps them. The lazy search shows the scale:
  // with no b to find, it scans to the end from each of 2^20 starts, about 2^39 steps in a single
  // call.
  const std::string sample = testing_support::SampleFile("info/buildings.lua");
  const struct {
    const char* what;
    const char* tail;
    const char* line;
    bool loads;
  } cases[] = {
      {"backtracking", "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
       "Refused the data file info/buildings.lua: it ran past its step budget", false},
      {"a lazy search over a mebibyte", "string.find(string.rep('a', 2^20), '.-b')",
       "Refused the data file info/buildings.lua: it ran past its step budget", false},
      {"gsub over four mebibytes again and again",
       "local s = string.rep('a', 2^22) for i = 1, 1e5 do s:gsub('b', 'c') end",
       "Refused the data file info/buildings.lua: it ran past its step budget", false},
      {"inserting at the front two million times", "local t = {} for i = 1, 2e6 do table.insert(t, 1, i) end",
       "Refused the data file info/buildings.lua: it ran past its step budget", false},
      {"a pattern of 400,000 items", "string.find(string.rep('a', 4e5), string.rep('a?', 4e5))",
       "pattern too complex", false},
      {"printing 4,000 bytes 100,000 times", "local s = string.rep('p', 4000) for i = 1, 1e5 do print(s) end",
       "Dropped the further log lines of the data file info/buildings.lua", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("info/buildings.lua", sample + "\n" + c.tail + "\n");
    log().Clear();
    const VDABuildingData data;
    EXPECT_EQ(log().Count(c.line), 1) << log().All().substr(0, 2000);
    EXPECT_EQ(data.Exists("Cabin"), c.loads);
    // Bounds the whole log, not just the expected line, so 100,000 prints may leave fewer than 40
    // lines.
    EXPECT_LT(log().lines().size(), 40u);
  }
}

TEST(BuildingTypes, NamesConvertBothWays) {
  // The loop stops before the unused slot, which cannot convert back because slot 22 has an empty
  // name.
  for (int t = 0; t < kBuildingUnused22; ++t) EXPECT_EQ(BuildingTypeFromString(BuildingTypeToString(t)), t);
  EXPECT_EQ(BuildingTypeFromString("HOTEL"), kBuildingHotel);
  EXPECT_EQ(BuildingTypeToString(22), "");
  EXPECT_EQ(BuildingTypeToString(kBuildingInvalid), "");
  EXPECT_EQ(JobKindFromString("Security"), kJobSecurity);
  EXPECT_EQ(JobKindFromString("chef"), kJobNone);
  // Numbers out of range have a different fallback for each list: none for jobs, unknown for
  // stats, an empty string for building types.
  EXPECT_EQ(JobKindToString(9), "none");
  EXPECT_EQ(BuildingStatToString(kStatVisitTime), "VisitTime");
  EXPECT_EQ(BuildingStatToString(7), "unknown");
}

}  // namespace

// Level, popularity, resource and recipe tables: defaults, clamps, look-ups and the storage rules.
#include <gtest/gtest.h>

#include <climits>

#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

// Feeds small Lua tables to the level, popularity, resource and recipe loaders and checks what
// their records, look-ups and counts become. Some tests build a table object of their own from a
// named file, while others go through the global getters, which read the files under info/. Those
// global tables outlive a test body, so teardown destroys them before the base fixture. The store
// tests add a recipe and a resource file that overlap, since goods come from both.
class EconomyTest : public testing_support::ContentTest {
 protected:
  EconomyTest() : ContentTest("economy", 64, 64) {}
  void TearDown() override {
    DestroyLevelTables();
    DestroyResourceTables();
    DestroyConstants();
    ContentTest::TearDown();
  }
};

TEST_F(EconomyTest, LevelDefaultsClampsAndFind) {
  // The first entry has no name, so it is found under "" and shows the default of every field. The
  // last repeats 'low' in another case.
  WriteFile("l.lua",
            "Levels = { {}, { Name = 'low', NeedsMod = 0 }, { Name = 'high', NeedsMod = 20 },"
            " { Name = 'nan', NeedsMod = 0/0 }, { Name = 'Low', Desc = 'second' } }");
  const VDALevelData levels("l.lua");
  const VDA_LEVEL_DATA* e = levels.Find("");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->WinScript, "_default");
  EXPECT_EQ(e->Music, "theme_main");
  EXPECT_EQ(e->MaxGoalLevel, 99999);
  EXPECT_EQ(e->StartPopularity, 75);
  EXPECT_FLOAT_EQ(e->EventChance, -1.0f);
  EXPECT_FLOAT_EQ(e->NeedsMod, 1.0f);
  EXPECT_FLOAT_EQ(e->NeedsModInverse, 1.0f);
  EXPECT_EQ(e->Performance1, 1000);
  EXPECT_EQ(e->Performance2, 2000);
  EXPECT_EQ(e->TimeBonus1, 60);
  EXPECT_EQ(e->TimeBonus2, 120);
  EXPECT_EQ(e->PollutionMax, 99);
  struct Clamp {
    const char* name;
    float mod;
  };
  // 0 is raised to 0.01, 20 is lowered to 9.99, and a value that is not a number falls back to the
  // default 1. The inverse is taken from the clamped value, so NeedsMod = 0 gives 1 / 0.01 = 100
  // and not a division by zero.
  for (const Clamp& c : {Clamp{"low", 0.01f}, Clamp{"high", 9.99f}, Clamp{"nan", 1.0f}}) {
    const VDA_LEVEL_DATA* r = levels.Find(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_FLOAT_EQ(r->NeedsMod, c.mod) << c.name;
    EXPECT_FLOAT_EQ(r->NeedsModInverse, 1.0f / c.mod) << c.name;
  }
  // Find drops the folder and the extension and ignores case, so a map's path leads to its level.
  EXPECT_EQ(levels.Find("maps/LOW.lua"), levels.Find("low"));
  // Of two equal names the first record stays: the second one's Desc is not taken over, and one
  // line is logged.
  EXPECT_EQ(levels.Find("low")->Desc, "");
  EXPECT_EQ(log().Count("listed twice"), 1);
}

// The HUD marks every day up to the day limit: a limit past any level's length is brought down to a
// thousand days with a line, and no limit (0 or below) stays as written.
TEST_F(EconomyTest, ADayLimitFarPastAnyLevelIsBroughtDown) {
  // 2^31 is one more than an int32 holds and 1/0 is infinite, so both must be limited before they
  // are converted. Minus infinity becomes INT_MIN, which still means no limit.
  WriteFile("l.lua",
            "Levels = { { Name = 'huge', TimeBonus1 = 2^31, TimeBonus2 = 1/0 },"
            " { Name = 'long', TimeBonus1 = 999, TimeBonus2 = 1000 },"
            " { Name = 'none', TimeBonus1 = 0, TimeBonus2 = -1/0 } }");
  const VDALevelData levels("l.lua");
  struct Case {
    const char* level;
    int32_t gold, limit;
  };
  for (const Case& c : {Case{"huge", 1000, 1000}, Case{"long", 999, 1000}, Case{"none", 0, INT_MIN}}) {
    const VDA_LEVEL_DATA* r = levels.Find(c.level);
    ASSERT_NE(r, nullptr) << c.level;
    EXPECT_EQ(r->TimeBonus1, c.gold) << c.level;
    EXPECT_EQ(r->TimeBonus2, c.limit) << c.level;
  }
  // One line for each of the two fields of 'huge'; exactly 1000 is allowed and logs nothing.
  EXPECT_EQ(log().Count("is past 1000 days; using 1000"), 2);
}

TEST_F(EconomyTest, LevelIdsCountOnlyUpToTheRecordCount) {
  // There are four records, so numbers 1 to 4 are accepted. 'level_5' is a record, yet its number
  // is above the count and gives 0.
  WriteFile("info/levels_data.lua",
            "Levels = { { Name = 'level_1' }, { Name = 'level_2' }, { Name = 'level_3' }, { Name = 'level_5' } }");
  EXPECT_EQ(LevelKey(3), "level_3");
  EXPECT_EQ(LevelIdFromName("LEVEL_3"), 3);
  EXPECT_EQ(LevelIdFromName("level_4"), 4);  // a number within the count, record or not
  EXPECT_EQ(LevelIdFromName("level_5"), 0);
  EXPECT_EQ(LevelIdFromName("elsewhere"), 0);
}

TEST_F(EconomyTest, PopularityRowsSelectAndPrimeBonusWaitsForItsLevel) {
  // The prime bonus is compared with this constant, so the file has to be there before the bonus
  // is asked for.
  WriteFile("info/constants.lua", "Constants = { { Name = 'PrimeLandMinLevel', Value = 3 } }");
  // The rows are out of order and one is a plain string, which must not stop the others from
  // loading.
  WriteFile("p.lua",
            "Popularity = { { Popularity = 80, ArrivalRate = 3, PrimeBonus = 0.3 }, 'x',"
            " { Popularity = 0, ArrivalRate = 1, PrimeBonus = 0.1 }, { Popularity = 40, ArrivalRate = 2, PrimeBonus = 0.2 } }");
  VDAPopularityData pop("p.lua");
  ASSERT_NE(pop.Selected(), nullptr);
  // Before any Select the row for popularity 0 is chosen, although it is not the first in the
  // file.
  EXPECT_EQ(pop.Selected()->Popularity, 0);
  struct Pick {
    int popularity;
    float rate;
  };
  // The highest row that is not above the value is chosen: 39 is still on the row for 0, 40 is on
  // its own, and 1000 stays on 80. Below the lowest row nothing is selected and the rate is 0.
  for (const Pick& p : {Pick{39, 1}, Pick{40, 2}, Pick{80, 3}, Pick{1000, 3}, Pick{-1, 0}}) {
    pop.Select(p.popularity);
    EXPECT_FLOAT_EQ(pop.GetArrivalRate(), p.rate) << p.popularity;
  }
  EXPECT_FLOAT_EQ(pop.GetPrimeBonus(3), 0.0f);  // nothing selected
  pop.Select(50);
  // The selected row offers 0.2, but level 2 is below the minimum of 3.
  EXPECT_FLOAT_EQ(pop.GetPrimeBonus(2), 0.0f);
  EXPECT_FLOAT_EQ(pop.GetPrimeBonus(3), 0.2f);
}

class StoreTest : public EconomyTest {
 protected:
  // The two files overlap on purpose: 'Apple pie' is in both, 'Jam' is only a recipe, and 'Flour'
  // can be produced but has no recipe. Each also has one entry without a name.
  void SetUp() override {
    EconomyTest::SetUp();
    WriteFile("info/recipies.lua",
              "Recipies = { { Name = 'Apple pie', Building = 'Cafe', CanProduce = true, Desc = 'from recipe' },"
              " { Name = 'Jam', Building = 'cafe', CanProduce = true, ResearchCost = 5 }, { Desc = 'nameless' } }");
    WriteFile("info/resources.lua",
              "Resources = { { Name = 'Gold' }, { Name = 'Wood' }, { Name = 'Apple', CanPlant = true, MinLevel = 3 },"
              " { Name = 'Flour', CanProduce = true }, { Name = 'Apple pie', Desc = 'raw' }, { Desc = 'no name' } }");
  }
};

TEST_F(StoreTest, RecipesBecomeResourcesAndWinOverRawEntries) {
  VDAResource& store = GetResource();
  const VDAResourceData* pie = store.FindEntry("APPLE PIE");
  ASSERT_NE(pie, nullptr);
  EXPECT_EQ(pie->Desc, "from recipe");
  EXPECT_EQ(pie->count, 0);
  // Apple pie and Jam count, with the building compared in any case. Flour has no recipe to name a
  // building, so it is logged and left out.
  EXPECT_EQ(store.HasProduceGoods("CAFE"), 2);
  EXPECT_EQ(store.HasProduceGoods("Bakery"), 0);
  EXPECT_EQ(log().Count("No recipe named 'Flour'"), 1);  // once, however often it is asked
  store.HasProduceGoods("Cafe");
  EXPECT_EQ(log().Count("No recipe named 'Flour'"), 1);
  const std::optional<RECIPE_DATA> jam = GetRecipes().GetRecipe("jam");
  ASSERT_TRUE(jam.has_value());
  // Jam gives neither time, so both take the default of 10. A recipe without a research cost reads
  // -1, which keeps it apart from a cost of 0.
  EXPECT_FLOAT_EQ(jam->Time, 10.0f);
  EXPECT_FLOAT_EQ(jam->ResearchTime, 10.0f);
  EXPECT_EQ(jam->ResearchCost, 5);
  ASSERT_TRUE(GetRecipes().GetRecipe("Apple pie").has_value());
  EXPECT_EQ(GetRecipes().GetRecipe("Apple pie")->ResearchCost, -1);
  EXPECT_FALSE(GetRecipes().GetRecipe("Sugar").has_value());
  // The minimum level itself is enough: Apple needs 3, so 2 is refused and 3 is accepted.
  EXPECT_FALSE(store.CanPlant("Apple", 2));
  EXPECT_TRUE(store.CanPlant("Apple", 3));
  EXPECT_FALSE(store.CanPlant("Nothing", 9));
  // Gold is the first entry of its file, so this index is not the position in the file.
  EXPECT_EQ(store.FindByIndex(31), store.FindEntry("gold"));
  EXPECT_EQ(store.FindByIndex(32), nullptr);
  store.SetResourceC("Jam", 12);
  store.ResetAll();
  EXPECT_EQ(store.GetResourceC("Jam"), 12);  // a recipe-only good waits for the recipe reset
  // Clears the goods that come from recipes; together with ResetAll this empties the whole store.
  GetRecipes().ResetResources(store);
  EXPECT_EQ(store.GetResourceC("Jam"), 0);
}

TEST_F(StoreTest, StorageRulesKeepCountsAndTheStorageFigureTogether) {
  VDAResource& store = GetResource();
  struct Step {
    const char* what;
    enum { Inc, Dec, Set } op;
    const char* name;
    int64_t n;
    bool ok;
    int32_t count;  // of name afterwards
    int32_t inUse;
  };
  // The steps share one store and each starts from the counts the last one left, so their order
  // matters. Capacity is 0 throughout: Wood is refused for it, Gold is not storage, and Apple is
  // added all the same and raises the figure in use. Adding 5000000000 to 10 apples stops at
  // 9999999, and the figure rises by the 9999989 that came in, not by the amount asked for. Taking
  // more than there is takes nothing.
  const Step steps[] = {
      {"gold is not storage", Step::Inc, "Gold", 499, true, 499, 0},
      {"gold in any case", Step::Inc, "gOLD", 1, true, 500, 0},
      {"an unknown name takes the add and holds nothing", Step::Inc, "Nothing", 5, true, 0, 0},
      {"wood has no room", Step::Inc, "Wood", 5, false, 0, 0},
      {"no wood is fine", Step::Inc, "Wood", 0, true, 0, 0},
      {"apples count", Step::Inc, "apple", 10, true, 10, 10},
      {"negative add refused", Step::Inc, "Apple", -50, false, 10, 10},
      {"huge add clamps and counts what came", Step::Inc, "Apple", INT64_C(5000000000), true, 9999999, 9999999},
      {"take some", Step::Dec, "Apple", 9, true, 9999990, 9999990},
      {"take too many", Step::Dec, "Apple", INT_MAX, false, 9999990, 9999990},
      {"negative take", Step::Dec, "Gold", -5, false, 500, 9999990},
      {"zero take", Step::Dec, "Gold", 0, true, 500, 9999990},
      {"set does not touch storage", Step::Set, "Flour", 20000000, true, 9999999, 9999990},
      {"set clamps low", Step::Set, "Flour", -3, true, 0, 9999990},
      {"unknown names hold nothing", Step::Dec, "Nothing", 1, false, 0, 9999990},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // SetResourceC reports no result here, so a Set step keeps this true.
    bool ok = true;
    if (s.op == Step::Inc) ok = store.IncreaseResource(s.name, s.n);
    if (s.op == Step::Dec) ok = store.DecreaseResource(s.name, s.n);
    if (s.op == Step::Set) store.SetResourceC(s.name, s.n);
    EXPECT_EQ(ok, s.ok);
    EXPECT_EQ(store.GetResourceC(s.name), s.count);
    EXPECT_EQ(store.GetCurrentCapacity(), s.inUse);
  }
  // The return value is the part that did not fit, here all 10.
  EXPECT_EQ(store.IncreaseResourceToMax("Apple", 10), 10);  // both capacities 0: nothing fits
  store.RefreshCapacity();
  // Counting afresh gives the same figure as the running one: 9999990 apples, with the 500 gold
  // left out and no flour.
  EXPECT_EQ(store.GetCurrentCapacity(), 9999990);
}

TEST_F(EconomyTest, SampleTablesLoadWithoutAWarning) {
  for (const char* f : {"info/constants.lua", "info/levels_data.lua", "info/popularity_data.lua", "info/resources.lua",
                        "info/recipies.lua"})
    WriteFile(f, testing_support::SampleFile(f));
  ASSERT_NE(GetLevelData().Find("level_1"), nullptr);
  EXPECT_EQ(GetPopularityData().Rows().size(), 2u);
  EXPECT_NE(GetResource().FindEntry("Apple pie"), nullptr);
  EXPECT_NE(GetResource().FindEntry("Gold"), nullptr);
  EXPECT_EQ(GetResource().HasProduceGoods("Cafe"), 1);
  // Read last, because a look-up can log as well: HasProduceGoods reports a good that has no
  // recipe.
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
  EXPECT_EQ(log().Count("MSG_ERROR"), 0) << log().All();
}

}  // namespace

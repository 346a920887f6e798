// The sample game's blueprint, upgrade, consultant and trophy tables load without a warning, and
// every text key these stores show is in both string tables.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "game/economy/blueprints.h"
#include "game/economy/consultant_data.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "tests/game/sample_content.h"
#include "tests/support/content_fixture.h"

namespace {

// Copies the sample's four Lua tables into the test's content folder, then loads each through its
// global getter and checks its records. Along the way one set gathers the text keys found in those
// records, next to a fixed list of panel and message keys. The log is checked once all four tables
// have been used, and only then is the set looked up in both languages. Teardown destroys the four
// global tables before the base fixture goes.
class SampleProgressionTest : public testing_support::ContentTest {
 protected:
  SampleProgressionTest() : ContentTest("sample_progression", 64, 64) {}
  void SetUp() override {
    ContentTest::SetUp();
    for (const char* f : {"info/blueprints_data.lua", "info/upgrades_data.lua", "info/consultant_data.lua",
                          "info/trophies_data.lua"})
      WriteFile(f, testing_support::SampleFile(f));
  }
  void TearDown() override {
    DestroyBlueprints();
    DestroyUpgrades();
    DestroyConsultantData();
    DestroyTrophies();
    ContentTest::TearDown();
  }
};

// Reads the string table as raw text from the source tree, without running the Lua. A file that
// can't be opened gives an empty string, so every key is then reported as missing.
std::string StringSource(const char* language) {
  std::ifstream in(std::string(VELANDRA_SOURCE_DIR) + "/content/strings/" + language + ".lua", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(SampleProgressionTest, TablesLoadCleanlyAndCoverWhatTheStoresAsk) {
  VDABlueprints& blueprints = GetBlueprints();
  EXPECT_EQ(blueprints.Records().size(), 2u);
  EXPECT_TRUE(blueprints.IsOwned("Cafe", -1));  // Cost 0: no research needed
  EXPECT_FALSE(blueprints.IsOwned("Hotel", -1));

  std::set<std::string> keys = {"BLUEPRINT_COMPLETE_P",      "HIRED_TXT",          "NOT_HIRED",
                                "HIRE_TXT",                  "DISMISS_TXT",        "NOT_AVAILABLE",
                                "CONSULTANT_HIRED_P",        "CONSULTANT_DISMISSED_P", "CONSULTANT_UPKEEP_FAILED",
                                "CONFIRM_DISMISS_CONSULTANT", "CANT_AFFORD_CONSULTANT"};
  VDAUpgrades& upgrades = GetUpgrades();
  std::set<int> types;
  for (const char* name : {"QuickHands", "HappyFeet", "WarmWelcome", "Sprinkler", "Posters", "BigOvens"}) {
    // The assert must come before back(): a refused name would otherwise read the previous
    // upgrade, or an empty list.
    ASSERT_TRUE(upgrades.AddUpgrade(name)) << name;
    types.insert(upgrades.Learned().back()->Type);
    keys.insert(upgrades.Learned().back()->Desc);
  }
  EXPECT_EQ(types.size(), 6u);

  bool all = false, named = false, unnamed = false;
  for (const auto& c : GetConsultantData().Records()) {
    keys.insert(ConsultantNameKey(*c));
    keys.insert(c->Desc);
    for (const CONSULTANT_EFFECT& fx : c->Effects) {
      // The first empty effect ends the list, so later slots are not looked at.
      if (fx.kind == kEffectNone) break;
      all = all || fx.Param == "all";
      unnamed = unnamed || fx.Param.empty();
      named = named || (!fx.Param.empty() && fx.Param != "all");
    }
  }
  // As many as the consultants panel has rows: each one unlocked is listed there.
  EXPECT_EQ(GetConsultantData().Count(), 4);
  EXPECT_TRUE(all && named && unnamed);

  std::set<int> trophyTypes;
  int id = 0;
  for (const auto& t : GetTrophies().Records()) {
    // Ids must run 1, 2, 3 in record order, with no gap or repeat.
    EXPECT_EQ(t->TrophyID, ++id);
    trophyTypes.insert(t->Type);
    keys.insert(t->Name);
    keys.insert(t->Desc);
  }
  EXPECT_EQ(trophyTypes.size(), 9u);
  EXPECT_EQ(log().Count("MSG_WARNING"), 0) << log().All();
  EXPECT_EQ(log().Count("MSG_ERROR"), 0) << log().All();

  for (const char* language : {"english", "japanese"}) {
    const std::string source = StringSource(language);
    // The leading tab and the trailing ' = "' make this match a whole key with a string value, not
    // the tail of a longer key.
    for (const std::string& key : keys) EXPECT_NE(source.find("\t" + key + " = \""), std::string::npos) << language << ": " << key;
  }
}

}  // namespace

// Progress on the running level screen: the island's own goal host, statistics, trophy counts,
// research and hiring, with the game's stores behind them and the HUD in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/base/text/text_util.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/buildings/building.h"
#include "game/economy/consultant_data.h"
#include "game/economy/consultants.h"
#include "game/economy/highscore.h"
#include "game/economy/profile_store.h"
#include "game/economy/statistics.h"
#include "game/economy/trophies.h"
#include "game/economy/upgrades.h"
#include "game/screens/notices.h"
#include "game/screens/summary.h"
#include "game/world/critter.h"
#include "game/world/glade_economy.h"
#include "game/world/glade_goals.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

class IslandProgressTest : public SampleIslandTest {
 protected:
  void SetUp() override {
    SampleIslandTest::SetUp();
    // The game's stores load this test's tables.
    DestroyStatistics();
    DestroyTrophies();
    DestroyConsultantData();
    for (const char* f : {"info/critters.lua", "info/goals.lua", "info/consultant_data.lua", "ui/summary_stage.ui",
                          "effects/blueprint_part.p2d"})
      Write(f, testing_support::SampleFile(f));
    // Building trophies within reach of a few buildings.
    Write("info/trophies_data.lua",
          "Trophies = {"
          " { TrophyID = 7, Name = 'Builder', Type = 'buildings', Param = '3' },"
          " { TrophyID = 8, Name = 'Cabins', Type = 'building_name', Condition = 'Cabin', Param = '3' },"
          " { TrophyID = 9, Name = 'Hotelier', Type = 'building_type', Condition = 'hotel', Param = '2' } }");
    store = std::make_unique<VDAGameRMS>("progress.rms");
    store->Load();
    store->SetCheatProfileName("harbor_quilmont");
    GameRMS::SetScriptInstance(store.get());
  }
  void TearDown() override {
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    GetStatistics().SetScoreSink(nullptr);
    SetUploadHighScore(false);
    DestroyStatistics();
    DestroyTrophies();
    DestroyConsultantData();
    VDACritterData::Destroy();
    SampleIslandTest::TearDown();
  }

  VDAGlade& Open(const std::string& profile) {
    EXPECT_TRUE(store->AddProfile(profile, "english", "Harbour"));
    store->SetProfile(store->GetProfileC() - 1);
    return Load();
  }
  // The first island: started afresh, or brought back from the profile.
  VDAGlade& Load() {
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    EXPECT_NE(Island(), nullptr);
    return Island()->Glade();
  }

  // A finished building of that name on the first free spot of the island, bought as the player
  // buys one.
  VDABuilding* Put(VDAGlade& glade, const std::string& name) {
    std::unique_ptr<VDABuilding> b = CreateBuilding(name, &glade);
    if (!b) return nullptr;
    for (int32_t y = 2; y + b->height < glade.GridHeight() - 2; ++y)
      for (int32_t x = 2; x + b->width < glade.GridWidth() - 2; ++x) {
        bool free = true;
        for (int32_t j = y; j < y + b->height && free; ++j)
          for (int32_t i = x; i < x + b->width && free; ++i) free = !glade.IsTileBlocked(i, j, false);
        if (!free) continue;
        b->SetPosition(x, y);
        VDABuilding* added = glade.AddBuilding(std::move(b));
        added->StartConstruction(false);
        added->FinishConstruction();
        return added;
      }
    return nullptr;
  }

  void SetPlayerLevel(int level) { store->SetInt(profile_value::kPlayerLevel, level); }
  int PlayerLevel() const { return store->GetInt(profile_value::kPlayerLevel); }
  // The first open goal, as scripts ask for it.
  std::string CurrentGoal() {
    Run("current_goal = GetGoals():GetCurrentGoalName()");
    return console->GetState()->GetGlobal("current_goal").GetString();
  }

  std::vector<std::string> NoticeTexts() {
    std::vector<std::string> out;
    VDAEventManager& notices = Island()->Notices();
    for (size_t i = 0; i < notices.NoticeCount(); ++i) out.push_back(notices.NoticeAt(i)->text);
    return out;
  }

  int BlueprintParticles() {
    int n = 0;
    for (const auto& group : Island()->Hud()->BlueprintEffect().Groups()) n += group->GetLiveCount();
    return n;
  }

  std::unique_ptr<VDAGameRMS> store;
};

// A player level that opens a building and a consultant says so on the notice stack and lights
// the building's build button; the stage summary lists what the next stage opens.
TEST_F(IslandProgressTest, ALevelUpAnnouncesItsUnlocksAndTheStageSummaryListsThem) {
  // The first island's Cafe waits for the second stage here, so that its build button can light.
  std::string buildings = testing_support::SampleFile("info/buildings.lua");
  const std::string cafe = "Name = \"Cafe\", Desc = \"CAFE\",";
  ASSERT_NE(buildings.find(cafe), std::string::npos);
  buildings.replace(buildings.find(cafe), cafe.size(), cafe + " MinLevel = 4,");
  Write("info/buildings.lua", buildings);
  Run(testing_support::SampleFile("scripts/progress.lua"));
  VDAGlade& glade = Open("Ann");
  ASSERT_NE(glade.Goals(), nullptr);
  Run("RefreshSelectBuildingUI(true, true)");
  SetPlayerLevel(2);
  const size_t before = NoticeTexts().size();
  ASSERT_EQ(BlueprintParticles(), 0);

  LevelUpGoals(*glade.Goals());
  LevelUpGoals(*glade.Goals());
  EXPECT_EQ(PlayerLevel(), 4);
  std::vector<std::string> texts = NoticeTexts();
  texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(before));
  auto announced = [&](const std::string& key) {
    return std::count_if(texts.begin(), texts.end(),
                         [&](const std::string& t) { return ToUpperAscii(t).find(key) != std::string::npos; });
  };
  EXPECT_EQ(announced("GUARDS"), 1) << "level 3 opens the guards' lodge";
  EXPECT_EQ(announced("CAFE"), 1);
  EXPECT_EQ(announced("SAGA"), 1) << "and a consultant";
  EXPECT_GT(BlueprintParticles(), 0) << "the Cafe's build button lights";

  // The stage summary after the first stage: the second stage's goals (levels 3 and 4) open both,
  // but the guards' lodge is among the island's build options already: only the Cafe is news.
  SetPlayerLevel(2);
  Island()->ShowStageSummary(0);
  flow->Update(0.02f);
  ui::UIWidget* panel = ui::GetUIMan().GetPanel("summary_stage");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(FindInPanel(panel, "new_txt"), nullptr);
  EXPECT_TRUE(FindInPanel(panel, "new_txt")->GetIsVisible());
  EXPECT_EQ(FindInPanel(panel, "unlock_1")->GetText(), "CAFE");
  EXPECT_EQ(FindInPanel(panel, "unlock_2")->GetText(), "");
}

// The level's statistics know the level, count the buildings' income, purchases and demolitions,
// and a day's end submits the day's profit, except for the tester's profile.
TEST_F(IslandProgressTest, StatisticsCountTheIslandAndItsDaysScore) {
  struct Case {
    const char* profile;
    bool submits;
  };
  for (const Case& c : {Case{"Ann", true}, Case{"harbor_quilmont", false}}) {
    SCOPED_TRACE(c.profile);
    std::vector<int32_t> scores;
    GetStatistics().SetScoreSink([&](int32_t score, int mode, int level) {
      EXPECT_EQ(mode, kScoreNormal);
      EXPECT_EQ(level, 1);
      scores.push_back(score);
    });
    SetUploadHighScore(true);
    VDAGlade& glade = Open(c.profile);
    EXPECT_EQ(glade.IsCheatEnabled(), !c.submits);
    EXPECT_EQ(glade.ModeIsland().IsCheating(), !c.submits);
    VDAStatistics& stats = GetStatistics();
    ASSERT_EQ(stats.Level(), glade.LevelData()) << "the level start tells the statistics their level";
    const int32_t bought = stats.Get(kPeriodMap, kCounterBuildingsBought);

    glade.AddIncome(VDAGlade::IncomeKind::kLodging, 300);
    glade.AddIncome(VDAGlade::IncomeKind::kEatery, 40);
    EXPECT_EQ(stats.Get(kPeriodDay, kCounterIncome), 340);
    EXPECT_EQ(stats.Get(kPeriodMap, kCounterSalesLodging), 300);
    EXPECT_EQ(stats.Get(kPeriodAll, kCounterSalesEateries), 40);

    VDABuilding* cabin = Put(glade, "Cabin");
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(stats.Get(kPeriodMap, kCounterBuildingsBought), bought + 1);
    EXPECT_EQ(stats.Get(kPeriodDay, kCounterExpense), 50) << "the cabin's price";
    ASSERT_TRUE(cabin->Destroy());
    EXPECT_EQ(stats.Get(kPeriodMap, kCounterBuildingsDemolished), 1);

    glade.StartNewDayInternal();
    EXPECT_EQ(scores, c.submits ? std::vector<int32_t>{290} : std::vector<int32_t>{});
    EXPECT_EQ(stats.Get(kPeriodDay, kCounterIncome), 0) << "a new day's bank";
    game->DropLevel();
  }
}

// The building trophies count the island's own buildings as each one finishes.
TEST_F(IslandProgressTest, FinishedBuildingsEarnTheBuildingTrophies) {
  VDAGlade& glade = Open("Ann");
  ASSERT_EQ(glade.GetBuildingCount("Cabin", "", true, true), 1) << "the first island has a cabin";
  ASSERT_EQ(glade.GetBuildingCount("", "hotel", true, true), 1) << "and a hotel";
  auto value = [&](int id) { return store->GetTrophyValue(id - 1); };
  ASSERT_EQ(value(7), 0);
  // The level's own buildings were not bought; its hotel stands as the player's.
  ASSERT_NE(Put(glade, "Cabin"), nullptr);
  EXPECT_EQ(value(7), 0);
  EXPECT_EQ(value(8), 0);
  ASSERT_NE(Put(glade, "Cabin"), nullptr);
  EXPECT_EQ(value(7), 1) << "three bought buildings";
  EXPECT_EQ(value(8), 1) << "three cabins";
  EXPECT_EQ(glade.PendingTrophy(), 7) << "the first of them is announced first";
  EXPECT_EQ(value(9), 0);
  ASSERT_NE(Put(glade, "Hotel"), nullptr);
  EXPECT_EQ(value(9), 1) << "two hotels";
  GladeTrophyIsland counts(glade);
  EXPECT_GE(counts.CountBoughtBuildings(), 3);
  EXPECT_EQ(counts.CountFinishedBuildings("Cabin", ""), 3);
}

// Research and hiring reach the goals; a blueprint goal waits for the research whatever the
// player level.
TEST_F(IslandProgressTest, ResearchAndHiringReachTheGoals) {
  Write("info/goals.lua",
        "Goals = {"
        " { Name = 'RESEARCH', Type = 'blueprints', Count1 = 1, Condition1 = 'Hotel', GroupID = 'level_1', Level = 1 },"
        " { Name = 'HIRE', Type = 'consultant', Count1 = 1, Condition1 = 'Marla', GroupID = 'level_1', Level = 1 },"
        " { Name = 'LATER', Type = 'tourists', Count1 = 999, GroupID = 'level_1', Level = 7 } }");
  VDAGlade& glade = Open("Ann");
  ASSERT_NE(glade.Goals(), nullptr);
  SetPlayerLevel(6);
  EXPECT_FALSE(glade.GoalHost().IsBlueprintOwned("Hotel")) << "above the blueprint's level, still not researched";
  PollGoals(*glade.Goals(), 0.1f);
  EXPECT_EQ(CurrentGoal(), "RESEARCH");

  VDABlueprints& blueprints = *glade.Blueprints();
  blueprints.SetResearching("Hotel");
  EXPECT_EQ(blueprints.UpdateResearch(blueprints.GetResearchTime("Hotel") + 1.0f, &glade), 1);
  EXPECT_EQ(CurrentGoal(), "HIRE");

  VDAConsultantManager& consultants = glade.Consultants();
  consultants.SetSlot(0, "Marla", false, 0.0f);
  consultants.OnHireButton(0);
  ASSERT_TRUE(consultants.IsHired("Marla"));
  EXPECT_EQ(CurrentGoal(), "LATER");
  EXPECT_EQ(PlayerLevel(), 7) << "both first goals met";
  consultants.Dismiss(0, false);
  EXPECT_EQ(CurrentGoal(), "HIRE") << "a dismissal takes the hire back";
}

// An island brought back from the profile has the upgrades it had learned when it was left (the
// player paid for them), and none of those that another level learned since.
TEST_F(IslandProgressTest, ARestoredIslandHasItsOwnUpgradesAndNoOtherLevels) {
  Write("info/upgrades_data.lua", testing_support::SampleFile("info/upgrades_data.lua"));
  DestroyUpgrades();
  Open("Ann");
  GetResource().SetResourceC("Gold", 777);
  ASSERT_TRUE(GetUpgrades().AddUpgrade("HappyFeet"));
  game->DropLevel();
  GetUpgrades().ResetAll();
  ASSERT_TRUE(GetUpgrades().AddUpgrade("QuickHands"));
  ASSERT_TRUE(GetUpgrades().IsUpgradeAvailable("QuickHands"));
  VDAGlade& glade = Load();
  ASSERT_EQ(glade.GoldCount(), 777) << "brought back, not started afresh";
  EXPECT_FALSE(GetUpgrades().IsUpgradeAvailable("QuickHands"));
  EXPECT_TRUE(GetUpgrades().IsUpgradeAvailable("HappyFeet"));
  EXPECT_EQ(GetUpgrades().Learned().size(), 1u);
  DestroyUpgrades();
}

// The goals' debug overlay is queued once for each frame the island draws.
TEST_F(IslandProgressTest, TheGoalsDebugOverlayIsDrawnOncePerFrame) {
  VDAGlade& glade = Open("Ann");
  Run("GetGoals():RenderDebug(true)");
  FontManager& fonts = FontManager::Instance();
  auto headers = [&] {
    return std::count_if(fonts.Prints().begin(), fonts.Prints().end(), [](const FontManager::PrintEntry& e) {
      return e.text.rfind("CURRENT PLAYER LEVEL", 0) == 0;
    });
  };
  const auto before = headers();
  glade.Render();
  EXPECT_EQ(headers() - before, 1);
  fonts.DrawPrints();
}

}  // namespace
}  // namespace screens_test

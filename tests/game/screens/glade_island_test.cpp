// The level screen with the world's island: the sample's first level loads through a script's
// request, its totals and notices reach the HUD, and the island goes with the level.
#include <gtest/gtest.h>

#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/render/graphics.h"
#include "game/buildings/data/building_data.h"
#include "game/buildings/data/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/resources.h"
#include "game/screens/glade_island.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

using GladeIslandTest = SampleIslandTest;

TEST_F(GladeIslandTest, TheFirstLevelComesUpWithItsHudAndNotices) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  ASSERT_NE(Island()->Hud(), nullptr);
  VDAUI& hud = *Island()->Hud();
  EXPECT_EQ(Island()->LevelRecord(), GetLevelData().Find("level_1"));
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("level_name")->GetRawText(), "LEVEL_1_NAME");
  EXPECT_EQ(hud.Bound(VDAUI::kGoldAmount)->GetRawText(), FormatIntWithSeparator(Island()->Glade().GoldCount(), ',', 3));
  EXPECT_EQ(hud.Bound(VDAUI::kPopulationBox)->GetRawText(), std::to_string(Island()->Glade().population));
  EXPECT_NE(game->Island()->GetBGScene(), nullptr);
  Run("scene = GetBGSceneFromGame() ~= nil");
  EXPECT_TRUE(console->GetState()->GetGlobal("scene").GetBoolean());

  // The island's own notices reach the stack, with their parameter.
  Island()->Glade().AddEventLocalized("warning", "", "NEW_DAY_P", "7", "icon");
  ASSERT_EQ(Island()->Notices().NoticeCount(), 1u);
  EXPECT_EQ(Island()->Notices().NoticeAt(0)->text, "NEW_DAY_P%7");
  EXPECT_TRUE(Island()->Notices().NoticeAt(0)->IsWarning());

  for (int i = 0; i < 10; ++i) flow->Update(0.05f);
  // Leaving for another screen ends the level and its HUD.
  AddJournalState("menu");
  Run("GetGame():ShutdownLevel() GoState('menu', 0)");
  flow->Update(0.02f);
  EXPECT_EQ(game->Island(), nullptr);
  EXPECT_FALSE(ui::GetUIMan().GetPanel("game_screen")->GetIsVisible());
}

TEST_F(GladeIslandTest, TheSampleScreensBuildOptionsArePricedFromTheIsland) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  for (int n = 1; n <= VDAUI::kOptionCount; ++n) {
    const std::string name = "option_" + std::to_string(n);
    for (const char* part : {"", "_color", "_price_box", "_icon", "_blueprint_icon"})
      EXPECT_NE(hud.GameScreen()->GetWidgetByName(name + part), nullptr) << name + part;
  }
  hud.SetOptionButton(0, "Cabin");
  EXPECT_EQ(hud.FindOptionButton("cabin"), hud.GameScreen()->GetWidgetByName("option_1"));
  const int32_t cost = GetBuildingData().GetGoldCost("Cabin");
  EXPECT_EQ(hud.OptionPrice(0), cost);
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("option_1_price_box")->GetRawText(),
            "$" + FormatIntWithSeparator(cost, ',', 3));
  const bool affordable = Island()->Glade().GoldCount() >= cost;
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("option_1")->images[0].fileName,
            affordable ? "btn_option_up" : "btn_option_unavailable");
  EXPECT_FALSE(hud.GameScreen()->GetWidgetByName("Slot_1")->GetIsVisible());
  // A click on the option hands the player the building tool for it.
  Island()->Glade().Resources().SetResourceC("Gold", cost * 2);
  flow->Update(0.02f);
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("option_1")->images[0].fileName, "btn_option_up");
  EXPECT_EQ(Island()->Glade().Brush(), nullptr);
  hud.GameScreen()->GetWidgetByName("option_1")->FireEvent(14);
  EXPECT_NE(Island()->Glade().Brush(), nullptr);

  // The island's research reaches the option offering the building.
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  ASSERT_NE(pool, nullptr);
  hud.SetOptionButton(1, "Pool");
  Island()->Glade().OnResearchProgress(*pool, 0.5f);
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("option_2_price_box")->GetRawText(),
            FormatTime(static_cast<int32_t>(pool->ResearchTime * 0.5f)));
  Island()->Glade().OnResearchComplete(*pool);
  EXPECT_EQ(hud.OptionName(1), "Pool") << "the options are refreshed, not emptied";
}

TEST_F(GladeIslandTest, ALevelWithoutAMapIsLoggedAndLeavesAnEmptyIsland) {
  game->LoadLevel("level_9");
  EXPECT_TRUE(log->Contains("level_9 could not be read"));
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Island()->LevelRecord(), nullptr);
  game->Update(0.1f);  // nothing to run, nothing breaks
}

TEST_F(GladeIslandTest, TheWinningPopupsReadTheIslandAndGoOnTheHudsStack) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  EXPECT_EQ(island.GoldBonus(), island.Glade().Resources().GetResourceC("Gold") + island.Glade().TotalGold());
  EXPECT_EQ(island.StartPollution(), island.Glade().pollutionTotal);
  island.ShowVictory();
  island.ShowStageSummary(1);
  EXPECT_EQ(island.Hud()->PopupCount(), 2u);
  EXPECT_FALSE(island.Hud()->IsIslandInputAllowed());
}

// The level summary's close hands over to a script that loads the next level: the HUD, its popup
// and the island must outlive the popup loop that runs it, and go at the state's next frame.
class NextLevelHost : public VDAWinHost {
 public:
  void OnLevelSummaryComplete() override {
    ++completed;
    console::Console::Active()->Do("GetGame():LoadLevel('level_1')");
  }
  int completed = 0;
};

TEST_F(GladeIslandTest, ASummaryThatLoadsTheNextLevelLeavesTheOldIslandAtASafePoint) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  GladeIsland* first = Island();
  ASSERT_NE(first, nullptr);
  first->SetGameSpeed(GladeIsland::kNormalSpeed + 1);  // marks the old island
  NextLevelHost host;
  // Without its panel file the summary is done at once: the next HUD update closes it.
  first->PushPopup(std::make_unique<VDAMapSummaryUI>(first, &host));
  flow->Update(0.02f);
  flow->Update(0.02f);
  EXPECT_EQ(host.completed, 1);
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Island()->GameSpeed(), GladeIsland::kNormalSpeed);
  EXPECT_EQ(Island()->Hud()->PopupCount(), 0u);
}

}  // namespace
}  // namespace screens_test

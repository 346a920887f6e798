// The upgrade offer of the level screen, with the sample's scripts over the first level: the HUD's
// button opens it, a row's button buys that upgrade (gold paid, the island learns it, the statistics
// count it), and a purchase the player cannot make is refused with a prompt that says why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/economy/upgrades.h"
#include "game/world/critter.h"
#include "game/world/tile.h"
#include "tests/game/screens/sample_island_fixture.h"

namespace screens_test {
namespace {

// Statistics counters in the "all" bank of the profile; the map bank is 33 on, the day bank 66.
constexpr int kExpenseTotal = profile_value::kStatisticsBase + 1;
constexpr int kOtherSpending = profile_value::kStatisticsBase + 7;
constexpr int kUpgradesBought = profile_value::kStatisticsBase + 26;

class IslandUpgradesTest : public SampleIslandTest {
 protected:
  void SetUp() override {
    SampleIslandTest::SetUp();
    DestroyUpgrades();
    for (const char* f :
         {"info/critters.lua", "info/goals.lua", "info/upgrades_data.lua", "ui/upgrades.ui", "ui/prompt.ui"})
      Write(f, testing_support::SampleFile(f));
    store = std::make_unique<VDAGameRMS>("upgrades.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
    // The profile's script globals, as the game registers them beside its own (the player level).
    VDAGameRMS::RegisterScript(console->GetState()->GetCState());
    popups->AddPopup("ui/prompt.ui", "");
    for (const char* s : {"scripts/startup.lua", "scripts/progress.lua", "scripts/island.lua", "scripts/upgrades.lua"})
      Run(testing_support::SampleFile(s));
    input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    ASSERT_NE(Island(), nullptr);
  }
  void TearDown() override {
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    VDACritterData::Destroy();
    DestroyUpgrades();
    SampleIslandTest::TearDown();
  }
  ui::UIWidget* HudWidget(const std::string& name) { return Island()->Hud()->GameScreen()->GetWidgetByName(name); }
  ui::UIWidget* Offer(const std::string& name) const {
    ui::UIWidget* panel = ui::GetUIMan().GetPanel("upgrades");
    return panel ? panel->GetWidgetByName(name) : nullptr;
  }
  bool OfferShows() const {
    ui::UIWidget* panel = ui::GetUIMan().GetPanel("upgrades");
    return panel && panel->GetIsVisible();
  }
  // The prompt's title, emptied so that the next prompt is seen to come.
  std::string TakePrompt() {
    ui::UIWidget* title = popups->FindPopup("Prompt")->GetPanel()->GetWidgetByName("namebox");
    const std::string text = title->GetRawText();
    title->SetText("");
    return text;
  }
  int Gold() const { return GetResource().GetResourceC("Gold"); }
  std::vector<int> Counters(int allSlot) const {
    return {store->GetInt(allSlot + 66), store->GetInt(allSlot + 33), store->GetInt(allSlot)};
  }
  void Press(const std::string& widget) {
    ui::UIWidget* w = Offer(widget);
    ASSERT_NE(w, nullptr) << widget;
    ASSERT_TRUE(w->GetIsVisible()) << widget;
    w->FireEvent(ui::kEventLmbRelease);
  }

  std::unique_ptr<VDAGameRMS> store;
};

// The button opens the offer over the waiting island; QuickHands' row buys it: its cost leaves the
// gold and lands in the statistics of the day, the map and all time, the island answers that it is
// learned, and the row says so. Closing the offer lets the island run on.
TEST_F(IslandUpgradesTest, TheHudOpensTheOfferAndARowBuysItsUpgrade) {
  ui::UIWidget* button = HudWidget("UpgradesBtn");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetIsVisible());
  EXPECT_TRUE(Island()->Hud()->IsPointerOverUI(button->GetPosition() + button->GetSize() * 0.5f));
  button->FireEvent(ui::kEventLmbRelease);
  ASSERT_TRUE(OfferShows());
  EXPECT_EQ(Island()->Hud()->VisiblePanelCount(), 1u);
  flow->Update(0.05f);
  EXPECT_TRUE(Island()->Glade().IsPaused()) << "the island waits while the player shops";

  // The sample's six upgrades in table order; the player's first level opens those of level 1.
  const struct {
    const char* desc;
    const char* cost;
    const char* button;
  } rows[] = {{"UPGRADE_QUICKHANDS", "$200", "UPGRADE_BUY"},     {"UPGRADE_HAPPYFEET", "$150", "UPGRADE_BUY"},
              {"UPGRADE_WARMWELCOME", "$250", "UPGRADE_LOCKED"}, {"UPGRADE_SPRINKLERS", "$100", "UPGRADE_BUY"},
              {"UPGRADE_POSTERS", "$120", "UPGRADE_BUY"},        {"UPGRADE_BIGOVENS", "$300", "UPGRADE_LOCKED"}};
  ASSERT_EQ(store->GetInt(profile_value::kPlayerLevel), 1);
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const std::string row = "upgrade_" + std::to_string(n);
    EXPECT_EQ(Offer(row + "_desc")->GetRawText(), rows[n - 1].desc);
    EXPECT_EQ(Offer(row + "_cost")->GetRawText(), rows[n - 1].cost);
    EXPECT_EQ(Offer(row + "_buy")->GetRawText(), rows[n - 1].button);
  }

  const int gold = Gold();
  ASSERT_GE(gold, 200);
  const std::vector<int> spent = Counters(kExpenseTotal);
  Press("upgrade_1_buy");
  EXPECT_EQ(Gold(), gold - 200);
  EXPECT_TRUE(GetUpgrades().IsUpgradeAvailable("QuickHands"));
  EXPECT_EQ(Counters(kUpgradesBought), std::vector<int>({1, 1, 1}));
  EXPECT_EQ(Counters(kOtherSpending), std::vector<int>({200, 200, 200}));
  EXPECT_EQ(Counters(kExpenseTotal), std::vector<int>({spent[0] + 200, spent[1] + 200, spent[2] + 200}));
  EXPECT_EQ(Offer("upgrade_1_buy")->GetRawText(), "UPGRADE_LEARNED");
  EXPECT_EQ(TakePrompt(), "") << "a purchase that went through needs no word";

  Press("btn_close");
  EXPECT_FALSE(OfferShows());
  EXPECT_EQ(Island()->Hud()->VisiblePanelCount(), 0u);
  flow->Update(0.05f);
  EXPECT_FALSE(Island()->Glade().IsPaused());
  // The button opens it again, as it was left.
  button->FireEvent(ui::kEventLmbRelease);
  EXPECT_TRUE(OfferShows());
  EXPECT_EQ(Offer("upgrade_1_buy")->GetRawText(), "UPGRADE_LEARNED");
}

// What the player cannot buy is refused with its own text, and nothing changes: no gold paid, no
// upgrade learned, nothing counted.
TEST_F(IslandUpgradesTest, ARefusedPurchaseSaysWhyAndChangesNothing) {
  Run("ShowUpgrades()");
  ASSERT_TRUE(OfferShows());
  Press("upgrade_1_buy");
  ASSERT_TRUE(GetUpgrades().IsUpgradeAvailable("QuickHands"));
  // An entry the offer lists but the island cannot learn (not in the island's table).
  Run("table.insert(Upgrades, { Name = 'Ghost', Desc = 'UPGRADE_POSTERS', Cost = 10, MinLevel = 0 })");
  const struct {
    const char* what;
    const char* script;
    int gold;
    const char* prompt;
  } cases[] = {
      {"already learned", "BuyUpgradeRow(1)", 100000, "UPGRADE_ALREADY_LEARNED"},
      {"too little gold", "BuyUpgradeRow(2)", 149, "UPGRADE_CANT_AFFORD"},
      {"above the player's level", "BuyUpgradeRow(3)", 100000, "UPGRADE_NEEDS_LEVEL"},
      {"no such upgrade", "BuyUpgrade('Nothing')", 100000, "UPGRADE_UNKNOWN"},
      {"not a name", "BuyUpgrade(nil)", 100000, "UPGRADE_UNKNOWN"},
      {"a row without an upgrade", "BuyUpgradeRow(9)", 100000, "UPGRADE_UNKNOWN"},
      {"the island cannot learn it", "BuyUpgrade('Ghost')", 100000, "UPGRADE_UNKNOWN"},
  };
  TakePrompt();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GetResource().SetResourceC("Gold", c.gold);
    const std::vector<int> bought = Counters(kUpgradesBought), spent = Counters(kExpenseTotal);
    const size_t learned = GetUpgrades().Learned().size();
    Run(std::string("bought = ") + c.script);
    EXPECT_FALSE(console->GetState()->GetGlobal("bought").GetBoolean());
    EXPECT_EQ(TakePrompt(), c.prompt);
    EXPECT_EQ(Gold(), c.gold);
    EXPECT_EQ(GetUpgrades().Learned().size(), learned);
    EXPECT_EQ(Counters(kUpgradesBought), bought);
    EXPECT_EQ(Counters(kExpenseTotal), spent);
  }
  // The rows the player cannot take are greyed; enough gold opens the one that was too dear.
  GetResource().SetResourceC("Gold", 149);
  Run("RefreshUpgrades()");
  EXPECT_NE(Offer("upgrade_2_cost")->GetTextColor(), Offer("upgrade_4_cost")->GetTextColor());
  GetResource().SetResourceC("Gold", 150);
  Run("RefreshUpgrades()");
  EXPECT_EQ(Offer("upgrade_2_cost")->GetTextColor(), Offer("upgrade_4_cost")->GetTextColor());
  Run("bought = BuyUpgradeRow(2)");
  EXPECT_TRUE(console->GetState()->GetGlobal("bought").GetBoolean());
  EXPECT_EQ(Gold(), 0);
}

// The sprinkler, named by its type, has the island clear every tile's growth delay when learned;
// another upgrade leaves the tiles as they are.
TEST_F(IslandUpgradesTest, BuyingTheSprinklerClearsTheTilesGrowthDelay) {
  VDAGlade& glade = Island()->Glade();
  ASSERT_NE(glade.Tiles(), nullptr);
  const int32_t count = glade.GridWidth() * glade.GridHeight();
  for (int32_t i = 0; i < count; ++i) glade.Tiles()[i].growthDelay = 1.5f;
  GetResource().SetResourceC("Gold", 1000);
  Run("BuyUpgrade('QuickHands')");
  ASSERT_TRUE(GetUpgrades().IsUpgradeAvailable("QuickHands"));
  EXPECT_EQ(glade.Tiles()[count - 1].growthDelay, 1.5f);
  Run("BuyUpgrade('sprinkler')");
  ASSERT_TRUE(GetUpgrades().IsUpgradeAvailable("Sprinkler"));
  for (int32_t i = 0; i < count; ++i) ASSERT_EQ(glade.Tiles()[i].growthDelay, 0.0f) << i;
  EXPECT_EQ(Gold(), 1000 - 200 - 100);
}

// The button stands clear of the build options, the tools, the pause and menu buttons and the
// hover text, so that nothing covers it.
TEST_F(IslandUpgradesTest, TheButtonStandsClearOfTheOtherHudButtons) {
  ui::UIWidget* button = HudWidget("UpgradesBtn");
  ASSERT_NE(button, nullptr);
  std::vector<std::string> others = {"BuildRoadBtn", "DemolishBuildingBtn", "ConsultantsBtn", "tab_goals", "PauseBtn",
                                     "MenuBtn",      "info_txt_bg",         "info_building"};
  for (int n = 1; n <= 6; ++n) others.push_back("option_" + std::to_string(n));
  const math::Vec2 a = button->GetPosition(), as = button->GetSize();
  EXPECT_LE(a.x + as.x, 1.0f);
  EXPECT_LE(a.y + as.y, 1.0f);
  for (const std::string& name : others) {
    ui::UIWidget* other = HudWidget(name);
    ASSERT_NE(other, nullptr) << name;
    const math::Vec2 b = other->GetPosition(), bs = other->GetSize();
    EXPECT_TRUE(a.x + as.x <= b.x || b.x + bs.x <= a.x || a.y + as.y <= b.y || b.y + bs.y <= a.y)
        << "overlaps " << name;
  }
}

}  // namespace
}  // namespace screens_test

// The HUD's build options (price, affordability, blueprint and research looks, the countdown, the
// highlight, the click that arms the building tool) and the portrait slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/base/text/text_util.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/tables/building_data.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/screens/hud.h"
#include "tests/support/log_capture.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Builds the five widgets of option n, found later by name: the button, its colour plate, the
// price box and two progress bars. They are siblings, not children of the button, so hiding the
// button leaves the others' own flags as they are. With n from 1 to 6 the buttons stand side by
// side from x 0.1 to 0.7. Widget names count from 1, while the HUD's option indexes count from 0.
std::string OptionWidgets(int n) {
  const std::string b = "option_" + std::to_string(n);
  return "{ Name = '" + b + "', Pos = {" + std::to_string(0.1 * n) + ",0.8}, Size = {0.1,0.1} },\n" + "{ Name = '" + b +
         "_color', Pos = {0,0}, Size = {0.1,0.1} },\n" + "{ Name = '" + b +
         "_price_box', Pos = {0,0}, Size = {0.1,0.02} },\n" + "{ Name = '" + b +
         "_icon', Type = 'progress', Pos = {0,0}, Size = {0.08,0.08} },\n" + "{ Name = '" + b +
         "_blueprint_icon', Type = 'progress', Pos = {0,0}, Size = {0.08,0.02} },\n";
}

// Puts six options and three portrait slots on one screen. Slot_3 is left without a portrait and
// there is no Slot_4, which gives the portrait test its two incomplete cases.
std::string GameScreen() {
  std::string children;
  for (int n = 1; n <= 6; ++n) children += OptionWidgets(n);
  for (int n = 1; n <= 3; ++n) {
    children += "{ Name = 'Slot_" + std::to_string(n) + "', Pos = {0,0}, Size = {0.05,0.05} },\n";
    if (n != 3) children += "{ Name = 'Portrait_" + std::to_string(n) + "', Pos = {0,0}, Size = {0.05,0.05} },\n";
  }
  return "Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,1}, Children = {\n" + children + "} }";
}

// The island as the options see it.
class OptionIsland : public CountingIsland {
 public:
  using CountingIsland::CountingIsland;
  int32_t GoldCount() const override { return gold; }
  // A factor on the price, not an amount taken off: 0.5 turns a price of 50 into 25, and 1 leaves
  // it alone.
  float ConsultantDiscount(const std::string&) override { return discount; }
  bool BelowMaxCount(const std::string&) const override { return belowMax; }
  // Records the name in order of arrival, so a test can see both which option was clicked and that
  // an empty one armed nothing.
  void ArmBuildingTool(const std::string& name) override { armed.push_back(name); }

  int32_t gold = 0;
  float discount = 1.0f;
  bool belowMax = true;
  std::vector<std::string> armed;
};

// Loads a HUD over two buildings: Cabin, with a plain price, and Pool, which also has a blueprint.
// Option 6 starts hidden so that tests can check what skips an invisible option.
class HudOptionsTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    // Tables another test loaded from other content would answer for these.
    DestroyBlueprints();
    DestroyBuildingSprites();
    DestroyBuildingData();
    Write("info/buildings.lua", R"(Buildings = {
      { Name = 'Cabin', Desc = 'CABIN', Type = 'cabin', BuildRes1 = 'Gold', BuildCount1 = 50, BuildTime = 8 },
      { Name = 'Pool', Desc = 'POOL', Type = 'pool', BuildRes1 = 'Gold', BuildCount1 = 300, BuildTime = 8 } })");
    Write("info/building_sprites.lua", R"(BuildingSprites = {
      { Name = 'Cabin', BaseSprite = 'cabin', Icon = 'icon_cabin', Width = 2, Height = 2 },
      { Name = 'Pool', BaseSprite = 'pool', Icon = 'icon_pool', Width = 2, Height = 2 } })");
    Write("info/blueprints_data.lua", "Blueprints = { { Name = 'Pool', Cost = 1200, MinLevel = 1, ResearchTime = 65 } }");
    Write("effects/blueprint_part.p2d", "Part2D = { { Image = 'spark', MaxC = 4000, Lifespan = { 5, 5 } } }");
    Write("ui/game_screen.ui", GameScreen());
    // The island passes on this level's record; raising its BaseLevel later is what turns Pool
    // from a blueprint into a building that can be built.
    island.level = &level;
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
    Part(6, "")->SetIsVisible(false);
  }
  void TearDown() override {
    hud.reset();
    DestroyBlueprints();
    DestroyBuildingSprites();
    DestroyBuildingData();
    ScreensTest::TearDown();
  }
  ui::UIWidget* Part(int n, const std::string& suffix) {
    return hud->GameScreen()->GetWidgetByName("option_" + std::to_string(n) + suffix);
  }
  // The cast is unchecked, so the suffix must be one of the progress parts, _icon or
  // _blueprint_icon.
  ui::UIProgress* Bar(int n, const std::string& suffix) { return static_cast<ui::UIProgress*>(Part(n, suffix)); }
  // Adds up the live particles over the effect's groups; a sum above 0 is how a test sees that a
  // highlight has started.
  int32_t LiveParticles() {
    int32_t n = 0;
    for (const auto& group : hud->BlueprintEffect().Groups()) n += group->GetLiveCount();
    return n;
  }

  VDA_LEVEL_DATA level;
  OptionIsland island{&journal, 1};
  // Declared last, so it is destroyed before the island it points to.
  std::unique_ptr<VDAUI> hud;
};

TEST_F(HudOptionsTest, StateFollowsFundsBlueprintResearchAndMaxCount) {
  constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;
  // Being unaffordable and being at the max count both grey the option out, but a red price marks
  // the lack of money alone. Exactly 50 for a price of 50 is enough. A blueprint stays clickable
  // in either case and quotes its own cost of 1200 instead of the building's 300; while it is
  // researched, the countdown replaces the price.
  const struct {
    const char* what;
    const char* building;
    int32_t funds;
    bool belowMax;
    float research;  // below 0: not researching
    const char* button;
    const char* emptyImage;
    const char* price;
    uint32_t priceColour;
    bool colourShown;
  } cases[] = {
      {"affordable", "Cabin", 100, true, -1, "btn_option_up", "icon_cabin", "$50", kWhite, true},
      {"exactly affordable", "Cabin", 50, true, -1, "btn_option_up", "icon_cabin", "$50", kWhite, true},
      {"too poor", "Cabin", 20, true, -1, "btn_option_unavailable", "icon_cabin_bw", "$50", kRed, false},
      {"at its max count", "Cabin", 100, false, -1, "btn_option_unavailable", "icon_cabin_bw", "$50", kWhite, false},
      {"blueprint too dear", "Pool", 100, true, -1, "btn_option_up", "icon_pool_bp", "$1,200", kRed, true},
      {"blueprint affordable", "Pool", 5000, false, -1, "btn_option_up", "icon_pool_bp", "$1,200", kWhite, true},
      {"researching", "Pool", 0, true, 0.5f, "btn_option_up", "icon_pool_bp", "0:32", kWhite, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
    ASSERT_NE(pool, nullptr);
    pool->researching = c.research >= 0.0f;
    // The record holds seconds and the table a fraction: 0.5 * 65 = 32.5 seconds done, which
    // leaves 32.5, shown as 0:32.
    pool->progress = c.research >= 0.0f ? c.research * pool->ResearchTime : 0.0f;
    island.belowMax = c.belowMax;
    hud->SetFunds(c.funds, true);
    hud->SetOptionButton(0, c.building);
    // The funds are passed explicitly because the island's own gold stays 0 in this test.
    hud->RefreshOptionButton(0, c.funds);
    ui::UIWidget* button = Part(1, "");
    EXPECT_EQ(button->images[0].fileName, c.button);
    // An unavailable option carries the same image in its pressed state, so it does not appear to
    // react to a press.
    EXPECT_EQ(button->images[2].fileName, std::string(c.button) == "btn_option_up" ? "btn_option_down" : c.button);
    // With the bar at 0 it is the empty image that is seen, so the ordinary icon goes there too.
    // During research the blueprint icon sits there and the finished building's icon fills over
    // it.
    EXPECT_EQ(Bar(1, "_icon")->images[ui::UIProgress::kEmptyImage].fileName, c.emptyImage);
    EXPECT_EQ(Part(1, "_price_box")->GetRawText(), c.price);
    EXPECT_EQ(Part(1, "_price_box")->GetTextColor(), c.priceColour);
    EXPECT_EQ(Part(1, "_color")->GetIsVisible(), c.colourShown);
    EXPECT_FLOAT_EQ(Bar(1, "_icon")->GetProgress(), c.research >= 0.0f ? c.research : 0.0f);
    if (c.research >= 0.0f) {
      EXPECT_EQ(Bar(1, "_icon")->images[ui::UIProgress::kFullImage].fileName, "icon_pool");
      EXPECT_FLOAT_EQ(Bar(1, "_blueprint_icon")->GetProgress(), c.research);
    }
  }
}

TEST_F(HudOptionsTest, FundsChangesRepriceEveryOptionAndRestoreIt) {
  island.gold = 100;
  hud->SetFunds(100, true);
  hud->SetOptionButton(0, "Cabin");
  // The lower-case name must find the Cabin record as well, as the lookup ignores case.
  hud->SetOptionButton(1, "cabin");
  hud->SetFunds(30, false);
  for (int n : {1, 2}) {
    EXPECT_EQ(Part(n, "")->images[0].fileName, "btn_option_unavailable");
    EXPECT_FALSE(Part(n, "_color")->GetIsVisible());
  }
  // 60 covers the price of 50 again, so image, icon, price colour and plate must each return from
  // the greyed look; a part left out of the refresh would keep its old state.
  hud->SetFunds(60, false);
  for (int n : {1, 2}) {
    EXPECT_EQ(Part(n, "")->images[1].fileName, "btn_option_over");
    EXPECT_EQ(Bar(n, "_icon")->images[ui::UIProgress::kEmptyImage].fileName, "icon_cabin");
    EXPECT_EQ(Part(n, "_price_box")->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(Part(n, "_color")->GetIsVisible());
  }
  // Below zero stands for the island's own gold.
  island.gold = 10;
  hud->RefreshOptionButton(0, -1);
  EXPECT_EQ(Part(1, "")->images[0].fileName, "btn_option_unavailable");
}

TEST_F(HudOptionsTest, TooltipAndPriceComeFromTheRecordTheDiscountOrTheBlueprint) {
  island.discount = 0.5f;
  hud->SetOptionButton(0, "Cabin");
  hud->SetOptionButton(1, "Pool");
  EXPECT_EQ(hud->OptionTooltip(0), "CABIN");
  EXPECT_EQ(hud->OptionPrice(0), 25);
  // A blueprint's hover text is worded by the language's table, here the Japanese one.
  SetLocalisedTextLookup([](std::string_view key) -> std::u16string {
    if (key == "POOL_TXT") return u"プール";
    if (key == "BLUEPRINT_P") return u"%PARAM%の設計図";
    return u"";
  });
  hud->SetOptionButton(1, "Pool");
  // Taken away before the tooltip is read: the text was composed in SetOptionButton and is kept
  // from then on. It also keeps this lookup from reaching later tests.
  SetLocalisedTextLookup(nullptr);
  EXPECT_EQ(hud->OptionTooltip(1), "プールの設計図");
  EXPECT_EQ(hud->OptionPrice(1), 1200) << "a blueprint's cost takes no discount";
  // Owned from the level's base level on: the building's own price, discounted.
  level.BaseLevel = 2;
  // BaseLevel 2 is now past the blueprint's MinLevel of 1. The refresh works out tooltip and price
  // anew from the stored name, without another SetOptionButton: 300 * 0.5 = 150.
  hud->RefreshOptionButtons();
  EXPECT_EQ(hud->OptionName(1), "Pool");
  EXPECT_EQ(hud->OptionTooltip(1), "POOL");
  EXPECT_EQ(hud->OptionPrice(1), 150);

  hud->ResetOptionButtons();
  for (int i = 0; i < VDAUI::kOptionCount; ++i) {
    EXPECT_EQ(hud->OptionName(i), "");
    EXPECT_EQ(hud->OptionPrice(i), 0);
  }
  EXPECT_TRUE(Part(1, "")->GetIsVisible()) << "showing and hiding the buttons is the scripts' business";
  // The six options have indexes 0 to 5, so 6 and -1 fall just outside on either side; both calls
  // must return without touching a widget.
  hud->SetOptionButton(6, "Cabin");
  hud->SetOptionButton(-1, "Cabin");
}

TEST_F(HudOptionsTest, ResearchCountsDownOnTheVisibleOptionOnly) {
  ASSERT_NE(GetBlueprints().Find("Pool"), nullptr);
  GetBlueprints().Find("Pool")->researching = true;
  hud->SetOptionButton(0, "Pool");
  hud->SetOptionButton(5, "Cabin");
  const struct {
    float progress;
    const char* text;
  } steps[] = {{0.0f, "1:05"}, {1.0f / 65.0f, "1:04"}, {0.5f, "0:32"}, {64.5f / 65.0f, "0:00"}};
  for (const auto& s : steps) {
    // Takes a fraction from 0 to 1, unlike the seconds in the blueprint record, and matches the
    // option's name without regard to case.
    hud->SetOptionResearchProgress("POOL", s.progress);
    EXPECT_EQ(Part(1, "_price_box")->GetRawText(), s.text);
    EXPECT_FLOAT_EQ(Bar(1, "_icon")->GetProgress(), s.progress);
    EXPECT_FLOAT_EQ(Bar(1, "_blueprint_icon")->GetProgress(), s.progress);
  }
  // Option 6 is hidden: its name matches, yet it is left alone.
  hud->SetOptionButton(0, "");
  hud->SetOptionButton(5, "Pool");
  // Read after SetOptionButton, which writes a price of its own into the box.
  const std::string before = Part(6, "_price_box")->GetRawText();
  hud->SetOptionResearchProgress("Pool", 0.9f);
  EXPECT_EQ(Part(6, "_price_box")->GetRawText(), before);
  // Research done: the next refresh shows the price again.
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  pool->researching = false;
  pool->owned = true;
  hud->SetOptionButton(0, "Pool");
  EXPECT_EQ(Part(1, "_price_box")->GetRawText(), "$300");
}

TEST_F(HudOptionsTest, FindAndHighlightOnlyAVisibleOptionOfThatName) {
  hud->SetOptionButton(2, "Cabin");
  hud->SetOptionButton(5, "Pool");
  // Index 2 is the widget option_3.
  EXPECT_EQ(hud->FindOptionButton("CABIN"), Part(3, ""));
  EXPECT_EQ(hud->FindOptionButton("Pool"), nullptr) << "option 6 is hidden";
  EXPECT_EQ(hud->FindOptionButton("Hotel"), nullptr);
  hud->HighlightOptionButton("Pool");
  // Checked before the visible option is highlighted, as particles from that one would hide a
  // mistake here.
  EXPECT_EQ(LiveParticles(), 0);
  hud->HighlightOptionButton("cabin");
  // No Update runs in between, so the highlight itself must emit the first particles.
  EXPECT_GT(LiveParticles(), 0);
}

TEST_F(HudOptionsTest, AClickArmsTheBuildingToolAndOutlivesNoHud) {
  hud->SetOptionButton(0, "Cabin");
  ui::UIWidget* first = Part(1, "");
  first->FireEvent(14);
  Part(2, "")->FireEvent(14);  // offers nothing
  EXPECT_EQ(island.armed, (std::vector<std::string>{"Cabin"}));
  // The panel stays loaded for the next level; a click after the HUD went reaches nothing.
  hud.reset();
  first->FireEvent(14);
  EXPECT_EQ(island.armed.size(), 1u);
}

TEST_F(HudOptionsTest, PortraitSlotsShowHideAndQuoteTheTouristName) {
  ui::UIWidget* screen = hud->GameScreen();
  EXPECT_FALSE(screen->GetWidgetByName("Slot_1")->GetIsVisible()) << "hidden at loading";
  // The name contains a quote and a bracket that would end the call early in a single-quoted
  // string. The expected script keeps it whole inside double quotes as the first argument.
  const std::string script = VDAUI::FindCritterScript("Ann');os.exit('", 17);
  hud->SetPortraitSlot(0, "Ann');os.exit('", "portrait_ann", script);
  EXPECT_TRUE(screen->GetWidgetByName("Slot_1")->GetIsVisible());
  EXPECT_EQ(screen->GetWidgetByName("Portrait_1")->images[0].fileName, "portrait_ann");
  EXPECT_EQ(screen->GetWidgetByName("Portrait_1")->GetEventScript(14), "FindCritter(\"Ann');os.exit('\",true,17)");
  hud->SetPortraitSlot(0, "", "portrait_ann", script);
  EXPECT_FALSE(screen->GetWidgetByName("Slot_1")->GetIsVisible()) << "an empty name hides even with an image";
  // Shown again, given another tourist and then the first again: the slot shows the last one.
  const ui::UIWidget* portrait = screen->GetWidgetByName("Portrait_1");
  // The same values as before the hiding: the slot must reappear even though name, image and
  // script have not changed.
  hud->SetPortraitSlot(0, "Ann');os.exit('", "portrait_ann", script);
  EXPECT_TRUE(screen->GetWidgetByName("Slot_1")->GetIsVisible());
  hud->SetPortraitSlot(0, "Bo", "portrait_bo", VDAUI::FindCritterScript("Bo", 2));
  EXPECT_EQ(portrait->images[0].fileName, "portrait_bo");
  EXPECT_EQ(portrait->GetEventScript(14), "FindCritter(\"Bo\",true,2)");
  // Name and image are the same as in the call before, so comparing those two would miss the
  // change; the id in the script must still be replaced, or a click would find the wrong tourist.
  hud->SetPortraitSlot(0, "Bo", "portrait_bo", VDAUI::FindCritterScript("Bo", 5));
  EXPECT_EQ(portrait->GetEventScript(14), "FindCritter(\"Bo\",true,5)") << "another tourist of the same kind";
  hud->SetPortraitSlot(0, "Ann');os.exit('", "portrait_ann", script);
  EXPECT_EQ(portrait->images[0].fileName, "portrait_ann");
  EXPECT_EQ(portrait->GetEventScript(14), "FindCritter(\"Ann');os.exit('\",true,17)");
  // Slot 3 has no portrait, slot 4 nothing at all: both are skipped quietly.
  hud->SetPortraitSlot(2, "Bo", "portrait_bo", VDAUI::FindCritterScript("Bo", 2));
  EXPECT_TRUE(screen->GetWidgetByName("Slot_3")->GetIsVisible());
  hud->SetPortraitSlot(3, "Cy", "portrait_cy", VDAUI::FindCritterScript("Cy", 3));
  hud->SetPortraitSlot(12, "Cy", "portrait_cy", "");
}

TEST_F(HudOptionsTest, AnOptionPartOfTheWrongKindIsLoggedAndSkipped) {
  hud.reset();
  // The panel outlives the HUD, so it has to be removed before the new file can take its place at
  // the next Load.
  ui::GetUIMan().RemovePanel(ui::GetUIMan().GetPanel("game_screen"));
  Write("ui/game_screen.ui", R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,1}, Children = {
    { Name = 'option_1', Pos = {0,0}, Size = {0.1,0.1} },
    { Name = 'option_1_icon', Pos = {0,0}, Size = {0.1,0.1} } } })");
  // Created before Load, because the message is written while the HUD looks up its option parts.
  testing_support::LogCapture log;
  hud = std::make_unique<VDAUI>(&island);
  hud->Load();
  EXPECT_GE(log.Find("option_1_icon"), 0);
  hud->SetOptionButton(0, "Cabin");
  // The mistyped icon, and the colour plate and price box that this screen lacks, must not keep
  // the button itself from being drawn.
  EXPECT_EQ(Part(1, "")->images[0].fileName, "btn_option_up");
}

}  // namespace
}  // namespace screens_test

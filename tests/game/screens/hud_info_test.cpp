// The info panels: the building panel's figures, revenue factor, upgrade offer and progress line,
// the tourist panel's need bars and mood, and the panels following the island's selection by id.
#include <gtest/gtest.h>

#include <limits>

#include <map>
#include <string>

#include "engine/core/base/text/text_util.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/tables/building_data.h"
#include "game/economy/blueprints.h"
#include "game/screens/hud.h"
#include "game/shell/constants.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Builds the UI text for two lists of widgets: plain boxes from names, and boxes of type progress
// from bars. Bar() casts without a check, so a widget it reads has to come from the second list.
// Each entry ends in a comma, which a Lua table accepts even after the last one, so the result can
// be pasted between braces as it is. Names go in unescaped and must hold no single quote.
std::string Parts(const std::vector<std::string>& names, const std::vector<std::string>& bars) {
  std::string out;
  for (const std::string& n : names) out += "{ Name = '" + n + "', Pos = {0,0}, Size = {0.05,0.02}, Text = '' },\n";
  for (const std::string& n : bars)
    out += "{ Name = '" + n + "', Type = 'progress', Pos = {0,0}, Size = {0.1,0.02}, Text = '' },\n";
  return out;
}

// The layout fixes the points the pointer tests use. option_1 covers x 0.0 to 0.1 and option_2 x
// 0.1 to 0.2, both from y 0.9 to 1.0, so (0.05, 0.95) and (0.15, 0.95) hit them while (0.5, 0.5)
// hits neither. The 0.04 height of info_button_bg enters the button position that the selection
// test expects.
std::string Screen() {
  return "Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1}, Children = {\n"
         "{ Name = 'info_button_bg', Pos = {0,0}, Size = {0.03,0.04} },\n"
         "{ Name = 'option_1', Pos = {0.0,0.9}, Size = {0.1,0.1} },\n"
         "{ Name = 'option_2', Pos = {0.1,0.9}, Size = {0.1,0.1} },\n"
         "{ Name = 'info_building', Pos = {0.8,0.6}, Size = {0.2,0.3}, Children = {\n" +
         Parts({"upgrade_btn", "info_name", "info_desc", "info_cost_text", "info_worker_icon", "info_worker_box",
                "info_cost_box", "info_occupancy_box", "info_refreshment_box", "info_fun_box", "info_eco_box",
                "info_eco_icon", "info_revenue_factor", "info_revenue_box"},
               {"info_progress"}) +
         "} },\n{ Name = 'info_tourist', Pos = {0.8,0.6}, Size = {0.2,0.3}, Children = {\n" +
         Parts({"tourist_name", "tourist_desc", "tourist_mood_box", "tourist_mood_factor"},
               {"tourist_fatigue_box", "tourist_fun_box", "tourist_refreshment_box", "tourist_dissatisfaction_box",
                "tourist_waste_box"}) +
         "} } } }";
}

// An island whose answers are plain fields that a test changes between frames. The HUD pulls them
// through the overrides, so a change shows after the next Update or a direct Show call. An id of 0
// stands for no selection.
class InfoIsland : public CountingIsland {
 public:
  using CountingIsland::CountingIsland;
  uint32_t CurrentBuilding() const override { return current; }
  // Copies the record out, so an edit in buildings reaches the panel at the next read. An unknown
  // id returns false and leaves out and reads untouched, which is how a demolished building looks
  // to the HUD.
  bool ReadBuilding(uint32_t id, BuildingInfo& out) const override {
    const auto it = buildings.find(id);
    if (it == buildings.end()) return false;
    ++reads;
    out = it->second;
    return true;
  }
  uint32_t SelectedTourist() const override { return tourist; }
  // Answers for the selected tourist alone. The extra test for 0 keeps an id of 0 from matching an
  // empty selection.
  bool ReadTourist(uint32_t id, TouristInfo& out) const override {
    if (id != tourist || tourist == 0) return false;
    out = touristInfo;
    return true;
  }
  math::Vec2 CameraPosition() const override { return camera; }
  math::Vec2 PointerPosition() const override { return pointer; }
  // Makes Pool the building that is offered as a blueprint, while Cabin is offered for building
  // directly.
  bool BuildingNeedsBlueprint(const std::string& name) const override { return name == "Pool"; }
  bool HoldsBuildingTool() const override { return holdsTool; }

  math::Vec2 pointer{0.5f, 0.5f};
  bool holdsTool = false;
  uint32_t current = 0;
  std::map<uint32_t, BuildingInfo> buildings;
  // Counts the lookups that found their building; mutable because ReadBuilding is const.
  mutable int reads = 0;
  uint32_t tourist = 0;
  TouristInfo touristInfo;
  math::Vec2 camera{0.0f, 0.0f};
};

// A finished lodging with a road, no incident and no upgrade offer, which tests then alter field
// by field. Revenue equals its base, so it starts with no revenue factor. Fun is 2.7 to show that
// figures lose their fraction.
HudSource::BuildingInfo Cabin() {
  HudSource::BuildingInfo b;
  b.name = "CABIN";
  b.typeName = "cabin";
  b.lodging = true;
  b.complete = true;
  b.roadConnected = true;
  b.occupancy = 4.0f;
  b.fun = 2.7f;
  b.refreshment = 1.0f;
  b.eco = -3.0f;
  b.revenue = 10.0f;
  b.revenueBase = 10.0f;
  b.guests = 3;
  b.buildTime = 30.0f;
  b.anchor = math::Vec2(0.4f, 0.6f);
  return b;
}

class HudInfoTest : public ScreensTest {
 protected:
  // Old tables are destroyed and the files written before Load, so that the HUD works from this
  // content. DestroySpeed 2, FatigueThreshold 80 and EntertainmentThreshold 0 are the values
  // behind the expected demolition time and need bars further down.
  void SetUp() override {
    ScreensTest::SetUp();
    DestroyConstants();
    Write("info/constants.lua", R"(Constants = {
      { Name = 'DestroySpeed', Value = 2 }, { Name = 'FatigueThreshold', Value = 80 },
      { Name = 'EntertainmentThreshold', Value = 0 }, { Name = 'HungerThreshold', Value = 60 },
      { Name = 'DissatisfactionThreshold', Value = 100 }, { Name = 'WasteThreshold', Value = 50 } })");
    DestroyBuildingData();
    DestroyBlueprints();
    Write("info/buildings.lua", R"(Buildings = {
      { Name = 'Cabin', Desc = 'CABIN', Type = 'cabin', BuildRes1 = 'Gold', BuildCount1 = 1250, BuildTime = 8,
        Occupancy = 4, Fun = 1, Refreshment = 2, Eco = -1, Revenue = 9, MaxWorkers = 2 },
      { Name = 'Pool', Desc = 'POOL', Type = 'attraction', BuildRes1 = 'Gold', BuildCount1 = 300, BuildTime = 8,
        Fun = 5, Revenue = 12, IsDecor = 1 } })");
    Write("info/blueprints_data.lua", "Blueprints = { { Name = 'Pool', Cost = 1200, MinLevel = 1, ResearchTime = 65 } }");
    Write("ui/game_screen.ui", Screen());
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
  }
  void TearDown() override {
    // The HUD goes first, so it no longer exists when the tables it draws from are destroyed.
    // Destroying them also drops changes a test made in place, such as the researching flag on
    // Pool.
    hud.reset();
    DestroyConstants();
    DestroyBuildingData();
    DestroyBlueprints();
    ScreensTest::TearDown();
  }
  ui::UIWidget* W(const std::string& name) { return hud->GameScreen()->GetWidgetByName(name); }
  float Bar(const std::string& name) { return static_cast<ui::UIProgress*>(W(name))->GetProgress(); }
  std::string Text(const std::string& name) { return W(name)->GetText(); }

  std::vector<std::string> journal2;
  // Declared after journal2, whose address it takes, and before hud, which keeps a pointer to it;
  // members are destroyed in reverse order.
  InfoIsland island{&journal2, 1};
  std::unique_ptr<VDAUI> hud;
};

TEST_F(HudInfoTest, TheBuildingPanelFollowsTheSelectionAndShowsItsFigures) {
  EXPECT_FALSE(W("info_building")->GetIsVisible());
  EXPECT_FALSE(W("info_button_bg")->GetIsVisible());
  island.buildings[5] = Cabin();
  island.current = 5;
  // Selecting is just a changed field on the island; it is Update that notices the new id and
  // fills the panel.
  hud->Update(0.02f);
  EXPECT_EQ(hud->ShownBuilding(), 5u);
  EXPECT_TRUE(W("info_building")->GetIsVisible());
  EXPECT_EQ(W("info_name")->GetRawText(), "CABIN");
  EXPECT_EQ(W("info_desc")->GetRawText(), "DESCRIPTION_cabin");
  EXPECT_EQ(W("info_occupancy_box")->GetRawText(), "4");
  // 2.7 is shown as 2: the figure is cut off, not rounded.
  EXPECT_EQ(W("info_fun_box")->GetRawText(), "2");
  EXPECT_EQ(W("info_eco_box")->GetRawText(), "-3");
  // A negative eco picks icon_eco_2; the preview test shows icon_eco_1 for a building without an
  // Eco value.
  EXPECT_EQ(W("info_eco_icon")->images[0].fileName, "icon_eco_2");
  EXPECT_FALSE(W("upgrade_btn")->GetIsVisible()) << "no upgrade offer";
  EXPECT_FALSE(W("info_progress")->GetIsVisible());
  // The info button stands over the footprint's corner, 20 pixels up, and follows the camera.
  ui::UIWidget* button = W("info_button_bg");
  EXPECT_TRUE(button->GetIsVisible());
  EXPECT_NEAR(button->GetPosition().x, 0.4f, 1e-5f);
  // The button's bottom edge, not its top, is what stands 20 pixels above the anchor, hence the
  // 0.04 of its own height: 0.6 - 0.04 - 0.026 gives about 0.534.
  EXPECT_NEAR(button->GetPosition().y, 0.6f - 0.04f - 20.0f / 768.0f, 1e-5f);
  island.camera = math::Vec2(0.1f, 0.1f);
  hud->Update(0.02f);
  // The camera position is subtracted from the anchor: 0.4 - 0.1 = 0.3.
  EXPECT_NEAR(button->GetPosition().x, 0.3f, 1e-5f);
  // An incident at the building hides the button; deselecting hides the panel.
  island.buildings[5].hasIncident = true;
  hud->Update(0.02f);
  EXPECT_FALSE(button->GetIsVisible());
  island.current = 0;
  hud->Update(0.02f);
  EXPECT_FALSE(W("info_building")->GetIsVisible());
}

// The shown building goes between two frames (demolished, or removed by the editor or a cheat): the
// next frame reads nothing of it and closes its panel.
TEST_F(HudInfoTest, ABuildingGoneBetweenFramesIsNeverReadAgain) {
  island.buildings[5] = Cabin();
  island.buildings[5].constructing = true;
  island.buildings[5].complete = false;
  island.buildings[5].progressCode = 0;
  island.buildings[5].progressFraction = 0.5f;
  island.current = 5;
  hud->Update(0.02f);
  EXPECT_TRUE(W("info_progress")->GetIsVisible());
  // Half of a build time of 30 seconds is left, so the line reads 0:15.
  EXPECT_EQ(W("info_progress")->GetRawText(), "0:15");
  island.buildings.erase(5);  // the island answers for it no more; its selection is stale
  island.reads = 0;
  hud->Update(0.02f);
  EXPECT_EQ(island.reads, 0);
  // The island still names 5 as its current building here, so the panel has to close on the failed
  // lookup and not on a changed selection. The progress line and the info button must go with it.
  EXPECT_FALSE(W("info_building")->GetIsVisible());
  EXPECT_FALSE(W("info_progress")->GetIsVisible());
  EXPECT_FALSE(W("info_button_bg")->GetIsVisible());
}

TEST_F(HudInfoTest, RevenueFactorAndRevenueText) {
  struct Row {
    float revenue;
    float base;
    bool lodging;
    const char* factor;
    const char* revenueText;
  };
  // The factor is the change against the base in whole percent: 12.34 over 10 is +23.4, shown as
  // +23. A base of 0 gives no factor, as there is nothing to divide by. 1e12 over 1 would be about
  // 1e14 percent, beyond a 32-bit integer, so the value is held at 2147483647 before the
  // conversion.
  const Row rows[] = {
      {12.34f, 10.0f, false, "(+23%)", "ENTRY_REVENUE_P"},
      {9.96f, 10.0f, false, "", "ENTRY_REVENUE_P"},  // -0.4 % rounds to nothing shown
      {7.0f, 10.0f, true, "(-30%)", "INTERVAL_REVENUE_P"},
      {5.0f, 0.0f, true, "", "INTERVAL_REVENUE_P"},
      // A consultant's factor out of a data file can make the revenue huge: the largest percent.
      {1e12f, 1.0f, false, "(+2147483647%)", "ENTRY_REVENUE_P"},
      {std::numeric_limits<float>::infinity(), 1.0f, true, "(+2147483647%)", "INTERVAL_REVENUE_P"},
  };
  for (const Row& r : rows) {
    HudSource::BuildingInfo b = Cabin();
    b.revenue = r.revenue;
    b.revenueBase = r.base;
    b.lodging = r.lodging;
    b.attractor = !r.lodging;
    island.buildings[8] = b;
    // Draws the panel for the given id directly; the island's selection stays 0 throughout this
    // test.
    hud->ShowBuildingInfo(8);
    EXPECT_EQ(Text("info_revenue_factor"), r.factor) << r.revenue;
    // No string table here: the key's own text, with the parameter where it would go.
    EXPECT_NE(Text("info_revenue_box").find(r.revenueText), std::string::npos) << Text("info_revenue_box");
  }
}

TEST_F(HudInfoTest, ProgressLineCountsConstructionAndDemolitionDown) {
  struct Row {
    int32_t code;
    float fraction;
    float buildTime;
    bool shown;
    float bar;
    const char* text;
  };
  // Construction fills the bar with the fraction and shows the rest of the time: 0.25 of 30
  // seconds leaves 22.5, cut to 0:22. Demolition empties the bar, so fraction 0 gives a full one,
  // and its time is multiplied by DestroySpeed: 30 * 0.5 * 2 = 30 seconds.
  const Row rows[] = {
      {0, 0.0f, 30.0f, true, 0.0f, "0:30"},  {0, 0.25f, 30.0f, true, 0.25f, "0:22"},
      {2, 0.5f, 30.0f, true, 0.5f, "0:30"},  // DestroySpeed 2
      {2, 0.0f, -5.0f, true, 1.0f, "0:00"},  // a negative build time counts as 0
      {3, 0.5f, 30.0f, false, 0.0f, ""},
  };
  for (const Row& r : rows) {
    HudSource::BuildingInfo b = Cabin();
    b.constructing = r.code == 0;
    b.demolishing = r.code == 2;
    b.progressCode = r.code;
    b.progressFraction = r.fraction;
    b.buildTime = r.buildTime;
    island.buildings[3] = b;
    // Overrides the flag set on b above, so that code 3 arrives with constructing true. The line
    // must then be hidden because of the code, not because nothing is under way.
    island.buildings[3].constructing = r.code != 2;  // code 3 while constructing: an unknown state
    hud->UpdateInfoProgress(3, true);
    EXPECT_EQ(W("info_progress")->GetIsVisible(), r.shown) << r.code << " " << r.fraction;
    if (r.shown) {
      EXPECT_FLOAT_EQ(Bar("info_progress"), r.bar);
      EXPECT_EQ(W("info_progress")->GetRawText(), r.text);
    }
  }
}

TEST_F(HudInfoTest, TouristNeedBarsAndMood) {
  island.tourist = 4;
  island.touristInfo.name = "Ann \"%s\"";
  island.touristInfo.activity = "LOOKING_FOR_FUN";
  hud->Update(0.02f);
  EXPECT_TRUE(W("info_tourist")->GetIsVisible());
  // The quotes and the %s would show damage if the name were used as a format string or escaped on
  // its way to the widget.
  EXPECT_EQ(Text("tourist_name"), "Ann \"%s\"") << "a name is shown as it is";
  EXPECT_EQ(W("tourist_desc")->GetRawText(), "LOOKING_FOR_FUN");
  struct Row {
    float fatigue;
    float fill;
  };
  // The bar shows how much is left before the threshold of 80: 40 gives 1 - 40/80 = 0.5. Values
  // outside the range are clamped, so 120 gives 0 instead of -0.5, and -5 gives 1 instead of
  // 1.0625.
  for (const Row& r : {Row{80.0f, 0.0f}, Row{0.0f, 1.0f}, Row{40.0f, 0.5f}, Row{120.0f, 0.0f}, Row{-5.0f, 1.0f}}) {
    island.touristInfo.fatigue = r.fatigue;
    hud->ShowTouristInfo(4);
    EXPECT_FLOAT_EQ(Bar("tourist_fatigue_box"), r.fill) << r.fatigue;
  }
  EXPECT_FLOAT_EQ(Bar("tourist_fun_box"), 1.0f) << "a threshold of 0 leaves the bar full";
  struct Mood {
    float dissatisfaction;
    float change;
    const char* key;
    const char* factor;
  };
  // With a threshold of 100 the dissatisfaction reads as a percentage. 24.6 already counts as
  // neutral while 24.4 is still happy, so the step lies between them and not at exactly 25. The
  // sign is that of the mood: falling dissatisfaction shows as (+), rising as (-), and no change
  // leaves the text empty.
  const Mood moods[] = {
      {24.4f, -1.0f, "MOOD_HAPPY", "(+)"},   {24.6f, 0.0f, "MOOD_NEUTRAL", ""},
      {60.0f, 2.0f, "MOOD_ANNOYED", "(-)"}, {75.0f, 0.0f, "MOOD_UNHAPPY", ""},
  };
  for (const Mood& m : moods) {
    island.touristInfo.dissatisfaction = m.dissatisfaction;
    island.touristInfo.lastDissatisfactionChange = m.change;
    hud->ShowTouristInfo(4);
    EXPECT_EQ(W("tourist_mood_box")->GetRawText(), m.key) << m.dissatisfaction;
    EXPECT_EQ(W("tourist_mood_factor")->GetRawText(), m.factor) << m.change;
  }
  island.tourist = 0;
  hud->Update(0.02f);
  EXPECT_FALSE(W("info_tourist")->GetIsVisible());
}

TEST_F(HudInfoTest, AnUpgradeOfferShowsItsCostAndButton) {
  HudSource::BuildingInfo b = Cabin();
  b.upgradeName = "Cabin2";
  b.upgradeCost = 1250;
  b.upgradeWorkers = 2;
  island.buildings[6] = b;
  hud->ShowBuildingInfo(6);
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "UPGRADE_COST");
  EXPECT_EQ(W("info_cost_box")->GetRawText(), "$1,250");
  EXPECT_EQ(W("info_worker_box")->GetRawText(), "2");
  EXPECT_TRUE(W("upgrade_btn")->GetIsVisible());
  EXPECT_EQ(W("upgrade_btn")->GetEventScript(14), "UpgradeCurrentBuilding(true)");
  // Without a road the offer shows, the button does not; a cost below 1 withdraws the offer.
  island.buildings[6].roadConnected = false;
  hud->ShowBuildingInfo(6);
  EXPECT_FALSE(W("upgrade_btn")->GetIsVisible());
  // The script is cleared as well as the button hidden, so no upgrade call stays attached to it.
  EXPECT_EQ(W("upgrade_btn")->GetEventScript(14), "");
  island.buildings[6].upgradeCost = 0;
  hud->ShowBuildingInfo(6);
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "");
  EXPECT_FALSE(W("info_worker_box")->GetIsVisible());
}

// Resting on a build option previews its building from its records; moving off restores the
// selection's panel. A researching blueprint's countdown is redrawn every frame.
TEST_F(HudInfoTest, ABuildOptionPreviewsItsBuildingAndGivesThePanelBack) {
  island.buildings[5] = Cabin();
  island.current = 5;
  hud->Update(0.02f);
  hud->SetOptionButton(0, "Cabin");
  hud->SetOptionButton(1, "Pool");
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  // Stops the test here, as the lines below write through the pointer.
  ASSERT_NE(pool, nullptr);
  pool->researching = true;
  // Progress in this record is in seconds, not a fraction: 65 seconds of research less 20 leaves
  // the 0:45 expected below.
  pool->progress = 20.0f;

  island.pointer = math::Vec2(0.05f, 0.95f);
  hud->Update(0.02f);
  EXPECT_EQ(hud->HoveredOption(), W("option_1"));
  EXPECT_EQ(W("info_name")->GetRawText(), "CABIN");
  // The selected cabin has the same name and occupancy as the previewed one, so the cost and
  // worker lines are what tell the preview from the selection's panel.
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "BUILDING_COST");
  EXPECT_EQ(W("info_cost_box")->GetRawText(), "$1,250");
  EXPECT_EQ(W("info_worker_box")->GetRawText(), "2");
  EXPECT_EQ(W("info_occupancy_box")->GetRawText(), "4");
  EXPECT_EQ(W("info_eco_icon")->images[0].fileName, "icon_eco_2");
  EXPECT_FALSE(W("upgrade_btn")->GetIsVisible());

  island.pointer = math::Vec2(0.15f, 0.95f);
  hud->Update(0.02f);
  EXPECT_NE(Text("info_name").find("BLUEPRINT_P"), std::string::npos) << Text("info_name");
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "RESEARCH_PROGRESS");
  // A blueprint under research is already paid for, so the cost box is emptied and the worker box
  // hidden; both still held the Cabin's values from the preview before.
  EXPECT_EQ(W("info_cost_box")->GetRawText(), "");
  EXPECT_FALSE(W("info_worker_box")->GetIsVisible());
  EXPECT_TRUE(W("info_progress")->GetIsVisible());
  EXPECT_EQ(W("info_progress")->GetRawText(), "0:45");
  EXPECT_EQ(W("info_occupancy_box")->GetRawText(), "0") << "not a lodging";
  EXPECT_EQ(W("info_eco_icon")->images[0].fileName, "icon_eco_1");
  pool->progress = 21.0f;
  hud->Update(0.02f);
  // The pointer has not moved, so this new text comes from the redraw that running research
  // forces.
  EXPECT_EQ(W("info_progress")->GetRawText(), "0:44");
  pool->researching = false;
  hud->Update(0.02f);
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "RESEARCH_PROGRESS") << "a still option is not drawn again";

  // Off the options: the selected cabin's panel comes back.
  island.pointer = math::Vec2(0.5f, 0.5f);
  hud->Update(0.02f);
  EXPECT_EQ(hud->HoveredOption(), nullptr);
  EXPECT_TRUE(W("info_building")->GetIsVisible());
  EXPECT_EQ(W("info_name")->GetRawText(), "CABIN");
  EXPECT_EQ(W("info_cost_text")->GetRawText(), "");
  // While the building tool is in hand the preview waits.
  island.holdsTool = true;
  island.pointer = math::Vec2(0.15f, 0.95f);
  hud->Update(0.02f);
  // The pointer lies on option_2, so the tool in hand is the sole reason that no option counts as
  // hovered.
  EXPECT_EQ(hud->HoveredOption(), nullptr);
}

}  // namespace
}  // namespace screens_test

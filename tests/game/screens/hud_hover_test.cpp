// Hover help and the pointer test: which HUD element the pointer names, the rest that asks the
// advisor once, map objects remembered by id, and whether a click belongs to the HUD.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/base/strings/str_man.h"
#include "game/tables/building_data.h"
#include "game/screens/hud.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Widgets in a row of 0.1-wide boxes; the build option is priced by the HUD, the rest are named.
const char* kScreen = R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.1}, Children = {
  { Name = 'info_txt_bg', Pos = {0.3,0.8}, Size = {0.4,0.05}, Children = {
    { Name = 'info_txt', Pos = {0,0}, Size = {0.4,0.05}, Text = '' } } },
  { Name = 'option_1', Pos = {0.0,0.9}, Size = {0.1,0.1} },
  { Name = 'tab_2', Pos = {0.1,0.9}, Size = {0.1,0.1} },
  { Name = 'cash_bg', Pos = {0.2,0.9}, Size = {0.1,0.1} },
  { Name = 'info_building', Pos = {0.3,0.5}, Size = {0.3,0.3}, Children = {
    { Name = 'info_eco_icon', Pos = {0,0}, Size = {0.05,0.05} } } },
  { Name = 'PauseBtn', Pos = {0.5,0.0}, Size = {0.1,0.05}, lmb_release = 'x = 1' },
  { Name = 'UpgradesBtn', Pos = {0.5,0.06}, Size = {0.1,0.05}, lmb_release = 'x = 2' },
  { Name = 'plate', Pos = {0.6,0.0}, Size = {0.2,0.05}, Children = {
    { Name = 'plate_label', Pos = {0,0}, Size = {0.1,0.05}, Text = '' } } },
} })";

class HoverIsland : public CountingIsland {
 public:
  using CountingIsland::CountingIsland;
  math::Vec2 PointerPosition() const override { return pointer; }
  HoveredObject FirstHoveredObject() const override { return object; }
  bool AskAdvisor(const std::string& key) override {
    asked.push_back(key);
    return true;
  }
  int32_t GoldCount() const override { return 1000; }
  bool BuildingNeedsBlueprint(const std::string&) const override { return false; }

  math::Vec2 pointer{0.9f, 0.5f};
  HoveredObject object;
  std::vector<std::string> asked;
};

class HudHoverTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    DestroyBuildingData();
    Write("ui/game_screen.ui", kScreen);
    Write("ui/shop.ui", "Panel = { Name = 'shop', Pos = {0.4,0.4}, Size = {0.1,0.1} }");
    ui::GetUIMan().AddPanel("ui/shop.ui");
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
    Widget("info_building")->SetIsVisible(false);
  }
  void TearDown() override {
    hud.reset();
    DestroyBuildingData();
    ScreensTest::TearDown();
  }
  ui::UIWidget* Widget(const std::string& name) { return hud->GameScreen()->GetWidgetByName(name); }
  std::string Text() { return Widget("info_txt")->GetRawText(); }
  // n frames of dt with the pointer at p.
  void Hover(const math::Vec2& p, int n, float dt = 0.1f) {
    island.pointer = p;
    for (int i = 0; i < n; ++i) hud->Update(dt);
  }

  std::vector<std::string> journal2;
  HoverIsland island{&journal2, 1};
  std::unique_ptr<VDAUI> hud;
};

TEST_F(HudHoverTest, TheHitElementGivesItsTooltipAndAdvisorKeys) {
  hud->SetFunds(100, true);
  struct Row {
    math::Vec2 point;
    bool infoShown;
    const char* widget;
    const char* tooltip;
    const char* advisor;
  };
  const Row rows[] = {
      {{0.15f, 0.95f}, false, "tab_2", "TOOLTIP_BUILDING_TAB_2", "ADVISOR_BUILDING_TABS"},
      {{0.25f, 0.95f}, false, "cash_bg", "TOOLTIP_ICON_CASH", "ADVISOR_ICON_CASH"},
      {{0.55f, 0.08f}, false, "UpgradesBtn", "TOOLTIP_BUTTON_UPGRADES", "ADVISOR_BUTTON_UPGRADES"},
      // The info panel's icons count only while the panel shows.
      {{0.32f, 0.52f}, false, nullptr, "", ""},
      {{0.32f, 0.52f}, true, "info_eco_icon", "TOOLTIP_ICON_INFO_ECO", "ADVISOR_ICON_INFO_ECO"},
      {{0.9f, 0.5f}, false, nullptr, "", ""},
  };
  for (const Row& r : rows) {
    Widget("info_building")->SetIsVisible(r.infoShown);
    std::string tooltip, advisor;
    ui::UIWidget* hit = hud->SetHoverHelp(r.point, tooltip, advisor);
    EXPECT_EQ(hit, r.widget ? Widget(r.widget) : nullptr) << r.point.x << "," << r.point.y;
    EXPECT_EQ(tooltip, r.tooltip);
    EXPECT_EQ(advisor, r.advisor);
  }
}

TEST_F(HudHoverTest, ABuildOptionExplainsBuildingOnlyWhenItCanBePaid) {
  // The option's tooltip is the building's Desc; no building table: an empty Desc and a price of 0.
  hud->SetOptionButton(0, "Cabin");
  struct Row {
    int32_t funds;
    const char* advisor;
  };
  for (const Row& r : {Row{0, "ADVISOR_BUILD_BUILDINGS"}, Row{-5, ""}}) {
    hud->SetFunds(r.funds, true);
    std::string tooltip, advisor;
    EXPECT_EQ(hud->SetHoverHelp({0.05f, 0.95f}, tooltip, advisor), Widget("option_1"));
    EXPECT_EQ(advisor, r.advisor) << r.funds;
  }
}

TEST_F(HudHoverTest, RestingOnAnElementAsksTheAdvisorOnceAfterASecond) {
  Hover({0.25f, 0.95f}, 1);
  EXPECT_EQ(Text(), "TOOLTIP_ICON_CASH");
  EXPECT_TRUE(Widget("info_txt_bg")->GetIsVisible());
  Hover({0.25f, 0.95f}, 9);
  EXPECT_TRUE(island.asked.empty()) << "0.9 s of rest";
  Hover({0.25f, 0.95f}, 1);
  EXPECT_EQ(island.asked, std::vector<std::string>{"ADVISOR_ICON_CASH"});
  Hover({0.25f, 0.95f}, 30);
  EXPECT_EQ(island.asked.size(), 1u) << "once per rest";
  // Moving on the same element starts the rest again, but the advisor was asked about it already.
  Hover({0.26f, 0.95f}, 1);
  Hover({0.26f, 0.95f}, 15);
  EXPECT_EQ(island.asked.size(), 1u);
  // Another element: a new text and a new question after its own second.
  Hover({0.15f, 0.95f}, 12);
  EXPECT_EQ(Text(), "TOOLTIP_BUILDING_TAB_2");
  EXPECT_EQ(island.asked, (std::vector<std::string>{"ADVISOR_ICON_CASH", "ADVISOR_BUILDING_TABS"}));
  // Off the HUD over nothing: the text goes.
  Hover({0.9f, 0.5f}, 1);
  EXPECT_EQ(Text(), "");
  EXPECT_FALSE(Widget("info_txt_bg")->GetIsVisible());
  // A modal panel freezes the hover help.
  hud->AddVisiblePanel("shop", "", true);
  Hover({0.25f, 0.95f}, 20);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(island.asked.size(), 2u);
}

TEST_F(HudHoverTest, MapObjectsAreNamedAndRememberedByIdOnly) {
  struct Step {
    uint32_t id;
    int32_t kind;
    bool selected;
    const char* text;
  };
  const Step steps[] = {
      {7, 2, false, "CLICK_TO_SELECT"}, {9, 1, false, "CLICK_TO_DISPOSE"},
      {9, 1, true, "CLICK_TO_DISPOSE"},  // selected: the text stays as it was
      {0, 0, false, ""},                  // nothing under the pointer
      {7, 2, true, ""},                   // selected objects are not named
  };
  for (const Step& s : steps) {
    island.object = HudSource::HoveredObject{s.id, s.kind, s.selected};
    Hover({0.9f, 0.5f}, 1);
    EXPECT_EQ(Text(), s.text) << s.id;
    EXPECT_FALSE(hud->IsPointerOverUI()) << "a map object is not the HUD";
  }
}

TEST_F(HudHoverTest, TheHudTakesClicksOnlyWhereSomethingAnswersThem) {
  hud->SetOptionButton(0, "Cabin");
  struct Row {
    math::Vec2 point;
    bool over;
  };
  const Row rows[] = {
      {{0.05f, 0.95f}, true},   // a build option: its click arms the building tool
      {{0.55f, 0.02f}, true},   // a button with a click script
      {{0.65f, 0.02f}, false},  // a label on a plate: nothing answers a click
      {{0.25f, 0.95f}, true},   // a figure box with hover help: it names itself, not the map below
      {{0.9f, 0.5f}, false},    // the map
  };
  for (const Row& r : rows) EXPECT_EQ(hud->IsPointerOverUI(r.point), r.over) << r.point.x << "," << r.point.y;
  // With the whole HUD hidden nothing of it takes a click, the options included.
  hud->GameScreen()->SetIsVisible(false);
  for (const Row& r : rows) EXPECT_FALSE(hud->IsPointerOverUI(r.point)) << r.point.x << "," << r.point.y;
  hud->GameScreen()->SetIsVisible(true);
  // A hidden option takes no click.
  Widget("option_1")->SetIsVisible(false);
  EXPECT_FALSE(hud->IsPointerOverUI({0.05f, 0.95f}));
  // Resting on a HUD element counts as over the HUD, and leaving it for the map does not.
  Hover({0.25f, 0.95f}, 1);
  EXPECT_TRUE(hud->IsPointerOverUI());
  // A press on the map that comes before the next frame's hover is a press on the map.
  EXPECT_FALSE(hud->IsPointerOverUI({0.9f, 0.5f}));
  island.object = HudSource::HoveredObject{7, 2, true};
  Hover({0.9f, 0.5f}, 1);
  EXPECT_FALSE(hud->IsPointerOverUI()) << "a selected building under the pointer still takes clicks";
}

// With a fixed frame time the same hover path gives the same texts and advisor questions.
TEST_F(HudHoverTest, AScriptedHoverRunRepeatsExactly) {
  auto run = [&] {
    std::vector<std::string> seen;
    island.asked.clear();
    hud->ClearInfoText();
    const math::Vec2 path[] = {{0.25f, 0.95f}, {0.15f, 0.95f}, {0.9f, 0.5f}, {0.05f, 0.95f}, {0.25f, 0.95f}};
    for (const math::Vec2& p : path) {
      Hover(p, 13, 0.1f);
      seen.push_back(Text());
    }
    seen.insert(seen.end(), island.asked.begin(), island.asked.end());
    return seen;
  };
  hud->SetOptionButton(0, "Cabin");
  const std::vector<std::string> first = run();
  EXPECT_EQ(first, run());
  EXPECT_EQ(hud->AdvisorRequests(), 6) << "the cash box twice and the tab once per run; the unpaid option never";
}

}  // namespace
}  // namespace screens_test

#ifdef VELANDRA_STRINGS_DIR
namespace screens_test {
namespace {

// Every key the hover help shows, or asks the advisor about, has a text in both languages.
TEST(HudTexts, EveryHoverKeyIsInBothTables) {
  for (const char* language : {"english", "japanese"}) {
    SCOPED_TRACE(language);
    std::ifstream in(std::string(VELANDRA_STRINGS_DIR) + "/" + language + ".bin", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    lang::StrMan table;
    ASSERT_TRUE(table.LoadLanguageData(bytes, language));
    for (const std::string& key : VDAUI::HoverTextKeys()) EXPECT_FALSE(table.GetText(key).empty()) << key;
  }
}

}  // namespace
}  // namespace screens_test
#endif

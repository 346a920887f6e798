// The HUD: binding the game screen (kinds, duplicates, reloads), the figures and their formats,
// the day medal and dial, the list of panels opened over the game and the popup stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/ui/help/ui_enabler.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/screens/hud.h"
#include "game/shell/constants.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Has a widget for each figure the tests read. daygoal_box and the two store_cap_progress bars
// must keep Type = 'progress': the tests cast the bound widget to UIProgress without a check, and
// the HUD leaves a bar of another kind unbound. DAY_DIAL carries its picture in MouseOff, so the
// dial test can watch it move to the turning face.
const char* const kGameScreen = R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.2}, Children = {
  { Name = 'level_name', Pos = {0,0}, Size = {0.2,0.03} },
  { Name = 'gold_amount', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'wood_amount', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'daycurrent_box', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'daygoal_box', Type = 'progress', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'daygoal_icon_1', Pos = {0,0}, Size = {0.02,0.02} },
  { Name = 'daygoal_icon_2', Pos = {0,0}, Size = {0.02,0.02} },
  { Name = 'daygoal_icon_3', Pos = {0,0}, Size = {0.02,0.02} },
  { Name = 'staffing_housekeeping_box', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'eco_box', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'jungles_box', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'population_box', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'store_cap_progress1', Type = 'progress', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'store_cap_progress2', Type = 'progress', Pos = {0,0}, Size = {0.1,0.03} },
  { Name = 'gamespeed_3', Pos = {0,0}, Size = {0.05,0.03} },
  { Name = 'goal_ui', Pos = {0,0}, Size = {0.05,0.03} },
  { Name = 'DAY_DIAL', Pos = {0.9,0.0}, Size = {0.1,0.1}, MouseOff = 'dial.png' } } })";

// Shared by the HUD tests. The HUD is not built in SetUp, because a test may first have to write
// constants, images or tables that loading reads; each test calls LoadHud when its files are in
// place.
class HudTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    for (const char* image : {"dial.png", "icon_daygoal_gold", "icon_daygoal_silver", "icon_daygoal_bronze"})
      gfx->AddImageFile(image, 8, 8);
    // With these limits days 0 and 1 earn gold, silver starts at day 2 and bronze at day 4.
    // Pollution of 10 or less lifts the medal one grade and 50 or more drops it one, within gold
    // and bronze.
    level.TimeBonus1 = 2;
    level.TimeBonus2 = 4;
    level.PollutionLow = 10;
    level.PollutionMax = 50;
    island.level = &level;
  }
  // The HUD goes first, while the island and the UI it points into still exist. The enabler is a
  // singleton, so entries left in it would show up in the next test's count.
  void TearDown() override {
    hud.reset();
    UIEnabler::Instance().Clear();
    ScreensTest::TearDown();
  }
  // Load reads the file only when no panel of that name is present yet. To load a second panel in
  // one test, reset the HUD and clear the UI manager first. The reset also matters because the
  // assignment builds the new HUD before it destroys the old one.
  VDAUI& LoadHud(const char* panel = kGameScreen) {
    WriteFile("ui/game_screen.ui", panel);
    hud = std::make_unique<VDAUI>(&island);
    hud->Load();
    return *hud;
  }
  std::string Text(VDAUI::Slot slot) { return hud->Bound(slot) ? hud->Bound(slot)->GetRawText() : "<none>"; }
  // Needs a panel with all three icons, since the slots are not checked for null.
  int VisibleMedals() {
    int n = 0;
    for (VDAUI::Slot s : {VDAUI::kDayGoalIcon1, VDAUI::kDayGoalIcon2, VDAUI::kDayGoalIcon3})
      n += hud->Bound(s)->GetIsVisible() ? 1 : 0;
    return n;
  }

  // The island points at the level and the HUD at the island, so they are declared in that order
  // and destroyed in reverse.
  VDA_LEVEL_DATA level;
  CountingIsland island{&journal, 1};
  std::unique_ptr<VDAUI> hud;
};

TEST(GradeColor, WeighsRedYellowGreenAcrossTheBounds) {
  // Bounds that are equal or reversed give weight 1 to all three. Otherwise a is full up to the
  // middle and then falls, while b rises until the middle and stays full. For 20 in 10..50 the
  // value is a quarter of the way, so b is 2 * 0.25 = 0.5; for 40 it is three quarters, so a is 2
  // * 0.25 = 0.5.
  const struct {
    float value, low, high, a, b, c;
  } cases[] = {
      {5, 10, 10, 1, 1, 1},  {5, 10, 0, 1, 1, 1},   {10, 10, 50, 1, 0, 0}, {0, 10, 50, 1, 0, 0},
      {50, 10, 50, 0, 1, 0}, {90, 10, 50, 0, 1, 0}, {30, 10, 50, 1, 1, 0}, {20, 10, 50, 1, 0.5f, 0},
      {40, 10, 50, 0.5f, 1, 0},
  };
  for (const auto& c : cases) {
    const GradeWeights w = GradeColor(c.value, c.low, c.high);
    EXPECT_FLOAT_EQ(w.a, c.a) << c.value << " in " << c.low << ".." << c.high;
    EXPECT_FLOAT_EQ(w.b, c.b) << c.value << " in " << c.low << ".." << c.high;
    EXPECT_FLOAT_EQ(w.c, c.c) << c.value << " in " << c.low << ".." << c.high;
  }
}

TEST_F(HudTest, TheMedalFollowsTheDayLimitsThePollutionAndSandboxMode) {
  LoadHud();
  // The day picks the medal and pollution then shifts it: day 2 with pollution 60 is silver
  // dropped to bronze, day 4 with pollution 5 is bronze lifted to silver. On day 0 with pollution
  // 10 gold has no higher grade to go to. Any non-zero sandbox value starts from bronze whatever
  // the day, so low pollution gets it to silver at best.
  const struct {
    int32_t days, pollution, sandbox, medal, icons;
  } cases[] = {
      {0, 30, 0, VDAUI::kGold, 3},   {1, 30, 0, VDAUI::kGold, 3},     {2, 30, 0, VDAUI::kSilver, 2},
      {4, 30, 0, VDAUI::kBronze, 1}, {0, 10, 0, VDAUI::kGold, 3},     {4, 50, 0, VDAUI::kBronze, 1},
      {2, 60, 0, VDAUI::kBronze, 1}, {4, 5, 0, VDAUI::kSilver, 2},    {0, 30, 1, VDAUI::kBronze, 1},
      {0, 10, 1, VDAUI::kSilver, 2}, {0, 10, 2, VDAUI::kSilver, 2},
  };
  // Indexed by the medal value, so the order must match kGold, kSilver, kBronze.
  const char* const images[] = {"icon_daygoal_gold", "icon_daygoal_silver", "icon_daygoal_bronze"};
  // The rows share one HUD, so an update must also undo the row before it: going from bronze back
  // to gold has to show two icons again.
  for (const auto& c : cases) {
    island.days = c.days;
    island.pollution = c.pollution;
    Store().SetInt(33, c.sandbox);
    hud->Update(0.0f);
    SCOPED_TRACE("day " + std::to_string(c.days + 1) + " pollution " + std::to_string(c.pollution));
    EXPECT_EQ(hud->LastMedal(), c.medal);
    EXPECT_EQ(VisibleMedals(), c.icons);
    EXPECT_EQ(hud->Bound(VDAUI::kDayGoalIcon1)->images[0].fileName, images[c.medal]);
    // The island counts days from 0 and the box from 1, so days = 4 reads "5".
    EXPECT_EQ(Text(VDAUI::kDayCurrentBox), std::to_string(c.days + 1));
  }
  // Without a level record the day and the medal stand still.
  island.level = nullptr;
  // The last row left "1" in the box. With a level record 8 would read "9", so an unchanged "1"
  // shows that the update was skipped.
  island.days = 8;
  hud->Update(0.0f);
  EXPECT_EQ(Text(VDAUI::kDayCurrentBox), "1");
}

TEST_F(HudTest, FundsCountUpRepriceOnlyOnChangeAndFiguresUseTheirFormats) {
  LoadHud();
  // With true the shown amount jumps to the new one at once; with false, as below, the counter
  // runs towards it over the following updates.
  hud->SetFunds(1234567, true);
  EXPECT_EQ(Text(VDAUI::kGoldAmount), "1,234,567") << "shown in the same frame";
  EXPECT_EQ(hud->FundsChanges(), 1);
  hud->SetFunds(1234567, false);
  EXPECT_EQ(hud->FundsChanges(), 1) << "the same amount re-prices nothing";
  hud->SetFunds(1234667, false);
  EXPECT_EQ(hud->FundsChanges(), 2);
  hud->Update(0.5f);
  const float counted = hud->GoldCounter().value;
  // Of the 100 added, at least half must be counted after half a second, and the count may not
  // pass its target. Amounts of this size are below 2^24, so a float holds them exactly.
  EXPECT_GE(counted, 1234567.0f + 50.0f);
  EXPECT_LE(counted, 1234667.0f);
  hud->Update(5.0f);
  EXPECT_EQ(Text(VDAUI::kGoldAmount), "1,234,667");

  // White while demand is below supply, yellow when they are equal, red when demand is higher.
  // Only the supply gets a thousands separator: 12000 reads "12,000" after the slash but "12000"
  // before it.
  const struct {
    int32_t demand, supply;
    const char* text;
    uint32_t colour;
  } staffing[] = {{3, 12000, "3/12,000", 0xFFFFFFFFu}, {5, 5, "5/5", 0xFFFFFF00u}, {6, 5, "6/5", 0xFFFF0000u},
                  {12000, 3, "12000/3", 0xFFFF0000u}};
  for (const auto& c : staffing) {
    hud->SetHousekeepingStaffing(c.demand, c.supply);
    EXPECT_EQ(Text(VDAUI::kStaffHousekeeping), c.text);
    EXPECT_EQ(hud->Bound(VDAUI::kStaffHousekeeping)->GetTextColor(), c.colour) << c.text;
  }
  // A negative count is shown as 0, and large counts get no separator, unlike the gold.
  const std::pair<int32_t, const char*> workers[] = {{-2, "0"}, {0, "0"}, {7, "7"}, {12345, "12345"}};
  for (const auto& [count, text] : workers) {
    hud->SetJunglesText(count);
    EXPECT_EQ(Text(VDAUI::kWorkersBox), text);
  }
  // Eco: green at or below the low bound, red at or above the high one.
  hud->SetEcoValue(10);
  // The opposite direction to GradeColor's own weights, where the low bound is the red end: here a
  // low value is the good one.
  EXPECT_EQ(hud->Bound(VDAUI::kEcoBox)->GetTextColor(), 0xFF00FF00u);
  hud->SetEcoValue(50);
  EXPECT_EQ(hud->Bound(VDAUI::kEcoBox)->GetTextColor(), 0xFFFF0000u);
  hud->SetLevelName("LEVEL_X");
  EXPECT_EQ(hud->GameScreen()->GetWidgetByName("level_name")->GetRawText(), "LEVEL_X");
}

TEST_F(HudTest, LodgingBarsKeepTheirValuesWithoutCapacityAndTheDialTurnsOverADay) {
  Write("info/constants.lua",
            "Constants = { { Name = 'TimeUnit', Value = 10 }, { Name = 'DayUnits', Value = 6 } }");
  // Drops constants that are already loaded, so that the file just written is read: 10 * 6 makes a
  // day of 60 seconds. They are dropped again at the end to keep this short day out of later
  // tests.
  DestroyConstants();
  LoadHud();
  island.capacity = 8;
  island.population = 6;
  hud->Update(0.0f);
  auto* bar1 = static_cast<ui::UIProgress*>(hud->Bound(VDAUI::kStoreCap1));
  // 6 guests in 8 places is 0.75.
  EXPECT_FLOAT_EQ(bar1->GetProgress(), 0.75f);
  EXPECT_EQ(Text(VDAUI::kStoreCap2), "6/8");
  // A capacity of 0 would mean dividing by zero, so the bar and its text keep their last values
  // instead of showing "6/0".
  island.capacity = 0;
  hud->Update(0.0f);
  EXPECT_FLOAT_EQ(bar1->GetProgress(), 0.75f);
  EXPECT_EQ(Text(VDAUI::kStoreCap2), "6/8");

  ui::UIWidget* face = hud->Bound(VDAUI::kDayDial)->GetWidgetByName("DAY_DIAL_WIDGET_HELPER");
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->images[0].fileName, "dial.png") << "the face took the dial's image";
  // The picture is moved, not copied. If the dial kept it too, a still face would be drawn along
  // with the turning one.
  EXPECT_FALSE(hud->Bound(VDAUI::kDayDial)->images[0].HasImage());
  // The face turns 120 degrees over the day, starting at 60: 45 of 60 seconds gives 60 - 120 *
  // 0.75 = -30.
  const std::pair<float, float> turns[] = {{0.0f, 60.0f}, {30.0f, 0.0f}, {45.0f, -30.0f}};
  for (const auto& [seconds, degrees] : turns) {
    island.timeOfDay = seconds;
    hud->Update(0.0f);
    EXPECT_FLOAT_EQ(face->GetRotation(), degrees) << seconds << " s into a 60 s day";
  }
  // At 10 seconds the face would stand at 60 - 20 = 40 degrees, so -30 shows that the previous
  // angle was kept.
  hud->newDay = true;
  island.timeOfDay = 10.0f;
  hud->Update(0.0f);
  EXPECT_FLOAT_EQ(face->GetRotation(), -30.0f) << "not turned while the day rolls over";
  DestroyConstants();
}

TEST_F(HudTest, TheTimelineMarksEachDayAndItsMedalsAndEmptiesOverTheLevel) {
  Write("info/constants.lua", "Constants = { { Name = 'TimeUnit', Value = 10 }, { Name = 'DayUnits', Value = 10 } }");
  DestroyConstants();
  // The image has to be known before LoadHud lays out the line, because the marks are placed using
  // the size of their sprites.
  for (const char* image : {"timemarker"}) gfx->AddImageFile(image, 4, 12);
  LoadHud();
  VDAUITimeWidget* timeline = hud->TimeWidget();
  ASSERT_NE(timeline, nullptr);
  ASSERT_EQ(timeline->Ticks().size(), 5u) << "days 0..4 of TimeBonus2 = 4";
  const float w = hud->Bound(VDAUI::kDayGoalBox)->GetSize().x;
  const math::Vec2 tick = timeline->Ticks()[0].sprite.GetSize(1.0f);
  // Time runs from right to left: day i stands at w * (1 - i / 4), so day 1 is at 0.75 w. Half the
  // mark's width is then taken off to centre it, and its full height to stand it on the bar's top
  // edge.
  const float expectedX[] = {w, 0.75f * w, 0.5f * w, 0.25f * w, 0.0f};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(timeline->Ticks()[i].offset.x, expectedX[i] - tick.x * 0.5f) << "tick " << i;
    EXPECT_FLOAT_EQ(timeline->Ticks()[i].offset.y, -tick.y);
  }
  ASSERT_EQ(timeline->Medals().size(), 3u);
  const math::Vec2 medal = timeline->Medals()[1].sprite.GetSize(1.0f);
  EXPECT_FLOAT_EQ(timeline->Medals()[0].offset.x, w - medal.x * 0.5f) << "gold at day 0";
  EXPECT_FLOAT_EQ(timeline->Medals()[1].offset.x, 0.5f * w - medal.x * 0.5f) << "silver over TimeBonus1 = 2";
  EXPECT_FLOAT_EQ(timeline->Medals()[2].offset.x, -medal.x * 0.5f) << "bronze at the left end";

  auto* bar = static_cast<ui::UIProgress*>(hud->Bound(VDAUI::kDayGoalBox));
  // The bar shows the share of the level's time still left, with days of 10 * 10 = 100 seconds.
  // One day and 50 seconds is 1.5 of 4 days, which leaves 0.625. Past the limit, as on day 9, the
  // result is held at 0 rather than going negative.
  const struct {
    int32_t days;
    float timeOfDay, progress;
  } steps[] = {{0, 0.0f, 1.0f}, {2, 0.0f, 0.5f}, {1, 50.0f, 0.625f}, {4, 0.0f, 0.0f}, {9, 10.0f, 0.0f}};
  for (const auto& step : steps) {
    island.days = step.days;
    island.timeOfDay = step.timeOfDay;
    timeline->UpdateProgress();
    EXPECT_FLOAT_EQ(bar->GetProgress(), step.progress) << step.days << " days and " << step.timeOfDay << " s";
  }

  // TimeBonus1 past TimeBonus2: the silver medal sits on the gold one.
  level.TimeBonus1 = 9;
  // The line is laid out again only on this call, so a changed level needs it. Placed by the usual
  // formula, day 9 of 4 would land at -1.25 w, far off the bar's left end.
  hud->RefreshTimeWidget();
  EXPECT_FLOAT_EQ(timeline->Medals()[1].offset.x, timeline->Medals()[0].offset.x);
  // A level without a day limit clears the previous level's line instead of showing it.
  level.TimeBonus2 = 0;
  // With a limit of 0 there is no length to divide by, so marks, total time and bar are all
  // emptied.
  hud->RefreshTimeWidget();
  EXPECT_TRUE(timeline->Ticks().empty());
  EXPECT_TRUE(timeline->Medals().empty());
  EXPECT_FLOAT_EQ(timeline->TotalTime(), 0.0f);
  EXPECT_FLOAT_EQ(bar->GetProgress(), 0.0f);

  // The line stays in the panel after the HUD: detached, it leaves the bar alone.
  level.TimeBonus2 = 4;
  hud->RefreshTimeWidget();
  // Fills the bar to 1 while the line is still attached. If the line still drove the bar after the
  // HUD is gone, Tick would put that 1 back over the 0.3 set below.
  island.days = 0;
  island.timeOfDay = 0.0f;
  timeline->UpdateProgress();
  hud.reset();
  bar->SetProgress(0.3f);
  timeline->Tick(0.1f);
  timeline->RenderOverlay();
  EXPECT_FLOAT_EQ(bar->GetProgress(), 0.3f);
  DestroyConstants();
}

TEST_F(HudTest, BoundWidgetsOfTheWrongKindOrNamedTwiceAreLoggedAndAReloadLeavesNothingDangling) {
  LoadHud(R"(Panel = { Name = 'game_screen', Pos = {0,0}, Size = {1,0.2}, Children = {
    { Name = 'daygoal_box', Pos = {0,0}, Size = {0.1,0.03} },
    { Name = 'daycurrent_box', Pos = {0,0}, Size = {0.1,0.03} },
    { Name = 'gold_amount', Pos = {0,0}, Size = {0.1,0.03} },
    { Name = 'cash_bg', Pos = {0,0.05}, Size = {0.1,0.03}, Children = {
      { Name = 'gold_amount', Pos = {0,0.05}, Size = {0.1,0.03} } } } } })");
  // Without Type = 'progress' this is a plain widget, and using it as a progress bar would be an
  // invalid cast, so the slot stays null.
  EXPECT_EQ(hud->Bound(VDAUI::kDayGoalBox), nullptr);
  EXPECT_EQ(log->Count("daygoal_box is a widget, not a progress"), 1);
  EXPECT_EQ(log->Count("2 widgets named gold_amount"), 1);
  island.days = 3;
  hud->Update(0.0f);  // no progress bar: the day and medal are skipped, nothing breaks
  hud->SetFunds(10, true);
  EXPECT_EQ(Text(VDAUI::kGoldAmount), "10");

  // The panel goes (a script's RemovePanel or RefreshActive): every figure is skipped.
  ui::GetUIMan().RemovePanel(hud->GameScreen());
  // The flush carries out the removal. Any widget pointer still held by the HUD would dangle from
  // here on, so Bound must answer null and the calls below must do nothing.
  ui::GetUIMan().FlushDeleted();
  EXPECT_EQ(hud->Bound(VDAUI::kGoldAmount), nullptr);
  hud->SetFunds(20, true);
  hud->SetLevelName("x");
  hud->SetScrollArrows(true, true, true, true);
  hud->Update(0.1f);
  hud->Hide();
}

// The panel fuzz corpus's game panels: what fits binds, each misfit is logged once and left out.
TEST_F(HudTest, CorpusPanelsBindWhatFitsAndLogEachMisfitOnce) {
  // Reads the whole file from the source tree. A file that cannot be opened gives an empty string,
  // which the ASSERTs on the result turn into a clear failure.
  const auto corpus = [](const char* name) {
    std::ifstream in(std::string(VELANDRA_SOURCE_DIR "/fuzz/ui_panel/corpus/") + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string kinds = corpus("game_screen_bad_kinds");
  ASSERT_FALSE(kinds.empty());
  LoadHud(kinds.c_str());
  for (const char* name : {"daygoal_box is a", "store_cap_progress1 is a", "store_cap_progress2 is a"})
    EXPECT_EQ(log->Count(name), 1) << name;
  EXPECT_NE(hud->Bound(VDAUI::kGoldAmount), nullptr) << "a text box may be of any kind";
  hud->SetFunds(5, true);
  // Without a capacity the lodging bars are skipped anyway; 4 makes the update reach the two that
  // were left unbound.
  island.capacity = 4;
  hud->Update(0.1f);

  // The order and the completeness matter: the HUD goes before its widgets, the old panel must go
  // or its name would keep the new file from being read, and the log is emptied so that the counts
  // cover this load alone.
  hud.reset();
  ui::GetUIMan().Clear();
  log->Clear();
  const std::string duplicates = corpus("game_screen_duplicates");
  LoadHud(duplicates.c_str());
  EXPECT_EQ(log->Count("widgets named gold_amount"), 1);
  EXPECT_EQ(log->Count("widgets named DAY_DIAL"), 1);
  hud->Update(0.1f);
  // No funds were set on this HUD, and the 5 given to the previous one does not carry over.
  EXPECT_EQ(Text(VDAUI::kGoldAmount), "0");

  // The build options, info panels and event slots: a part of the wrong kind is left out with one
  // line, and the rest works without it.
  hud.reset();
  ui::GetUIMan().Clear();
  log->Clear();
  // This panel is added before LoadHud, since loading the HUD is when the event slots are looked
  // up.
  WriteFile("ui/event_building.ui", corpus("event_building_bad_kinds"));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  const std::string info = corpus("game_screen_info_bad_kinds");
  ASSERT_FALSE(info.empty());
  LoadHud(info.c_str());
  for (const char* name : {"option_1_icon is a", "info_progress is a", "tourist_fatigue_box is a",
                           "event_1_progress is a"})
    EXPECT_EQ(log->Count(name), 1) << name;
  EXPECT_EQ(log->Count("info_name is a"), 0) << "a text part may be of any kind";
  // These calls each touch a part that may have been left out. There is nothing to compare: the
  // test passes if they get through.
  hud->SetOptionButton(0, "Cabin");
  hud->ShowBuildingInfo(1);
  hud->UpdateInfoProgress(1, true);
  hud->ShowTouristInfo(1);
  EXPECT_TRUE(hud->HasFreeEventSlot());
  // False because there is no incident to show for the building. The slot is still held until the
  // next update frees it, so the updates below cover both states.
  EXPECT_FALSE(hud->AddEventSlot(4));
  for (int i = 0; i < 3; ++i) hud->Update(0.1f);
  ui::UIWidget* trigger = ui::GetUIMan().GetPanel("event_building")->GetWidgetByName("event_1_trigger");
  ASSERT_NE(trigger, nullptr);
  trigger->FireEvent(14);
}

TEST_F(HudTest, TheEnablerTableIsLoadedOnceWithThePanel) {
  Write("info/enableui.lua",
            "UIList = { { Panel = 'game_screen', Widget = 'eco_box', MinLevel = 3, DoColor = -1, DoEnable = 1, "
            "DoVisible = 1, ID = 1 } }");
  LoadHud();
  EXPECT_EQ(UIEnabler::Instance().EntryCount(), 1u);
  // The next level's HUD finds the panel by its name and does not load the table again.
  hud.reset();
  // The UI manager is not cleared here, so the panel outlives the first HUD, as it does from one
  // level to the next.
  hud = std::make_unique<VDAUI>(&island);
  hud->Load();
  EXPECT_EQ(UIEnabler::Instance().EntryCount(), 1u);
  EXPECT_EQ(log->Count("loaded from file ui/game_screen.ui"), 1) << "the panel file ran once";
}

TEST_F(HudTest, TheVisiblePanelList) {
  LoadHud();
  for (const char* name : {"shop", "map", "menu"})
    Panel(std::string(name) + ".ui", std::string("Panel = { Name = '") + name + "', Pos = {0,0}, Size = {0.1,0.1} }");
  // The second argument is Lua that runs when the list is cleared, the third marks the panel as
  // modal. The scripts here append to a global so that their order can be read afterwards.
  hud->AddVisiblePanel("shop", "closed = (closed or '') .. 'shop '", true);
  hud->AddVisiblePanel("SHOP", "", false);
  EXPECT_EQ(hud->VisiblePanelCount(), 1u) << "listed once";
  hud->AddVisiblePanel("map", "", false);
  // The last panel in the manager is the one in front. The map was listed after the shop, yet the
  // modal shop stays last.
  EXPECT_EQ(ui::GetUIMan().PanelAt(ui::GetUIMan().PanelCount() - 1)->GetName(), "shop") << "modal panels in front";
  EXPECT_TRUE(hud->HasOpenPopups());
  hud->RemoveVisiblePanel("shop");
  EXPECT_FALSE(hud->IsModalListed());

  // A modal request for a panel nobody loaded is logged and pauses nothing.
  hud->AddVisiblePanel("nowhere", "", true);
  EXPECT_FALSE(hud->HasOpenPopups());
  EXPECT_TRUE(log->Contains("no panel named nowhere"));

  // Commands run newest first; one removes its own panel (ignored), one lists a panel again and
  // one asks for a level load; the walk finishes and what was listed meanwhile stays.
  hud->AddVisiblePanel("shop", "closed = (closed or '') .. 'shop ' GetGame():RemoveVisiblePanel('shop')", true);
  hud->AddVisiblePanel("map", "", false);
  hud->AddVisiblePanel("menu", "closed = (closed or '') .. 'menu ' ", false);
  // Starts from an empty string, so that only what ClearVisiblePanels runs is recorded.
  Run("closed = ''");
  // Shown on purpose, so that finding it hidden afterwards proves that clearing the list hides its
  // panels as well.
  ui::GetUIMan().GetPanel("shop")->SetIsVisible(true);
  hud->ClearVisiblePanels(true);
  // The menu was listed after the shop and so runs first; the map's command is empty and leaves no
  // trace.
  EXPECT_EQ(String("closed"), "menu shop ");
  EXPECT_FALSE(ui::GetUIMan().GetPanel("shop")->GetIsVisible());
  EXPECT_EQ(hud->VisiblePanelCount(), 0u);

  // Names are compared ignoring case; only that entry leaves.
  hud->AddVisiblePanel("map", "", false);
  hud->AddVisiblePanel("menu", "", false);
  hud->AddVisiblePanel("shop", "", true);
  hud->RemoveVisiblePanel("MAP");
  ASSERT_EQ(hud->VisiblePanelCount(), 2u);
  EXPECT_EQ(hud->VisiblePanelName(0), "menu");
  EXPECT_TRUE(hud->IsModalListed());
}

// A popup whose behaviour the test gives: done when asked, letting the island act or not, and
// code run from its Close.
class TestPopup : public VDAUIPopup {
 public:
  // No panel is called "nopanel", so a popup that is closing has no panel to wait for. The journal
  // is borrowed and is written to even by the destructor: it must outlive the popup. The fixture's
  // HUD outlives a test's local journal, so popups must be gone before the test returns.
  TestPopup(HudSource* island, std::vector<std::string>* journal, std::string name, bool letsInput)
      : VDAUIPopup(island, "nopanel"), journal_(journal), name_(std::move(name)), letsInput_(letsInput) {}
  ~TestPopup() override { journal_->push_back("delete " + name_); }
  void Open() override { journal_->push_back("open " + name_); }
  // Journals first, so that whatever onClose causes is recorded after the close itself.
  void Close() override {
    journal_->push_back("close " + name_);
    if (onClose) onClose();
  }
  void Update(float) override { journal_->push_back("update " + name_); }
  bool LetsIslandInput() override { return letsInput_; }
  std::function<void()> onClose;

 private:
  std::vector<std::string>* journal_;
  std::string name_;
  bool letsInput_;
};

TEST_F(HudTest, PopupsCloseWhenDoneAndTheIslandInputFlagFollowsTheBlockingOnes) {
  LoadHud();
  std::vector<std::string> events;
  auto a = std::make_unique<TestPopup>(&island, &events, "a", false);
  auto b = std::make_unique<TestPopup>(&island, &events, "b", false);
  // PushPopup takes over ownership. These pointers stay usable only until the update in which
  // their popup closes and is deleted.
  TestPopup* rawA = a.get();
  TestPopup* rawB = b.get();
  hud->PushPopup(std::move(a));
  hud->PushPopup(std::move(b));
  EXPECT_FALSE(hud->IsIslandInputAllowed());
  EXPECT_TRUE(hud->HasOpenPopups());
  rawB->closing = true;  // no panel: done at once
  hud->Update(0.1f);
  EXPECT_FALSE(hud->IsIslandInputAllowed()) << "a still blocks";
  rawA->closing = true;
  hud->Update(0.1f);
  EXPECT_TRUE(hud->IsIslandInputAllowed());
  EXPECT_FALSE(hud->HasOpenPopups());
  // The newest popup is updated first. One that is closing still gets its update in that frame,
  // then Close, then deletion, all before the popup below it is updated.
  EXPECT_EQ(events, (std::vector<std::string>{"open a", "open b", "update b", "close b", "delete b", "update a",
                                              "update a", "close a", "delete a"}));
}

TEST_F(HudTest, APopupsCloseMayPushTheNextPopup) {
  LoadHud();
  std::vector<std::string> events;
  auto victory = std::make_unique<TestPopup>(&island, &events, "victory", false);
  TestPopup* raw = victory.get();
  // Runs inside the HUD's Update, while the victory popup is being closed, so the push changes the
  // popup list in the middle of the walk over it.
  raw->onClose = [&] {
    hud->PushPopup(std::make_unique<TestPopup>(&island, &events, "summary", false));
    Run("GetGame()");  // and scripts run meanwhile
  };
  hud->PushPopup(std::move(victory));
  raw->closing = true;
  hud->Update(0.1f);
  EXPECT_EQ(hud->PopupCount(), 1u);
  // The flag has to take the new popup into account: if closing the victory popup simply allowed
  // input again, the island would react behind the summary.
  EXPECT_FALSE(hud->IsIslandInputAllowed()) << "the summary blocks";
  hud.reset();  // open popups go without their Close
  EXPECT_EQ(events.back(), "delete summary");
  EXPECT_EQ(std::count(events.begin(), events.end(), "close summary"), 0);
}

}  // namespace
}  // namespace screens_test

// The level screen with the world's island: the sample's first level loads through a script's
// request, its totals and notices reach the HUD, and the island goes with the level.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/render/graphics.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/buildings/building.h"
#include "game/buildings/building_kinds.h"
#include "game/tables/building_data.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/tables/building_sprites.h"
#include "game/economy/blueprints.h"
#include "game/economy/level_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/resources.h"
#include "game/economy/statistics.h"
#include "game/screens/advisor.h"
#include "game/screens/glade_island.h"
#include "game/screens/island_advisor.h"
#include "game/shell/constants.h"
#include "tests/game/sample_content.h"
#include "tests/game/screens/sample_island_fixture.h"
#include "tests/game/screens/win_host_fixture.h"
#include "tests/support/log_capture.h"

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

// An option whose building waits for its blueprint buys the research instead of placing the
// building: the blueprint's cost is paid once, research runs with the island's time, and only then
// does a click hand over the building tool. Without the money nothing starts.
TEST_F(GladeIslandTest, ABlueprintOptionStartsItsResearchAndBuildsOnlyOnceItIsDone) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  VDAGlade& glade = Island()->Glade();
  hud.SetOptionButton(1, "Hotel");
  ASSERT_TRUE(Island()->BuildingNeedsBlueprint("Hotel"));
  const int32_t cost = GetBlueprints().GetCost("Hotel");
  ui::UIWidget* option = hud.GameScreen()->GetWidgetByName("option_2");
  ASSERT_NE(option, nullptr);
  const size_t buildings = glade.Buildings().size();

  glade.Resources().SetResourceC("Gold", cost - 1);
  option->FireEvent(14);
  EXPECT_FALSE(GetBlueprints().IsResearching("Hotel")) << "research that cannot be paid does not start";
  EXPECT_EQ(glade.GoldCount(), cost - 1);

  glade.Resources().SetResourceC("Gold", cost * 3);
  option->FireEvent(14);
  option->FireEvent(14);
  EXPECT_TRUE(GetBlueprints().IsResearching("Hotel"));
  EXPECT_EQ(glade.GoldCount(), cost * 2) << "two clicks pay once";
  EXPECT_EQ(glade.Brush(), nullptr);
  EXPECT_EQ(glade.Buildings().size(), buildings);

  const float time = GetBlueprints().GetResearchTime("Hotel");
  for (float t = 0.0f; t < time + 1.0f && GetBlueprints().IsResearching("Hotel"); t += 0.1f) flow->Update(0.1f);
  EXPECT_FALSE(GetBlueprints().IsResearching("Hotel"));
  EXPECT_FALSE(Island()->BuildingNeedsBlueprint("Hotel"));
  glade.Resources().SetResourceC("Gold", 100000);
  option->FireEvent(14);
  EXPECT_NE(glade.Brush(), nullptr) << "an owned blueprint's option arms the building tool";
}

// The sample's scripts offer their six buildings as soon as the level's HUD exists, through the
// island's script methods, which count the buttons from 1; clearing empties every option.
TEST_F(GladeIslandTest, TheSampleScriptsFillTheBuildOptionsThroughTheIsland) {
  VDAGlade::RegisterScript(console->GetState()->GetCState());
  Run(testing_support::SampleFile("scripts/progress.lua"));
  Run(testing_support::SampleFile("scripts/island.lua"));
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  const char* offered[VDAUI::kOptionCount] = {"Cabin", "Hotel", "Guards", "Kitchen", "IceStall", "Workshop"};
  for (int32_t i = 0; i < VDAUI::kOptionCount; ++i) {
    EXPECT_EQ(hud.OptionName(i), offered[i]);
    // Every offered building has an icon of its own, so no button shows an empty face.
    auto* icon = hud.GameScreen()->GetWidgetByName("option_" + std::to_string(i + 1) + "_icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->images[ui::UIProgress::kEmptyImage].fileName.rfind(GetBuildingSprites().GetIcon(offered[i]), 0), 0u)
        << offered[i];
    EXPECT_FALSE(GetBuildingSprites().GetIcon(offered[i]).empty()) << offered[i];
  }
  Run("GetGlade():SetSelectBuildingUI(6, 'Cabin')");
  EXPECT_EQ(hud.OptionName(5), "Cabin");
  Run("GetGlade():SetSelectBuildingUI(7, 'Cabin')");
  EXPECT_TRUE(log->Contains("SetSelectBuildingUI: index 7"));
  // A press and release on a build option belong to the HUD: the building tool it arms is not
  // applied by the same click on the map below.
  Island()->Glade().Resources().SetResourceC("Gold", 100000);
  flow->Update(0.02f);
  ui::UIWidget* option = hud.GameScreen()->GetWidgetByName("option_1");
  const math::Vec2 centre = option->GetPosition() + option->GetSize() * 0.5f;
  EXPECT_TRUE(Island()->IsPointerOverHud(centre));
  EXPECT_FALSE(Island()->IsPointerOverHud(math::Vec2(0.5f, 0.5f)));
  const size_t buildings = Island()->Glade().Buildings().size();
  input::MouseButton left;
  game->OnButtonDown(left, centre);
  option->FireEvent(14);
  game->OnButtonUp(left, centre);
  ASSERT_NE(Island()->Glade().Brush(), nullptr);
  EXPECT_EQ(Island()->Glade().Buildings().size(), buildings);
  EXPECT_NE(Island()->Glade().Brush(), nullptr) << "the tool stays in hand for the map";

  Run("GetGlade():ClearSelectBuildingUI()");
  for (int32_t i = 0; i < VDAUI::kOptionCount; ++i) EXPECT_EQ(hud.OptionName(i), "") << i;
}

// An incident on a building of the first level takes an event slot over that building; its trigger
// answers it. A click between the incident ending and the slot being freed finds nothing to answer,
// and the building demolished under its slot is never read again.
TEST_F(GladeIslandTest, IncidentsTakeEventSlotsAndTheirTriggersNeverReachAnEndedOne) {
  Write("ui/event_building.ui", testing_support::SampleFile("ui/event_building.ui"));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  SetIncidentSoundSink([](const std::string&) {});
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  ASSERT_NE(hud.EventSlotWidget(0), nullptr);
  ASSERT_GE(Island()->Glade().Buildings().size(), 2u);
  BUILDING_EVENT record;
  record.Desc = "EVENT_TEST";
  record.Icon = "icon_fire";
  record.Duration = 30.0f;
  VDABuilding* first = Island()->Glade().Buildings()[0];
  VDABuilding* second = Island()->Glade().Buildings()[1];
  auto strike = [&](VDABuilding* b) {
    auto incident = std::make_unique<VDABuildingEvent>(*b, record.Duration);
    incident->SetData(&record);
    b->SetBuildingEvent(std::move(incident));
  };
  strike(first);
  EXPECT_EQ(hud.EventSlotBuilding(0), first->id);
  ui::UIWidget* trigger = hud.EventSlotWidget(0)->GetWidgetByName("event_1_trigger");
  ASSERT_NE(trigger, nullptr);
  // No response team is needed: the click ends the incident.
  trigger->FireEvent(14);
  EXPECT_TRUE(first->incident == nullptr || first->incident->finished);
  // The same click again, before the next frame frees the slot, finds nothing.
  trigger->FireEvent(14);
  flow->Update(0.02f);
  EXPECT_EQ(hud.EventSlotBuilding(0), 0u);

  strike(second);
  EXPECT_EQ(hud.EventSlotBuilding(0), second->id);
  second->SetBuildingEvent(nullptr);
  trigger->FireEvent(14);
  Island()->Glade().RemoveBuilding(second);
  trigger->FireEvent(14);
  flow->Update(0.02f);
  EXPECT_EQ(hud.EventSlotBuilding(0), 0u);
  EXPECT_TRUE(hud.HasFreeEventSlot());
  SetIncidentSoundSink(nullptr);
}

// The selected building's panel on the sample screen; the building removed between two frames
// (as the editor or a cheat key would) is not read again and its panel closes.
TEST_F(GladeIslandTest, TheInfoPanelFollowsTheSelectionAndLetsARemovedBuildingGo) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  ui::UIWidget* panel = hud.GameScreen()->GetWidgetByName("info_building");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->GetIsVisible());
  VDABuilding* target = nullptr;
  for (VDABuilding* b : Island()->Glade().Buildings())
    if (b->IsClickable() && b->IsComplete()) target = b;
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(Island()->Glade().SelectObject(target));
  flow->Update(0.02f);
  EXPECT_EQ(hud.ShownBuilding(), target->id);
  EXPECT_TRUE(panel->GetIsVisible());
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("info_name")->GetRawText(), target->descKey);
  Island()->Glade().RemoveBuilding(target);
  flow->Update(0.02f);
  flow->Update(0.02f);
  EXPECT_FALSE(panel->GetIsVisible());
  EXPECT_EQ(hud.ShownBuilding(), 0u);
}

// Work in progress names the work in the info panel and the label: vegetation grows where a
// building is built, and every kind names its upgrade and its demolition.
TEST_F(GladeIslandTest, WorkInProgressIsNamedByTheBuildingsKind) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDABuilding* jungle = nullptr;
  VDABuilding* cabin = nullptr;
  for (VDABuilding* b : Island()->Glade().Buildings()) {
    if (b->type == kBuildingJungle && !jungle) jungle = b;
    if (b->type == kBuildingCabin && !cabin) cabin = b;
  }
  ASSERT_NE(jungle, nullptr);
  ASSERT_NE(cabin, nullptr);
  struct Case {
    VDABuilding* building;
    bool constructing, upgrading, demolishing;
    const char* text;
  };
  for (const Case& c : {Case{jungle, true, false, false, "GROWING_TXT"},
                        Case{cabin, true, false, false, "CONSTRUCTION_IN_PROGRESS"},
                        Case{cabin, true, true, false, "UPGRADING_IN_PROGRESS"},
                        Case{jungle, false, false, true, "DEMOLITION_IN_PROGRESS"}}) {
    SCOPED_TRACE(c.text);
    c.building->constructing = c.constructing;
    c.building->upgrading = c.upgrading;
    c.building->demolishing = c.demolishing;
    HudSource::BuildingInfo info;
    ASSERT_TRUE(Island()->ReadBuilding(c.building->id, info));
    EXPECT_EQ(info.progressText, c.text);
    EXPECT_EQ(c.building->GetLabelKey(), c.text);
    c.building->constructing = c.building->upgrading = c.building->demolishing = false;
  }
  EXPECT_EQ(jungle->GetLabelKey(), jungle->tooltipKey) << "a grown jungle is named";
}

// A hundred HUD frames resting on a build option preview its building from a temporary one made
// for the island: the island is as it was afterwards (buildings, critters, gold, research,
// notices, statistics, object numbers), and no temporary building lingers in it.
TEST_F(GladeIslandTest, PreviewingABuildOptionLeavesTheIslandAsItWas) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  hud.SetOptionButton(3, "Pool");
  hud.SetOptionButton(4, "Cabin");
  BLUEPRINT_DATA* pool = GetBlueprints().Find("Pool");
  ASSERT_NE(pool, nullptr);
  pool->researching = true;
  pool->progress = 3.0f;
  VDAGlade& glade = Island()->Glade();
  const size_t buildings = glade.Buildings().size();
  const size_t critters = glade.Critters().size();
  const size_t notices = Island()->Notices().NoticeCount();
  const int32_t gold = glade.GoldCount();
  const int32_t bought = GetStatistics().Get(0, kCounterBuildingsBought);
  const uint32_t nextId = VDAObject::NextId();
  for (const char* name : {"option_4", "option_5"}) {
    SCOPED_TRACE(name);
    ui::UIWidget* option = hud.GameScreen()->GetWidgetByName(name);
    glade.SetMousePosition(option->GetPosition() + option->GetSize() * 0.5f);
    for (int i = 0; i < 100; ++i) hud.Update(0.02f);
    EXPECT_EQ(hud.HoveredOption(), option);
    EXPECT_TRUE(hud.GameScreen()->GetWidgetByName("info_building")->GetIsVisible());
  }
  // A new cabin is offered full and at full service, with what it earns a day so (never "$0"); an
  // upgrade keeps the guests and the service of the cabin it replaces, and earns its own revenue at
  // that service.
  HudSource::BuildingPreview fresh;
  ASSERT_TRUE(Island()->PreviewBuilding("Cabin", 0, fresh));
  EXPECT_TRUE(fresh.lodging && fresh.complete);
  EXPECT_EQ(fresh.guests, 4);
  EXPECT_EQ(fresh.revenue, 40);
  EXPECT_FLOAT_EQ(fresh.occupancy, 4.0f);
  VDABuildingLodging* cabin = nullptr;
  for (VDABuilding* b : glade.Buildings())
    if (!cabin && b->name == "Cabin") cabin = dynamic_cast<VDABuildingLodging*>(b);
  ASSERT_NE(cabin, nullptr) << "the first level starts with a cabin";
  cabin->residents = 3;
  cabin->serviceLevel = 1;
  HudSource::BuildingPreview upgrade;
  ASSERT_TRUE(Island()->PreviewBuilding("Cabin2", cabin->id, upgrade));
  EXPECT_EQ(upgrade.guests, 3);
  EXPECT_EQ(upgrade.revenue, static_cast<int32_t>(60 * ServiceFactor(1)));
  EXPECT_FALSE(Island()->PreviewBuilding("NoSuchBuilding", 0, upgrade));
  EXPECT_EQ(hud.GameScreen()->GetWidgetByName("info_occupancy_box")->GetRawText(), "4");
  EXPECT_EQ(glade.Buildings().size(), buildings);
  EXPECT_EQ(glade.Critters().size(), critters);
  EXPECT_EQ(Island()->Notices().NoticeCount(), notices);
  EXPECT_EQ(glade.GoldCount(), gold);
  EXPECT_EQ(GetStatistics().Get(0, kCounterBuildingsBought), bought);
  EXPECT_EQ(VDAObject::NextId(), nextId) << "the temporary building was never numbered as the island's";
  EXPECT_FLOAT_EQ(pool->progress, 3.0f);
  for (const VDABuilding* b : glade.Buildings()) EXPECT_GE(b->tileX, 0) << b->name;
  pool->researching = false;
  pool->progress = 0.0f;
}

// A second's rest on the cash box asks the island's advisor to explain it, once while queued.
TEST_F(GladeIslandTest, RestingOnAHudElementAsksTheIslandsAdvisor) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAUI& hud = *Island()->Hud();
  Island()->Glade().SetupLevelStart(true);
  VDAAdvisor* advisor = Island()->Advisor().Advisor();
  ASSERT_NE(advisor, nullptr);
  advisor->Flush(true);
  ui::UIWidget* cash = hud.GameScreen()->GetWidgetByName("cash_bg");
  ASSERT_NE(cash, nullptr);
  Island()->Glade().SetMousePosition(cash->GetPosition() + cash->GetSize() * 0.5f);
  for (int i = 0; i < 12; ++i) hud.Update(0.1f);
  EXPECT_EQ(hud.AdvisorRequests(), 1);
  EXPECT_TRUE(advisor->HasMessage("ADVISOR_ICON_CASH"));
  for (int i = 0; i < 30; ++i) hud.Update(0.1f);
  EXPECT_EQ(hud.AdvisorRequests(), 1);
  // Away and back: the question is still queued, so it is not asked again.
  Island()->Glade().SetMousePosition(math::Vec2(0.5f, 0.5f));
  hud.Update(0.1f);
  Island()->Glade().SetMousePosition(cash->GetPosition() + cash->GetSize() * 0.5f);
  for (int i = 0; i < 12; ++i) hud.Update(0.1f);
  EXPECT_EQ(hud.AdvisorRequests(), 1);
}

// A level that cannot be read (missing, or refused as hostile) leaves no empty island behind:
// the player is back on the map and told so in the prompt.
TEST_F(GladeIslandTest, ALevelThatCannotBeReadLeadsBackToTheMapWithAMessage) {
  Write("ui/prompt.ui", testing_support::SampleFile("ui/prompt.ui"));
  ASSERT_NE(popups->AddPopup("ui/prompt.ui", "btn_ok"), nullptr);
  AddJournalState("map");
  Write("maps/level_2.lua", "while true do end");
  for (const char* level : {"level_9", "level_2"}) {
    SCOPED_TRACE(level);
    Go("map");
    log->Clear();
    Run(std::string("GetGame():LoadLevel('") + level + "') GoState('game', 0)");
    Frames(3, 0.02f);
    EXPECT_TRUE(log->Contains(std::string(level) + " could not be read")) << log->All();
    EXPECT_EQ(Island(), nullptr);
    EXPECT_EQ(flow->GetCurrentState(), flow->FindState("map"));
    ui::UIWidget* prompt = popups->FindPopup("Prompt")->GetPanel();
    EXPECT_TRUE(prompt->GetIsVisible());
    EXPECT_EQ(WideToUtf8(prompt->GetWidgetByName("messagebox")->text.sourceText), "LEVEL_DAMAGED_TXT");
    popups->HidePopup("Prompt");
  }
  EXPECT_TRUE(log->Contains("ran past its step budget"));
  for (const char* table : {"../strings/english.lua", "../strings/japanese.lua"}) {
    const std::string text = testing_support::SampleFile(table);
    for (const char* key : {"LEVEL_DAMAGED", "LEVEL_DAMAGED_TXT"})
      EXPECT_NE(text.find(std::string("\t") + key + " = "), std::string::npos) << table << " " << key;
  }
}

TEST_F(GladeIslandTest, TheWinningPopupsReadTheIslandAndGoOnTheHudsStack) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  EXPECT_EQ(island.GoldBonus(), island.Glade().Resources().GetResourceC("Gold") + island.Glade().TotalGold());
  EXPECT_EQ(island.StartPollution(), island.Glade().pollutionTotal);
  island.Glade().Resources().SetResourceC("Gold", 100000);
  island.Glade().BuildBuilding("Cabin");
  ASSERT_NE(island.Glade().Brush(), nullptr);
  island.ShowVictory();
  EXPECT_EQ(island.Glade().Brush(), nullptr) << "the popup takes the building tool out of the player's hand";
  island.ShowStageSummary(1);
  EXPECT_EQ(island.Hud()->PopupCount(), 2u);
  EXPECT_FALSE(island.Hud()->IsIslandInputAllowed());
}

// The move that wins often earns a trophy a moment before: its announcement must stay in front of
// the victory to be read and closed, and a closed one must not come back.
TEST_F(GladeIslandTest, AnOpenTrophyAnnouncementStaysInFrontOfTheVictory) {
  for (const char* f : {"ui/victory.ui", "ui/trophy_popup.ui"}) Write(f, testing_support::SampleFile(f));
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  ui::UIManager& ui = ui::GetUIMan();
  ui::UIWidget* trophy = ui.AddPanel("ui/trophy_popup.ui");
  ASSERT_NE(trophy, nullptr);
  for (const bool open : {true, false}) {
    trophy->SetIsVisible(open);
    Island()->ShowVictory();
    ASSERT_NE(ui.GetPanel("victory"), nullptr);
    const ui::UIWidget* front = ui.PanelAt(ui.PanelCount() - 1);
    EXPECT_EQ(front, open ? trophy : ui.GetPanel("victory")) << "announcement open " << open;
    EXPECT_EQ(trophy->GetIsVisible(), open);
  }
}

// The level summary's close hands over to a script that loads the next level: the HUD, its popup
// and the island must outlive the popup loop that runs it, and go at the state's next frame.
class NextLevelHost : public RecordingWinHost {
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

namespace screens_test {
namespace {

// The island's own frame reaches the HUD: its level's end opens the victory popup, the simulation
// waits while it shows, and a finished stage opens the stage summary.
TEST_F(GladeIslandTest, TheLevelsEndOpensTheVictoryPopupAndTheIslandWaitsUnderIt) {
  for (const char* f : {"ui/victory.ui", "ui/summary_stage.ui"}) Write(f, testing_support::SampleFile(f));
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  // The stage summary, which goals met at once open in a level's first frame, was loaded with the
  // level and waits hidden.
  ui::UIWidget* summaryPanel = ui::GetUIMan().GetPanel("summary_stage");
  ASSERT_NE(summaryPanel, nullptr);
  EXPECT_FALSE(summaryPanel->GetIsVisible());
  flow->Update(0.02f);
  EXPECT_FALSE(island.Glade().IsPaused());
  EXPECT_EQ(island.Hud()->PopupCount(), 0u);

  island.Glade().OnLevelComplete("level_2");
  flow->Update(0.02f);
  ASSERT_EQ(island.Hud()->PopupCount(), 1u);
  ASSERT_NE(ui::GetUIMan().GetPanel("victory"), nullptr);
  EXPECT_TRUE(ui::GetUIMan().GetPanel("victory")->GetIsVisible());
  flow->Update(0.02f);
  EXPECT_TRUE(island.Glade().IsPaused());
  // The completion is handled once: later frames open no second popup.
  for (int i = 0; i < 5; ++i) flow->Update(0.02f);
  EXPECT_EQ(island.Hud()->PopupCount(), 1u);

  island.Glade().ShowStageSummary(0);
  EXPECT_EQ(island.Hud()->PopupCount(), 2u);
  // It opens on the panel loaded ahead, not on a second copy of its file.
  EXPECT_EQ(ui::GetUIMan().GetPanel("summary_stage"), summaryPanel);
  EXPECT_TRUE(summaryPanel->GetIsVisible());
}

// The level summary's close runs the next-level script with the name the goals gave, quoted.
TEST_F(GladeIslandTest, TheLevelSummarysCloseAsksForTheNextLevelByName) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  Run("asked = '' function StartNextLevel(name) asked = name end");
  Island()->Glade().OnLevelComplete("level_2");
  Island()->OnLevelSummaryComplete();
  EXPECT_EQ(console->GetState()->GetGlobal("asked").GetString(), "level_2");
}

// The map's StartLevel asks for a load that waits for the game's frame: once it is done the level
// starts with its record's gold and its goals' player level, and scripts reach the island. A
// player without a profile plays as a first one made for them, so the level has its start and
// somewhere to be saved.
TEST_F(GladeIslandTest, TheMapsStartLevelStartsTheLevelForTheProfile) {
  for (const char* f : {"info/goals.lua", "info/trophies_data.lua", "info/critters.lua", "scripts/startup.lua"})
    Write(f, testing_support::SampleFile(f));
  GameRMS::RegisterLua(console->GetState()->GetCState());
  Run(testing_support::SampleFile("scripts/startup.lua"));
  for (bool hasProfile : {true, false}) {
    SCOPED_TRACE(hasProfile ? "a profile" : "no profile yet");
    std::remove("store.dat");
    VDAGameRMS store("store.dat");
    store.Load();
    if (hasProfile) {
      ASSERT_TRUE(store.AddProfile("Ann", "english", "Harbour"));
      store.SetProfile(0);
      store.SetInt(profile_value::kPlayerLevel, 7);
    }
    GameRMS::SetScriptInstance(&store);
    GetResource().SetResourceC("Gold", 0);
    testing_support::LogCapture log;
    Run("StartLevel('level_1')");
    flow->Update(0.02f);
    ASSERT_NE(Island(), nullptr);
    ASSERT_TRUE(store.ProfileValid());
    EXPECT_EQ(store.GetName(), hasProfile ? "Ann" : "Player");
    EXPECT_TRUE(Island()->Glade().IsStarted());
    // The level screen wires every hook an island names when it starts without.
    EXPECT_FALSE(log.Contains("Island: started without")) << log.All();
    EXPECT_EQ(Island()->Glade().GoldCount(), 1000);
    EXPECT_EQ(store.GetInt(profile_value::kPlayerLevel), 1) << "the first open goal of level_1";
    flow->Update(0.05f);
    EXPECT_EQ(Island()->Hud()->Bound(VDAUI::kGoldAmount)->GetRawText(), "1,000");
    Run("started = GetGlade() ~= nil and GetGlade():GetCurrentLevelName() == 'level_1'");
    EXPECT_TRUE(console->GetState()->GetGlobal("started").GetBoolean());
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
  }
}

// A won level's summary names the next level: it starts for the same profile as the first did.
TEST_F(GladeIslandTest, TheNextLevelStartsAfterTheSummary) {
  for (const char* f : {"info/goals.lua", "info/trophies_data.lua", "info/critters.lua", "maps/level_2.lua"})
    Write(f, testing_support::SampleFile(f));
  GameRMS::RegisterLua(console->GetState()->GetCState());
  Run(testing_support::SampleFile("scripts/startup.lua"));
  Run(testing_support::SampleFile("scripts/progress.lua"));
  VDAGameRMS store("store.dat");
  store.Load();
  GameRMS::SetScriptInstance(&store);
  Run("StartLevel('level_1')");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  Run("StartNextLevel('level_2')");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  ASSERT_NE(Island()->LevelRecord(), nullptr);
  EXPECT_EQ(Island()->LevelRecord()->Name, "level_2");
  EXPECT_TRUE(Island()->Glade().IsStarted());
  EXPECT_EQ(Island()->Glade().GoldCount(), 1500);
  EXPECT_EQ(store.GetInt(profile_value::kPlayerLevel), 5) << "the hotel goal of level_2";
  game->DropLevel();
  GameRMS::SetScriptInstance(nullptr);
}

}  // namespace
}  // namespace screens_test

// The running game's island: with a profile the loaded level starts (its resources, the view on
// its hotel) and scripts reach it through GetGlade; leaving the level writes it into the profile
// with its living parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_element.h"
#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/core/base/util/random.h"
#include "engine/core/services/input/input.h"
#include "engine/ui/widgets/ui_progress.h"
#include "game/buildings/building.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/tables/building_data.h"
#include "game/economy/profile_store.h"
#include "game/economy/statistics.h"
#include "game/screens/help.h"
#include "game/world/critter.h"
#include "game/world/glade_goals.h"
#include "game/world/glade_living.h"
#include "platform/sdl/event_push.h"
#include "tests/game/screens/sample_island_fixture.h"
#include "tests/support/log_capture.h"

namespace screens_test {
namespace {

class GladeIslandPlayTest : public SampleIslandTest {
 protected:
  void SetUp() override {
    SampleIslandTest::SetUp();
    Write("info/critters.lua", testing_support::SampleFile("info/critters.lua"));
    // The game's own store, with a player.
    store = std::make_unique<VDAGameRMS>("play.rms");
    store->Load();
    ASSERT_TRUE(store->AddProfile("Ann", "english", "Harbour"));
    store->SetProfile(0);
    GameRMS::SetScriptInstance(store.get());
  }
  void TearDown() override {
    // The island leaves into the store: the store goes after it.
    game->DropLevel();
    GameRMS::SetScriptInstance(nullptr);
    store.reset();
    VDACritterData::Destroy();
    SampleIslandTest::TearDown();
  }
  VDABuilding* Find(const std::string& name) {
    for (VDABuilding* b : Island()->Glade().Buildings())
      if (b->name == name) return b;
    return nullptr;
  }

  std::unique_ptr<VDAGameRMS> store;
};

TEST_F(GladeIslandPlayTest, TheLoadedLevelStartsAndScriptsReachIt) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  EXPECT_TRUE(glade.IsStarted());
  EXPECT_EQ(glade.GoldCount(), GetLevelData().Find("level_1")->Count[0]);
  // The view is on the hotel.
  const VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  const math::Vec2 tile = glade.TileSize();
  EXPECT_NEAR(glade.CameraPosition().x, (hotel->tileX + hotel->width * 0.5f) * tile.x - 0.5f, tile.x);
  EXPECT_NEAR(glade.CameraPosition().y, (hotel->tileY + hotel->height * 0.5f) * tile.y - 0.5f, tile.y);
  // The living parts are in the island's frame.
  EXPECT_EQ(glade.FrameHooks().living, &Island()->Living());
  EXPECT_EQ(glade.FrameHooks().incidents, &Island()->Living());

  Run("glade = GetGlade() speed = glade:GetGameSpeed() glade:ToggleGameSpeed()");
  EXPECT_EQ(console->GetState()->GetGlobal("speed").GetNumber(), 2.0);
  EXPECT_EQ(glade.GetGameSpeed(), 4);
}

TEST_F(GladeIslandPlayTest, LeavingTheLevelSavesItWithItsTourists) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  const size_t tourists = glade.Critters().size();
  ASSERT_GT(tourists, 0u) << "the level start places its first guests";
  GetResource().SetResourceC("Gold", 777);
  game->DropLevel();
  const saves::LevelSaveRecord* record = store->FindOrAddLevelRecord("level_1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->critters.size(), tourists);
  bool gold = false;
  for (const saves::ResourceSaveEntry& r : record->resources) gold |= r.amount == 777;
  EXPECT_TRUE(gold);
  // And on disk.
  VDAGameRMS disk("play.rms");
  disk.Load();
  disk.SetProfile(0);
  EXPECT_TRUE(disk.HasLevelState("level_1", record->levelUid));

  // Loaded again, the level comes back as it was left.
  GetResource().SetResourceC("Gold", 0);
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Island()->Glade().GoldCount(), 777);
  EXPECT_EQ(Island()->Glade().Critters().size(), tourists);
}

// What a level start makes of the island, as text: resources, object numbers, buildings, critters,
// every tile, both scenes and the goals.
std::string IslandPicture(VDAGlade& glade) {
  std::ostringstream out;
  out << "gold " << glade.GoldCount() << " wood " << glade.Resources().GetResourceC("Wood") << " uid "
      << glade.LevelUid() << " next id " << VDAObject::NextId() << " camera " << glade.CameraPosition().x << ","
      << glade.CameraPosition().y << "\n";
  for (const VDABuilding* b : glade.Buildings())
    out << "building " << b->name << " at " << b->tileX << "," << b->tileY << " #" << b->id
        << (b->IsComplete() ? " complete" : "") << "\n";
  for (const VDACritter* c : glade.Critters())
    out << "critter " << c->name << " kind " << c->critterKind << " at " << c->worldPos.x << "," << c->worldPos.y
        << " #" << c->id << "\n";
  out << "tiles";
  for (int32_t y = 0; y < glade.GridHeight(); ++y)
    for (int32_t x = 0; x < glade.GridWidth(); ++x) {
      const VDATile& t = *glade.GetTile(x, y);
      out << ' ' << t.kind << (t.prime ? "p" : "") << (t.eco ? "e" : "") << (t.beach ? "b" : "") << '/'
          << glade.GroundVariant(x, y) << '/' << glade.RoadShape(x, y);
    }
  out << "\n";
  for (background::BGScene* scene : {&glade.EnvironmentScene(), &glade.LevelScene()}) {
    out << "scene " << scene->FileName << " " << scene->Width << "x" << scene->Height << " tiles "
        << scene->Tiles.size() << " paths " << scene->Paths.size() << " waypoints " << scene->Waypoints.size();
    for (const auto* list : {&scene->Below, &scene->Above})
      for (const auto& e : *list) out << " element at " << e->Pos.x << "," << e->Pos.y;
    out << "\n";
  }
  if (const VDAGoalManager* goals = glade.Goals()) {
    out << "goal lines";
    for (int line = 0; line < 6; ++line) out << " [" << GoalLineAdvice(*goals, line) << "]";
    out << "\n";
  }
  return out.str();
}

// Starting a level again takes its files' runs kept from the first start: nothing is parsed or run
// again, and the island comes up exactly as that first start made it.
TEST_F(GladeIslandPlayTest, ARestartedLevelEqualsAFreshlyLoadedOne) {
  // Bytes no earlier load of this process ran: the first start reads and runs the level file.
  Write("maps/level_1.lua", testing_support::SampleFile("maps/level_1.lua") + "\n-- started twice\n");
  testing_support::LogCapture log;
  auto start = [&] {
    std::srand(11);
    num::Random::Instance().Seed(11);
    log.Clear();
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    if (!Island()) return std::string("no island");
    Run("goal = GetGoals() and GetGoals():GetCurrentGoalName() or 'none'");
    return IslandPicture(Island()->Glade()) + "current goal " + console->GetState()->GetGlobal("goal").GetString();
  };
  const std::string fresh = start();
  EXPECT_EQ(log.Count("LUA Script loaded from maps/level_1.lua"), 1) << "its tables and its scene come from one run";
  EXPECT_NE(fresh.find("critter"), std::string::npos) << fresh;

  // Played a while and left; its saved island dropped, so the level starts afresh.
  for (int i = 0; i < 20; ++i) flow->Update(0.05f);
  Island()->Glade().Resources().SetResourceC("Gold", 5);
  game->DropLevel();
  store->DeleteLevelState("level_1");
  const std::string restarted = start();
  EXPECT_EQ(log.Count("LUA Script loaded from maps/"), 0) << "neither the level nor the sea around it ran again";
  EXPECT_EQ(restarted, fresh);
}

// Every screen reads the island's own clock: it follows the game speed, stands at speed 0, and
// the day box and the day timeline move on with the island's days.
TEST_F(GladeIslandPlayTest, TheHudReadsTheIslandsClock) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  VDAGlade& glade = island.Glade();
  VDAUI& hud = *island.Hud();
  ASSERT_FALSE(glade.IsPaused());
  struct Step {
    int32_t speed;
    float passes;  // game seconds for one 0.05 s frame
    const char* button;
  };
  for (const Step& step : {Step{2, 0.05f, "btn_fourtimes_up"}, Step{4, 0.2f, "btn_normal_up"},
                           Step{0, 0.0f, "btn_normal_up"}}) {
    SCOPED_TRACE(step.speed);
    island.SetGameSpeed(step.speed);
    EXPECT_EQ(glade.GetGameSpeed(), step.speed);
    EXPECT_EQ(hud.Bound(VDAUI::kGameSpeed)->images[0].fileName, step.button);
    const float before = island.TimeOfDay();
    flow->Update(0.05f);
    EXPECT_NEAR(island.TimeOfDay() - before, step.passes, 1e-3f);
  }

  // The third day, a second before its end.
  const int32_t dayUnits = GetConstant().Int(kDayUnits);
  const float dayLength = static_cast<float>(GetConstant().Int(kTimeUnit) * dayUnits);
  glade.RestoreClock(0.9f, dayUnits - 1, 2);
  flow->Update(0.05f);
  EXPECT_EQ(island.DayCount(), 2);
  EXPECT_EQ(hud.Bound(VDAUI::kDayCurrentBox)->GetRawText(), "3");
  EXPECT_NEAR(island.TimeOfDay(), dayLength - 1.0f, 0.01f);
  auto* timeline = static_cast<ui::UIProgress*>(hud.Bound(VDAUI::kDayGoalBox));
  const float left = timeline->GetProgress();
  EXPECT_LT(left, 1.0f) << "two days and more are gone";
  island.SetGameSpeed(4);
  for (int i = 0; i < 8; ++i) flow->Update(0.05f);
  EXPECT_EQ(island.DayCount(), 3);
  EXPECT_EQ(hud.Bound(VDAUI::kDayCurrentBox)->GetRawText(), "4");
  EXPECT_LT(island.TimeOfDay(), 1.0f);
  EXPECT_LE(timeline->GetProgress(), left);
}

// The HUD's own pointer test holds the island: pointing at a HUD element in the scroll margin
// neither scrolls the map nor hovers what lies under it; beside it the margin scrolls.
TEST_F(GladeIslandPlayTest, APointerOnTheHudNeverScrollsTheIsland) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  VDAUI& hud = *island.Hud();
  ui::UIWidget* icon = hud.GameScreen()->GetWidgetByName("daycurrent_icon");
  ASSERT_NE(icon, nullptr);
  const math::Vec2 onIcon = icon->GetPosition() + icon->GetSize() * 0.5f;
  const math::Vec2 beside(0.6f, onIcon.y);
  struct Case {
    math::Vec2 point;
    bool overHud;
  };
  for (const Case& c : {Case{onIcon, true}, Case{beside, false}}) {
    SCOPED_TRACE(c.overHud);
    input::MouseManager::Instance().position = c.point;
    for (int i = 0; i < 3; ++i) flow->Update(0.05f);
    EXPECT_EQ(hud.IsPointerOverUI(), c.overHud) << hud.IsIslandInputAllowed();
    EXPECT_EQ(island.Glade().FrameHooks().hud->IsPointerOver(c.point), c.overHud);
    EXPECT_EQ(island.Glade().EdgeFlags()[2], !c.overHud) << "scrolls up";
  }
  input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
}

// A notice's widget answers the player: a click runs its script and takes it away, a right click
// only takes it away; a goal notice, which never expires, leaves the same way.
TEST_F(GladeIslandPlayTest, NoticesAnswerClicksOnTheirWidgets) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  GladeIsland& island = *Island();
  struct Case {
    const char* kind;
    int32_t event;
    int ran;
  };
  Run("noticeRuns = 0");
  for (const Case& c : {Case{"info", ui::kEventLmbRelease, 1}, Case{"goal", ui::kEventRmbRelease, 0},
                        Case{"goal", ui::kEventLmbRelease, 1}}) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.event));
    island.Notices().Clear();
    Run("noticeRuns = 0");
    island.Glade().AddEvent(c.kind, "noticeRuns = noticeRuns + 1", "NEW_DAY_P%2", "icon");
    ASSERT_EQ(island.Notices().NoticeCount(), 1u);
    for (int i = 0; i < 10; ++i) flow->Update(0.05f);
    ui::UIWidget* widget = island.Notices().WidgetOf(0);
    ASSERT_NE(widget, nullptr);
    input::MouseManager::Instance().position = widget->GetPosition() + widget->GetSize() * 0.5f;
    flow->Update(0.02f);
    widget->FireEvent(c.event);
    EXPECT_EQ(island.Notices().NoticeCount(), 0u);
    EXPECT_EQ(console->GetState()->GetGlobal("noticeRuns").GetNumber(), c.ran);
  }
  input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
}

// The island's script methods reach its buildings and critters.
TEST_F(GladeIslandPlayTest, TheScriptMethodsFindSelectAndFollowTheIslandsObjects) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  const VDABuilding* hotel = Find("Hotel");
  ASSERT_NE(hotel, nullptr);
  ASSERT_FALSE(glade.Critters().empty());
  VDACritter* first = glade.Critters().front();
  ASSERT_EQ(first->critterKind, kCritterTourist);
  // The pointer away from the edges, which would scroll the camera once the glide is over.
  input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
  const std::string at = std::to_string(hotel->tileX) + "," + std::to_string(hotel->tileY);
  Run("g = GetGlade()\n"
      "noneSelected = g:GetCurrentBuilding() == nil\n"
      "g:GoToBuildingPos(" + at + ", true)\n"
      "selected = g:GetCurrentBuilding():GetName()\n"
      "winText = g:GetCurrentWinMessage()\n"
      "hasTourist = g:CritterExists('tourist')\n"
      "hasNobody = g:CritterExists('nobody') or g:GetCritter('nobody') ~= nil\n"
      "touristKind = g:GetCritter('tourist'):GetKind()\n"
      "belowLimit = g:CheckBuildingCountLimit('Hotel')");
  auto& lua = *console->GetState();
  EXPECT_TRUE(lua.GetGlobal("noneSelected").GetBoolean());
  EXPECT_EQ(lua.GetGlobal("selected").GetString(), "Hotel");
  EXPECT_EQ(lua.GetGlobal("winText").GetString(), GetLevelData().Find("level_1")->WinText);
  EXPECT_TRUE(lua.GetGlobal("hasTourist").GetBoolean());
  EXPECT_FALSE(lua.GetGlobal("hasNobody").GetBoolean());
  EXPECT_EQ(lua.GetGlobal("touristKind").GetString(), "tourist");
  EXPECT_EQ(lua.GetGlobal("belowLimit").GetBoolean(), GetBuildingData().BelowMaxCount("Hotel", glade));
  // The camera glides to the hotel's footprint.
  for (int i = 0; i < 60; ++i) flow->Update(0.05f);
  const math::Vec2 tile = glade.TileSize();
  EXPECT_NEAR(glade.CameraPosition().x, (hotel->tileX + hotel->width * 0.5f) * tile.x - 0.5f, tile.x);
  EXPECT_NEAR(glade.CameraPosition().y, (hotel->tileY + hotel->height * 0.5f) * tile.y - 0.5f, tile.y);

  // The first tourist: followed and selected, then sent away.
  Run("GetGlade():GoToCritter('tourist', true)");
  EXPECT_EQ(Island()->SelectedTourist(), static_cast<uint32_t>(first->id));
  Run("GetGlade():FireCritter('tourist')");
  EXPECT_TRUE(first->removed);
}

// Winning raises the level's status and opens the next level, whose old saved island goes; in
// the sandbox a next level already won is marked replayed. The won island goes too, and leaving
// it does not write it back: played again, it starts afresh and can be won again.
TEST_F(GladeIslandPlayTest, AWinOpensTheNextLevelInTheProfile) {
  for (const char* f : {"ui/victory.ui"}) Write(f, testing_support::SampleFile(f));
  struct Case {
    const char* name;
    int nextBefore;
    bool sandbox;
    int nextAfter;
  };
  for (const Case& c : {Case{"first win", 0, false, 1}, Case{"won before", 2, false, 2},
                        Case{"sandbox replay", 2, true, 3}}) {
    SCOPED_TRACE(c.name);
    store->SetLevelStatus("level_1", 0);
    store->SetLevelStatus("level_2", c.nextBefore);
    store->SetInt(profile_value::kSandbox, c.sandbox ? 1 : 0);
    ASSERT_NE(store->FindOrAddLevelRecord("level_2"), nullptr) << "an island left on the next level";
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    ASSERT_NE(Island(), nullptr);
    Island()->Glade().OnLevelComplete("level_2");
    for (int i = 0; i < 3; ++i) flow->Update(0.02f);
    EXPECT_EQ(store->GetLevelStatus("level_1"), 2);
    EXPECT_EQ(store->GetLevelStatus("level_2"), c.nextAfter);
    EXPECT_EQ(store->FindLevelRecord("level_2"), nullptr);
    EXPECT_EQ(store->FindLevelRecord("level_1"), nullptr);
    game->DropLevel();
    EXPECT_EQ(store->FindLevelRecord("level_1"), nullptr);
  }
  store->SetInt(profile_value::kSandbox, 0);
}


// The level screen's scripts, as the sample runs them over the level.
class GladeIslandScriptsTest : public GladeIslandPlayTest {
 protected:
  void SetUp() override {
    GladeIslandPlayTest::SetUp();
    for (const char* f : {"ui/pause_menu.ui", "info/goals.lua"}) Write(f, testing_support::SampleFile(f));
    Run(testing_support::SampleFile("scripts/progress.lua"));
    Run(testing_support::SampleFile("scripts/island.lua"));
    input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
  }
  ui::UIWidget* Widget(const std::string& name) const {
    return Island() ? Island()->Hud()->GameScreen()->GetWidgetByName(name) : nullptr;
  }
  GladeIsland* Island() const { return static_cast<GladeIsland*>(game->Island()); }
};

// Escape opens the pause menu, under which the island waits; asked again while the window is away
// it stays one menu; Resume closes it and the island runs on.
TEST_F(GladeIslandScriptsTest, EscapeOpensThePauseMenuAndTheIslandWaitsUnderIt) {
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  ASSERT_FALSE(glade.IsPaused());
  glade.OnKeyDown(27);
  Run("ShowPauseMenu() ShowPauseMenu()");
  ui::UIWidget* menu = ui::GetUIMan().GetPanel("pause_menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->GetIsVisible());
  EXPECT_EQ(Island()->Hud()->VisiblePanelCount(), 1u);
  flow->Update(0.05f);
  const float time = Island()->TimeOfDay();
  flow->Update(0.05f);
  EXPECT_TRUE(glade.IsPaused());
  EXPECT_EQ(Island()->TimeOfDay(), time);
  menu->GetWidgetByName("pause_resume")->FireEvent(ui::kEventLmbRelease);
  EXPECT_FALSE(menu->GetIsVisible());
  flow->Update(0.05f);
  flow->Update(0.05f);
  EXPECT_FALSE(glade.IsPaused());
  EXPECT_GT(Island()->TimeOfDay(), time);
  // Escape toggles it.
  glade.OnKeyDown(27);
  EXPECT_TRUE(menu->GetIsVisible());
  glade.OnKeyDown(27);
  EXPECT_FALSE(menu->GetIsVisible());
}

// The window loses the focus in the middle of a level: in the frame the loss arrives, before the
// idle step marks the window inactive and the island stops, the island opens the pause menu, so
// that the player comes back to it rather than to a level already running on.
TEST_F(GladeIslandScriptsTest, LosingTheFocusOpensThePauseMenu) {
  ASSERT_NE(Island(), nullptr);
  WindowHandlerSDL window;
  window.sleep = [](unsigned int) {};
  ASSERT_TRUE(window.Create("Velandra", "Velandra", 1024, 768));
  window.Show();
  window.PumpMessages(0.0f);
  window.active = true;
  window.IdleSleep();
  flow->Update(0.05f);
  ui::UIWidget* menu = ui::GetUIMan().GetPanel("pause_menu");
  EXPECT_FALSE(menu && menu->GetIsVisible()) << "no menu while the window has the focus";
  ASSERT_TRUE(platform::PushWindowEvent(0, platform::WindowEventKind::FocusLost));
  window.PumpMessages(0.0f);
  ASSERT_FALSE(window.active);
  flow->Update(0.05f);
  menu = ui::GetUIMan().GetPanel("pause_menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->GetIsVisible());
  window.IdleSleep();
  EXPECT_TRUE(window.inactive);
  // Back in the window the menu waits for the player's Resume.
  ASSERT_TRUE(platform::PushWindowEvent(0, platform::WindowEventKind::FocusGained));
  window.PumpMessages(0.0f);
  window.IdleSleep();
  flow->Update(0.05f);
  EXPECT_TRUE(menu->GetIsVisible());
  EXPECT_TRUE(Island()->Glade().IsPaused());
}

// A portrait takes the camera to its tourist and selects it.
TEST_F(GladeIslandScriptsTest, APortraitSelectsItsTourist) {
  ASSERT_NE(Island(), nullptr);
  ui::UIWidget* portrait = Widget("Portrait_1");
  ASSERT_NE(portrait, nullptr);
  ASSERT_TRUE(Widget("Slot_1")->GetIsVisible());
  EXPECT_EQ(Island()->SelectedTourist(), 0u);
  portrait->FireEvent(ui::kEventLmbRelease);
  EXPECT_NE(Island()->SelectedTourist(), 0u);
}

// The island's GoalClicked has the advisor explain the open goal of that HUD line.
TEST_F(GladeIslandScriptsTest, AGoalLineAsksTheAdvisorForItsAdvice) {
  ASSERT_NE(Island(), nullptr);
  ASSERT_NE(Island()->Glade().Goals(), nullptr);
  int advised = 0;
  for (int n = 1; n <= 6; ++n) {
    const std::string advice = GoalLineAdvice(*Island()->Glade().Goals(), n - 1);
    if (advice.empty()) continue;
    SCOPED_TRACE(advice);
    Run("GetGlade():GoalClicked(" + std::to_string(n) + ")");
    for (int i = 0; i < 40; ++i) flow->Update(0.05f);
    EXPECT_TRUE(log->Contains("Advisor shows " + advice));
    ++advised;
  }
  EXPECT_GT(advised, 0) << "the first stage has open goals";
}

// The building panel's upgrade button previews the upgrade while the pointer rests on it, and a
// click upgrades the selected cabin.
TEST_F(GladeIslandScriptsTest, TheBuildingPanelPreviewsAndStartsTheUpgrade) {
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  VDABuilding* cabin = nullptr;
  for (VDABuilding* b : glade.Buildings())
    if (b->name == "Cabin") cabin = b;
  ASSERT_NE(cabin, nullptr);
  store->SetInt(profile_value::kPlayerLevel, 99);
  GetResource().SetResourceC("Gold", 100000);
  glade.ClearSelection(false);
  ASSERT_TRUE(glade.SelectObject(cabin));
  cabin->OnClick();
  flow->Update(0.02f);
  ui::UIWidget* upgrade = Widget("upgrade_btn");
  ASSERT_NE(upgrade, nullptr);
  ASSERT_TRUE(upgrade->GetIsVisible()) << "a standing cabin on a road offers its upgrade";
  EXPECT_EQ(Widget("info_name")->GetRawText(), "CABIN");
  input::MouseManager::Instance().position = upgrade->GetPosition() + upgrade->GetSize() * 0.5f;
  flow->Update(0.02f);
  flow->Update(0.02f);
  EXPECT_EQ(Widget("info_name")->GetRawText(), "CABIN2");
  EXPECT_TRUE(upgrade->GetIsVisible());
  upgrade->FireEvent(ui::kEventLmbRelease);
  EXPECT_EQ(cabin->name, "Cabin2");
  EXPECT_TRUE(cabin->upgrading);
  input::MouseManager::Instance().position = math::Vec2(0.5f, 0.5f);
  flow->Update(0.02f);
  EXPECT_EQ(Widget("info_name")->GetRawText(), "CABIN") << "the upgrading building's own name again";
}

// The two purchases a player makes through the HUD without placing a building, the building
// panel's upgrade and a blueprint's research, are the day's expenses as much as a new building is:
// each moves its counters in every bank and lowers the day's profit, which the day's score is, by
// the gold it took.
TEST_F(GladeIslandScriptsTest, AnUpgradeAndAResearchAreCountedAsTheDaysExpenses) {
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  ASSERT_EQ(glade.Statistics(), &GetStatistics());
  VDABuilding* cabin = Find("Cabin");
  ASSERT_NE(cabin, nullptr);
  store->SetInt(profile_value::kPlayerLevel, 99);
  GetResource().SetResourceC("Gold", 100000);
  struct Purchase {
    const char* what;
    std::function<void()> click;
    // The counter the purchase is filed under, and the one it counts, if any.
    int spending;
    int count;
  };
  const Purchase purchases[] = {
      {"upgrade",
       [&] {
         glade.ClearSelection(false);
         ASSERT_TRUE(glade.SelectObject(cabin));
         cabin->OnClick();
         flow->Update(0.02f);
         ui::UIWidget* upgrade = Widget("upgrade_btn");
         ASSERT_NE(upgrade, nullptr);
         ASSERT_TRUE(upgrade->GetIsVisible());
         upgrade->FireEvent(ui::kEventLmbRelease);
         EXPECT_TRUE(cabin->upgrading);
       },
       kCounterBuildings, kCounterBuildingsUpgraded},
      {"research",
       [&] {
         ui::UIWidget* option = Widget("option_2");
         ASSERT_NE(option, nullptr);
         ASSERT_EQ(Island()->Hud()->OptionName(1), "Hotel");
         ASSERT_TRUE(Island()->BuildingNeedsBlueprint("Hotel"));
         option->FireEvent(ui::kEventLmbRelease);
         EXPECT_TRUE(GetBlueprints().IsResearching("Hotel"));
       },
       kCounterResearch, -1},
  };
  for (const Purchase& p : purchases) {
    SCOPED_TRACE(p.what);
    // Without a count of its own the income stands in: spending earns nothing.
    const int counters[] = {kCounterExpense, p.spending, p.count < 0 ? int{kCounterIncome} : p.count};
    const int periods[] = {kPeriodDay, kPeriodMap, kPeriodAll};
    int32_t before[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) before[i][k] = GetStatistics().Get(periods[i], counters[k]);
    const int64_t profit = GetStatistics().DayProfit();
    const int32_t gold = glade.GoldCount();
    p.click();
    const int32_t paid = gold - glade.GoldCount();
    ASSERT_GT(paid, 0) << "the purchase was paid";
    const int32_t added[] = {paid, paid, p.count < 0 ? 0 : 1};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(GetStatistics().Get(periods[i], counters[k]), before[i][k] + added[k])
            << StatisticsPeriodToString(periods[i]) << " counter " << counters[k];
    EXPECT_EQ(GetStatistics().DayProfit(), profit - paid);
  }
}

// An open help tip holds the island; a panel listed over the game closes it.
TEST_F(GladeIslandScriptsTest, AnOpenHelpTipHoldsTheIslandUntilAPanelClosesIt) {
  ASSERT_NE(Island(), nullptr);
  store->SetInt(kHintsOnValue, 1);
  GetHelp().TriggerHelpWidget("TIP_DESTROY_BUILDING", Widget("cash_bg"), 0.0f);
  ASSERT_TRUE(GetHelp().IsPopupOpen());
  flow->Update(0.05f);
  EXPECT_TRUE(Island()->Glade().IsPaused());
  Run("ShowPauseMenu()");
  EXPECT_FALSE(GetHelp().IsPopupOpen());
  Run("HidePauseMenu()");
  flow->Update(0.05f);
  EXPECT_FALSE(Island()->Glade().IsPaused());
}

// Buildings a fire burnt down stay gone: leaving the level and coming back restores the island as it
// was left, not as the level file has it.
TEST_F(GladeIslandPlayTest, BuildingsBurntDownStayGoneWhenTheLevelComesBack) {
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  for (const char* name : {"Hotel", "Cafe"}) {
    VDABuilding* b = Find(name);
    ASSERT_NE(b, nullptr) << name;
    b->SetBuildingEvent(GetBuildingEventData().CreateEvent(*b, "EVT_FIRE"));
    ASSERT_NE(b->incident, nullptr) << name;
  }
  // Nobody answers: the fires run their time out.
  for (int i = 0; i < 40 * 10 && (Find("Hotel") || Find("Cafe")); ++i) flow->Update(0.1f);
  ASSERT_EQ(Find("Hotel"), nullptr);
  ASSERT_EQ(Find("Cafe"), nullptr);
  const size_t buildings = Island()->Glade().Buildings().size();
  game->DropLevel();

  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  EXPECT_EQ(Find("Hotel"), nullptr);
  EXPECT_EQ(Find("Cafe"), nullptr);
  EXPECT_EQ(Island()->Glade().Buildings().size(), buildings);
}

// The sample's incidents tell a player at top speed what matters: a fire, which can cost the
// building, is a warning that brings the game back to normal speed; a dirty café is news that
// leaves the speed alone, though the café serves less while it lasts.
TEST_F(GladeIslandPlayTest, OnlyAnIncidentThatCanCostTheBuildingSlowsATopSpeedGame) {
  struct Case {
    const char* incident;
    int32_t speedAfter;
    float efficiency;
  };
  const Case cases[] = {{"EVT_DIRTY", 4, 0.5f}, {"EVT_FIRE", 2, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.incident);
    Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
    flow->Update(0.02f);
    ASSERT_NE(Island(), nullptr);
    VDAGlade& glade = Island()->Glade();
    for (int i = 0; i < 2 && glade.GetGameSpeed() != 4; ++i) Run("GetGlade():ToggleGameSpeed()");
    ASSERT_EQ(glade.GetGameSpeed(), 4);
    VDABuilding* cafe = Find("Cafe");
    ASSERT_NE(cafe, nullptr);
    cafe->SetBuildingEvent(GetBuildingEventData().CreateEvent(*cafe, c.incident));
    ASSERT_NE(cafe->incident, nullptr);
    flow->Update(0.02f);
    EXPECT_EQ(glade.GetGameSpeed(), c.speedAfter);
    EXPECT_FLOAT_EQ(cafe->incident->GetEfficiency(), c.efficiency);
    game->DropLevel();
  }
}

// The first island at top speed for twenty game minutes, its incidents answered as a player does:
// a click on each slot's trigger sends the nearest team. The fires are put out in time, so the
// workshop and the level's other buildings still stand.
TEST_F(GladeIslandPlayTest, TheFirstIslandLivesTwentyGameMinutesAtTopSpeedWithItsFiresFought) {
  // Incidents strike at random: a fixed seed gives every run the same fires to fight.
  num::Random::Instance().Seed(7);
  std::srand(7);
  Write("ui/event_building.ui", testing_support::SampleFile("ui/event_building.ui"));
  ui::GetUIMan().AddPanel("ui/event_building.ui");
  Run("GetGame():LoadLevel('level_1') GoState('game', 0)");
  flow->Update(0.02f);
  ASSERT_NE(Island(), nullptr);
  VDAGlade& glade = Island()->Glade();
  std::vector<std::string> standing;
  for (const VDABuilding* b : glade.Buildings())
    if (b->name != "Jungle1") standing.push_back(b->name);
  ASSERT_NE(std::find(standing.begin(), standing.end(), "Guards"), standing.end()) << "the level places its lodge";
  // The player's speed button, pressed until the island runs at its top speed.
  for (int i = 0; i < 2 && glade.GetGameSpeed() != 4; ++i) Run("GetGlade():ToggleGameSpeed()");
  ASSERT_EQ(glade.GetGameSpeed(), 4);

  ui::UIWidget* slots = ui::GetUIMan().GetPanel("event_building");
  ASSERT_NE(slots, nullptr);
  constexpr float kFrame = 0.05f;
  // Top speed runs the island at four times the normal rate.
  const int frames = static_cast<int>(20 * 60 / (4 * kFrame));
  std::set<const VDABuildingEvent*> fires;
  for (int frame = 0; frame < frames; ++frame) {
    flow->Update(kFrame);
    for (const VDABuilding* b : glade.Buildings())
      if (b->incident && b->incident->record && b->incident->record->Name == "EVT_FIRE") fires.insert(b->incident.get());
    // The player looks at the slots every half second and clicks every trigger showing.
    if (frame % 10 != 0) continue;
    for (int i = 1; i <= 5; ++i) {
      ui::UIWidget* slot = slots->GetWidgetByName("event_" + std::to_string(i));
      ui::UIWidget* trigger = slots->GetWidgetByName("event_" + std::to_string(i) + "_trigger");
      if (slot && trigger && slot->GetIsVisible() && trigger->GetIsVisible()) trigger->FireEvent(14);
    }
  }
  EXPECT_GE(fires.size(), 2u) << "fires struck the island";
  std::vector<std::string> after;
  for (const VDABuilding* b : glade.Buildings()) after.push_back(b->name);
  for (const std::string& name : standing)
    EXPECT_GE(std::count(after.begin(), after.end(), name), std::count(standing.begin(), standing.end(), name))
        << name << " burnt down";
}

}  // namespace
}  // namespace screens_test

// The level screen: pausing, the island's life across loads and screen switches, requests made by
// scripts running inside the island's own frame, input routing between the UI and the island, and
// the scripts' globals.
#include <gtest/gtest.h>

#include <functional>
#include <luabind/luabind.hpp>

#include "game/screens/game_state.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/synthetic_input.h"

namespace screens_test {
namespace {

using Journal = std::vector<std::string>;

class GameStateTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    flow->host = &host;
    game = AddGame();
    JournalOf("menu");
  }
  void JournalOf(const std::string& name) { AddJournalState(name); }
  VDAGameState* game = nullptr;
};

TEST_F(GameStateTest, SetGameStatePausesOnPauseOrHintAndIsPausedFollowsTheWindow) {
  const struct {
    const char* name;
    bool inactive;
    int32_t mode;
    bool paused;
  } cases[] = {
      {"pause", false, VDAGameState::kPaused, true}, {"PAUSE", false, VDAGameState::kPaused, true},
      {"Hint", false, VDAGameState::kPaused, true},  {"", false, VDAGameState::kRunning, false},
      {"run", false, VDAGameState::kRunning, false}, {"paused", false, VDAGameState::kRunning, false},
      {"run", true, VDAGameState::kRunning, true},   {"pause", true, VDAGameState::kPaused, true},
  };
  for (const auto& c : cases) {
    host.inactive = c.inactive;
    Run(std::string("GetGame():SetGameState('") + c.name + "') paused = GetGame():IsPaused()");
    EXPECT_EQ(game->GetMode(), c.mode) << c.name;
    EXPECT_EQ(Number("paused") != 0 || console->GetState()->GetGlobal("paused").GetBoolean(), c.paused)
        << c.name << " inactive " << c.inactive;
  }
}

TEST_F(GameStateTest, AFreshIslandOutlivesOneSwitchAndOneShutdown) {
  Go("game");
  Take();
  // A script in the running level loads the next one and switches to the same screen.
  Run("GetGame():LoadLevel('level_2') GoState('game', 0)");
  EXPECT_EQ(game->Island(), nullptr) << "nothing happens while the script runs";
  flow->Update(0.01f);
  ASSERT_EQ(islands.size(), 1u);
  EXPECT_EQ(Take(), (Journal{"#1 CreateHud", "#1 Load level_2", "#1 ClearVisiblePanels quiet", "#1 CreateHud",
                             "#1 Update"}));
  EXPECT_FALSE(game->IsFreshLevel()) << "the first update after entering clears it";
  // No longer fresh: leaving deletes it.
  Go("menu");
  EXPECT_EQ(game->Island(), nullptr);
  EXPECT_EQ(Take(), (Journal{"#1 Update", "#1 DestroyHud", "#1 deleted", "enter menu"}));

  // One ShutdownLevel right after a load is ignored, the next one is not.
  game->LoadLevel("level_3");
  game->ShutdownLevel();
  EXPECT_NE(game->Island(), nullptr);
  game->ShutdownLevel();
  EXPECT_EQ(game->Island(), nullptr);
}

// An announcement left open over a level must not follow the player into the next level or the menu.
TEST_F(GameStateTest, ATrophyAnnouncementGoesWithTheIslandItWasShownOver) {
  Write("ui/trophy_popup.ui", "Panel = { Name = 'trophy_popup', Pos = {0.3,0.3}, Size = {0.4,0.3} }");
  ui::UIWidget* popup = ui::GetUIMan().AddPanel("ui/trophy_popup.ui");
  ASSERT_NE(popup, nullptr);
  const struct {
    const char* how;
    std::function<void()> leave;
  } ways[] = {
      {"next level", [&] { game->LoadLevel("level_2"); }},
      {"menu", [&] { Go("menu"); }},
      {"dropped", [&] { game->DropLevel(); }},
  };
  for (const auto& way : ways) {
    Go("game");
    game->LoadLevel("level_1");
    game->Update(0.0f);
    popup->SetIsVisible(true);
    way.leave();
    EXPECT_FALSE(popup->GetIsVisible()) << way.how;
  }
}

TEST_F(GameStateTest, ScriptLoadsInsideTheIslandsFrameWaitForTheNextUpdate) {
  Go("game");
  game->LoadLevel("level_1");
  game->Update(0.0f);
  ASSERT_EQ(islands.size(), 1u);
  // As a HUD button, a popup's Close or a notice would: the script runs within the island's update.
  islands[0]->onUpdate = "GetGame():LoadLevel('level_2') GetGame():ShutdownLevel() GetGame():LoadLevel('level_3')";
  Take();
  game->Update(0.02f);
  EXPECT_EQ(Take(), (Journal{"#1 Update"})) << "the island that ran the script lives to the end of its frame";
  EXPECT_TRUE(game->HasPendingRequests());
  game->Update(0.02f);
  // Carried out in order: load 2, the shutdown the fresh island ignores, load 3; the new island
  // stays fresh through this frame and runs from the next.
  EXPECT_EQ(Take(), (Journal{"#1 DestroyHud", "#1 deleted", "#2 CreateHud", "#2 Load level_2", "#2 DestroyHud",
                             "#2 deleted", "#3 CreateHud", "#3 Load level_3"}));
  EXPECT_TRUE(game->IsFreshLevel());
  game->Update(0.02f);
  EXPECT_EQ(Take(), (Journal{"#3 Update"}));
  EXPECT_FALSE(game->IsFreshLevel());
}

TEST_F(GameStateTest, AHudButtonThatLoadsAnotherLevelReplacesTheIslandBetweenFrames) {
  gfx->AddImageFile("button.png", 8, 8);
  Panel("bar.ui",
        "Panel = { Name = 'bar', Pos = {0,0}, Size = {1,0.1}, Children = { { Name = 'Next', Pos = {0,0}, "
        "Size = {0.2,0.1}, MouseOff = 'button.png', lmb_release = \"GetGame():LoadLevel('level_2') GoState('game', 0)\" } } }");
  ui::GetUIMan().GetPanel("bar")->SetIsVisible(true);
  game->LoadLevel("level_1");
  Go("game");
  Take();
  testing_support::Click(math::Vec2(0.1f, 0.05f));
  EXPECT_EQ(islands.size(), 1u) << "the click only asks";
  flow->Update(0.02f);
  ASSERT_EQ(islands.size(), 2u);
  EXPECT_NE(game->Island(), nullptr) << "the new island survives the switch back to the screen";
  // The press over the button was the UI's: the old island only saw its mouse state reset.
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 ResetMouseState", "#1 DestroyHud", "#1 deleted", "#2 CreateHud",
                             "#2 Load level_2", "#2 ClearVisiblePanels quiet", "#2 CreateHud", "#2 Update"}));
}

TEST_F(GameStateTest, ALoadReopensTheEditorThatWasOpenOnTheNewIsland) {
  struct Case {
    bool level, sprites;
    const char* reopened;  // "" none
  };
  const Case cases[] = {{true, false, "StartEditor"}, {false, true, "StartBuildingEditor"}, {false, false, ""}};
  for (const Case& c : cases) {
    game->LoadLevel("a");
    islands.back()->editorOpen = c.level;
    islands.back()->buildingEditorOpen = c.sprites;
    Take();
    game->LoadLevel("b");
    const std::string n = "#" + std::to_string(islands.size());
    const std::string o = "#" + std::to_string(islands.size() - 1);
    Journal want{o + " DestroyHud", o + " deleted", n + " CreateHud"};
    if (*c.reopened) want.push_back(n + " " + c.reopened);
    want.push_back(n + " Load b");
    EXPECT_EQ(Take(), want) << c.reopened;
  }
}

TEST_F(GameStateTest, APressOverTheHudNeverReachesTheIslandEvenWhenReleasedOverIt) {
  gfx->AddImageFile("hud.png", 4, 4);
  Panel("hud.ui", "Panel = { Name = 'hud', Pos = {0,0}, Size = {1,0.1}, MouseOff = 'hud.png', BlockAll = 1 }");
  ui::GetUIMan().GetPanel("hud")->SetIsVisible(true);
  game->LoadLevel("a");
  Go("game");
  Take();
  testing_support::Drag(math::Vec2(0.5f, 0.05f), math::Vec2(0.5f, 0.5f));
  // The pointer's way to the HUD is the island's; from the press on nothing is.
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 ResetMouseState"})) << "no press, move or release on the island";
  EXPECT_FALSE(game->IsPressOverUi());
  testing_support::Drag(math::Vec2(0.5f, 0.5f), math::Vec2(0.5f, 0.6f));
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 MouseDown", "#1 MouseMove", "#1 MouseUp"}));
  // Paused: the island gets no pointer input at all.
  game->SetGameState("pause");
  testing_support::Click(math::Vec2(0.5f, 0.5f));
  EXPECT_TRUE(Take().empty());
}

// The island's HUD answers clicks through handlers the UI manager does not see (the build
// options): a press there is the HUD's, as over any panel.
TEST_F(GameStateTest, APressOnTheIslandsOwnHudNeverReachesTheIsland) {
  game->LoadLevel("a");
  Go("game");
  islands.back()->hudFrom = 0.8f;
  Take();
  testing_support::Click(math::Vec2(0.5f, 0.9f));
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 ResetMouseState"}));
  testing_support::Drag(math::Vec2(0.5f, 0.5f), math::Vec2(0.5f, 0.9f));
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 MouseDown", "#1 MouseMove", "#1 ResetMouseState"}))
      << "a tool carried onto the HUD is not applied there";
  testing_support::Click(math::Vec2(0.5f, 0.5f));
  EXPECT_EQ(Take(), (Journal{"#1 MouseMove", "#1 MouseDown", "#1 MouseUp"}));
}

TEST_F(GameStateTest, AKeptIslandGetsNoInputWhileAnotherScreenIsCurrent) {
  Go("game");
  Run("GetGame():LoadLevel('a') GoState('menu', 0)");
  flow->Update(0.01f);
  ASSERT_NE(game->Island(), nullptr) << "kept by the fresh flag";
  Take();
  testing_support::Click(math::Vec2(0.5f, 0.5f));
  testing_support::PressKey(112);
  EXPECT_TRUE(Take().empty());
  Go("game");
  testing_support::PressKey(112);
  EXPECT_EQ(Take().back(), "#1 KeyDown 112");
}

TEST_F(GameStateTest, EscapeQuitsEverywhereButInALevel) {
  Go("game");
  const auto binding = [&] {
    for (const auto& b : console->Bindings())
      if (b.key == 27) return b.command;
    return std::string("none");
  };
  EXPECT_EQ(binding(), "");
  Go("menu");
  EXPECT_EQ(binding(), "QuitGame()");
}

// A script object of the island's own kind: it keeps a reference and looks its island up at
// each call, as the island's and the goal manager's objects do.
struct Poker {
  IslandScriptRef ref;
};
int g_pokes = 0;
void Poke(const Poker& p) {
  if (ResolveIsland(p.ref, "Poke")) ++g_pokes;
}
Poker MakePoker() { return Poker{CurrentIslandRef()}; }

TEST_F(GameStateTest, AnIslandObjectKeptPastALevelChangeDoesNothing) {
  lua_State* L = console->GetState()->GetCState();
  luabind::module(L)[luabind::class_<Poker>("Poker").def("Poke", &Poke), luabind::def("MakePoker", &MakePoker)];
  g_pokes = 0;
  game->LoadLevel("a");
  Run("kept = MakePoker() kept:Poke()");
  EXPECT_EQ(g_pokes, 1);
  game->LoadLevel("b");
  Run("kept:Poke()");
  EXPECT_EQ(g_pokes, 1) << "island a is gone";
  EXPECT_TRUE(log->Contains("Poke: the level this script object belonged to has ended"));
  Run("MakePoker():Poke()");
  EXPECT_EQ(g_pokes, 2);
  game->ShutdownLevel();
  game->ShutdownLevel();
  Run("MakePoker():Poke()");
  EXPECT_EQ(g_pokes, 2) << "no level, no island";
}

TEST_F(GameStateTest, TheGlobalsAnswerNilWithoutALevelAndGameStateObjectsOutliveTheState) {
  Run("g = GetGame() ~= nil glade = GetGlade() == nil goals = GetGoals() == nil "
      "scene = GetBGSceneFromGame() == nil editor = GetBGEditorFromGame() == nil upgrades = GetUpgrades() ~= nil "
      "help = GetHelp() ~= nil");
  for (const char* name : {"g", "glade", "goals", "scene", "editor", "upgrades", "help"})
    EXPECT_TRUE(console->GetState()->GetGlobal(name).GetBoolean()) << name;
  game->LoadLevel("a");
  Run("goals = GetGoals() == nil editor = GetBGEditorFromGame() == nil");
  EXPECT_TRUE(console->GetState()->GetGlobal("goals").GetBoolean()) << "the counting island has no goal manager";
  EXPECT_TRUE(console->GetState()->GetGlobal("editor").GetBoolean());
  // An object kept by a script past the state's end: its calls are logged and do nothing.
  Run("kept = GetGame()");
  flow.reset();
  flow = std::make_unique<gameflow::GameFlowManager>();
  Run("kept:LoadLevel('b') kept:ToggleFPS() after = GetGame() == nil");
  EXPECT_TRUE(console->GetState()->GetGlobal("after").GetBoolean());
  EXPECT_TRUE(log->Contains("GameState:LoadLevel called without a game state"));
}

}  // namespace
}  // namespace screens_test

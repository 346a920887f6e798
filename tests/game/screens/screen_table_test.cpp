// The game's screen table: each screen made of its own kind, in order, with its panel and scripts.
#include "game/screens/screen_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/credits_state.h"
#include "game/screens/cutscene_state.h"
#include "game/screens/highscore_state.h"
#include "game/screens/menu_state.h"
#include "game/screens/trophy_state.h"
#include "tests/game/screens/screens_fixture.h"

namespace screens_test {
namespace {

// Walks the game's screen table and checks what is made from it. The first test makes a state from
// each entry, labels it through KindOf and compares the whole list of names and kinds, so a
// missing, extra or reordered entry fails as surely as a wrong class. The second puts two of the
// states into the flow manager and lets Lua handlers append to one global string, which records
// the order of exits and entries.
class ScreenTableTest : public ScreensTest {};

// The kind of screen a state is, from the most particular class down.
std::string KindOf(gameflow::GameState* state) {
  // A cast to a base class succeeds too, so the plain panel state has to be asked for last; asked
  // first, it would claim each screen derived from it.
  if (dynamic_cast<VDAGameState*>(state)) return "game";
  if (dynamic_cast<VDAHighscoreState*>(state)) return "high scores";
  if (dynamic_cast<VDACutSceneState*>(state)) return "story";
  if (dynamic_cast<VDATrophyState*>(state)) return "trophies";
  if (dynamic_cast<VDACreditsState*>(state)) return "credits";
  if (dynamic_cast<VDAMenuState*>(state)) return "menu";
  if (dynamic_cast<gameflow::UIState*>(state)) return "panel";
  return "other";
}

TEST_F(ScreenTableTest, EveryScreenIsMadeOfItsKindInItsOrder) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"loading", "panel"}, {"MainMenu", "menu"}, {"map", "menu"},        {"help", "menu"},
      {"story", "story"},   {"trophy", "trophies"}, {"credits", "credits"}, {"highscore", "high scores"},
      {"game", "game"},
  };
  VDAGameHighscores scores;
  GameScreenNeeds needs;
  needs.highscores = &scores;
  needs.island = [this] { return std::make_unique<CountingIsland>(&journal, 1); };
  std::vector<std::pair<std::string, std::string>> made;
  for (const GameScreenEntry& entry : GameScreenTable()) {
    const std::string panel = entry.panel;
    if (!panel.empty()) Write(panel, "Panel = { Name = '" + std::string(entry.name) + "', Pos = {0,0}, Size = {1,1} }");
    std::unique_ptr<gameflow::GameState> state = MakeGameScreen(entry, &camera, needs);
    ASSERT_NE(state, nullptr) << entry.name;
    made.emplace_back(entry.name, KindOf(state.get()));
  }
  EXPECT_EQ(made, expected);
  EXPECT_EQ(MakeGameScreen({"Options", "ui/options.ui", "", ""}, &camera, needs), nullptr)
      << "a screen the table does not hold is the content's to make";
}

// The story and trophy screens run their own enter and exit scripts.
TEST_F(ScreenTableTest, TheStoryAndTrophyScreensRunTheirScripts) {
  // OnEnterStory alone copes with an unset global, so the story has to be entered first; the other
  // handlers would fail on joining nil.
  Run("function OnEnterStory() visited = (visited or '') .. 'story+' end\n"
      "function OnExitStory() visited = visited .. 'story-' end\n"
      "function OnEnterTrophy() visited = visited .. 'trophy+' end\n"
      "function OnExitTrophy() visited = visited .. 'trophy-' end\n");
  GameScreenNeeds needs;
  for (const GameScreenEntry& entry : GameScreenTable()) {
    const std::string name = entry.name;
    if (name != "story" && name != "trophy") continue;
    Write(entry.panel, "Panel = { Name = '" + name + "', Pos = {0,0}, Size = {1,1} }");
    flow->AddState(name, MakeGameScreen(entry, &camera, needs));
  }
  Go("story");
  Go("trophy");
  // The trophy screen is still current here, so its exit handler has not run and "trophy-" is
  // absent.
  EXPECT_EQ(String("visited"), "story+story-trophy+");
}

}  // namespace
}  // namespace screens_test

// The game's screens as the application creates them.
#include "game/screens/screen_table.h"

#include <string>

#include "engine/gameflow/ui_state.h"
#include "game/screens/credits_state.h"
#include "game/screens/cutscene_state.h"
#include "game/screens/highscore_state.h"
#include "game/screens/menu_state.h"
#include "game/screens/trophy_state.h"

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Its rows point at string literals and own nothing.
const std::vector<GameScreenEntry>& GameScreenTable() {
  static const std::vector<GameScreenEntry> table = {
      {"loading", "framework/loading.ui", "", ""},
      {"MainMenu", "ui/main_menu.ui", "OnEnterMenu()", "OnExitMenu()"},
      {"map", "ui/map_screen.ui", "OnEnterMap()", "OnExitMap()"},
      {"help", "ui/help_screen.ui", "OnEnterHelp()", "OnExitHelp()"},
      {"story", "ui/story.ui", "OnEnterStory()", "OnExitStory()"},
      {"trophy", "ui/trophy_screen.ui", "OnEnterTrophy()", "OnExitTrophy()"},
      {"credits", "ui/credits.ui", "OnEnterCredits()", "OnExitCredits()"},
      {"highscore", "ui/highscore.ui", "OnEnterHighscore()", "OnExitHighscore()"},
      {"game", "", "", ""},
  };
  return table;
}

// Picks the class by the entry's name alone; the panel and scripts are handed on unread. A row
// added to the table also needs a branch here, or its screen comes back as null.
std::unique_ptr<gameflow::GameState> MakeGameScreen(const GameScreenEntry& entry, gameflow::ScreenCamera* camera,
                                                    const GameScreenNeeds& needs) {
  // As a std::string the name is compared by its characters; comparing the raw pointers would test
  // addresses instead. Case matters: "MainMenu" matches, "mainmenu" does not.
  const std::string name = entry.name;
  if (name == "loading")
    return std::make_unique<gameflow::UIState>(camera, entry.panel, entry.enterScript, entry.exitScript);
  // These three differ just in the panel and scripts of their rows.
  if (name == "MainMenu" || name == "map" || name == "help")
    return std::make_unique<VDAMenuState>(camera, entry.panel, entry.enterScript, entry.exitScript);
  if (name == "story")
    return std::make_unique<VDACutSceneState>(camera, entry.panel, entry.enterScript, entry.exitScript);
  if (name == "trophy") return std::make_unique<VDATrophyState>(camera, entry.panel, entry.enterScript, entry.exitScript);
  // The game's credits replace the engine's: fifteen lines in the game's format.
  if (name == "credits")
    return std::make_unique<VDACreditsState>(camera, entry.panel, entry.enterScript, entry.exitScript);
  if (name == "highscore")
    return std::make_unique<VDAHighscoreState>(camera, entry.panel, entry.enterScript, entry.exitScript,
                                               needs.highscores);
  // This row's panel and scripts are empty and not passed on; the state gets the island factory
  // instead.
  if (name == "game") return std::make_unique<VDAGameState>(camera, needs.island);
  return nullptr;
}

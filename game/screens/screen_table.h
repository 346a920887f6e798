// The game's nine screens: their names, classes, panels and scripts, in the order they are added.
#pragma once

#include <memory>
#include <vector>

#include "game/screens/game_state.h"

namespace gameflow {
class GameState;
class ScreenCamera;
}  // namespace gameflow
class VDAHighscoreSource;

struct GameScreenEntry {
  const char* name;
  const char* panel;  // empty: the screen has no panel
  const char* enterScript;
  const char* exitScript;
};

// "loading", "MainMenu", "map", "help", "story", "trophy", "credits", "highscore", "game".
const std::vector<GameScreenEntry>& GameScreenTable();

// What some screens need from the application.
struct GameScreenNeeds {
  VDAHighscoreSource* highscores = nullptr;
  VDAGameState::IslandFactory island;
};

// The screen of one entry, of its class; null for a name the table does not hold. A screen kind
// gets its own class here, one line each, as the class arrives.
std::unique_ptr<gameflow::GameState> MakeGameScreen(const GameScreenEntry& entry, gameflow::ScreenCamera* camera,
                                                    const GameScreenNeeds& needs);

// VDAMenuState: the game's panel screens (main menu, map, help): a UI screen that also sets the
// build version, limits the profile name to plain characters and shows the review watermark.
#pragma once

#include <string>

#include "engine/gameflow/ui_state.h"

// Letters a..z and A..Z, digits, '_' and the space: what a profile name may hold.
bool IsNameChar(char16_t character);

class VDAMenuState : public gameflow::UIState {
 public:
  VDAMenuState(gameflow::ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
               const std::string& exitScript)
      : gameflow::UIState(camera, panelFile, enterScript, exitScript) {}

  // The UI's input is off while a screen transition plays, as on every UI screen (UIState).
  bool Enter() override;
  bool Exit() override;

 private:
  // A screen whose panel is missing has no Back button: Escape leads to the main menu instead.
  bool escapeToMenu_ = false;
  bool missingLogged_ = false;
};

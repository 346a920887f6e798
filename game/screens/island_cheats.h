// The running game's answer to the island's cheat keys that reach the screens.
#pragma once

#include "game/world/island_input_links.h"

// Resets the help tips' seen flags, so every tip shows again.
class GladeCheats : public IslandCheats {
 public:
  void ResetHelpTips() override;
};

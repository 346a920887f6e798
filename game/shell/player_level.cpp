// The player level read from the profile store the scripts see.
#include "game/shell/player_level.h"

#include "engine/core/app/profile/game_rms.h"

namespace shell {

int PlayerLevel() {
  constexpr int kPlayerLevelValue = 32;
  const GameRMS* store = GameRMS::GetScriptInstance();
  return store ? store->GetInt(kPlayerLevelValue) : 0;
}

}  // namespace shell

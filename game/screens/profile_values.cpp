// The profile integers through the store the scripts see.
#include "game/screens/profile_values.h"

#include "engine/core/app/profile/game_rms.h"

int32_t ProfileValue(int32_t index) {
  const GameRMS* store = GameRMS::GetScriptInstance();
  return store ? store->GetInt(index) : 0;
}

void SetProfileValue(int32_t index, int32_t value) {
  if (GameRMS* store = GameRMS::GetScriptInstance()) store->SetInt(index, value);
}

// The state base: log lines, the active flag, the enter time and the leaving sound.
#include "engine/gameflow/game_state.h"

#include "engine/audio/audio.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/gameflow/game_flow_manager.h"

namespace gameflow {

bool GameState::Enter() {
  LOG_COMMENT("Entering game state " << name);
  active = true;
  enterTime = static_cast<float>(util::FrameTimer::Now());
  return true;
}

bool GameState::Exit() {
  LOG_COMMENT("Exiting game state " << name);
  if (GameFlowManager* flow = GameFlowManager::Active(); flow && flow->audio)
    flow->audio->PlaySoundEvent("screen_transition", 0.0f);
  active = false;
  return true;
}

bool GameState::Update(float) {
  ++updateCount;
  return true;
}

bool GameState::UpdateDuringTransition(float) { return true; }

}  // namespace gameflow

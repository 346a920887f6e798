// gameflow::GameFlowManager: the named states the program runs through, the current, last and
// pending state with its delay, delayed scripts, the screen transitions, and the frame step.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/frame/frame_services.h"
#include "engine/core/base/lifetime/deferred_deleter.h"
#include "engine/gameflow/game_state.h"
#include "engine/gameflow/transition.h"

struct lua_State;

namespace audio {
class Audio;
}

namespace gameflow {

class FlowHost;
class ScreenCamera;

struct DelayedScript {
  float delay = 0.0f;  // seconds left; due once below zero
  std::string script;
};

// Owns its states (the set deletes them). Everything a state or script asks for from inside a
// frame (a switch, a transition, clearing the states) takes effect at a point where no state's,
// transition's or script's code is running.
class GameFlowManager : public num::NamedSet<GameState> {
 public:
  // The live manager made last (a test's), else the engine's, made on first use.
  static GameFlowManager& Instance();
  // The live manager made last; null when none.
  static GameFlowManager* Active();

  // A free-standing manager, active for as long as it lives.
  GameFlowManager();
  ~GameFlowManager() override;

  // Registers the state under the name and returns it; null (and the state deleted, with an error
  // logged) when the name is taken.
  GameState* AddState(const std::string& name, std::unique_ptr<GameState> state);
  GameState* FindState(const std::string& name) const { return Find(name); }
  // Requests a switch to the named state after delay seconds, replacing an earlier request;
  // an unknown name is logged and leaves the request as it was.
  void GoState(const std::string& name, float delay);
  void DelayScript(const std::string& script, float delay);
  // One frame: the transition or state update, the input managers, rendering, at most one due
  // delayed script, the pending switch. A call from inside a frame is refused.
  void Update(float dt);
  // The window gained focus at this total time.
  void SetActivationTime(float totalTime) { lastActivationTime = totalTime; }
  bool IsActive() const;
  std::string GetCurrentStateName() const;
  std::string GetLastStateName() const;
  // Leaves the current state and deletes every state; from inside a frame, at its end.
  void Shutdown();

  GameState* GetCurrentState() const { return current_; }
  GameState* GetLastState() const { return last_; }
  GameState* GetPendingState() const { return pending_; }
  float GetPendingDelay() const { return pendingDelay_; }
  const std::deque<DelayedScript>& DelayedScripts() const { return delayed_; }
  bool InFrame() const { return inFrame_; }

  // Handed to every screen made by "AddGameScreen"; not owned.
  ScreenCamera* camera = nullptr;
  TransitionManager transitions{this};
  float lastActivationTime = 0.0f;
  // Not owned; null while no application runs the flow.
  FlowHost* host = nullptr;
  // Plays the states' sounds; not owned, null for silence.
  audio::Audio* audio = nullptr;

 private:
  void Step(float dt);
  void SwitchState(GameState* state);
  void RenderState();
  void ClearStates();

  GameState* current_ = nullptr;
  GameState* last_ = nullptr;
  GameState* pending_ = nullptr;
  float pendingDelay_ = 0.0f;
  std::deque<DelayedScript> delayed_;
  bool inFrame_ = false;
  // What a frame asks to end (the states, on Shutdown) ends here once the frame's code is off the stack.
  util::DeferredDeleter afterFrame_;
  GameFlowManager* previousActive_ = nullptr;
};

// The flow as the application's frame sees it: its per-frame update with the frame timer's
// smoothed time, focus changes of the current state, the quit question and shutdown.
class GameFlowFrame : public GameFlowService {
 public:
  explicit GameFlowFrame(GameFlowManager& flow) : flow_(flow) {}
  void Update() override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void SetActivationTime(float totalTime) override { flow_.SetActivationTime(totalTime); }
  bool ShowQuitQuestion(std::function<void()> onYes) override;
  // Leaves the states, then drops the popups while the UI and the renderer are still up.
  void Shutdown() override;
  bool ShowPopup(const std::string& name) override;
  bool HidePopup(const std::string& name) override;
  bool ShowPrompt(const std::string& title, const std::string& text, const std::string& button) override;
  bool GoState(const std::string& name) override;

 private:
  GameFlowManager& flow_;
};

// Puts the class "GameFlowManager" and the flow's globals on a script state.
void RegisterGameFlowScript(lua_State* L);

}  // namespace gameflow

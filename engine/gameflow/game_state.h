// gameflow::GameState: the base of every screen the game-flow manager enters, updates, renders and leaves.
#pragma once

#include <cstdint>
#include <string>

namespace gameflow {

class GameState {
 public:
  GameState() = default;
  virtual ~GameState() = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  virtual bool Enter();
  virtual bool Exit();
  virtual bool Update(float dt);
  // Runs instead of Update while a screen transition covers or uncovers the screen.
  virtual bool UpdateDuringTransition(float dt);
  // One whole frame: false when it could not be begun or presented.
  virtual bool Render() = 0;
  virtual void OnFocusGained() {}
  virtual void OnFocusLost() {}
  virtual std::string GetType() const { return "state"; }

  const std::string& GetName() const { return name; }

  // "Base State" until the manager registers the state under its name.
  std::string name = "Base State";
  // The frame clock's time at the latest Enter.
  float enterTime = 0.0f;
  // Between Enter and Exit; the manager renders only an active state.
  bool active = false;
  int32_t updateCount = 0;
};

}  // namespace gameflow

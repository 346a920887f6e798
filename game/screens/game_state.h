// VDAGameState: the game-flow state "game", the screen on which a level is played. It owns the
// island of the running level, makes and deletes it on the scripts' request, runs it each frame
// unless the game is paused or the window inactive, draws it under the HUD and forwards input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/gameflow/game_state.h"
#include "game/screens/island_view.h"

namespace gameflow {
class ScreenCamera;
}

class VDAGameState : public gameflow::GameState, public input::KeyboardListener, public input::MouseListener {
 public:
  using IslandFactory = std::function<std::unique_ptr<IslandView>()>;
  enum Mode : int32_t { kRunning = 0, kPaused = 1 };

  VDAGameState(gameflow::ScreenCamera* camera, IslandFactory factory);
  ~VDAGameState() override;

  bool Enter() override;
  bool Exit() override;
  bool Update(float dt) override;
  bool UpdateDuringTransition(float dt) override;
  bool Render() override;

  // "pause" and "hint" pause (ignoring case); any other name resumes.
  void SetGameState(const std::string& name);
  bool IsPaused() const;
  void ToggleFPS() { showFps = !showFps; }

  // Carried out at once: for the state's own code and the application.
  void LoadLevel(const std::string& name);
  void ShutdownLevel();
  // What scripts call: a script may run inside the island's own update (a click, a popup's Close,
  // a notice, a completion script), so the island is replaced or deleted only at the top of the
  // next update, or on entering or leaving the state, whichever comes first.
  void RequestLoadLevel(const std::string& name);
  void RequestShutdownLevel();
  bool HasPendingRequests() const { return !requests_.empty(); }
  // Deletes the island whatever was asked, for the application's shutdown.
  void DropLevel();

  void AddVisiblePanel(const std::string& name, const std::string& command, bool modal);
  void RemoveVisiblePanel(const std::string& name);
  void ClearVisiblePanels(bool runCommands);

  IslandView* Island() const { return island_.get(); }
  // Counts islands made, so a script object can tell its island was replaced.
  uint64_t IslandSerial() const { return islandSerial_; }
  int32_t GetMode() const { return mode_; }
  bool IsFreshLevel() const { return freshLevel_; }
  bool IsPressOverUi() const { return pressOverUi_; }

  void OnKeyDown(const input::KeyInfo& key) override;
  void OnKeyHeld(const input::KeyInfo& key) override;
  void OnButtonDown(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonUp(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonHeld(const input::MouseButton& button, const math::Vec2& point) override;
  void OnWheel(int direction, const math::Vec2& point) override;
  void OnMove(const math::Vec2& from, const math::Vec2& to) override;
  void OnEnter(const math::Vec2& point) override;
  void OnLeave(const math::Vec2& point) override;

  bool showFps = false;

 private:
  struct Request {
    bool load = false;
    std::string name;
  };
  // True when a level was loaded and is there.
  bool RunRequests();
  bool IsInactive() const;
  // The island may take input: it exists, this screen is current, the game runs.
  bool IslandTakesInput() const;
  // A level that cannot be read: no island, back to the map, the player told in a popup.
  void LeaveRefusedLevel();
  void DeleteIsland();

  gameflow::ScreenCamera* camera_;
  IslandFactory factory_;
  int32_t mode_ = kRunning;
  std::unique_ptr<IslandView> island_;
  uint64_t islandSerial_ = 0;
  bool pressOverUi_ = false;
  bool freshLevel_ = false;
  std::vector<Request> requests_;
};

// The state registered as "game", or null.
VDAGameState* CurrentGameState();
// Its island, or null.
IslandView* CurrentIsland();

// What a script object of the island, or of something the island owns (its goals), keeps instead
// of a pointer: the serial number of the island it was made for.
struct IslandScriptRef {
  uint64_t serial = 0;
};
// A reference to the running island; serial 0 (resolving to nothing) when there is none.
IslandScriptRef CurrentIslandRef();
// The island the reference was made for while it is still the running one; otherwise null with
// one log line naming the call, so a script object kept past a level change does nothing.
IslandView* ResolveIsland(const IslandScriptRef& ref, const char* call);

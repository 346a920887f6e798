// What the in-game state and the script registration need of the island of the running level.
// The island implements it (GladeIsland, or EditingIsland with the editors attached); every
// member is pure, so an island that forgets one does not compile. Tests use a counting fake.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_vector.h"

struct lua_State;
namespace background {
class BGScene;
}

class IslandView {
 public:
  virtual ~IslandView() = default;

  // The HUD: made (and loaded) when missing, then refreshed; DestroyHud hides and deletes it.
  virtual void CreateHud() = 0;
  virtual void DestroyHud() = 0;
  // Reads the level of that name; false (logged) when it cannot.
  virtual bool Load(const std::string& levelName) = 0;
  virtual void Update(float dt) = 0;
  // Held by the screen's own pause (the HUD's Pause button), which stops the island's updates
  // altogether: its objects are paused as under a popup, and resumed once neither holds them.
  virtual void SetHeld(bool held) = 0;
  // The level's scenery alone, while a screen transition covers the rest.
  virtual void UpdateBackground(float dt) = 0;
  virtual void Render() = 0;
  // Notices, goals, HUD overlays, advisor and editor, over the UI panels.
  virtual void RenderInterface() = 0;

  virtual bool IsEditorOpen() const = 0;
  // Only the level editor: a background editor open on the old scene stays with it.
  virtual bool IsLevelEditorOpen() const = 0;
  virtual void StartEditor() = 0;
  // The building-sprite editor, reopened on a new island as the level editor is.
  virtual bool IsBuildingEditorOpen() const = 0;
  virtual void StartBuildingEditor() = 0;

  // Windows virtual-key codes.
  virtual void OnKeyDown(int32_t key) = 0;
  virtual void OnKeyHeld(int32_t key) = 0;
  // Buttons 0 left, 1 right, 2 middle; points in fractions of the game area.
  virtual void OnMouseDown(int32_t button, const math::Vec2& point) = 0;
  virtual void OnMouseUp(int32_t button, const math::Vec2& point) = 0;
  virtual void OnMouseHeld(int32_t button, const math::Vec2& point) = 0;
  virtual void OnMouseMove(const math::Vec2& from, const math::Vec2& to) = 0;
  virtual void OnMouseWheel(int32_t direction, const math::Vec2& point) = 0;
  virtual void OnMouseEnter() = 0;
  virtual void OnMouseLeave() = 0;
  // A press that began over the UI ends: whatever the island started with it is dropped.
  virtual void ResetMouseState() = 0;
  // The point is on the island's HUD (a button, a build option, an event slot's trigger), so a
  // press there is the HUD's and not the map's.
  virtual bool IsPointerOverHud(const math::Vec2& point) const = 0;

  // The HUD's list of panels opened over the game.
  virtual void AddVisiblePanel(const std::string& name, const std::string& command, bool modal) = 0;
  virtual void RemoveVisiblePanel(const std::string& name) = 0;
  virtual void ClearVisiblePanels(bool runCommands) = 0;

  // The scene behind the level; null when it has none.
  virtual background::BGScene* GetBGScene() = 0;
  // Pushes the island's script object, and that of its goal manager, or nil. The objects must
  // find their target again at each call (CurrentIsland), so one kept past a level change fails
  // softly instead of reaching a deleted island.
  virtual void PushScriptObject(lua_State* L) = 0;
  virtual void PushGoals(lua_State* L) = 0;
};

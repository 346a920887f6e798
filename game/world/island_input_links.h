// What the island's input and tools ask of the parts that sit beside or above it: the level
// editor, the critters, the plants and the heads-up display. Each may be null; a step that
// needs an absent one is skipped, so input and tools run (and are tested) without them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"

class VDAObject;

// The level editor the island opens with F1; it lives above the island's layer.
class IslandEditorLink {
 public:
  virtual ~IslandEditorLink() = default;
  // Makes and enters the editor (the building editor when asked); false when none was made.
  virtual bool Open(bool buildingEditor, bool freshHistory) = 0;
  virtual void Close() = 0;
  // The editor works on presses, held buttons, moves, the wheel and keys; a release is the
  // island's tool's alone.
  virtual void OnMouseDown(int button, const math::Vec2& position) = 0;
  virtual void OnMouseMove(const math::Vec2& previous, const math::Vec2& current) = 0;
  virtual void OnMouseHeld(int button, const math::Vec2& position) = 0;
  virtual void OnMouseWheel(int a, int b) = 0;
  virtual void OnKeyDown(int key) = 0;
  virtual void OnKeyHeld(int key) = 0;
  // The editor's own brush, which the island's tool replaces.
  virtual bool HasBrush() const = 0;
  virtual void ClearBrush() = 0;
  // After a building was placed in the editor.
  virtual void TakeSnapshot() = 0;
};

// The critters as input and tools see them.
class IslandCritters {
 public:
  virtual ~IslandCritters() = default;
  // A critter stands on, or is about to step onto, a tile within r tiles of (x, y).
  virtual bool IsCritterNear(int32_t x, int32_t y, int32_t r) const = 0;
  // The clickable critter containing the world position, or null.
  virtual VDAObject* CritterAt(const math::Vec2& world) const = 0;
  // Orders a selected critter to walk to a world position, the selected objects ignored by the
  // path's hit tests; false for an object that is no critter.
  virtual bool SendTo(VDAObject& object, const math::Vec2& world) = 0;
};

// The plants the plant tool sets on tilled fields.
class IslandPlants {
 public:
  virtual ~IslandPlants() = default;
  // A preview plant of that crop at its full-grown stage; null for an unknown crop.
  virtual std::unique_ptr<VDAObject> MakePreview(const std::string& crop) = 0;
  // Plants it on the tile and hands it to the island.
  virtual void PlantOn(std::unique_ptr<VDAObject> plant, int32_t x, int32_t y) = 0;
};

// The heads-up display's part in the island's input. The advisor's tutorial block reaches the
// island through its frame's advisor, not through this.
class IslandHudInput {
 public:
  virtual ~IslandHudInput() = default;
  // False while an open popup keeps the island from taking input (no selection, no tools).
  virtual bool LetsIslandTakeInput() const = 0;
  // A left press on the island, passed to the open popups.
  virtual void ClickPopups(const math::Vec2& position) = 0;
  // The selection was cleared: the panels listed over the game close, their scripts run when asked.
  virtual void CloseVisiblePanels(bool runScripts) = 0;
  // The camera moved: the widgets that stand over map objects follow.
  virtual void UpdateWorldAnchoredWidgets() = 0;
};

// The tester's cheat that reaches beyond the island: the help tips' seen flags, kept by the
// screens.
class IslandCheats {
 public:
  virtual ~IslandCheats() = default;
  virtual void ResetHelpTips() = 0;
};

struct IslandInputLinks {
  IslandEditorLink* editor = nullptr;
  IslandCritters* critters = nullptr;
  IslandPlants* plants = nullptr;
  IslandHudInput* hud = nullptr;
  IslandCheats* cheats = nullptr;
};

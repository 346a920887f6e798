// The editing side of a background scene: what an editor edits, and what a scene asks of
// the background editor attached to it. The editors implement these.
#pragma once

#include <functional>
#include <string>

#include "engine/core/services/input/input.h"
#include "engine/core/base/math/math_vector.h"

namespace background {
class BGScene;
}

namespace editor {

class Brush;

// Makes a brush for the scene being edited.
using BrushFactory = std::function<Brush*(background::BGScene& scene)>;

// What an editor edits. Not deleted through this interface.
class GameBase {
 public:
  virtual bool Save(const std::string& fileName) = 0;
  virtual bool Load(const std::string& fileName) = 0;
  virtual bool PrepareLoad() = 0;
  virtual void Reset() = 0;
  virtual void OnButtonDown(int button, const math::Vec2& position) = 0;
  virtual void OnButtonUp(int button, const math::Vec2& position) = 0;
  virtual void OnMouseMove(const math::Vec2& from, const math::Vec2& to) = 0;
  virtual void OnWheel(int a, int b) = 0;
  virtual void OnKey(const input::KeyInfo& key) = 0;
  virtual void OnKeyHeld(const input::KeyInfo& key) = 0;

 protected:
  ~GameBase() = default;
};

}  // namespace editor

namespace background {

// The background editor, built for one scene and deleted by it.
class BGEditor {
 public:
  virtual ~BGEditor() = default;
  virtual void Update(float dt) = 0;
  virtual void Draw(const math::Vec2& camera, float zoom) = 0;
  virtual void KeyDown(const input::KeyInfo& key) = 0;
  virtual void KeyHeld(const input::KeyInfo& key) = 0;
  virtual void MouseMove(const math::Vec2& from, const math::Vec2& to) = 0;
  virtual void ButtonDown(int button, const math::Vec2& position) = 0;
  virtual void ButtonUp(int button, const math::Vec2& position) = 0;
  virtual void Wheel(int a, int b) = 0;
  virtual bool HasSidePanel() const = 0;
  virtual bool IsSidePanelVisible() const = 0;
  // Switched on, with no modal side panel open.
  virtual bool IsEditing() const = 0;
  // Ignored when the name is taken.
  virtual void RegisterBrush(const std::string& name, int key, const editor::BrushFactory& factory) = 0;
  // Replaces the current brush, deleting the old one (and any preview element it holds in
  // the scene); null leaves none.
  virtual void SetBrush(editor::Brush* brush) = 0;
};

}  // namespace background

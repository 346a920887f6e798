// The island's side of the level and building-sprite editors: it opens, routes input to, draws
// and closes whichever of the two is open. The program installs one per island as the island's
// editor link; the method names are those the island calls.
#pragma once

#include <memory>

#include "engine/core/base/math/math_vector.h"

class VDAGlade;

namespace editor {

class VDAEditor;

enum class IslandEditorKind { kNone, kLevel, kBuilding };

class LevelEditorLink {
 public:
  explicit LevelEditorLink(VDAGlade& island);
  virtual ~LevelEditorLink();

  // Only with the developer switch on; a fresh history starts the undo counters anew.
  virtual bool Open(bool buildingEditor, bool freshHistory);
  virtual void Close();
  virtual void OnMouseDown(int button, const math::Vec2& position);
  virtual void OnMouseUp(int /*button*/, const math::Vec2& /*position*/) {}
  virtual void OnMouseMove(const math::Vec2& previous, const math::Vec2& current);
  virtual void OnMouseHeld(int button, const math::Vec2& position);
  virtual void OnMouseWheel(int a, int b);
  virtual void OnKeyDown(int key);
  virtual void OnKeyHeld(int key);
  virtual bool HasBrush() const;
  virtual void ClearBrush();
  virtual void TakeSnapshot();

  // The island's frame while an editor is open.
  void Update(float dt);
  void Render();
  void RenderInterface();
  bool IsEditing() const;

  // Which editor is open, so a level loaded over this island can reopen the same one.
  IslandEditorKind OpenKind() const { return kind_; }
  VDAEditor* Editor() const { return editor_.get(); }

 private:
  VDAGlade& island_;
  std::unique_ptr<VDAEditor> editor_;
  IslandEditorKind kind_ = IslandEditorKind::kNone;
};

}  // namespace editor

// The island's link to the level and building-sprite editors: it opens, routes input to, draws
// and closes whichever of the two is open. One per island, installed as its editor link.
#pragma once

#include <memory>

#include "engine/core/base/math/math_vector.h"
#include "game/world/island_input_links.h"

class VDAGlade;

namespace editor {

class VDAEditor;

enum class IslandEditorKind { kNone, kLevel, kBuilding };

class LevelEditorLink : public IslandEditorLink {
 public:
  explicit LevelEditorLink(VDAGlade& island);
  ~LevelEditorLink() override;

  // Only with the developer switch on; a fresh history starts the undo counters anew.
  bool Open(bool buildingEditor, bool freshHistory) override;
  void Close() override;
  void OnMouseDown(int button, const math::Vec2& position) override;
  void OnMouseMove(const math::Vec2& previous, const math::Vec2& current) override;
  void OnMouseHeld(int button, const math::Vec2& position) override;
  void OnMouseWheel(int a, int b) override;
  void OnKeyDown(int key) override;
  void OnKeyHeld(int key) override;
  bool HasBrush() const override;
  void ClearBrush() override;
  void TakeSnapshot() override;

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

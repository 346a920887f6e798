// Opening, routing and closing the island's editors.
#include "tools/editors/level_editor_link.h"

#include "engine/core/base/log/log.h"
#include "game/shell/dev_settings.h"
#include "game/world/glade.h"
#include "game/world/level_snapshot.h"
#include "tools/editors/building_editor.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/level_brushes.h"
#include "tools/editors/level_editor.h"

namespace editor {

LevelEditorLink::LevelEditorLink(VDAGlade& island) : island_(island) {}

LevelEditorLink::~LevelEditorLink() { Close(); }

bool LevelEditorLink::Open(bool buildingEditor, bool freshHistory) {
  if (editor_ || !LoadDevSettings().enableEditor) return false;
  if (Settings().devFolder.empty()) {
    LOG_WARNING("The island's editors stay closed: the developer folder was not made ready at start");
    return false;
  }
  if (buildingEditor) {
    editor_ = std::make_unique<VDAEditorBuilding>(island_);
  } else {
    editor_ = std::make_unique<VDAEditor>(island_);
    if (freshHistory) LevelSnapshots().resetHistory = true;
  }
  kind_ = buildingEditor ? IslandEditorKind::kBuilding : IslandEditorKind::kLevel;
  // The buildings ask whether an editor is open while the editor starts.
  island_.SetEditorOpen(true);
  editor_->Enter();
  // An island that has no level yet (a level load reopening the editor) starts its history
  // when the level is in: snapshot 0 must hold the level, not the empty grid before it.
  if (!buildingEditor && LevelSnapshots().resetHistory && !island_.LevelName().empty()) editor_->ResetUndoHistory();
  return true;
}

void LevelEditorLink::Close() {
  if (!editor_) return;
  editor_->Exit();
  editor_.reset();
  kind_ = IslandEditorKind::kNone;
  island_.SetEditorOpen(false);
}

void LevelEditorLink::OnMouseDown(int button, const math::Vec2& position) {
  if (editor_) editor_->MouseDown(button, position);
}
void LevelEditorLink::OnMouseMove(const math::Vec2& previous, const math::Vec2& current) {
  if (editor_) editor_->MouseMove(previous, current);
}
void LevelEditorLink::OnMouseHeld(int button, const math::Vec2& position) {
  if (editor_) editor_->MouseHeld(button, position);
}
void LevelEditorLink::OnMouseWheel(int a, int /*b*/) {
  if (editor_) editor_->Wheel(a, editor_->pointer);
}
void LevelEditorLink::OnKeyDown(int key) {
  if (editor_) editor_->KeyDown(key);
}
void LevelEditorLink::OnKeyHeld(int key) {
  if (editor_) editor_->KeyHeld(key);
}
bool LevelEditorLink::HasBrush() const { return editor_ && editor_->Brush(); }
void LevelEditorLink::ClearBrush() {
  if (editor_) editor_->DropBrush();
}
void LevelEditorLink::TakeSnapshot() {
  if (editor_ && kind_ == IslandEditorKind::kLevel) editor_->TakeSnapshot(true);
}
void LevelEditorLink::Update(float dt) {
  if (editor_) editor_->Update(dt);
}
void LevelEditorLink::Render() {
  if (editor_) editor_->Render();
}
void LevelEditorLink::RenderInterface() {
  if (editor_) editor_->RenderInterface();
}
bool LevelEditorLink::IsEditing() const { return editor_ && editor_->IsEditing(); }

}  // namespace editor

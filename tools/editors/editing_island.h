// The running level's island with the level and building-sprite editors attached: the game's
// island factory makes this one, so the editors live above the island's layer.
#pragma once

#include "game/screens/glade_island.h"
#include "tools/editors/level_editor_link.h"

namespace editor {

class EditingIsland : public GladeIsland {
 public:
  EditingIsland();
  ~EditingIsland() override;

  bool IsLevelEditorOpen() const override { return link_.OpenKind() == IslandEditorKind::kLevel; }
  bool IsBuildingEditorOpen() const override { return link_.OpenKind() == IslandEditorKind::kBuilding; }
  void StartEditor() override { link_.Open(false, true); }
  void StartBuildingEditor() override { link_.Open(true, false); }
  // The island is going: its editor closes first, so that a HUD the level editor hid is not shown
  // again after the HUD has gone (over the menu the player went to).
  void DestroyHud() override {
    link_.Close();
    GladeIsland::DestroyHud();
  }
  void Update(float dt) override {
    GladeIsland::Update(dt);
    link_.Update(dt);
  }
  void Render() override {
    GladeIsland::Render();
    link_.Render();
  }
  void RenderInterface() override {
    GladeIsland::RenderInterface();
    link_.RenderInterface();
  }

  LevelEditorLink& EditorLink() { return link_; }

 private:
  LevelEditorLink link_;
};

}  // namespace editor

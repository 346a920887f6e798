// The level editor reaches the running island's living parts and advisor through this island.
#include "tools/editors/editing_island.h"

#include "game/screens/advisor.h"
#include "game/world/glade.h"
#include "game/world/glade_living.h"
#include "game/world/wildlife.h"
#include "tools/editors/level_editor.h"

namespace editor {

EditingIsland::EditingIsland() : link_(Glade()) {
  Glade().InputLinks().editor = &link_;
  LevelEditorHooks& hooks = LevelHooks();
  hooks.removeAllCritters = [this] { Glade().RemoveAllCritters(); };
  hooks.removeAllTileObjects = [this] { Glade().RemoveAllTileObjects(); };
  hooks.removeAllWildlife = [this] { Living().Wildlife().RemoveAll(); };
  // The advisor's panel stays clear and lets every click through while the editor is open.
  hooks.freeAdvisorPanel = [this] {
    if (VDAAdvisor* advisor = Advisor().Advisor()) advisor->SetPanelBlocking(false, 0.0f);
  };
  hooks.flushAdvisor = [this] {
    if (VDAAdvisor* advisor = Advisor().Advisor()) advisor->Flush(true);
  };
}

EditingIsland::~EditingIsland() {
  link_.Close();
  Glade().InputLinks().editor = nullptr;
  LevelHooks() = LevelEditorHooks();
}

}  // namespace editor

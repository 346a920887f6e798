// The in-game level editor: tile kinds and flags painted by brushes, buildings removed by a
// right click, and every change kept as a numbered snapshot file of the whole level, which
// Ctrl+Z and Ctrl+Y step through. The island owns the editor while it is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/base/math/math_vector.h"

class VDAGlade;

namespace editor {

class VDAEditorBrush;

// What the editor asks of the island's critters and advisor, which live with other parts of the
// game; the running game's editing island sets them. A missing one is skipped with a log line, once.
struct LevelEditorHooks {
  std::function<void()> removeAllCritters;
  std::function<void()> removeAllTileObjects;
  std::function<void()> removeAllWildlife;
  std::function<void()> freeAdvisorPanel;  // every frame while open
  std::function<void()> flushAdvisor;      // once, when opened
};
LevelEditorHooks& LevelHooks();

// The brush position under grid snapping: each coordinate cut to a tenth, toward zero.
math::Vec2 GridSnap(const math::Vec2& position);

// "<developer folder>/autosave/autosave_<n>.lua".
std::string LevelSnapshotFile(int32_t n);
// Where F9 saves the level of that name: the same name below the developer folder, which is
// read before the archive; "" for a name that would leave the folder.
std::string LevelSaveFile(const std::string& levelName);

class VDAEditor {
 public:
  explicit VDAEditor(VDAGlade& island);
  virtual ~VDAEditor();
  VDAEditor(const VDAEditor&) = delete;
  VDAEditor& operator=(const VDAEditor&) = delete;

  // The level editor's own answers; the building-sprite editor, which derives from it,
  // overrides every one of these.
  virtual bool IsEditing() const { return true; }
  virtual void Update(float dt);
  virtual void Render();
  // Everything the level editor shows is drawn over the map, in Render.
  virtual void RenderInterface() {}
  virtual void Enter();
  virtual void Exit();
  virtual void MouseDown(int button, const math::Vec2& position);
  virtual void MouseHeld(int button, const math::Vec2& position);
  virtual void MouseMove(const math::Vec2& from, const math::Vec2& to);
  virtual void Wheel(int delta, const math::Vec2& position);
  virtual void KeyDown(int32_t key);
  // Every key acts once, on its press.
  virtual void KeyHeld(int32_t /*key*/) {}

  // Deletes the current brush and the island's tool, then installs this one (null: none).
  void SetBrush(std::unique_ptr<VDAEditorBrush> brush);
  VDAEditorBrush* Brush() const { return brush_.get(); }
  // Drops the editor's brush only, when the island takes up one of its own tools.
  void DropBrush();
  void ResetUndoHistory();
  // False (logged; the counters stay) when the scripts did not get the level written.
  bool TakeSnapshot(bool advance);
  bool Undo();
  bool Redo();

  VDAGlade& Island() const { return island_; }

  math::Vec2 pointer{0.0f, 0.0f};
  bool gridSnap = false;
  std::string helpText;
  bool showHelp = true;
  bool showUi = true;
  bool showSaveStatus = false;

 protected:
  void RunScript(const std::string& text);

 private:
  // Runs the scripts' save (or load) of snapshot n; true when the island carried it out.
  bool RunSnapshotStep(bool save, int32_t n);
  // Runs the scripts' save or load of file with the island keeping its level name (and, on a
  // load, its camera); true when the island carried it out.
  bool RunKeepingLevel(bool save, const std::string& file);
  bool StepTo(int32_t n);
  // F9: true when the level was written to its file in the developer folder.
  bool SaveLevel();
  void ClearAll();
  void ToggleSaveStatusUnderPointer();
  void ClearFlagEverywhere(int flag);

  VDAGlade& island_;
  std::unique_ptr<VDAEditorBrush> brush_;
};

extern const char* const kLevelEditorHelp;

}  // namespace editor

// The generic editor frame of a background scene: a registry of brushes chosen by key, the
// current brush, one side panel, grid snapping, undo through snapshot files and saving and
// loading through the in-window file chooser.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_editor.h"
#include "engine/core/app/file_dialog.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/named_set/named_set.h"

namespace editor {

class EditorMain;
class EditorPanel;
class EditorSpritePanel;
class EditorListPanel;

// The engine only knows brushes by this name; every brush of the frame is an EditorBrush.
class Brush {
 public:
  virtual ~Brush() = default;
};

// Every input hook is pure: each brush says what it does with each one, even when that is
// nothing, so a new brush cannot drop an input by leaving a hook out.
class EditorBrush : public Brush {
 public:
  explicit EditorBrush(EditorMain* owner) : editor(owner) {}
  ~EditorBrush() override = default;

  virtual void Render(const math::Vec2& camera, float zoom) = 0;
  // Once per editor frame.
  virtual void Update(float dt) = 0;
  // Left button pressed.
  virtual void Press() = 0;
  // Left button released.
  virtual void Paint() = 0;
  // Right button released. True when the brush handled it; false lets the editor delete
  // what lies under the pointer.
  virtual bool Erase(const math::Vec2& position) = 0;
  // Up (-1) and Down (+1) held.
  virtual void StepLayer(int n) = 0;
  virtual void OnCtrl() = 0;
  virtual void OnShift() = 0;
  // The pointer moved with Shift held.
  virtual void Drag(const math::Vec2& delta) = 0;
  virtual void RotateStep(int n) { Rotate(n); }
  // Left and Right held (one step each), the wheel (five per notch).
  virtual void Rotate(int n) = 0;
  virtual void AddAlpha(float x);
  bool IsDone() const { return done; }
  virtual void DrawHelp();
  math::Vec2 GetCamera() const;
  // The pointer in scene coordinates: camera + pointer / zoom.
  math::Vec2 GetWorldPos() const;
  // An entry of the side panel was clicked.
  virtual void Pick(const std::string& name) = 0;

  // A snapshot keeps the brush: what it holds in the scene leaves the scene while the
  // snapshot is written, so the file shows only what was placed.
  virtual void WithdrawFromScene() = 0;
  virtual void ReturnToScene() = 0;

  EditorMain* editor;
  std::string name;
  float alpha = 1.0f;
  bool done = false;
  std::string help;
};

struct EditorBrushEntry {
  std::string name;
  int32_t key = 0;
  std::function<EditorBrush*(EditorMain&)> factory;
};

// A file dialog the editor waits for while the game keeps drawing its own frames.
class PendingDialog {
 public:
  virtual ~PendingDialog() = default;
  virtual bool IsOpen() const = 0;
  // The chosen path; "" after a cancel.
  virtual std::string Result() const = 0;
  virtual void Draw() const = 0;
};

using DialogOpener = std::function<std::unique_ptr<PendingDialog>(const FileDialogRequest&)>;

// Where the editors write and how they ask for file names; set by the program that
// enables editing (tests set their own dialog).
struct EditorSettings {
  // Scenes, prefabs and "autosave/" go below it; the folder is mounted before the archive.
  std::string devFolder = ".";
  // Unset: the in-window chooser.
  DialogOpener openDialog;
};
EditorSettings& Settings();

// The in-window chooser, polled.
std::unique_ptr<PendingDialog> OpenFileChooser(const FileDialogRequest& request);

class EditorMain : public background::BGEditor {
 public:
  // The scene file the object was loaded from ("" when unknown) chooses the dialogs' folder.
  EditorMain(GameBase* object, std::string sceneFile);
  ~EditorMain() override;
  EditorMain(const EditorMain&) = delete;
  EditorMain& operator=(const EditorMain&) = delete;

  // The scene's side of the editor.
  void Update(float dt) override;
  void Draw(const math::Vec2& camera, float zoom) override { Render(camera, zoom); }
  void KeyDown(const input::KeyInfo& key) override;
  void KeyHeld(const input::KeyInfo& key) override;
  void MouseMove(const math::Vec2& from, const math::Vec2& to) override;
  void ButtonDown(int button, const math::Vec2& position) override;
  void ButtonUp(int button, const math::Vec2& position) override;
  // The wheel's notches; the second argument is unused.
  void Wheel(int delta, int) override;
  bool HasSidePanel() const override { return panel_ != nullptr; }
  bool IsSidePanelVisible() const override;
  bool IsEditing() const override;
  void SetBrush(Brush* brush) override;
  void SetBrush(EditorBrush* brush);

  virtual void Render(const math::Vec2& camera, float zoom);
  // A right-button release the brush did not handle; true when something was deleted.
  virtual bool DeleteAt(const math::Vec2& position) = 0;
  // A left-button release with no brush.
  virtual bool ClickEmpty(const math::Vec2& position) = 0;

  // Ignored when a brush of that name (any case) is registered already.
  void AddBrush(const std::string& name, int32_t key, std::function<EditorBrush*(EditorMain&)> factory);
  EditorBrush* CurrentBrush() const { return brush_.get(); }

  // False (logged, counters unchanged) when the snapshot could not be written.
  bool TakeSnapshot();
  void Undo();
  void Redo();
  int32_t UndoIndex() const { return index_; }
  int32_t UndoTop() const { return top_; }
  // The files this editor's undo may load, oldest first.
  const std::vector<std::string>& Snapshots() const { return snapshots_; }

  EditorSpritePanel* OpenSpritePanel(EditorBrush* owner, const std::string& title);
  EditorListPanel* OpenListPanel(EditorBrush* owner, const std::string& title);
  EditorPanel* Panel() const { return panel_.get(); }

  // Asks for a file; the answer (a path longer than 3 characters) reaches onChosen at a later
  // Update, unless the owner brush (when given) is gone by then. Input waits meanwhile.
  void AskForFile(const FileDialogRequest& request, EditorBrush* owner, std::function<void(const std::string&)> onChosen);
  bool IsAsking() const { return dialog_ != nullptr; }
  // The folder below the developer folder where the edited scene's file lies (made on demand).
  std::string DialogFolder() const;

  GameBase* object;
  math::Vec2 pointer{0.0f, 0.0f};
  bool snapToGrid = false;
  math::Vec2 gridOrigin{0.0f, 0.0f};
  math::Vec2 gridStep{0.0125f, 1.0f / 60.0f};
  std::string helpText;
  bool showHelp = true;
  bool debugDraw = true;
  math::Vec2 camera{0.0f, 0.0f};
  float zoom = 1.0f;
  std::string sceneFile;

 protected:
  void ClosePanel();
  // After undo or redo loaded a snapshot into the object.
  virtual void AfterSnapshotLoad() = 0;

 private:
  template <typename PanelT>
  PanelT* OpenPanel(EditorBrush* owner, const std::string& title);
  bool SnapshotWanted() const;

  std::unique_ptr<EditorBrush> brush_;
  std::unique_ptr<EditorPanel> panel_;
  num::NamedSet<EditorBrushEntry> brushes_{true, true};
  std::vector<EditorBrushEntry*> order_;  // registration order, for the lookup by key
  std::vector<std::string> snapshots_;
  int32_t index_ = 0;
  int32_t top_ = 0;
  int32_t saving_ = 0;
  std::unique_ptr<PendingDialog> dialog_;
  EditorBrush* dialogOwner_ = nullptr;
  std::function<void(const std::string&)> onChosen_;
};

// The generic help of the frame, until a derived editor replaces it.
extern const char* const kGenericEditorHelp;

}  // namespace editor

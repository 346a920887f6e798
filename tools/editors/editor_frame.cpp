// The editor frame: keys, pointer, brush registry, side panel, snapshots and file dialogs.
#include "tools/editors/editor_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "tools/editors/editor_keys.h"
#include "tools/editors/editor_panels.h"

namespace editor {

// Drives a scene editor in which one brush at a time receives the keys and the pointer. An open
// file dialog blocks that input until Update collects its answer, and a visible side panel holds
// back clicks and drawing. The editor owns the brush, the panel and the dialog, and ends a panel
// or dialog before the brush it belongs to. Undo works by writing the whole scene to numbered
// files and loading them again.
const char* const kGenericEditorHelp =
    "Editor Help [H]:\t\t\t\t\t\t\n"
    "(C): Build continuous barrier\t\t\t\n"
    "(B): Build discreet barrier\t\t\t\n"
    "(P): Place platforms\t\t\t\t\t\n"
    "(W): Place Waypoint\t\t\t\t\t\n"
    "(S): Place Startpoint\t\t\t\t\t\n"
    "\n"
    "\n"
    "(1): Place ingame decals\t\t\t\t\n"
    "(3): Place AI\t\t\t\t\t\t\t\n"
    "(4): Place Animations\t\t\t\t\t\n"
    "(5): Place FG decals\t\t\t\t\t\n"
    "(6): Place FG animatinos\t\t\t\t\n"
    "(9): Place Action Bubbles\t\t\t\t\n"
    "(0): Place Interactive Objects\t\n"
    "(F9): Save\t\t\t\t\t\t\t\t\n"
    "(F10): Load\t\t\t\t\t\t\t\n";

namespace {

// Snapshot files are numbered across the whole run, so two editors open on two scenes never
// write the same file; each editor remembers which of them are its own.
int32_t& NextSnapshotNumber() {
  // Returned by reference, because TakeSnapshot advances it only after a successful write.
  static int32_t next = 0;
  return next;
}

// Dialog answers this short are cancelled ones.
constexpr size_t kShortestPath = 3;

// Adapts a FileChooser to the PendingDialog interface, which the editor polls once per Update
// instead of waiting for an answer.
class ChooserDialog : public PendingDialog {
 public:
  explicit ChooserDialog(const FileDialogRequest& request) : chooser_(request) {}
  bool IsOpen() const override { return chooser_.IsOpen(); }
  std::string Result() const override { return chooser_.Result(); }
  void Draw() const override { chooser_.Draw(); }

 private:
  FileChooser chooser_;  // hears the keyboard from construction on
};

// Asks for the key's present state, for modifiers held while another event arrives.
bool IsKeyDown(int32_t code) { return input::KeyboardManager::Instance().IsDown(code); }

}  // namespace

EditorSettings& Settings() {
  // Created on first use and shared by all callers, so a change through the reference is seen
  // everywhere.
  static EditorSettings settings;
  return settings;
}

std::unique_ptr<PendingDialog> OpenFileChooser(const FileDialogRequest& request) {
  return std::make_unique<ChooserDialog>(request);
}

// ---- EditorBrush ----

void EditorBrush::AddAlpha(float x) { alpha = std::clamp(alpha + x, 0.0f, 1.0f); }

// The text goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void EditorBrush::DrawHelp() { FontManager::Instance().Print(math::Vec2(0.01f, 0.5f), "%s", help.c_str()); }

// Reads through the editor pointer, which must be set before the brush asks for a position.
math::Vec2 EditorBrush::GetCamera() const { return editor->camera; }

math::Vec2 EditorBrush::GetWorldPos() const {
  // A zoom of zero counts as 1 to avoid dividing by it. With camera 100, pointer 40 and zoom 2 the
  // world position is 120.
  const float zoom = editor->zoom != 0.0f ? editor->zoom : 1.0f;
  return editor->camera + editor->pointer / zoom;
}

// ---- EditorMain ----

EditorMain::EditorMain(GameBase* edited, std::string file)
    : object(edited), helpText(kGenericEditorHelp), sceneFile(std::move(file)) {
  // The first snapshot holds the scene as it was handed over, so undo can return to that state.
  TakeSnapshot();
}

EditorMain::~EditorMain() {
  // The panel keeps a pointer to its brush, so both the dialog and the panel go before the brush.
  dialog_.reset();
  panel_.reset();
  brush_.reset();
}

void EditorMain::AddBrush(const std::string& brushName, int32_t key,
                          std::function<EditorBrush*(EditorMain&)> factory) {
  auto entry = std::make_unique<EditorBrushEntry>();
  entry->name = brushName;
  entry->key = key;
  entry->factory = std::move(factory);
  EditorBrushEntry* raw = entry.get();
  // Once Add accepts the entry, the unique_ptr gives it up and order_ keeps a plain pointer. If
  // Add returns false, the entry is freed here and gets no key.
  if (brushes_.Add(brushName, raw)) {
    entry.release();
    order_.push_back(raw);
  }
}

// Takes ownership of the brush, whichever kind it is. One that is not an EditorBrush is logged and
// deleted, and the current brush stays.
void EditorMain::SetBrush(Brush* brush) {
  if (!brush) {
    // The scene saves and clears itself through here; a snapshot keeps the brush.
    if (saving_ > 0) return;
    // The cast selects the other overload; without it this call would come back to this method.
    SetBrush(static_cast<EditorBrush*>(nullptr));
    return;
  }
  auto* editorBrush = dynamic_cast<EditorBrush*>(brush);
  if (!editorBrush) {
    LOG_ERROR("A brush of another editor cannot be used here");
    delete brush;
    return;
  }
  SetBrush(editorBrush);
}

// Takes ownership of the new brush and ends the old one together with its panel and dialog. Null
// just ends the old one.
void EditorMain::SetBrush(EditorBrush* brush) {
  // Needed because the old brush is deleted below: setting the same one again would leave a
  // pointer to a deleted object.
  if (brush == brush_.get()) return;
  std::unique_ptr<EditorBrush> old = std::move(brush_);
  // A panel never outlives the brush it picks for, so no pick reaches a deleted brush.
  if (old && panel_ && panel_->Owner() == old.get()) panel_.reset();
  // The pending answer may refer to the old brush, so it is dropped along with the dialog. The
  // test for old keeps dialogs without an owner open.
  if (old && dialogOwner_ == old.get()) {
    dialog_.reset();
    onChosen_ = nullptr;
    dialogOwner_ = nullptr;
  }
  // The old brush is destroyed before the new one is stored, so brush_ is null while its
  // destructor runs.
  old.reset();
  brush_.reset(brush);
}

bool EditorMain::IsSidePanelVisible() const { return panel_ && panel_->IsVisible(); }

// A hidden panel does not stop editing; only a visible one does.
bool EditorMain::IsEditing() const { return debugDraw && !IsSidePanelVisible(); }

void EditorMain::ClosePanel() { panel_.reset(); }

template <typename PanelT>
PanelT* EditorMain::OpenPanel(EditorBrush* owner, const std::string& title) {
  // The old panel is destroyed before the new one is built, so two never exist together.
  panel_.reset();
  auto panel = std::make_unique<PanelT>(owner, title);
  PanelT* raw = panel.get();
  panel_ = std::move(panel);
  raw->Show(true);
  return raw;
}

EditorSpritePanel* EditorMain::OpenSpritePanel(EditorBrush* owner, const std::string& title) {
  return OpenPanel<EditorSpritePanel>(owner, title);
}

EditorListPanel* EditorMain::OpenListPanel(EditorBrush* owner, const std::string& title) {
  return OpenPanel<EditorListPanel>(owner, title);
}

void EditorMain::KeyDown(const input::KeyInfo& info) {
  if (dialog_) return;  // the chooser hears the keyboard itself
  const int32_t key = info.code;
  // Undo and redo need a brush in hand; without one these keys go on to the checks below.
  if (brush_ && IsKeyDown(input::key::Control)) {
    if (key == Letter('X')) {
      Redo();
      return;
    }
    if (key == Letter('Z')) {
      Undo();
      return;
    }
  }
  if (key == input::key::Shift) {
    if (brush_) brush_->OnShift();
  } else if (key == input::key::Control) {
    if (brush_) brush_->OnCtrl();
  } else if (key == input::key::Space) {
    // The panel goes even if another owner opened it; SetBrush alone would close only the brush's
    // own.
    panel_.reset();
    SetBrush(static_cast<EditorBrush*>(nullptr));
  } else if (key == Letter('D')) {
    debugDraw = !debugDraw;
  } else if (key == Letter('G')) {
    snapToGrid = !snapToGrid;
  } else if (key == Letter('H')) {
    showHelp = !showHelp;
  } else if (key == Letter('U')) {
    ui::UIManager& manager = ui::GetUIMan();
    manager.shown = !manager.shown;
  } else if (key == Letter('V')) {
    if (panel_) panel_->SetVisible(!panel_->IsVisible());
  } else if (key == FunctionKey(9)) {
    FileDialogRequest request;
    request.save = true;
    request.title = "Save level File";
    request.extension = "lua";
    request.folder = DialogFolder();
    AskForFile(request, nullptr, [this](const std::string& path) {
      // The scene takes the new file name only if the save succeeds, so a failure leaves the next
      // dialog's starting folder as it was.
      if (object->Save(path)) sceneFile = path;
    });
  } else if (key == FunctionKey(10)) {
    FileDialogRequest request;
    request.title = "Load level File";
    request.extension = "lua";
    request.folder = DialogFolder();
    AskForFile(request, nullptr, [this](const std::string& path) {
      // Load runs only if PrepareLoad agrees, and the file name changes only when both succeed.
      if (object->PrepareLoad() && object->Load(path)) sceneFile = path;
    });
  } else {
    // Reached only by keys not handled above, so a brush registered under 'D' or 'G' could not be
    // picked. When two brushes share a key, the one added first wins.
    for (EditorBrushEntry* entry : order_) {
      if (entry->key != key) continue;
      // A missing factory, or one that returns null, leaves the current brush in place.
      EditorBrush* made = entry->factory ? entry->factory(*this) : nullptr;
      if (made) {
        made->name = entry->name;
        SetBrush(made);
      }
      break;
    }
  }
}

void EditorMain::KeyHeld(const input::KeyInfo& info) {
  if (dialog_ || !brush_) return;
  // Scales the alpha change, so its speed does not depend on the frame rate. Rotation and layer
  // steps move by one on each call.
  const float dt = util::FrameTimer::Instance().frameTime;
  switch (info.code) {
    case input::key::Left: brush_->Rotate(-1); break;
    case input::key::Right: brush_->Rotate(1); break;
    case input::key::Up: brush_->StepLayer(-1); break;
    case input::key::Down: brush_->StepLayer(1); break;
    case input::key::Insert: brush_->AddAlpha(0.2f * dt); break;
    case input::key::Delete: brush_->AddAlpha(-0.2f * dt); break;
    default: break;
  }
}

void EditorMain::MouseMove(const math::Vec2& from, const math::Vec2& to) {
  if (dialog_) return;
  pointer = to;
  if (snapToGrid) {
    const math::Vec2 w = to + camera;
    // Snaps in world space, then goes back to the screen. With origin 0, step 32, camera 10 and
    // the pointer at 100, the world position 110 snaps to 96 and the pointer becomes 86.
    pointer.x = gridOrigin.x + gridStep.x * std::trunc((w.x - gridOrigin.x) / gridStep.x) - camera.x;
    pointer.y = gridOrigin.y + gridStep.y * std::trunc((w.y - gridOrigin.y) / gridStep.y) - camera.y;
  }
  // Drags by the raw movement, not the snapped one, so small moves are not lost.
  if (brush_ && IsKeyDown(input::key::Shift)) brush_->Drag(to - from);
}

void EditorMain::ButtonDown(int button, const math::Vec2& position) {
  if (dialog_) return;
  pointer = position;
  if (button == 0 && !IsSidePanelVisible() && brush_) brush_->Press();
}

void EditorMain::ButtonUp(int button, const math::Vec2& position) {
  if (dialog_) return;
  pointer = position;
  // A release over a UI panel belongs to that panel and must not paint or erase behind it.
  if (ui::UIManager* manager = ui::UIManager::Existing(); manager && manager->IsOverPanel(position)) return;
  if (button == 1) {
    // Taken before anything is removed, so undo brings the erased object back.
    TakeSnapshot();
    // The snapshot keeps the brush, but read it again: an erase may end it.
    if (!brush_ || !brush_->Erase(position)) DeleteAt(position);
  } else if (button == 0 && !IsSidePanelVisible()) {
    if (brush_)
      brush_->Paint();
    else
      ClickEmpty(position);
  }
}

void EditorMain::Wheel(int delta, int) {
  if (dialog_) return;
  if (IsSidePanelVisible()) {
    // The sign is turned for the panel, while the brush below rotates with the wheel's own sign.
    panel_->Scroll(-delta);
  } else if (brush_) {
    brush_->Rotate(5 * delta);
  }
}

void EditorMain::Update(float dt) {
  if (dialog_) {
    // While the dialog is open, neither the brush nor the panel is updated.
    if (dialog_->IsOpen()) return;
    const std::string path = dialog_->Result();
    // The callback is moved out and the dialog state cleared before the call, so an answer that
    // opens another dialog does not have it wiped afterwards.
    std::function<void(const std::string&)> answer = std::move(onChosen_);
    dialog_.reset();
    dialogOwner_ = nullptr;
    onChosen_ = nullptr;
    if (path.size() > kShortestPath && answer) answer(path);
  }
  if (brush_) {
    brush_->Update(dt);
    // Tested again because the brush's own Update may already have ended it.
    if (brush_ && brush_->IsDone()) SetBrush(static_cast<EditorBrush*>(nullptr));
  }
  if (panel_) panel_->Update();
}

void EditorMain::Render(const math::Vec2& cam, float z) {
  if (dialog_) {
    dialog_->Draw();
    return;
  }
  if (IsSidePanelVisible()) return;
  // Keeps the view for the pointer and brush code, which runs between draws. It is not renewed
  // while a dialog or side panel is showing.
  camera = cam;
  zoom = z;
  if (brush_) brush_->Render(cam, z);
  if (!showHelp) return;
  if (brush_)
    FontManager::Instance().Print(math::Vec2(0.5f, 0.1f), "%s", brush_->help.c_str());
  else
    FontManager::Instance().Print(math::Vec2(0.01f, 0.1f), "%s", helpText.c_str());
}

// ---- snapshots ----

bool EditorMain::TakeSnapshot() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(Settings().devFolder) / "autosave";
  std::filesystem::create_directories(folder, ec);
  char name[32];
  // Pads to three digits, so number 7 gives auto_007; larger numbers simply grow longer.
  std::snprintf(name, sizeof name, "auto_%03i", static_cast<int>(NextSnapshotNumber()));
  const std::string file = (folder / name).string();
  // The brush's preview object must not be saved as part of the scene, and it is put back even if
  // the save fails.
  if (brush_) brush_->WithdrawFromScene();
  // While this is above zero, a null brush set by the scene during Save is ignored.
  ++saving_;
  const bool saved = object->Save(file);
  --saving_;
  if (brush_) brush_->ReturnToScene();
  if (!saved) {
    LOG_ERROR("Undo snapshot " << file << " could not be written; undo keeps its earlier steps");
    return false;
  }
  // Advanced only on success, so a failed attempt leaves its number for the next one.
  ++NextSnapshotNumber();
  // Drops the steps beyond the current position: a new snapshot after an undo replaces what redo
  // could have reached.
  snapshots_.resize(static_cast<size_t>(index_));
  snapshots_.push_back(file);
  index_ = index_ + 1;
  top_ = index_;
  return true;
}

void EditorMain::Undo() {
  if (index_ <= 0) return;
  // index_ is one past the newest snapshot after a save, so with three of them the first undo
  // loads entry 2 and the next loads entry 1.
  index_ = index_ - 1;
  object->Load(snapshots_[static_cast<size_t>(index_)]);
  AfterSnapshotLoad();
}

void EditorMain::Redo() {
  // The last entry is top_ - 1. After two undos from three snapshots index_ is 1, so one redo
  // loads entry 2 and a further one does nothing.
  if (index_ >= top_ - 1) return;
  index_ = index_ + 1;
  object->Load(snapshots_[static_cast<size_t>(index_)]);
  AfterSnapshotLoad();
}

// ---- dialogs ----

std::string EditorMain::DialogFolder() const {
  std::filesystem::path folder(Settings().devFolder);
  // A file of the developer folder is named as the content names it; an absolute one (a
  // file saved or loaded earlier) keeps its own folder when it lies inside.
  std::filesystem::path file(sceneFile);
  if (!file.empty() && file.is_relative()) {
    const std::filesystem::path parent = file.lexically_normal().parent_path();
    // A scene file "levels/isle.lua" opens the dialog in "levels" below the developer folder. A
    // path that climbs out with ".." is ignored.
    if (!parent.empty() && *parent.begin() != "..") folder /= parent;
  } else if (!file.empty()) {
    // Compares the paths as text, without touching the disk. A file in a sibling folder gives a
    // path starting with "..", so the developer folder itself is used.
    const std::filesystem::path relative = file.parent_path().lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") folder /= relative;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder.lexically_normal().string();
}

// Returns at once; Update calls onChosen later, if the answer is long enough. A null owner keeps
// the dialog open when the brush changes.
void EditorMain::AskForFile(const FileDialogRequest& request, EditorBrush* owner,
                            std::function<void(const std::string&)> onChosen) {
  const DialogOpener& open = Settings().openDialog;
  // An opener in the settings takes the place of the built-in chooser.
  dialog_ = open ? open(request) : OpenFileChooser(request);
  dialogOwner_ = owner;
  onChosen_ = std::move(onChosen);
}

}  // namespace editor

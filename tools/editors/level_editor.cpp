// The level editor: its key map, mouse handling, drawing and the undo history kept as level
// snapshot files the game's scripts write and read.
#include "tools/editors/level_editor.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/render/font/font_manager.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_widget.h"
#include "game/buildings/building.h"
#include "game/world/glade.h"
#include "game/world/level_snapshot.h"
#include "game/world/tile.h"
#include "tools/editors/editor_frame.h"
#include "tools/editors/editor_keys.h"
#include "tools/editors/level_brushes.h"

namespace editor {
namespace {

namespace key = input::key;

// Turns key presses and mouse input into changes of the island, and keeps the undo history by
// having game scripts write and load the whole level as numbered files. Keys pick a brush or
// change the whole grid, and mouse moves then position the brush before a press paints or erases
// with it. History steps and the F9 save meet in RunKeepingLevel, which leaves marks in the shared
// LevelSnapshots() state, runs a script and reads the result back from there. The undo counters
// live in that shared state too, and move only after a step has succeeded.
bool Held(int code) { return input::KeyboardManager::Instance().IsDown(code); }

// Does nothing when there is no UI manager or no such panel, so it can also be called while the
// editor is being torn down.
void ShowGameScreen(bool visible) {
  if (ui::UIManager* manager = ui::UIManager::Existing())
    if (ui::UIWidget* panel = manager->GetPanel("game_screen")) panel->SetIsVisible(visible);
}

void Call(const std::function<void()>& hook, const char* what) {
  if (hook) {
    hook();
    return;
  }
  // The set outlives each editor, and insert reports true only for a text it has not seen. Without
  // it, a missing hook that Update calls would log on every frame.
  static std::set<std::string> logged;
  if (logged.insert(what).second) LOG_WARNING("Level editor: no island hook for " << what << "; skipped");
}

}  // namespace

// This text is separate from KeyDown: a key added or changed there must be changed here by hand.
const char* const kLevelEditorHelp =
    "Editor Help [H]:\t\t\t\t\t\t\t\n"
    "\t\t\t\t\t\t\t\t\t\t\t\n"
    "[T]\t\tEdit Tiles\t\t\t\t\t\t\n"
    "[B]\t\tPlace Building\t\t\t\t\t\n"
    "[J]\t\tPlace Jungle (Building)\t\t\t\n"
    "[P]\t\tToggle Prime Land Status\t\t\n"
    "[E]\t\tToggle Eco Land Status\t\t\t\n"
    "[C]\t\tToggle Beach Status\t\t\t\t\n"
    "[R]\t\tStart/Stop Road Brush\t\t\t\n"
    "[U]\t\tToggle UI off\t\t\t\t\t\n"
    "[H]\t\tToggle Help text off\t\t\t\n"
    "[S]\t\tToggle Show Save Status\t\t\t\n"
    "[Shift+S]\tToggle Object Save Status\t\t\n"
    "[X]\t\tClear Current Brush\t\t\t\t\n"
    "[Ctrl+X]\tClear All\t\t\t\t\t\t\n"
    "[Ctrl+Y]\tRedo\t\t\t\t\t\t\t\n"
    "[Ctrl+Z]\tUndo\t\t\t\t\t\t\t\n"
    "[F9]\t\tSave\t\t\t\t\t\t\t\n"
    "[F10]\t\tLoad\t\t\t\t\t\t\t\n";

// Built on first use, so the hooks can be set before an editor exists and stay set when one
// closes.
LevelEditorHooks& LevelHooks() {
  static LevelEditorHooks hooks;
  return hooks;
}

// Scales by ten, drops the fraction and scales back: 0.37 becomes 3.7, then 3, then 0.3. For
// negatives, -0.37 gives -0.3, where rounding down would give -0.4.
math::Vec2 GridSnap(const math::Vec2& p) {
  return math::Vec2(std::trunc(p.x * 10.0f) * 0.1f, std::trunc(p.y * 10.0f) * 0.1f);
}

std::string LevelSnapshotFile(int32_t n) {
  return Settings().devFolder + "/autosave/autosave_" + std::to_string(n) + ".lua";
}

VDAEditor::VDAEditor(VDAGlade& island) : helpText(kLevelEditorHelp), island_(island) {}

VDAEditor::~VDAEditor() {
  LevelSnapshotState& snapshots = LevelSnapshots();
  // The callback set in Enter holds a pointer to this editor, so it must be gone before the object
  // is.
  snapshots.resetUndo = nullptr;
  // The game screen belongs to the UI, not to the editor: if U hid it, it would stay hidden after
  // closing.
  if (!showUi) ShowGameScreen(true);
  island_.ClearBrush();
  brush_.reset();
}

void VDAEditor::RunScript(const std::string& text) { island_.RunConsole(text); }

void VDAEditor::Enter() {
  RunScript("OnStartEditor()");
  // A level loaded while the editor is open may ask for a fresh history.
  LevelSnapshots().resetUndo = [this] { ResetUndoHistory(); };
  Call(LevelHooks().flushAdvisor, "the advisor's flush");
}

void VDAEditor::Exit() {
  LevelSnapshots().resetUndo = nullptr;
  RunScript("OnStopEditor()");
}

void VDAEditor::Update(float /*dt*/) { Call(LevelHooks().freeAdvisorPanel, "the advisor's panel"); }

// The new brush goes in last, so that if clearing the island's tool leads back to DropBrush, the
// new brush is not the one deleted.
void VDAEditor::SetBrush(std::unique_ptr<VDAEditorBrush> brush) {
  brush_.reset();
  island_.ClearBrush();
  brush_ = std::move(brush);
}

void VDAEditor::DropBrush() { brush_.reset(); }

// ---------------------------------------------------------------------------------------------
// Undo history

void VDAEditor::ResetUndoHistory() {
  // Starts over with the level as it now stands as snapshot 0. Clearing the written numbers
  // matters because the old files may still be on disk, and StepTo must not load them into the new
  // history. If writing snapshot 0 fails, no number is marked, and a later Undo to 0 is refused.
  LevelSnapshotState& s = LevelSnapshots();
  s.keptLevelName.clear();
  s.restoreFromSnapshot = false;
  s.resetHistory = false;
  s.index = 0;
  s.top = 0;
  s.written.clear();
  TakeSnapshot(false);
}

bool VDAEditor::RunKeepingLevel(bool save, const std::string& file) {
  LevelSnapshotState& s = LevelSnapshots();
  s.keptLevelName = island_.LevelName();
  if (!save) s.keptCamera = island_.CameraPosition();
  s.restoreFromSnapshot = true;
  // Set to a value that is not success, so a script that fails before reaching the island counts
  // as a failure instead of passing on the result of the step before.
  s.lastStepResult = -1;
  RunScript((save ? "SaveGroveFile(" : "LoadGroveFile(") + util::QuoteForScript(file) + ")");
  // Scripts that never reached the island must not leave the mark for a later save or load.
  s.restoreFromSnapshot = false;
  return s.lastStepResult == 1;
}

// The undoSnapshot mark is up only while the script runs; it tells a history step from the F9
// save, which calls RunKeepingLevel without it. A pending request for a fresh history is dropped
// first, since this step belongs to the present one.
bool VDAEditor::RunSnapshotStep(bool save, int32_t n) {
  LevelSnapshotState& s = LevelSnapshots();
  s.resetHistory = false;
  const std::string file = LevelSnapshotFile(n);
  s.undoSnapshot = true;
  const bool done = RunKeepingLevel(save, file);
  s.undoSnapshot = false;
  if (done) return true;
  LOG_WARNING("Level snapshot " << file << (save ? " was not written" : " was not loaded")
                                << "; the undo history stays at " << s.index);
  return false;
}

// With advance, writes the next number and makes it the top, which cuts off what could be redone:
// at index 3 with top 5, a change writes snapshot 4 and sets both to 4, so Redo no longer reaches
// 5. Without advance, the current number is written again and the top stays.
bool VDAEditor::TakeSnapshot(bool advance) {
  LevelSnapshotState& s = LevelSnapshots();
  const int32_t n = advance ? s.index + 1 : s.index;
  if (!RunSnapshotStep(true, n)) return false;
  s.index = n;
  if (advance) s.top = n;
  s.MarkWritten(n);
  return true;
}

bool VDAEditor::StepTo(int32_t n) {
  LevelSnapshotState& s = LevelSnapshots();
  // A file with this number may be left from an earlier session and hold another level, so only
  // numbers marked by TakeSnapshot are loaded.
  if (!s.IsWritten(n)) {
    LOG_WARNING("Level snapshot " << n << " was not written in this session; not loaded");
    return false;
  }
  if (!RunSnapshotStep(false, n)) return false;
  s.index = n;
  return true;
}

// With index and top at 2, this loads snapshot 1 and leaves the top at 2, so Redo can load 2
// again. At index 0 it answers false without running a script.
bool VDAEditor::Undo() {
  const LevelSnapshotState& s = LevelSnapshots();
  return s.index > 0 && StepTo(s.index - 1);
}

bool VDAEditor::Redo() {
  const LevelSnapshotState& s = LevelSnapshots();
  return s.index < s.top && StepTo(s.index + 1);
}

// With the developer folder "dev", "levels/a.lua" gives "dev/levels/a.lua". Two dots in a row are
// refused wherever they stand, so "../a.lua" and "levels/a..b" both give an empty string, which
// SaveLevel reports as an error.
std::string LevelSaveFile(const std::string& levelName) {
  const std::filesystem::path name(levelName);
  // Only a content name stays below the developer folder.
  if (levelName.empty() || name.is_absolute() || levelName.find("..") != std::string::npos) return std::string();
  return Settings().devFolder + "/" + levelName;
}

bool VDAEditor::SaveLevel() {
  const std::string& level = island_.LevelName();
  const std::string file = LevelSaveFile(level);
  if (file.empty()) {
    LOG_ERROR("The level \"" << level << "\" was not saved: it has no name to be saved under in the developer folder");
    return false;
  }
  std::error_code ec;
  // The error code form does not throw on failure; whether the save worked is judged by
  // RunKeepingLevel below.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  // The island goes on by its content name: the profile's record of the level and the next F9
  // go by it, not by the file just written.
  if (!RunKeepingLevel(true, file)) {
    LOG_ERROR("The level " << level << " was not saved to " << file);
    return false;
  }
  LOG_COMMENT("The level " << level << " was saved to " << file);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Keys

void VDAEditor::ClearFlagEverywhere(int flag) {
  // The flag is a VDAFlagBrush value, or -1, which lies outside that enum and stands for the tile
  // kind. The single snapshot after the loops lets one Ctrl+Z bring the whole grid back.
  for (int32_t y = 0; y < island_.GridHeight(); ++y)
    for (int32_t x = 0; x < island_.GridWidth(); ++x) {
      VDATile* t = island_.GetTile(x, y);
      if (!t) continue;
      if (flag == VDAFlagBrush::kPrime) t->prime = 0;
      if (flag == VDAFlagBrush::kEco) t->eco = 0;
      if (flag == VDAFlagBrush::kBeach) t->beach = 0;
      if (flag == -1) t->kind = kTileWalk;
      t->edited = 0;
    }
  TakeSnapshot(true);
}

// The grid is set up anew last, after what stands on it has been removed. A removal whose hook is
// not set is skipped, and the others still run.
void VDAEditor::ClearAll() {
  const LevelEditorHooks& hooks = LevelHooks();
  Call(hooks.removeAllCritters, "removing the critters");
  Call(hooks.removeAllTileObjects, "removing the plants");
  Call(hooks.removeAllWildlife, "removing the wildlife");
  island_.RemoveAllBuildings();
  island_.InitGrid();
}

// A building comes before the tile's object, and the object before the bare tile. For a building
// the new state is copied to its whole footprint: at tile (4, 6) and 2 by 3 in size, that is x 4
// to 5 and y 6 to 8, leaving out places without a tile.
void VDAEditor::ToggleSaveStatusUnderPointer() {
  int32_t x = 0, y = 0;
  if (!island_.WorldToTile(pointer + island_.CameraPosition(), x, y)) return;
  if (VDABuilding* b = island_.GetBuildingAt(x, y)) {
    b->placed = !b->placed;
    for (int32_t j = b->tileY; j < b->tileY + b->height; ++j)
      for (int32_t i = b->tileX; i < b->tileX + b->width; ++i)
        if (VDATile* t = island_.GetTile(i, j)) t->edited = b->placed ? 1 : 0;
    return;
  }
  VDATile* t = island_.GetTile(x, y);
  if (!t) return;
  if (t->object) {
    t->object->placed = !t->object->placed;
    t->edited = t->object->placed ? 1 : 0;
  } else {
    t->edited = t->edited ? 0 : 1;
  }
}

void VDAEditor::KeyDown(int32_t k) {
  const bool ctrl = Held(key::Control);
  const bool shift = Held(key::Shift);
  // Good only until SetBrush deletes the brush, so use it in the switch and not in the branches
  // below it.
  VDAEditorBrush* b = brush_.get();
  switch (k) {
    case key::Return: if (b) b->OnEnter(); return;
    case key::Control: if (b) b->OnCtrl(); return;
    case key::Space: SetBrush(nullptr); return;
    case key::Prior: if (b) b->Step(-10); return;
    case key::Next: if (b) b->Step(10); return;
    case key::End: if (b) b->Step(-100); return;
    case key::Home: if (b) b->Step(100); return;
    case key::Left: if (b) b->Wheel(-10); return;
    case key::Up: if (b) b->Step(1); return;
    case key::Right: if (b) b->Wheel(10); return;
    case key::Down: if (b) b->Step(-1); return;
    default: break;
  }
  if (k == Digit(0)) {
    RunScript("ShowEditor()");
  } else if (k == Letter('B')) {
    if (ctrl) {
      island_.RemoveAllBuildings();
      TakeSnapshot(true);
    } else {
      // Puts away the current brush and the island's tool before the building panel opens, so
      // neither is still in hand when a building is chosen.
      SetBrush(nullptr);
      RunScript("OpenEditorBuildingUI()");
    }
  } else if (k == Letter('C')) {
    if (ctrl) ClearFlagEverywhere(VDAFlagBrush::kBeach);
    else SetBrush(std::make_unique<VDABeachBrush>(*this));
  } else if (k == Letter('E')) {
    if (ctrl) ClearFlagEverywhere(VDAFlagBrush::kEco);
    else SetBrush(std::make_unique<VDAEcoBrush>(*this));
  } else if (k == Letter('P')) {
    if (ctrl) ClearFlagEverywhere(VDAFlagBrush::kPrime);
    else SetBrush(std::make_unique<VDAPrimeBrush>(*this));
  } else if (k == Letter('T')) {
    if (ctrl) ClearFlagEverywhere(-1);
    else SetBrush(std::make_unique<VDATileBrush>(*this));
  } else if (k == Letter('G')) {
    // Takes effect at the next mouse move, where the brush position is set.
    gridSnap = !gridSnap;
  } else if (k == Letter('H')) {
    showHelp = !showHelp;
  } else if (k == Letter('J')) {
    island_.BuildBuilding("Trees2x2_1");
  } else if (k == Letter('R')) {
    if (ctrl) {
      for (int32_t y = 0; y < island_.GridHeight(); ++y)
        for (int32_t x = 0; x < island_.GridWidth(); ++x) {
          VDATile* t = island_.GetTile(x, y);
          if (!t || (t->kind != kTileRoad && t->kind != kTileJetty)) continue;
          // Road turns back into walkable ground, but a jetty turns into water. Other tiles are
          // skipped above and keep their edited mark.
          t->kind = t->kind == kTileRoad ? kTileWalk : kTileWater;
          t->edited = 0;
        }
      TakeSnapshot(true);
    } else {
      island_.SetRoadBrush();
    }
  } else if (k == Letter('S')) {
    if (shift) ToggleSaveStatusUnderPointer();
    else showSaveStatus = !showSaveStatus;
  } else if (k == Letter('U')) {
    showUi = !showUi;
    ShowGameScreen(showUi);
  } else if (k == Letter('X')) {
    if (ctrl) {
      ClearAll();
    } else {
      SetBrush(nullptr);
      island_.ClearBrush();
    }
  } else if (k == Letter('Y')) {
    if (ctrl) Redo();
  } else if (k == Letter('Z')) {
    if (ctrl) Undo();
  } else if (k == FunctionKey(9)) {
    SaveLevel();
  } else if (k == FunctionKey(10)) {
    // Must be set before the script runs, as the load happens inside that call.
    LevelSnapshots().resetHistory = true;
    // The developer folder is read first, so this is the copy F9 saved when there is one.
    RunScript("LoadGroveFile(" + util::QuoteForScript(island_.LevelName()) + ")");
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse

void VDAEditor::MouseDown(int button, const math::Vec2& position) {
  // A press over a UI panel is meant for the panel and must not also change the map behind it.
  if (ui::UIManager* manager = ui::UIManager::Existing())
    if (manager->IsOverPanel(position)) return;
  const math::Vec2 world = position + island_.CameraPosition();
  if (button == 1) {
    // The brush has first say on a right click; only when it answers false, or there is none, is
    // the building under the pointer removed.
    if (brush_ && brush_->Erase(world)) return;
    int32_t x = 0, y = 0;
    if (!island_.WorldToTile(world, x, y)) return;
    if (VDABuilding* b = island_.GetBuildingAt(x, y)) {
      island_.RemoveBuilding(b);
      TakeSnapshot(true);
    }
  } else if (button == 0 && brush_) {
    // Paint is given no position: the brush works from the one MouseMove last handed it, snapped
    // or not.
    brush_->Paint();
  }
}

// Goes through MouseDown, so the panel test is repeated for each held frame. Without a brush
// nothing repeats, and holding the right button removes just the one building of the first press.
void VDAEditor::MouseHeld(int button, const math::Vec2& position) {
  if (brush_ && brush_->IsContinuous()) MouseDown(button, position);
}

void VDAEditor::MouseMove(const math::Vec2& from, const math::Vec2& to) {
  // Kept up to date even without a brush, because Shift+S acts on the tile under it.
  pointer = to;
  if (!brush_) return;
  // With Shift held the brush gets the movement alone and its position stays where it was.
  if (Held(key::Shift)) brush_->Drag(to - from);
  else brush_->SetPosition(gridSnap ? GridSnap(to) : to);
}

void VDAEditor::Wheel(int delta, const math::Vec2& /*position*/) {
  if (brush_) brush_->Wheel(delta);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void VDAEditor::Render() {
  if (brush_) brush_->Render();
  if (showHelp) {
    FontManager& fonts = FontManager::Instance();
    // Printed through "%s" so that a percent sign in the level name is not read as a format.
    fonts.Print(math::Vec2(0.01f, 0.05f), "%s", island_.LevelName().c_str());
    fonts.Print(math::Vec2(0.01f, 0.1f), "%s", helpText.c_str());
  }
  dd::DebugDraw& draw = dd::DebugDraw::Instance();
  const math::Vec2 camera = island_.CameraPosition();
  const float width = static_cast<float>(island_.GridWidth());
  const float height = static_cast<float>(island_.GridHeight());
  bool white = true;
  // Counts from the map's edge rather than the camera, so each line keeps its colour while the
  // view scrolls. With the camera at 1.2, the lines at 1.5 (grey) and 2.0 (white) are drawn at 0.3
  // and 0.8 on the screen. A step of 0.5 is exact in a float, so the sum does not drift.
  for (float s = 0.0f; s <= width && s <= camera.x + 1.0f; s += 0.5f, white = !white)
    if (s >= camera.x)
      draw.AddLine2D(math::Vec2(s - camera.x, 0.0f), math::Vec2(s - camera.x, 1.0f), white ? 0xFFFFFFFFu : 0xFF7F7F7Fu,
                     false);
  // The first loop may end on either colour; the rows must start from white again.
  white = true;
  for (float s = 0.0f; s <= height && s <= camera.y + 1.0f; s += 0.5f, white = !white)
    if (s >= camera.y)
      draw.AddLine2D(math::Vec2(0.0f, s - camera.y), math::Vec2(1.0f, s - camera.y), white ? 0xFFFFFFFFu : 0xFF7F7F7Fu,
                     false);
}

}  // namespace editor

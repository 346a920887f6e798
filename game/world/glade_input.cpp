// The island's input: the level scene, the level editor and the current tool see each event
// before the island does; then clicks select, right clicks send critters, a left drag pans.
#include <algorithm>
#include <cmath>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/base/log/log.h"
#include "engine/core/services/input/input.h"
#include "engine/core/services/input/key_codes.h"
#include "game/buildings/building.h"
#include "game/economy/economy_hooks.h"
#include "game/shell/cursor.h"
#include "game/shell/dev_settings.h"
#include "game/world/glade.h"
#include "game/world/path_graph.h"
#include "game/world/tools/brush.h"

namespace {

// A mouse press or release goes to the level scene first and ends there while the background
// editor is open; after that come the level editor or the tool in hand, and last the island's own
// clicks. Selection and orders happen on release, and a drag in between pans the camera and keeps
// the release from counting as a click. The tool in hand is brush_: SetBrush replaces it and
// ApplyBrush runs it, and together they keep a tool alive while its own Apply is running. Closing
// the level editor recalculates paths, connections, coverage and staff.
constexpr int kLeft = 0;
constexpr float kDragThreshold = 0.01f;

void RequestCursor(int kind, bool forced) { VDACursor::Instance().Request(kind, forced); }

bool CtrlHeld() { return input::KeyboardManager::Instance().IsDown(input::key::Control); }

constexpr int kF2 = input::key::F1 + 1;
// Counts on the letter codes following one another from KeyA: Letter('G') is KeyA + 6.
constexpr int Letter(char c) { return input::key::KeyA + (c - 'A'); }

// The level scene takes a full key record where the island gets a bare code. Held keys go through
// here too, so they also reach the scene as changed.
input::KeyInfo KeyOf(int key) {
  input::KeyInfo info;
  info.code = key;
  info.down = true;
  info.changed = true;
  return info;
}

}  // namespace

bool VDAGlade::TakesInput() const { return !inputLinks_.hud || inputLinks_.hud->LetsIslandTakeInput(); }

bool VDAGlade::BackgroundEditorOpen() const { return levelScene_ && levelScene_->Editor != nullptr; }

// ---------------------------------------------------------------------------------------------
// Mouse

void VDAGlade::OnMouseDown(int button, const math::Vec2& position) {
  buttonDown_ = true;
  dragging_ = false;
  levelScene_->OnButtonDown(button, position);
  if (BackgroundEditorOpen()) return;
  if (editorOpen_) {
    if (button == kLeft && brush_) {
      brush_->OnMouseDown();
      brush_->buttonDown = true;
    }
    if (inputLinks_.editor) inputLinks_.editor->OnMouseDown(button, position);
    return;
  }
  if (brush_) {
    if (button == kLeft) {
      brush_->OnMouseDown();
      brush_->buttonDown = true;
    }
    return;
  }
  if (TakesInput() && button == kLeft) {
    VDAObject* o = FindClickableAt(camera_ + position);
    // The object under the pointer is noted once, however often it is pressed; the list is emptied
    // on a release without a tool and whenever the selection is cleared.
    if (o && std::find(pointerList_.begin(), pointerList_.end(), o) == pointerList_.end()) pointerList_.push_back(o);
  }
  if (button == kLeft && inputLinks_.hud) inputLinks_.hud->ClickPopups(position);
}

void VDAGlade::OnMouseUp(int button, const math::Vec2& position) {
  // Kept before the flags are cleared, because the end of a drag must not be taken for a click
  // further down.
  const bool wasDrag = dragging_;
  buttonDown_ = dragging_ = false;
  if (wasDrag) RequestCursor(kCursorDefault, false);
  if (frameHooks_.advisor && frameHooks_.advisor->IsBlocking()) frameHooks_.advisor->EndTutorial();
  levelScene_->OnButtonUp(button, position);
  if (BackgroundEditorOpen()) return;
  if (brush_) {
    brush_->buttonDown = false;
    if (button == kLeft) {
      // The tool applies on release and stays in hand for the next use, unless applying it drops
      // it.
      ApplyBrush();
    } else if (!editorOpen_) {
      brush_.reset();  // any other button cancels the tool
    }
  } else {
    // A drag leaves the selection as it was, and so does a click that HandleClick accepts. A
    // refused click clears it, as does any release while the island takes no input.
    if (!TakesInput() || (!wasDrag && !HandleClick(button, position))) ClearSelection(false);
    pointerList_.clear();
  }
}

void VDAGlade::OnMouseMove(const math::Vec2& previous, const math::Vec2& current) {
  // A tool in the island's hand or in the editor's stops panning, so that moving the mouse aims
  // the tool and leaves the camera still.
  const bool editorBrush = editorOpen_ && inputLinks_.editor && inputLinks_.editor->HasBrush();
  if (!brush_ && !editorBrush) {
    const IslandWindow& window = Window();
    const bool overHud = frameHooks_.hud && frameHooks_.hud->IsPointerOver(current);
    // A running glide keeps the camera: a drag would only fight it.
    if (gliding_ || !buttonDown_ || (!window.IsFullScreen() && !window.IsPointerInside())) {
      dragging_ = false;
    } else if (dragging_ || (TakesInput() && !overHud)) {
      // The ground stays under the pointer: going from x 10 to x 7 gives a step of +3, and camera
      // + 3 + 7 is the same world point as camera + 10 before.
      const math::Vec2 step = previous - current;
      camera_ = camera_ + step;
      // Each step is measured alone, not summed. A step of (0.003, 0.004) has length 0.005 and
      // moves the camera without starting a drag, so a slightly shaky click still selects. Once
      // started, a drag goes on even over the HUD.
      if (std::sqrt(step.x * step.x + step.y * step.y) > kDragThreshold) dragging_ = true;
      camera_.x = std::clamp(camera_.x, 0.0f, kMapSize - 1.0f);
      camera_.y = std::clamp(camera_.y, 0.0f, kMapSize - 1.0f);
      // Taken after the clamp, so that the scroll target and both scenes agree with the camera at
      // the map's edge.
      scrollTarget_ = camera_;
      environmentScene_->Camera = camera_;
      levelScene_->Camera = camera_;
      if (inputLinks_.hud) inputLinks_.hud->UpdateWorldAnchoredWidgets();
    }
  }
  levelScene_->OnMouseMove(previous, current);
  if (brush_) brush_->SetMousePos(current);
  if (editorOpen_ && inputLinks_.editor) inputLinks_.editor->OnMouseMove(previous, current);
  // The default cursor is asked for only when the pan cursor is showing, so a cursor set by a tool
  // is left alone.
  if (dragging_)
    RequestCursor(kCursorPan, false);
  else if (VDACursor::Instance().CurrentKind() == kCursorPan)
    RequestCursor(kCursorDefault, false);
}

void VDAGlade::OnMouseHeld(int button, const math::Vec2& position) {
  if (!editorOpen_) return;
  if (inputLinks_.editor) inputLinks_.editor->OnMouseHeld(button, position);
  // In the editor some tools repeat while the button is held; in play a tool applies on release.
  if (button == kLeft && brush_ && brush_->AppliesWhileHeld()) ApplyBrush();
}

void VDAGlade::OnMouseWheel(int a, int b) {
  levelScene_->OnWheel(a, b);
  if (BackgroundEditorOpen()) return;
  if (brush_) brush_->OnWheel(a, b);
  if (editorOpen_ && inputLinks_.editor) inputLinks_.editor->OnMouseWheel(a, b);
}

void VDAGlade::OnMouseEnter() {
  LOG_WARNING("mouse enter");
  // A button held across the window's edge is forgotten, so panning needs a new press after the
  // pointer comes back.
  buttonDown_ = dragging_ = false;
  RequestCursor(kCursorDefault, true);
}

void VDAGlade::OnMouseLeave() {
  buttonDown_ = dragging_ = false;
  RequestCursor(kCursorDefault, true);
}

void VDAGlade::ResetMouseState() {
  buttonDown_ = dragging_ = false;
  RequestCursor(kCursorDefault, false);
  // A tool whose fresh flag is set survives the reset; an older one is dropped.
  if (brush_ && !brush_->fresh) brush_.reset();
}

// ---------------------------------------------------------------------------------------------
// Keys

void VDAGlade::OnKeyDown(int key) {
  namespace k = input::key;
  if (key == k::Tab && TakesInput()) return;
  if (key == k::Escape) {
    // Once the level is complete, Escape is swallowed and no pause menu opens.
    if (!complete_) RunConsole("TogglePauseMenu()");
    return;
  }
  if (key == k::Space) {
    buttonDown_ = dragging_ = false;
    RequestCursor(kCursorDefault, true);
    return;
  }
  // Handled before the editor gets its keys, so that the same key can close it. Closing asks for
  // no developer setting, opening does.
  if (key == k::F1) {
    if (editorOpen_) {
      StopEditor();
    } else if (LoadDevSettings().enableEditor) {
      if (CtrlHeld()) {
        StartBuildingEditor();
      } else {
        // Good for one opening: StartEditor reads the flag and clears it.
        freshEditorHistory_ = true;
        StartEditor();
      }
    }
    return;
  }
  if (key == kF2 && !LoadDevSettings().enableEditor) return;
  if (editorOpen_) {
    if (inputLinks_.editor) inputLinks_.editor->OnKeyDown(key);
    return;
  }
  // The scene may open its background editor on this very key, so the check comes after the call;
  // the tool in hand is then dropped and cheat keys are not tried.
  levelScene_->OnKey(KeyOf(key));
  if (BackgroundEditorOpen()) {
    brush_.reset();
    return;
  }
  const GameRMS* rms = GameRMS::GetScriptInstance();
  // Without a profile there are no cheats.
  if (rms && rms->IsCheating()) RunCheatKey(key, CtrlHeld());
}

void VDAGlade::RunCheatKey(int key, bool ctrl) {
  IslandCheats* cheats = inputLinks_.cheats;
  // Ctrl splits the G key: alone it gives 1000 gold, with Ctrl it falls through to the last branch
  // and raises the level. W and H act the same with or without Ctrl.
  if (key == Letter('G') && !ctrl) {
    RunConsole("GetResource():IncreaseResource('Gold', 1000)");
  } else if (key == Letter('W')) {
    RunConsole("GetResource():IncreaseResource('Wood', 100)");
  } else if (key == Letter('N') && ctrl) {
    RunConsole("CheatNextLevel()");
  } else if (key == Letter('H')) {
    if (cheats) cheats->ResetHelpTips();
  } else if (ctrl) {
    if (key == Letter('D')) CheatEndDaySoon();
    if (key == Letter('E')) CheatIncident();
    if (key == Letter('J')) RegrowJungle();
    if (key == Letter('G')) CheatLevelUp();
    if (key == Letter('T')) CheatArrivals();
  }
}

void VDAGlade::OnKeyHeld(int key) {
  levelScene_->OnKeyHeld(KeyOf(key));
  if (inputLinks_.hud) inputLinks_.hud->UpdateWorldAnchoredWidgets();
  if (editorOpen_ && inputLinks_.editor) inputLinks_.editor->OnKeyHeld(key);
}

// ---------------------------------------------------------------------------------------------
// Selection

bool VDAGlade::SelectObject(VDAObject* object) {
  if (!object || !object->IsClickable()) return false;
  // Selecting again succeeds without a second OnSelect or a second entry in the list.
  if (IsSelected(object)) return true;
  if (!object->CanSelect()) return false;
  // The list and the flag are set before OnSelect, so the object already counts as selected while
  // it reacts.
  selection_.push_back(object);
  object->selected = true;
  object->OnSelect();
  return true;
}

// With notify the object's flag is cleared and OnDeselect runs, even if it was not in the list;
// without it the object is just taken off the list and not touched.
void VDAGlade::DeselectObject(VDAObject* object, bool notify, bool pointerToo) {
  if (!object) return;
  if (notify) object->selected = false;
  auto it = std::find(selection_.begin(), selection_.end(), object);
  if (it != selection_.end()) selection_.erase(it);
  if (notify) object->OnDeselect();
  if (pointerToo) pointerList_.erase(std::remove(pointerList_.begin(), pointerList_.end(), object), pointerList_.end());
}

void VDAGlade::ClearSelection(bool silent) {
  if (inputLinks_.hud) inputLinks_.hud->CloseVisiblePanels(!silent);
  pointerList_.clear();
  // The silent way never follows the pointers, so it also works when the objects may be gone;
  // their selected flags stay as they were.
  if (silent) {
    selection_.clear();
    return;
  }
  // Each object leaves the list before its OnDeselect, and the end is read anew each time, so a
  // callback that changes the selection does not upset the loop.
  while (!selection_.empty()) {
    VDAObject* o = selection_.back();
    o->selected = false;
    selection_.pop_back();
    o->OnDeselect();
  }
}

bool VDAGlade::IsSelected(const VDAObject* object) const {
  return std::find(selection_.begin(), selection_.end(), object) != selection_.end();
}

// Trash on the tile wins over a critter, a critter over a building's image, and the image over the
// building standing on the tile.
VDAObject* VDAGlade::FindClickableAt(const math::Vec2& world) const {
  int32_t x = 0, y = 0;
  if (WorldToTile(world, x, y)) {
    // Tiles lie row by row: on a map 50 wide, tile (3, 2) is entry 2 * 50 + 3 = 103.
    const VDATile& t = tiles_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    if (t.trash && t.trash->IsClickable()) return t.trash;
  }
  if (inputLinks_.critters)
    if (VDAObject* c = inputLinks_.critters->CritterAt(world)) return c;
  if (VDABuilding* b = ImageHitAt(world)) return b;
  if (!WorldToTile(world, x, y)) return nullptr;
  return GetBuildingAt(x, y, false, true);
}

// The building the player sees under the pointer: the frontmost whose image is hit there, as a
// tall building hides the ground behind it.
VDABuilding* VDAGlade::ImageHitAt(const math::Vec2& world) const {
  // The list is walked from its end, where the frontmost objects are. The index is unsigned, so it
  // is tested before it is lowered: three objects give 2, 1, 0, and an empty list gives none.
  for (size_t i = drawList_.size(); i-- > 0;) {
    VDAObject* o = drawList_[i];
    if (o->kind != kObjectBuilding || o->removed || !o->IsClickable()) continue;
    auto* b = static_cast<VDABuilding*>(o);
    if (b->HitTest(world)) return b;
  }
  return nullptr;
}

// Looks past trash and critters, and takes the building on the tile when no image is hit.
VDABuilding* VDAGlade::BuildingSeenAt(const math::Vec2& world) const {
  if (VDABuilding* b = ImageHitAt(world)) return b;
  int32_t x = 0, y = 0;
  return WorldToTile(world, x, y) ? GetBuildingAt(x, y) : nullptr;
}

VDAObject* VDAGlade::GetSelectedCritter() const {
  // The first selected object decides; a critter further back in the list is not reported.
  return !selection_.empty() && selection_.front()->kind == kObjectCritter ? selection_.front() : nullptr;
}

// False tells OnMouseUp to clear the selection, true to keep it.
bool VDAGlade::HandleClick(int button, const math::Vec2& position) {
  const math::Vec2 p = camera_ + position;
  VDAObject* o = FindClickableAt(p);
  // A left click on something already selected thus counts as a click on nothing and deselects it.
  if (o && IsSelected(o)) o = nullptr;
  if (button == kLeft) {
    if (!o) return false;
    ClearSelection(false);
    SelectObject(o);
    // OnClick runs even if the object refused to be selected.
    o->OnClick();
    return true;
  }
  if (selection_.empty()) return false;
  int32_t x = 0, y = 0;
  if (!WorldToTile(p, x, y)) return true;  // off the map: nowhere to walk to
  const VDATile* t = GetTile(x, y);
  // An order onto ground that cannot be walked is dropped, but returning true keeps the critters
  // selected for another try.
  if (t->kind == kTileBlocked || t->kind == kTileWater) return true;
  if (t->kind == kTileBuildingFootprint || t->kind == kTileWaterFootprint) {
    const VDABuilding* b = GetBuildingAt(x, y);
    // A blocker stands on a footprint tile but counts as blocked ground; other buildings can be
    // walked to.
    if (b && b->type == kBuildingBlocker) return true;
  }
  // A copy: an order may change the selection.
  const std::vector<VDAObject*> ordered(selection_);
  if (inputLinks_.critters)
    for (VDAObject* s : ordered)
      if (s->kind == kObjectCritter) inputLinks_.critters->SendTo(*s, p);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Tools

void VDAGlade::SetBrush(std::unique_ptr<VDABrush> brush) {
  // The old tool goes first, even when the new one is null, which makes SetBrush(nullptr) the same
  // as ClearBrush.
  DropBrush();
  if (brush && editorOpen_ && inputLinks_.editor && inputLinks_.editor->HasBrush()) inputLinks_.editor->ClearBrush();
  // An action tool works for what is selected and lasts while it stays so: it keeps the
  // selection. Every other tool starts with none.
  const bool clears = brush != nullptr && !dynamic_cast<VDAActionBrush*>(brush.get());
  brush_ = std::move(brush);
  if (clears) ClearSelection(false);
}

void VDAGlade::ClearBrush() { DropBrush(); }

void VDAGlade::DropBrush() {
  // A tool may be replaced from inside its own Apply. Destroying it then would pull the object
  // from under the running call, so it is parked until ApplyBrush is through.
  if (brushApplying_ > 0 && brush_) retiredBrushes_.push_back(std::move(brush_));
  brush_.reset();
}

void VDAGlade::ApplyBrush() {
  // Needs a tool in hand. Calls may nest, hence a count and not a flag: an inner call goes from 2
  // back to 1 and frees nothing, and the outer one reaches 0 and frees the parked tools.
  ++brushApplying_;
  brush_->Apply();
  if (--brushApplying_ == 0) retiredBrushes_.clear();
}

void VDAGlade::UpdateBrush(float dt) {
  if (!brush_) return;
  brush_->Update(dt);
  // A finished tool is removed after its Update has returned; the pointer is tested again because
  // the tool may be gone by then.
  if (brush_ && brush_->done) brush_.reset();
}

// Without a heads-up display every tool may start, as in the editors' test levels.
bool VDAGlade::MayStartBrush() const {
  if (editorOpen_ || BackgroundEditorOpen() || dragging_) return false;
  return TakesInput();
}

void VDAGlade::StartTilling() {
  if (MayStartBrush()) SetBrush(std::make_unique<VDATillBrush>(this));
}

void VDAGlade::Plant(const std::string& crop) {
  if (MayStartBrush()) SetBrush(std::make_unique<VDAPlantBrush>(this, crop));
}

void VDAGlade::SetChopWoodBrush() {
  if (MayStartBrush()) SetBrush(std::make_unique<VDAActionChopWood>(this));
}

void VDAGlade::SetHarvestBrush() {
  if (MayStartBrush()) SetBrush(std::make_unique<VDAActionHarvest>(this));
}

void VDAGlade::SetUprootBrush() {
  if (MayStartBrush()) SetBrush(std::make_unique<VDAUprootBrush>(this));
}

// The road and building tools also serve the level editor, so they ask less than the others.
bool VDAGlade::MayStartEditorTool() const {
  // In the editor a drag does not stand in the way, and the HUD is not asked.
  if (BackgroundEditorOpen() || (dragging_ && !editorOpen_)) return false;
  return editorOpen_ || TakesInput();
}

// Shows the prompt as a side effect, so it belongs after the checks that should refuse silently.
bool VDAGlade::HasWorkersElsePrompt() const {
  int32_t workers = 0;
  CountWorkers(workers, nullptr, nullptr);
  if (workers > 0) return true;
  ShowToolPrompt("NOT_ENOUGH_WORKERS");
  return false;
}

// Choosing the tool already in hand puts it away. This changes brush_, so callers ask it last,
// once nothing else can refuse.
bool VDAGlade::ToggledOff(int32_t kind) {
  if (!brush_ || brush_->kind != kind) return false;
  brush_.reset();
  return true;
}

void VDAGlade::SetClearRoadBrush() {
  // Clearing roads and demolishing share one kind of tool, so either button puts away what the
  // other started. Clearing roads asks for no workers.
  if (MayStartBrush() && !ToggledOff(kBrushDemolish)) SetBrush(std::make_unique<VDADemolishBrush>(this));
}

void VDAGlade::SetDestroyBrush() {
  // Without workers the prompt comes before the toggle is tried, and a demolish tool in hand
  // stays.
  if (MayStartBrush() && HasWorkersElsePrompt() && !ToggledOff(kBrushDemolish))
    SetBrush(std::make_unique<VDADemolishBrush>(this));
}

void VDAGlade::SetRoadBrush() {
  // The editor lays roads without workers.
  if (!MayStartEditorTool() || (!editorOpen_ && !HasWorkersElsePrompt()) || ToggledOff(kBrushRoad)) return;
  SetBrush(std::make_unique<VDARoadBrush>(this));
}

namespace {

// On failure out stays null, which is how the callers learn of it. The ghost is the building to be
// placed; none means the name gave no building.
template <typename Brush>
void StartBuildingBrush(VDAGlade& island, const std::string& name, std::unique_ptr<VDABrush>& out) {
  auto brush = std::make_unique<Brush>(&island, name);
  if (!brush->Ghost()) {
    LOG_WARNING("Unable to create building type " << name);
    return;
  }
  if (!brush->Ghost()->CanAffordBuild()) {
    LOG_WARNING("Insufficient resources to build  " << name);
    return;
  }
  out = std::move(brush);
}

}  // namespace

void VDAGlade::BuildBuilding(const std::string& name) {
  if (!MayStartEditorTool()) return;
  std::unique_ptr<VDABrush> brush;
  StartBuildingBrush<VDABuildingBrush>(*this, name, brush);
  // The tool in hand is replaced only when the new one could be made and paid for.
  if (brush) SetBrush(std::move(brush));
}

void VDAGlade::PlantJungles(const std::string& name) {
  if (!MayStartEditorTool()) return;
  std::unique_ptr<VDABrush> brush;
  StartBuildingBrush<VDABuildingCostedBrush>(*this, name, brush);
  if (brush) SetBrush(std::move(brush));
}

// Tilling and uprooting mark the tiles; no worker is sent to them: the island's next time unit
// turns the marks into fields or plain land (TurnFieldMarks).
void VDAGlade::ApplyTillArea(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) {}
void VDAGlade::ApplyUprootArea(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) {}

// ---------------------------------------------------------------------------------------------
// Editors

void VDAGlade::StartEditor() {
  if (BackgroundEditorOpen()) return;
  brush_.reset();
  const bool fresh = freshEditorHistory_;
  freshEditorHistory_ = false;
  // Open may refuse, and then the island stays in play, though its tool has already been put away.
  if (inputLinks_.editor && inputLinks_.editor->Open(false, fresh)) editorOpen_ = true;
  if (editorOpen_ && frameHooks_.advisor) frameHooks_.advisor->OnEditorStarted();
}

void VDAGlade::StartBuildingEditor() {
  if (BackgroundEditorOpen()) return;
  brush_.reset();
  if (inputLinks_.editor && inputLinks_.editor->Open(true, false)) editorOpen_ = true;
}

void VDAGlade::StopEditor() {
  if (inputLinks_.editor) inputLinks_.editor->Close();
  editorOpen_ = false;
  brush_.reset();
  // Edits may have changed roads and buildings, so paths are resolved first; connection counts,
  // service coverage and staff are brought up to date after them.
  graph_->ResolveAllPaths();
  for (VDABuilding* b : buildingList_) b->RefreshConnectionCount();
  UpdateServiceCoverage(true);
  if (VDABuilding* b = CurrentBuilding())
    if (b->NeedsStaff() && !b->IsStaffSource() && b->IsOperational()) b->UpdateStaffPath(true);
  AssignWorkers();
  // Told after the recalculation, so goals that ask about connections see the edited island.
  if (hooks_.goals) hooks_.goals->OnConnectionsChanged();
  roadNetwork_->Invalidate(true, true);
  RefreshAllTileSprites();
}

// The fourteen kinds of tutorial step.
#include "game/screens/tutorial_kinds.h"

#include <cstdlib>
#include <vector>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/buildings/building.h"
#include "game/tables/building_data.h"
#include "game/buildings/incident.h"
#include "game/buildings/incident_table.h"
#include "game/economy/blueprints.h"
#include "game/world/critter.h"
#include "game/world/glade.h"
#include "game/world/tile.h"
#include "game/world/tools/brush.h"
#include "game/world/trash.h"

namespace {

constexpr const char* kGameScreen = "game_screen";
// The sound of a tourist dropping litter.
constexpr int kSoundLitterTossed = 16;

// Null for an empty name, which the table gives for a parameter left out, and when the panel or
// the widget is absent.
ui::UIWidget* GameScreenWidget(const std::string& name) {
  if (name.empty()) return nullptr;
  ui::UIWidget* panel = ui::UIManager::Instance().GetPanel(kGameScreen);
  return panel ? panel->GetWidgetByName(name) : nullptr;
}

ui::WidgetHandle HandleOf(ui::UIWidget* widget) { return widget ? widget->GetHandle() : ui::WidgetHandle(); }

// A widget that is gone counts as inactive, which sends the arrow to the build option instead.
bool IsButtonActive(ui::WidgetHandle handle) {
  ui::UIWidget* w = ui::ResolveWidget(handle);
  return w && w->GetIsActive();
}

// The C library's draws, so that a run with a set seed sees the same choices.
template <typename T>
T PickRandom(const std::vector<T>& list) {
  // The list must not be empty, or the remainder would divide by zero; callers check this first.
  return list[static_cast<size_t>(std::rand()) % list.size()];
}

struct TileRef {
  int32_t x, y;
};

// The bounds overlap the view (camera .. camera + one screen).
bool OverlapsView(const VDAObject& o, const math::Vec2& camera) {
  math::Vec2 min, max;
  o.GetBounds(min, max, false);
  // Strict comparisons: an object that only touches the edge of the view is out. With the camera
  // at x = 2, bounds from 1.5 to 2.0 do not overlap, while 1.5 to 2.1 do on that axis.
  return max.x > camera.x && min.x < camera.x + 1.0f && max.y > camera.y && min.y < camera.y + 1.0f;
}

// Both corners belong to the range.
bool InRange(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

}  // namespace

// The keywords may stand in any order and case. The first other word is taken as the building's
// name and later ones are dropped: "demolish", "Hut", "road" gives both flags and the name "Hut".
RoadStepParams ParseRoadStepParams(const TUTORIAL_DATA& record) {
  RoadStepParams out;
  for (const std::string* p : {&record.Param1, &record.Param2, &record.Param3, &record.Param4}) {
    // The first empty parameter ends the list: "road", "", "demolish" sets only the road flag.
    if (p->empty()) break;
    if (EqualsIgnoreCase(*p, "road"))
      out.flags |= RoadStepParams::kRoad;
    else if (EqualsIgnoreCase(*p, "demolish"))
      out.flags |= RoadStepParams::kDemolish;
    else if (out.buildingName.empty())
      out.buildingName = *p;
  }
  return out;
}

// Any other text, an empty one included, gives 2, for which the special tile step applies neither
// the eco nor the prime filter.
int SpecialTileLand(const std::string& param) {
  if (EqualsIgnoreCase(param, "prime")) return 1;
  if (EqualsIgnoreCase(param, "eco")) return 0;
  return 2;
}

// -1 without an island or a brush, a value that callers treat as no tool at all.
int VDATutorialKind::ToolKind() const {
  VDAGlade* island = Island();
  VDABrush* brush = island ? island->Brush() : nullptr;
  return brush ? brush->kind : -1;
}

// The camera's position is the corner of a view one unit wide and high, so half a unit is taken
// off to centre the tile: a tile at (3.0, 2.0) gives the target (2.5, 1.5).
void VDATutorialKind::PlaceCameraOnTile(int32_t x, int32_t y) {
  if (VDAGlade* island = Island()) {
    const math::Vec2 at = island->TileToWorld(x, y);
    island->SetCameraTarget(math::Vec2(at.x - 0.5f, at.y - 0.5f));
  }
}

// For a step that found nothing to point at: its clock is moved to the full duration, so that it
// ends by time instead of waiting for a deed the player cannot do.
void VDATutorialKind::GiveUp() {
  ClearPointer(-1);
  Elapsed = Duration;
}

bool VDATutorialKind::IsResearching(const std::string& building) const {
  VDAGlade* island = Island();
  VDABlueprints* blueprints = island ? island->Blueprints() : nullptr;
  return blueprints && blueprints->IsResearching(building);
}

// A building flagged as removed counts here just like one under construction, unless it is being
// demolished.
bool VDATutorialKind::InConstruction(const VDABuilding& b) { return (b.removed || b.constructing) && !b.demolishing; }

// One matching building is enough. An empty name, as from a parameter left out, matches nothing.
bool VDATutorialKind::AnyInConstruction(const std::string& building) const {
  VDAGlade* island = Island();
  if (!island || building.empty()) return false;
  std::vector<VDABuilding*> list;
  island->GetBuildingsByName(building, list, false, false);
  for (const VDABuilding* b : list)
    if (InConstruction(*b)) return true;
  return false;
}

// Goes through the handle, so a building that has gone gives false and no stale pointer is
// touched.
bool VDATutorialKind::Exists(util::Handle<VDABuilding> target) const {
  VDAGlade* island = Island();
  return island && island->Resolve(target) != nullptr;
}

namespace {

// "message": text only, done after its time.
class VDATutorialMessage : public VDAAdvisorTutorial {
 public:
  VDATutorialMessage(VDAAdvisor* advisor, const TUTORIAL_DATA* record) : VDAAdvisorTutorial(advisor, record) {
    // Nothing is asked of the player here, so the step may finish from the start.
    canFinish = true;
  }
  bool IsPersistent() override { return false; }
  bool CanArm() override { return true; }
  bool IsComplete() override { return Elapsed >= Duration; }
};

// One build target of "building" and "building2": the button that offers it, else the display's
// build option for it.
struct BuildTarget {
  ui::WidgetHandle button;
  std::string buildingName;
  // The state the arrow was last aimed for; Reaim compares the button with it.
  bool buttonActive = false;
  // Taken once by Prepare and then kept, so that Learnt can notice when the need has gone.
  bool needsBlueprint = false;
  // Used by "building2" only, where each target is ticked off by itself.
  bool done = false;
};

// What the two building steps share. On sliding in they call Prepare and then AimAt, in each Tick
// Reaim decides whether to aim again, and IsComplete asks Learnt.
class BuildKindBase : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;

 protected:
  // Has to run before AimAt and Learnt, which read the two flags set here. Without a host no
  // blueprint counts as needed.
  void Prepare(BuildTarget& t) {
    t.buttonActive = IsButtonActive(t.button);
    t.needsBlueprint = Host() && Host()->BuildingNeedsBlueprint(t.buildingName);
  }
  // Prefers the button while it is active, then the option the host's display offers for the
  // building. With neither there is nothing to press, and the arrow is cleared.
  void AimAt(int index, const BuildTarget& t) {
    if (t.buttonActive) {
      PointAtWidget(index, ui::ResolveWidget(t.button));
      return;
    }
    ui::UIWidget* option = Host() ? Host()->FindOptionButton(t.buildingName) : nullptr;
    if (option)
      PointAtWidget(index, option);
    else
      ClearPointer(-1);
  }
  // The lesson of one target is learnt: the research began, or the building tool was picked or
  // the building placed.
  bool Learnt(const BuildTarget& t) const {
    // needsBlueprint is the answer from when the step slid in, and the host is asked anew here:
    // the lesson is over when the blueprint is no longer needed or its research is running.
    if (t.needsBlueprint)
      return !(Host() && Host()->BuildingNeedsBlueprint(t.buildingName)) || IsResearching(t.buildingName);
    const int tool = ToolKind();
    // Without a brush the lesson stays open, even if such a building is already in construction.
    if (tool < 0) return false;
    // Any building tool in hand will do; which building it holds is not compared.
    return tool == kBrushBuilding || AnyInConstruction(t.buildingName);
  }
  // A change of the button's active state aims the arrow again.
  bool Reaim(BuildTarget& t) {
    const bool active = IsButtonActive(t.button);
    if (active == t.buttonActive) return false;
    // Keeping the new state makes each change answer true just once.
    t.buttonActive = active;
    return true;
  }
};

// One target: Param1 names the button on the game screen, Param2 the building. The step is
// pointless once that building is being researched or built.
class VDATutorialBuildstuff : public BuildKindBase {
 public:
  VDATutorialBuildstuff(VDAAdvisor* advisor, const TUTORIAL_DATA* record) : BuildKindBase(advisor, record) {
    target_.button = HandleOf(GameScreenWidget(record->Param1));
    target_.buildingName = record->Param2;
  }
  bool CanStart() override {
    return !IsResearching(target_.buildingName) && !AnyInConstruction(target_.buildingName);
  }
  // When the player has already done what the step teaches, it marks itself finished rather than
  // waiting to be armed, so it does not stay in the way.
  bool CanArm() override {
    if (CanStart()) return true;
    canFinish = true;
    Finished = true;
    return false;
  }
  void OnSlideIn() override {
    Prepare(target_);
    AimAt(0, target_);
  }
  bool Tick(float dt) override {
    // The button can become active or inactive while the step is on screen; the arrow then moves
    // between it and the display's option.
    if (Reaim(target_)) AimAt(0, target_);
    return VDATutorialKind::Tick(dt);
  }
  bool IsComplete() override { return TimedOut() || Learnt(target_); }

 private:
  BuildTarget target_;
};

// Two targets, from Param1 and Param2 and from Param3 and Param4. Arrow 0 belongs to the first and
// arrow 1 to the second, and the step lasts until both are done, a building tool is picked or time
// runs out.
class VDATutorialBuildstuff2 : public BuildKindBase {
 public:
  VDATutorialBuildstuff2(VDAAdvisor* advisor, const TUTORIAL_DATA* record) : BuildKindBase(advisor, record) {
    targets_[0].button = HandleOf(GameScreenWidget(record->Param1));
    targets_[0].buildingName = record->Param2;
    targets_[1].button = HandleOf(GameScreenWidget(record->Param3));
    targets_[1].buildingName = record->Param4;
  }
  // More than a question: it also writes done for both targets, which AimTarget and IsComplete go
  // on to read.
  bool CanStart() override {
    for (BuildTarget& t : targets_)
      t.done = t.needsBlueprint ? IsResearching(t.buildingName) : AnyInConstruction(t.buildingName);
    return !(targets_[0].done && targets_[1].done);
  }
  void OnSlideIn() override {
    for (int i = 0; i < 2; ++i) {
      Prepare(targets_[i]);
      AimTarget(i);
    }
  }
  bool Tick(float dt) override {
    for (int i = 0; i < 2; ++i)
      if (Reaim(targets_[i])) AimTarget(i);
    return VDATutorialKind::Tick(dt);
  }
  bool IsComplete() override {
    // A building tool in hand ends the whole step at once, without ticking off the targets one by
    // one.
    if (TimedOut() || ToolKind() == kBrushBuilding) return true;
    for (int i = 0; i < 2; ++i) {
      BuildTarget& t = targets_[i];
      // A target once done is not tested again, so it stays done even if, say, its construction
      // ends before the other target is reached.
      if (t.done || !Learnt(t)) continue;
      t.done = true;
      ClearPointer(i);
    }
    return targets_[0].done && targets_[1].done;
  }

 private:
  void AimTarget(int i) {
    if (targets_[i].done)
      ClearPointer(-1);
    else
      AimAt(i, targets_[i]);
  }
  BuildTarget targets_[2];
};

class VDATutorialConsultants : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  void OnSlideIn() override { PointAtWidgetByName(0, kGameScreen, "ConsultantsBtn"); }
  bool IsComplete() override {
    if (TimedOut()) return true;
    ui::UIWidget* panel = ui::UIManager::Instance().GetPanel("consultants");
    // Opening the consultants panel is the goal. If there is no such panel the step ends as well,
    // since the player could never open it.
    return !panel || panel->GetIsVisible();
  }
};

// The display's goals tab says nothing of itself yet: the step never arms, and ends after its
// time like every step that cannot come up, so the messages behind it are not held back.
class VDATutorialGoaltab : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  bool CanArm() override { return false; }
  void OnSlideIn() override { PointAtWidgetByName(0, kGameScreen, "tab_goals"); }
  bool IsComplete() override { return true; }
};

// Teaches repairing with a real incident: one that is running, or one started for the purpose. It
// is over when the building has no incident any more.
class VDATutorialRepair : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  bool PointersOverPopups() override { return true; }
  void OnSlideIn() override {
    VDABuilding* b = FindTarget();
    // Kept as a handle, because the building can disappear before IsComplete looks at it again.
    target_ = b ? b->handle : util::Handle<VDABuilding>();
    if (!b) {
      GiveUp();
      return;
    }
    PlaceCameraOnTile(b->tileX, b->tileY);
    PointAtTiles(0, b->tileX, b->tileY, 1, 1);
  }
  bool IsComplete() override {
    if (TimedOut()) return true;
    VDAGlade* island = Island();
    VDABuilding* b = island ? island->Resolve(target_) : nullptr;
    // A building that is gone needs no repair, so this counts as done too.
    return !b || !b->incident;
  }

 private:
  static bool IsConstructionTeam(const BUILDING_EVENT* record) {
    return record && EqualsIgnoreCase(record->ResponseTeam, "construction");
  }
  // Looks first for a running incident that the construction team answers. Failing that, it draws
  // a suitable event record and a building it applies to, and starts the incident there. Null at
  // any stage makes OnSlideIn give up.
  VDABuilding* FindTarget() {
    VDAGlade* island = Island();
    if (!island) return nullptr;
    std::vector<VDABuilding*> running;
    for (VDABuilding* b : island->Buildings())
      if (b->incident && IsConstructionTeam(b->incident->record)) running.push_back(b);
    // An incident already running is preferred, so the player is not burdened with a second one.
    if (!running.empty()) return PickRandom(running);

    std::vector<const BUILDING_EVENT*> records;
    // Limited to the events for the player's level, so the lesson brings no incident the level
    // would not know.
    GetBuildingEventData().CollectForLevel(true, &records, island->PlayerLevel(), IsSandboxProfile());
    std::vector<const BUILDING_EVENT*> construction;
    for (const BUILDING_EVENT* r : records)
      if (IsConstructionTeam(r)) construction.push_back(r);
    if (construction.empty()) return nullptr;
    const BUILDING_EVENT* record = PickRandom(construction);

    auto applicable = [record](const std::vector<VDABuilding*>& list) {
      std::vector<VDABuilding*> out;
      // A building with an incident is left out, as a new one would replace it.
      for (VDABuilding* b : list)
        if (!b->removed && !b->incident && VDABuildingEventData::Applies(*record, *b)) out.push_back(b);
      return out;
    };
    int32_t x0, y0, x1, y1;
    island->VisibleRange(x0, y0, x1, y1);
    std::vector<VDABuilding*> visible;
    island->GetBuildingsInRect(visible, x0, y0, x1, y1, false, false);
    std::vector<VDABuilding*> candidates = applicable(visible);
    // Buildings in view come first; the whole island is searched only when none of them fits,
    // which saves a camera jump.
    if (candidates.empty()) candidates = applicable(island->Buildings());
    if (candidates.empty()) return nullptr;
    VDABuilding* b = PickRandom(candidates);
    if (!island->HasBuilding(b)) return nullptr;
    std::unique_ptr<VDABuildingEvent> incident = VDABuildingEventData::CreateEvent(*b, *record);
    if (!incident) return nullptr;
    b->SetBuildingEvent(std::move(incident));
    // An incident on a building that needs or supplies staff can change which others are served,
    // so the coverage is worked out again; for the rest a recount of the totals is enough.
    if (b->NeedsStaff() || b->IsStaffSource())
      island->UpdateServiceCoverage(true);
    else
      island->RecountTotals(true);
    // Read back after the refresh: a building that carries no incident by then is no target.
    return b->incident ? b : nullptr;
  }
  util::Handle<VDABuilding> target_;
};

// Points at the road button, the demolish button or both, and may show a building as well. Arrow 0
// belongs to the road button and arrow 1 to the demolish button.
class VDATutorialRoads : public VDATutorialKind {
 public:
  VDATutorialRoads(VDAAdvisor* advisor, const TUTORIAL_DATA* record)
      : VDATutorialKind(advisor, record), params_(ParseRoadStepParams(*record)) {}
  void OnSlideIn() override {
    if (params_.flags & RoadStepParams::kRoad) PointAtWidgetByName(0, kGameScreen, "BuildRoadBtn");
    if (params_.flags & RoadStepParams::kDemolish) PointAtWidgetByName(1, kGameScreen, "DemolishBuildingBtn");
    VDAGlade* island = Island();
    if (params_.buildingName.empty() || !island) return;
    std::vector<VDABuilding*> list;
    island->GetBuildingsByName(params_.buildingName, list, false, false);
    if (list.empty()) return;
    tileX_ = list.front()->tileX;
    tileY_ = list.front()->tileY;
    if (!island->GetTile(tileX_, tileY_)) return;
    const bool road = params_.flags & RoadStepParams::kRoad;
    const bool demolish = params_.flags & RoadStepParams::kDemolish;
    // The building gets whichever arrow is free: 1 when the demolish button is not shown, 0 when
    // only that one is. With both flags set no arrow is left, and the building is at most brought
    // into view.
    if (!demolish)
      PointAtObject(1, list.front());
    else if (!road)
      PointAtObject(0, list.front());
    // The camera moves only the first time the step is shown, so a repeat does not pull the view
    // away from the player.
    if (!WasShownBefore()) island->CenterOnTile(tileX_, tileY_);
  }
  bool IsComplete() override {
    if (TimedOut()) return true;
    const int tool = ToolKind();
    // Only a tool whose button the step pointed at counts. With neither flag set, time alone ends
    // the step.
    return (tool == kBrushRoad && (params_.flags & RoadStepParams::kRoad)) ||
           (tool == kBrushDemolish && (params_.flags & RoadStepParams::kDemolish));
  }
 private:
  RoadStepParams params_;
  int32_t tileX_ = -1, tileY_ = -1;
};

// Points at a walkable tile of the wanted land with the island's special tile overlay switched on,
// and ends when something has been placed on that tile.
class VDATutorialSpecialTile : public VDATutorialKind {
 public:
  VDATutorialSpecialTile(VDAAdvisor* advisor, const TUTORIAL_DATA* record)
      : VDATutorialKind(advisor, record), land_(SpecialTileLand(record->Param1)) {}
  // Covers a step destroyed while its overlay is still on; after OnHide this call does nothing.
  ~VDATutorialSpecialTile() override { SetOverlay(false); }
  bool PointersOverPopups() override { return true; }
  void OnSlideIn() override {
    VDAGlade* island = Island();
    if (!island) {
      GiveUp();
      return;
    }
    int32_t x0, y0, x1, y1;
    island->VisibleRange(x0, y0, x1, y1);
    std::vector<TileRef> visible, all;
    for (int32_t y = 0; y < island->GridHeight(); ++y)
      for (int32_t x = 0; x < island->GridWidth(); ++x) {
        const VDATile* t = island->GetTile(x, y);
        if (!t || t->kind != kTileWalk) continue;
        // Land 0 asks for eco tiles and 1 for prime ones; with 2 neither test applies and any
        // walkable tile passes.
        if ((land_ == 0 && !t->eco) || (land_ == 1 && !t->prime)) continue;
        all.push_back({x, y});
        if (InRange(x, y, x0, y0, x1, y1)) visible.push_back({x, y});
      }
    if (all.empty()) {
      GiveUp();
      return;
    }
    // A tile in view is preferred. all was found not empty above, so the draw has something to
    // choose from.
    const TileRef tile = PickRandom(visible.empty() ? all : visible);
    tileX_ = tile.x;
    tileY_ = tile.y;
    PlaceCameraOnTile(tileX_, tileY_);
    PointAtTiles(0, tileX_, tileY_, 1, 1);
    SetOverlay(true);
  }
  void OnHide() override {
    VDATutorialKind::OnHide();
    SetOverlay(false);
  }
  bool IsComplete() override {
    if (TimedOut()) return true;
    // -1 stands for no tile chosen yet. The timeout is tested before this, so a step that gave up
    // is not held here.
    if (tileX_ == -1 && tileY_ == -1) return false;
    VDAGlade* island = Island();
    const VDATile* t = island ? island->GetTile(tileX_, tileY_) : nullptr;
    // The tile was kTileWalk when chosen; one of the footprint kinds means that it has been built
    // on since.
    return t && (t->kind == kTileWalkOnFootprint || t->kind == kTileBuildingFootprint ||
                 t->kind == kTileWaterFootprint);
  }

 private:
  // The island's switch only toggles: it is turned until it stands where the step wants it.
  void SetOverlay(bool on) {
    VDAGlade* island = Island();
    // overlayOn_ holds what this step last asked for, so a repeated request does not toggle again.
    if (!island || overlayOn_ == on) return;
    // The toggle returns the state it has reached. If the overlay was already on when the step
    // wants it on, the first call turns it off and returns false, and the second turns it on
    // again.
    if (island->ToggleRenderSpecialTiles() != on) island->ToggleRenderSpecialTiles();
    overlayOn_ = on;
  }
  int land_;
  int32_t tileX_ = -1, tileY_ = -1;
  bool overlayOn_ = false;
};

// Points at a piece of litter, dropping one if the island has none, and ends when that tile is
// free of litter.
class VDATutorialTrash : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  bool PointersOverPopups() override { return true; }
  void OnSlideIn() override {
    VDAGlade* island = Island();
    // Short circuit: FindTile is reached only with an island, and has set the tile when it returns
    // true.
    if (!island || !FindTile(*island)) {
      GiveUp();
      return;
    }
    PlaceCameraOnTile(tileX_, tileY_);
    PointAtTiles(0, tileX_, tileY_, 1, 1);
  }
  bool IsComplete() override {
    if (TimedOut()) return true;
    if (tileX_ == -1 && tileY_ == -1) return false;
    VDAGlade* island = Island();
    // Asks about the tile, not the piece: while any litter lies there the step goes on.
    return !island || !island->GetTileTrash(tileX_, tileY_);
  }

 private:
  // Takes litter already lying about, in view if possible. Otherwise it drops a piece where a
  // tourist stands, or failing that on a road or jetty. False when no place is found or the island
  // refuses the drop.
  bool FindTile(VDAGlade& island) {
    int32_t x0, y0, x1, y1;
    island.VisibleRange(x0, y0, x1, y1);
    if (!island.TrashList().empty()) {
      std::vector<TileRef> visible, all;
      for (const VDATrash* t : island.TrashList()) {
        all.push_back({t->tileX, t->tileY});
        if (InRange(t->tileX, t->tileY, x0, y0, x1, y1)) visible.push_back({t->tileX, t->tileY});
      }
      const TileRef tile = PickRandom(visible.empty() ? all : visible);
      tileX_ = tile.x;
      tileY_ = tile.y;
      return true;
    }
    std::vector<TileRef> places = TouristTiles(island, x0, y0, x1, y1);
    if (places.empty()) places = WayTiles(island, x0, y0, x1, y1);
    if (places.empty()) return false;
    const TileRef at = PickRandom(places);
    if (!island.DropTrash(at.x, at.y)) return false;
    if (Host()) Host()->QueueSound(kSoundLitterTossed);
    // Stored only after the drop has worked, so after a failure the tile keeps its -1 values.
    tileX_ = at.x;
    tileY_ = at.y;
    return true;
  }
  // Tiles of tourists in view, or of all tourists when none is in view. Two tourists on one tile
  // list it twice, which doubles its chance of being drawn.
  static std::vector<TileRef> TouristTiles(VDAGlade& island, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<TileRef> onScreen, all;
    for (const VDACritter* c : island.Critters()) {
      if (c->critterKind != kCritterTourist || c->removed) continue;
      all.push_back({c->tileX, c->tileY});
      if (InRange(c->tileX, c->tileY, x0, y0, x1, y1)) onScreen.push_back({c->tileX, c->tileY});
    }
    return onScreen.empty() ? all : onScreen;
  }
  // Roads on screen, else jetties on screen, else any road or jetty of the map.
  static std::vector<TileRef> WayTiles(VDAGlade& island, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<TileRef> roads, jetties, all;
    for (int32_t y = 0; y < island.GridHeight(); ++y)
      for (int32_t x = 0; x < island.GridWidth(); ++x) {
        const VDATile* t = island.GetTile(x, y);
        if (!t || (t->kind != kTileRoad && t->kind != kTileJetty)) continue;
        all.push_back({x, y});
        if (!InRange(x, y, x0, y0, x1, y1)) continue;
        (t->kind == kTileRoad ? roads : jetties).push_back({x, y});
      }
    // Each list is returned only if it holds something; all can still be empty, on a map without
    // roads and jetties, and the caller checks for that.
    if (!roads.empty()) return roads;
    if (!jetties.empty()) return jetties;
    return all;
  }
  int32_t tileX_ = -1, tileY_ = -1;
};

// Points at the widget named in Param1 for as long as the step lasts. No deed of the player's is
// watched, so it may finish from the start and only time completes it.
class VDATutorialUIPointer : public VDATutorialKind {
 public:
  VDATutorialUIPointer(VDAAdvisor* advisor, const TUTORIAL_DATA* record) : VDATutorialKind(advisor, record) {
    canFinish = true;
  }
  void OnSlideIn() override { PointAtWidgetByName(0, kGameScreen, record->Param1); }
  bool IsComplete() override { return TimedOut(); }
};

// The same with a second arrow, aimed at the widget named in Param2.
class VDATutorialUIPointer2 : public VDATutorialUIPointer {
 public:
  using VDATutorialUIPointer::VDATutorialUIPointer;
  void OnSlideIn() override {
    VDATutorialUIPointer::OnSlideIn();
    PointAtWidgetByName(1, kGameScreen, record->Param2);
  }
};

// "upgrade" and "building_pointer": a standing building is brought into view and selected.
class SelectKindBase : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  // Gathers the buildings the derived kind accepts and draws one, from those in view if there are
  // any. The building is then centred, pointed at and selected, as if the player had clicked it.
  void OnSlideIn() override {
    VDAGlade* island = Island();
    if (!island) {
      GiveUp();
      return;
    }
    std::vector<VDABuilding*> candidates, onScreen;
    for (VDABuilding* b : island->Buildings()) {
      if (!Candidate(*island, *b)) continue;
      candidates.push_back(b);
      // Measured against the camera as it stands now, before the step moves it.
      if (OverlapsView(*b, island->CameraPosition())) onScreen.push_back(b);
    }
    if (candidates.empty()) {
      target_ = util::Handle<VDABuilding>();
      GiveUp();
      return;
    }
    VDABuilding* b = PickRandom(onScreen.empty() ? candidates : onScreen);
    target_ = b->handle;
    PlaceCameraOnTile(b->tileX, b->tileY);
    PointAtObject(0, b);
    // A building already selected is left as it is, so its click is not run a second time.
    // Otherwise the old selection has to go before the new one is made.
    if (!b->selected) {
      island->ClearSelection();
      island->SelectObject(b);
      b->OnClick();
    }
  }

 protected:
  virtual bool Candidate(VDAGlade& island, const VDABuilding& b) const = 0;
  util::Handle<VDABuilding> target_;
};

class VDATutorialUpgrade : public SelectKindBase {
 public:
  using SelectKindBase::SelectKindBase;
  bool IsComplete() override {
    if (TimedOut()) return true;
    VDAGlade* island = Island();
    const VDABuilding* b = island ? island->Resolve(target_) : nullptr;
    // Done once the building has left its normal state, as when its upgrade begins. If it has
    // vanished altogether this stays false, and the timeout ends the step.
    return b && (b->removed || b->constructing || b->demolishing);
  }

 protected:
  // The building must be working, free of incidents and not ordered for demolition, and have an
  // upgrade at the player's level; without one there would be nothing to teach.
  bool Candidate(VDAGlade& island, const VDABuilding& b) const override {
    return !b.removed && b.IsOperational() && !b.incident && !b.demolitionOrdered &&
           !GetBuildingData().GetUpgradeName(b.name, island.PlayerLevel()).empty();
  }
};

class VDATutorialBuildingPointer : public SelectKindBase {
 public:
  using SelectKindBase::SelectKindBase;
  void OnSlideIn() override {
    SelectKindBase::OnSlideIn();
    // An optional widget in Param2 takes over arrow 0, which the base class has just aimed at the
    // building. The building stays selected and in view.
    if (!record->Param2.empty()) PointAtWidgetByName(0, kGameScreen, record->Param2);
  }
  bool IsComplete() override { return TimedOut(); }

 protected:
  bool Candidate(VDAGlade&, const VDABuilding& b) const override {
    // An empty Param1 accepts no building, so the step gives up when it slides in.
    return !record->Param1.empty() && EqualsIgnoreCase(b.name, record->Param1) && !b.removed && b.IsOperational() &&
           !b.incident && !b.demolitionOrdered;
  }
};

// Brings a building of the given name into view and points at it, without selecting it, until time
// runs out.
class VDATutorialBuildingScroll : public VDATutorialKind {
 public:
  using VDATutorialKind::VDATutorialKind;
  void OnSlideIn() override {
    const std::string& name = record->Param1;
    if (name.empty()) {
      // Without a name there is nothing to show, and the step finishes at once.
      Finished = true;
      return;
    }
    VDAGlade* island = Island();
    if (!island) return;
    std::vector<VDABuilding*> list;
    island->GetBuildingsByName(name, list, false, false);
    // With no such building on the island there is neither arrow nor camera move, and the step
    // simply runs out its time.
    if (list.empty()) return;
    VDABuilding* b = list.front();
    if (list.size() > 1) {
      std::vector<VDABuilding*> onScreen;
      for (VDABuilding* c : list)
        if (c->IsOnScreen()) onScreen.push_back(c);
      // Of several, one already on screen is preferred; list is known to hold at least two here.
      b = PickRandom(onScreen.empty() ? list : onScreen);
    }
    tileX_ = b->tileX;
    tileY_ = b->tileY;
    if (!WasShownBefore()) island->CenterOnTile(tileX_, tileY_);
    PointAtObject(0, b);
  }
  bool IsComplete() override { return TimedOut(); }

 private:
  int32_t tileX_ = -1, tileY_ = -1;
};

// Gives the constructors of all kinds one plain function form, whose address can be returned as a
// TutorialKindBuilder.
template <typename Kind>
std::unique_ptr<VDAAdvisorTutorial> Build(VDAAdvisor* advisor, const TUTORIAL_DATA* record) {
  return std::make_unique<Kind>(advisor, record);
}

}  // namespace

// The way from a step's type number to its class, as the classes themselves are local to this
// file. A new kind needs a case here; kStepInvalid and unknown numbers give null, which the caller
// has to check.
TutorialKindBuilder BuiltInTutorialKind(int kind) {
  switch (kind) {
    case kStepBuilding: return &Build<VDATutorialBuildstuff>;
    case kStepBuilding2: return &Build<VDATutorialBuildstuff2>;
    case kStepConsultants: return &Build<VDATutorialConsultants>;
    case kStepGoals: return &Build<VDATutorialGoaltab>;
    case kStepMessage: return &Build<VDATutorialMessage>;
    case kStepRepair: return &Build<VDATutorialRepair>;
    case kStepRoad: return &Build<VDATutorialRoads>;
    case kStepSpecialTile: return &Build<VDATutorialSpecialTile>;
    case kStepTrash: return &Build<VDATutorialTrash>;
    case kStepUiPointer: return &Build<VDATutorialUIPointer>;
    case kStepUiPointer2: return &Build<VDATutorialUIPointer2>;
    case kStepUpgrade: return &Build<VDATutorialUpgrade>;
    case kStepScrollBuilding: return &Build<VDATutorialBuildingScroll>;
    case kStepBuildingPointer: return &Build<VDATutorialBuildingPointer>;
    default: return nullptr;
  }
}

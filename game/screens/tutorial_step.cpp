// The tutorial step base: arrows, arming, the delay, completion, the click screen, the Gold
// top-up and the chaining to the next step.
#include "game/screens/tutorial_step.h"

#include <array>
#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/level_data.h"
#include "game/world/glade.h"
#include "game/world/map_object.h"

namespace {

// The index is the corner number that ChooseCorner returns and Direction reads, so the order of
// the names must match both: 0 sits up and to the right of its target, 1 up-left, 2 down-right, 3
// down-left.
const char* const kArrowSprites[4] = {"tutorial_pointer_tr", "tutorial_pointer_tl", "tutorial_pointer_br",
                                      "tutorial_pointer_bl"};

// A step shown again after it slid out unfinished.
constexpr float kRetrySeconds = 15.0f;

// The table fills itself from the built-in builders on first use, so SetTutorialKindBuilder can
// replace an entry at any time without being overwritten later. Its size of 14 is also the bound
// checked before each lookup.
std::array<TutorialKindBuilder, 14>& Builders() {
  static std::array<TutorialKindBuilder, 14> builders = [] {
    std::array<TutorialKindBuilder, 14> b{};
    for (int kind = 0; kind < 14; ++kind) b[static_cast<size_t>(kind)] = BuiltInTutorialKind(kind);
    return b;
  }();
  return builders;
}

// Points from the target towards the arrow, y growing downwards. Both axes are fractions of the
// screen, so the vertical part is scaled by the aspect.
math::Vec2 Direction(int corner) {
  const float x = (corner == 0 || corner == 2) ? 1.0f : -1.0f;
  const float y = corner < 2 ? -g_screenAspect : g_screenAspect;
  return math::Vec2(x, y);
}

}  // namespace

// Puts the arrow on the side of the target that faces the middle of the screen, where there is
// most room. A target at (0.1, 0.1) of size (0.2, 0.1) has its centre at (0.2, 0.15), top left, so
// corner 2 is chosen and the arrow's own top left lands at (0.3, 0.2).
int ChooseCorner(const math::Vec2& screenPosition, const math::Vec2& size, const math::Vec2 spriteSizes[4],
                 math::Vec2* offset) {
  const float cx = screenPosition.x + size.x * 0.5f;
  const float cy = screenPosition.y + size.y * 0.5f;
  const bool left = cx < 0.5f;
  const bool top = cy < 0.5f;
  const int corner = top ? (left ? 2 : 3) : (left ? 0 : 1);
  const math::Vec2& s = spriteSizes[corner];
  math::Vec2 o;
  switch (corner) {
    case 0: o = math::Vec2(size.x, -s.y); break;
    case 1: o = math::Vec2(-s.x, -s.y); break;
    case 2: o = math::Vec2(size.x, size.y); break;
    default: o = math::Vec2(-s.x, size.y); break;
  }
  // The offset is written even when the result is kPointerOffScreen, so callers must test the
  // corner before they use it.
  if (offset) *offset = o;
  const float px = screenPosition.x + o.x;
  const float py = screenPosition.y + o.y;
  // An arrow that is partly visible still counts as on screen: with a width of 0.05, a left edge
  // at -0.04 passes and one at -0.05 does not.
  return (-s.x < px && px < 1.0f && -s.y < py && py < 1.0f) ? corner : kPointerOffScreen;
}

VDAAdvisorTutorial::VDAAdvisorTutorial(VDAAdvisor* advisor, const TUTORIAL_DATA* record)
    : VDAAdvisorMsg(advisor), record(record) {
  for (int i = 0; i < 4; ++i) arrows[i].Create(kArrowSprites[i], math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
  if (record) {
    Key = record->TutorialID;
    if (!record->AltText.empty()) {
      AltKey = record->AltText;
      // Settled once, before OnShow records the step as shown, so the first showing keeps the main
      // text and a step built later takes the alternative one.
      useAltText = WasShownBefore();
    }
    // A record without a positive duration keeps the default one.
    if (record->Duration > 0.0f) Duration = record->Duration;
  }
  if (advisor && advisor->Level()) {
    Title = advisor->DefaultTitle();
    Portrait = advisor->DefaultPortrait();
  }
  // The click screen is left alone here: a step built while a pausing step is on screen (a hint
  // after a goal, a successor) must not take that step's click screen away. Widgets are touched
  // only once this step shows.
}

VDAAdvisorTutorial::~VDAAdvisorTutorial() = default;

void VDAAdvisorTutorial::SpriteSizes(math::Vec2 out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = arrows[i].GetSize(1.0f);
}

// Steps queued by OnFinished and ResumeTutorial were built without asking CanStart, so the
// question is put here, when their turn comes and the island is in its current state.
void VDAAdvisorTutorial::OnBecameHead() {
  if (!CanStart()) Finished = true;
}

bool VDAAdvisorTutorial::WasShownBefore() const {
  AdvisorHost* host = Host();
  return host && record && host->GetTutorialState(record->TutorialID) > 0;
}

void VDAAdvisorTutorial::OnShow() {
  AdvisorHost* host = Host();
  if (!useAltText && record && host) {
    // Tops Gold up to the minimum rather than adding to it: with a minimum of 500, a player
    // holding 300 ends at 500 and one holding 800 keeps 800.
    if (record->MinimumFunds > 0 && host->GetGold() < record->MinimumFunds) {
      host->SetGold(record->MinimumFunds);
      host->QueueSound(kSoundMoneyEarned);
    }
    if (!record->AltText.empty() || record->MinimumFunds > 0) host->SetTutorialState(record->TutorialID, 1);
  }
  if (ui::UIWidget* screen = ui::UIManager::Instance().GetWidget(kAdvisorClickScreen)) {
    const bool pause = record && record->PauseGame;
    // Set both ways, so a step that does not pause also takes down a click screen left up by an
    // earlier one.
    screen->SetIsVisible(pause);
    screen->SetEventScript(ui::kEventLmbRelease, pause ? "GetGlade():EndTutorial()" : "");
  }
}

void VDAAdvisorTutorial::OnHide() {
  if (HasPointers()) ClearPointer(-1);
  // With the delay refilled, an unfinished step goes through TickDelay again before it reappears.
  if (!IsComplete()) Delay = DelayTotal = kRetrySeconds;
  HideAdvisorClickScreen();
}

void VDAAdvisorTutorial::OnFinished() {
  if (!record || !advisor) return;
  AdvisorHost* host = Host();
  // The saved island remembers where the chain stands, so that leaving the level or quitting the
  // game neither repeats this step nor loses the one that follows it.
  if (host) host->SetTutorialPending(record->TutorialID, false);
  // A successor that cannot be built, through an unknown id or a type without a builder, falls
  // through to the random hint below.
  if (!record->Next.empty()) {
    if (std::unique_ptr<VDAAdvisorTutorial> next = CreateTutorialStepFor(record->Next, advisor)) {
      if (record->NextDelay > 0.0f) next->Delay = next->DelayTotal = record->NextDelay;
      // Must come before the move below, which empties next. From here on the saved island names
      // the successor instead of this step.
      if (host) host->SetTutorialPending(next->Key, true);
      advisor->QueueMessage(std::move(next), false);
      return;
    }
  }
  // The advisor does not count this step, which is on its way out, as busy.
  if (record->NextDelay > 0.0f && !advisor->IsBusy()) advisor->PickRandomHint(false, record->NextDelay);
}

bool VDAAdvisorTutorial::OnCloseClicked() {
  canFinish = true;
  return true;
}

// Returns true while the step must go on waiting. It first waits to be armed, then lets the delay
// run down; the arming tick already counts towards the delay, so a step without one is released at
// once.
bool VDAAdvisorTutorial::TickDelay(float dt) {
  if (!armed) {
    armed = CanArm();
    if (!armed) {
      // A step whose condition never comes (a goal tab already open, a kind that never arms)
      // would hold the queue for good: it ends after its time like any other step.
      Elapsed += dt;
      if (Elapsed >= Duration) {
        canFinish = true;
        advisor->Dismiss(true);  // frees this step only at the advisor's next safe point
      }
      return true;
    }
    // Time spent waiting to arm is not charged to the showing: with a duration of 10, a step armed
    // after 8 seconds still has its full 10.
    Elapsed = 0.0f;
  } else if (IsComplete()) {
    // The player may do what the step teaches before its delay is over; then it is dismissed
    // without waiting further.
    canFinish = true;
    advisor->Dismiss(true);
    return true;
  }
  if (HasPointers()) Bob(dt);
  Delay -= dt;
  return Delay > 0.0f;
}

// Returns true when the step is over. Completion is tested before time, and a persistent step ends
// here only by completion.
bool VDAAdvisorTutorial::Tick(float dt) {
  if (!armed) return false;
  if (HasPointers()) Bob(dt);
  if (IsComplete()) {
    canFinish = true;
    advisor->Dismiss(true);
    return true;
  }
  Elapsed += dt;
  return !IsPersistent() && Elapsed >= Duration;
}

// Swings each arrow along its diagonal once a second, by a tenth of its width either way. The
// phase is in degrees and 0.01745 turns it into radians: after 0.25 seconds it is 90, the sine is
// about 1, and an arrow 0.05 wide is moved 0.005 sideways.
void VDAAdvisorTutorial::Bob(float dt) {
  for (ui::UISprite& arrow : arrows) arrow.Animate(dt);
  for (TutorialPointer& p : pointers) {
    // A corner of 4 or more has no sprite, and using it would index past the arrows.
    if (p.kind == TutorialPointer::kNone || p.corner >= 4) continue;
    p.phase += 360.0f * dt;
    if (p.phase > 360.0f) p.phase -= 360.0f;
    const float amplitude = std::sin(p.phase * 0.01745f) * arrows[p.corner].GetSize(1.0f).x * 0.1f;
    const math::Vec2 d = Direction(p.corner);
    p.bob = math::Vec2(d.x * amplitude, d.y * amplitude);
  }
}

// The two kinds store different positions. A widget pointer keeps the arrow's final place on
// screen, offset included; a world pointer keeps the target's bare world position, since corner
// and offset change as the camera moves. The phase is untouched, so aiming again does not restart
// the swing.
void VDAAdvisorTutorial::SetPointer(int index, const math::Vec2& position, const math::Vec2& size, bool isWidget) {
  if (!HasPointers() || index < 0 || index > 1) return;
  TutorialPointer& p = pointers[index];
  math::Vec2 sizes[4];
  SpriteSizes(sizes);
  math::Vec2 offset;
  p.widget = ui::WidgetHandle();
  if (isWidget) {
    p.kind = TutorialPointer::kWidget;
    p.corner = ChooseCorner(position, size, sizes, &offset);
    p.position = math::Vec2(position.x + offset.x, position.y + offset.y);
  } else {
    p.kind = TutorialPointer::kWorld;
    const math::Vec2 camera = Host() ? Host()->CameraPosition() : math::Vec2(0.0f, 0.0f);
    p.corner = ChooseCorner(math::Vec2(position.x - camera.x, position.y - camera.y), size, sizes, &offset);
    p.position = position;
  }
  p.size = size;
}

void VDAAdvisorTutorial::PointAtWidget(int index, ui::UIWidget* widget) {
  if (!widget) return;
  // GetPosition is the widget's place on screen; the relative one is its parent's offset.
  SetPointer(index, widget->GetPosition(), widget->GetSize(), true);
  // Has to follow SetPointer, which clears the handle. The index is checked again because
  // SetPointer ignores a bad one silently.
  if (HasPointers() && (index == 0 || index == 1)) pointers[index].widget = widget->GetHandle();
}

void VDAAdvisorTutorial::PointAtObject(int index, const VDAObject* object) {
  if (!object) return;
  math::Vec2 min, max;
  object->GetBounds(min, max, false);
  SetPointer(index, min, math::Vec2(max.x - min.x, max.y - min.y), false);
}

void VDAAdvisorTutorial::PointAtTiles(int index, int32_t x, int32_t y, int32_t w, int32_t h) {
  VDAGlade* island = Host() ? Host()->Island() : nullptr;
  if (!island) return;
  const math::Vec2 a = island->TileToWorld(x, y);
  // The far corner is the tile just past the area: tile (4, 6) with 2 by 3 tiles spans from the
  // origin of (4, 6) to that of (6, 9).
  const math::Vec2 b = island->TileToWorld(x + w, y + h);
  SetPointer(index, a, math::Vec2(b.x - a.x, b.y - a.y), false);
}

void VDAAdvisorTutorial::PointAtWidgetByName(int index, const std::string& panelName, const std::string& widgetName) {
  if (ui::UIWidget* panel = ui::UIManager::Instance().GetPanel(panelName))
    PointAtWidget(index, panel->GetWidgetByName(widgetName));
}

void VDAAdvisorTutorial::ClearPointer(int index) {
  if (!HasPointers()) return;
  if (index == -1) {
    pointers[0].kind = pointers[1].kind = TutorialPointer::kNone;
  } else if (index == 0 || index == 1) {
    pointers[index].kind = TutorialPointer::kNone;
  }
}

void VDAAdvisorTutorial::AimWidgetPointers() {
  if (!HasPointers()) return;
  for (int i = 0; i < 2; ++i) {
    const TutorialPointer& p = pointers[i];
    if (p.kind != TutorialPointer::kWidget) continue;
    // An arrow at a widget that is gone stays hidden rather than pointing at where it was.
    if (ui::UIWidget* widget = ui::ResolveWidget(p.widget)) PointAtWidget(i, widget);
  }
}

void VDAAdvisorTutorial::AimWorldPointers() {
  if (!HasPointers()) return;
  for (int i = 0; i < 2; ++i) {
    // A copy, because SetPointer takes its arguments by reference and writes to this same slot.
    const TutorialPointer p = pointers[i];
    if (p.kind == TutorialPointer::kWorld) SetPointer(i, p.position, p.size, false);
  }
}

void VDAAdvisorTutorial::RenderWorldPointers() {
  if (!armed || !HasPointers() || !advisor || advisor->State() != kAdvisorShown) return;
  math::Vec2 sizes[4];
  SpriteSizes(sizes);
  const math::Vec2 camera = Host() ? Host()->CameraPosition() : math::Vec2(0.0f, 0.0f);
  for (TutorialPointer& p : pointers) {
    if (p.kind != TutorialPointer::kWorld) continue;
    const math::Vec2 screen(p.position.x - camera.x, p.position.y - camera.y);
    math::Vec2 offset;
    // Chosen anew at each drawing, as the camera may have moved; the stored corner also gives Bob
    // its direction at the next tick.
    p.corner = ChooseCorner(screen, p.size, sizes, &offset);
    if (p.corner == kPointerOffScreen) continue;
    ui::UISprite& arrow = arrows[p.corner];
    arrow.SetRect(math::Vec2(screen.x + offset.x + p.bob.x, screen.y + offset.y + p.bob.y), sizes[p.corner], 0.0f,
                  1.0f, 0xFFFFFFFFu);
    arrow.Render();
  }
}

void VDAAdvisorTutorial::RenderWidgetPointers() {
  if (!armed || !advisor) return;
  if (!PointersOverPopups() && Host() && Host()->HasOpenPopups()) return;
  if (!HasPointers() || advisor->State() != kAdvisorShown) return;
  for (TutorialPointer& p : pointers) {
    if (p.kind != TutorialPointer::kWidget || p.corner >= 4) continue;
    // An empty handle means the place was given directly through SetPointer, and such an arrow is
    // drawn. One whose widget has gone is not.
    if (p.widget != ui::WidgetHandle() && !ui::ResolveWidget(p.widget)) continue;
    ui::UISprite& arrow = arrows[p.corner];
    arrow.SetRect(math::Vec2(p.position.x + p.bob.x, p.position.y + p.bob.y), arrow.GetSize(1.0f), 0.0f, 1.0f,
                  0xFFFFFFFFu);
    arrow.Render();
  }
}

// A null builder puts the built-in one back; a kind out of range is ignored.
void SetTutorialKindBuilder(int kind, TutorialKindBuilder builder) {
  if (kind >= 0 && kind < 14) Builders()[static_cast<size_t>(kind)] = builder ? builder : BuiltInTutorialKind(kind);
}

// Does not ask CanStart: callers either ask at once, as CreateTutorialStep does, or leave it to
// OnBecameHead.
std::unique_ptr<VDAAdvisorTutorial> CreateTutorialStepFor(const std::string& tutorialId, VDAAdvisor* advisor) {
  const TUTORIAL_DATA* record = GetTutorialData().FindStep(tutorialId);
  if (!record) return nullptr;
  const int kind = TutorialStepTypeFromString(record->Type);
  if (kind < 0 || kind >= 14) return nullptr;
  TutorialKindBuilder build = Builders()[static_cast<size_t>(kind)];
  return build ? build(advisor, record) : nullptr;
}

std::unique_ptr<VDAAdvisorMsg> CreateTutorialStep(const std::string& key, VDAAdvisor* advisor) {
  std::unique_ptr<VDAAdvisorTutorial> step = CreateTutorialStepFor(key, advisor);
  if (!step || !step->CanStart()) return nullptr;
  return step;
}

// Queues each pending step in the order of the tutorial data. The pending marks stay set until
// OnFinished clears them, so leaving again before a step ends does not lose it.
void ResumeTutorial(VDAAdvisor* advisor) {
  AdvisorHost* host = advisor ? advisor->Host() : nullptr;
  if (!host) return;
  for (const TUTORIAL_DATA* record : GetTutorialData().Steps()) {
    if (!host->IsTutorialPending(record->TutorialID)) continue;
    // As a successor is built: whether it may start is its own first question once at the head.
    if (std::unique_ptr<VDAAdvisorTutorial> step = CreateTutorialStepFor(record->TutorialID, advisor)) {
      LOG_COMMENT("The tutorial goes on with " << record->TutorialID);
      advisor->QueueMessage(std::move(step), false);
    }
  }
}

// Returns null on every path; a match with one of the listed levels only asks the advisor for a
// random hint.
VDAAdvisorMsg* StartLevelTutorial(const VDA_LEVEL_DATA* level, VDAAdvisor* advisor, bool suppress) {
  if (!level || !advisor || suppress) return nullptr;
  if (advisor->Host() && advisor->Host()->IsSandbox()) return nullptr;
  for (const char* name : {"level_1", "level_2", "level_3", "level_4", "level_5"}) {
    if (EqualsIgnoreCase(level->Name, name)) {
      advisor->PickRandomHint(false, -1.0f);
      break;
    }
  }
  return nullptr;
}

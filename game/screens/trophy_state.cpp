/*
 * Shows the trophies in place and brings newly earned ones in, driven by the value each trophy has
 * in the profile. While nothing is queued, Update takes a pending trophy, has a script open its
 * popup and marks it kAnnounced. Once the popup is gone and a timer has run out, BuildDisplayQueue
 * turns announced values into entries, and AdvanceQueue moves the front entry through its phases,
 * then stores kShown. RenderAfterUI only draws, reading the phase and progress that Update left.
 * As the queue is rebuilt from the profile values, a trophy left announced flies again on the next
 * Enter.
 */
#include "game/screens/trophy_state.h"

#include <algorithm>

#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/util/random.h"
#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/trophies.h"

namespace {

constexpr const char* kIdleText = "SELECT_TROPHY";
constexpr uint32_t kShadow = 0xAA000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Where a trophy hangs between its fall and its flight into place.
const math::Vec2 kCentre(0.45f, 0.38f);

// The left and top edges count as inside, the right and bottom ones do not, so two buttons that
// share an edge never both hold the mouse.
bool Contains(const ui::UIWidget* widget, const math::Vec2& point) {
  const math::Vec2& p = widget->GetPosition();
  const math::Vec2& s = widget->GetSize();
  return point.x >= p.x && point.y >= p.y && point.x < p.x + s.x && point.y < p.y + s.y;
}

// Images 0, 1 and 2 are the normal, hovered and pressed looks. An image is set again only when its
// file name differs, which keeps repeated refreshes cheap.
void SetImages(ui::UIWidget* widget, const std::string& normal, const std::string& over, const std::string& down) {
  if (widget->images[0].fileName != normal) widget->SetSkinImage(0, normal);
  if (widget->images[1].fileName != over) widget->SetSkinImage(1, over);
  if (widget->images[2].fileName != down) widget->SetSkinImage(2, down);
}

// Compares with the raw text, as set, so Hover can call this each frame without setting the same
// text again. A handle that no longer resolves is passed over.
void SetTextOf(ui::WidgetHandle handle, const std::string& text) {
  ui::UIWidget* widget = ui::ResolveWidget(handle);
  if (widget && widget->GetRawText() != text) widget->SetText(text);
}

// A sprite that has the right name but no image is created again on the next call.
void LoadSprite(ui::UISprite& sprite, const std::string& name) {
  if (sprite.fileName != name || !sprite.HasImage()) sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false);
}

}  // namespace

// Every button found starts inactive, and those with a record get the disabled picture; the real
// state follows when Enter calls RefreshTrophies. Widget names and record ids count from 1, slots
// from 0: slot 4 is "trophy_5".
VDATrophyState::VDATrophyState(gameflow::ScreenCamera* camera, const std::string& panelFile,
                               const std::string& enterScript, const std::string& exitScript, VDATrophies* trophies)
    : VDAMenuState(camera, panelFile, enterScript, exitScript), trophies_(trophies) {
  ui::UIWidget* screen = ui::GetUIMan().GetPanel("trophy_screen");
  if (!screen) {
    LOG_ERROR("The trophy screen has no panel trophy_screen: it shows no trophies");
  } else {
    screen_ = screen->GetHandle();
    if (ui::UIWidget* title = screen->GetWidgetByName("selection_title")) {
      title_ = title->GetHandle();
      title->SetText("");
    }
    if (ui::UIWidget* description = screen->GetWidgetByName("selection_desc")) {
      description_ = description->GetHandle();
      description->SetText(kIdleText);
    }
    for (int32_t i = 0; i < kTrophies; ++i) {
      ui::UIWidget* widget = screen->GetWidgetByName("trophy_" + std::to_string(i + 1));
      if (!widget) continue;
      widgets_[static_cast<size_t>(i)] = widget->GetHandle();
      widget->SetIsActive(false);
      if (const VDA_TROPHY_DATA* record = Trophies().FindTrophy(i + 1)) {
        const std::string disabled = record->BaseImage + "_disabled";
        SetImages(widget, disabled, disabled, disabled);
      }
    }
  }
  displayEffect_.Load("effects/display_trophy.p2d");
  popEffect_.Load("effects/display_trophy_pop.p2d");
}

VDATrophyState::~VDATrophyState() = default;

VDATrophies& VDATrophyState::Trophies() const { return trophies_ ? *trophies_ : GetTrophies(); }
int32_t VDATrophyState::Value(int32_t slot) const { return Trophies().Values().Get(slot); }
void VDATrophyState::SetValue(int32_t slot, int32_t value) { Trophies().Values().Set(slot, value); }

// False as well while popup_ has not been found; RefreshTrophies looks it up.
bool VDATrophyState::PopupShowing() {
  ui::UIWidget* popup = ui::ResolveWidget(popup_);
  return popup && popup->GetIsVisible();
}

void VDATrophyState::ShowIdleText() {
  SetTextOf(title_, "");
  SetTextOf(description_, kIdleText);
}

bool VDATrophyState::Enter() {
  const bool entered = VDAMenuState::Enter();
  BuildDisplayQueue();
  RefreshTrophies();
  // Sets up the first frame without letting time pass. With an empty queue it can already announce
  // a pending trophy; the queue then stays empty, so the sting below is not played for it.
  Update(0.0f);
  if (!queue_.empty() && !PopupShowing()) audio::AudioManager::Instance().PlayStingIndex(0);
  return entered;
}

// Brings the buttons into line with the profile values, so it has to run after each change of a
// value that should be seen.
void VDATrophyState::RefreshTrophies() {
  for (int32_t i = 0; i < kTrophies; ++i) {
    ui::UIWidget* widget = TrophyWidget(i);
    const VDA_TROPHY_DATA* record = Trophies().FindTrophy(i + 1);
    if (!widget || !record) continue;
    const int32_t value = Value(i);
    if (value < kShown) {
      const std::string disabled = record->BaseImage + "_disabled";
      SetImages(widget, disabled, disabled, disabled);
      widget->SetIsActive(false);
    } else {
      const std::string selected = record->BaseImage + "_selected";
      SetImages(widget, record->BaseImage + "_available", selected, selected);
      widget->SetIsActive(true);
      widget->SetScale(0.5f);
    }
    // An announced trophy has no button on show: its picture is drawn by RenderAfterUI until it
    // has landed.
    widget->SetIsVisible(value != kAnnounced);
  }
  ShowIdleText();
  // Tried again on each refresh while the handle does not resolve, among others right after Update
  // has run the popup's script.
  if (!ui::ResolveWidget(popup_))
    if (ui::UIWidget* popup = ui::GetUIMan().GetPanel("trophy_popup")) popup_ = popup->GetHandle();
}

// Starts the queue afresh in id order, with each entry at the beginning of its fall.
void VDATrophyState::BuildDisplayQueue() {
  queue_.clear();
  for (int32_t i = 0; i < kTrophies; ++i) {
    const VDA_TROPHY_DATA* record = Trophies().FindTrophy(i + 1);
    if (!record || Value(i) != kAnnounced) continue;
    DisplayEntry entry;
    entry.id = i + 1;
    entry.widget = widgets_[static_cast<size_t>(i)];
    LoadSprite(entry.sprite, record->BaseImage + "_selected");
    queue_.push_back(std::move(entry));
    // The wait ends only when something was queued; otherwise Update tries again after another run
    // of the timer.
    waitingForPopup_ = false;
  }
}

// Scatters the particles at random over the button's own rectangle, where the trophy will land,
// not over the picture hanging in the middle.
void VDATrophyState::PopBurst(ui::UIWidget* widget) {
  if (!widget) return;
  const math::Vec2 from = widget->GetPosition();
  const math::Vec2 to = from + widget->GetSize();
  for (int32_t i = 0; i < kPopParticles; ++i) popEffect_.EmitAt(num::Random::Instance().Vec2(from, to));
}

// Phase 0 is the fall (0.4 s), phase 1 the pause in the middle (1 s) and phase 2 the flight into
// place (1 s), about 2.4 s in all. Time beyond the end of a phase is dropped, since progress
// restarts at zero. The caller makes sure the queue is not empty.
void VDATrophyState::AdvanceQueue(float dt) {
  DisplayEntry& entry = queue_.front();
  ui::UIWidget* widget = ui::ResolveWidget(entry.widget);
  entry.progress += dt;
  const float length = entry.phase == 0 ? kFallTime : kPhaseTime;
  if (!(entry.progress > length)) {
    if (widget) displayEffect_.Generate(dt, widget->GetPosition() + widget->GetSize() / 2.0f, math::Vec2(0.0f, 0.0f));
    return;
  }
  entry.progress = 0.0f;
  if (entry.phase < 2) {
    if (++entry.phase == 2) PopBurst(widget);
    return;
  }
  const int32_t slot = entry.id - 1;
  if (const VDA_TROPHY_DATA* record = Trophies().FindTrophy(entry.id); record && widget) {
    const std::string selected = record->BaseImage + "_selected";
    SetImages(widget, record->BaseImage + "_available", selected, selected);
    widget->SetIsActive(true);
  }
  // Stored even when the widget or record is absent, so such an entry cannot block the queue. It
  // must come before the trophy check and the refresh, which work from the stored values.
  SetValue(slot, kShown);
  // Trophies for a count of earned trophies may be earned now.
  Trophies().CheckWinTrophies();
  // entry refers to the element erased here and must not be used below.
  queue_.erase(queue_.begin());
  RefreshTrophies();
}

// While the popup shows, the queue, the timer, the effects and the hovering all stand still; only
// the base class is updated.
bool VDATrophyState::Update(float dt) {
  if (!PopupShowing()) {
    if (!queue_.empty()) {
      AdvanceQueue(dt);
    } else if (!waitingForPopup_) {
      // One trophy at a time: the next is announced once the last has flown into its place.
      if (const int32_t id = Trophies().GetPendingTrophy(false); id != 0) {
        // Without an active console no popup opens, but the trophy is still marked and flies in
        // after the timer.
        if (console::Console* console = console::Console::Active())
          console->Do("ShowTrophyPopup(" + std::to_string(id) + ")");
        SetValue(id - 1, kAnnounced);
        waitingForPopup_ = true;
        // The timer runs only in frames without the popup, so the flight waits for its full length
        // after the popup has closed.
        popupTimer_.remaining = popupTimer_.duration;
        RefreshTrophies();
      }
    } else {
      popupTimer_.Update(dt);
      if (popupTimer_.IsDone()) {
        popupTimer_.remaining = popupTimer_.duration;
        BuildDisplayQueue();
      }
    }
    displayEffect_.Update(dt);
    popEffect_.Update(dt);
    Hover(dt);
  }
  return VDAMenuState::Update(dt);
}

// Names the trophy under the mouse and swaps a shown one for an enlarged sprite. The scale v grows
// from 1 to 1.5 over 0.2 s (1 + 2.5 * 0.2), and at full size the corner has moved up and left by a
// third of the button's size (0.5 / 1.5).
void VDATrophyState::Hover(float dt) {
  if (!ui::ResolveWidget(title_) || !ui::ResolveWidget(description_)) return;
  lastHovered_ = hovered_;
  hovered_ = ui::WidgetHandle();
  const math::Vec2 mouse = input::MouseManager::Instance().position;
  bool over = false;
  for (int32_t i = 0; i < kTrophies; ++i) {
    ui::UIWidget* widget = TrophyWidget(i);
    const int32_t value = Value(i);
    if (!widget || value == kAnnounced) continue;
    // Undoes the hiding done below in an earlier frame, once the mouse has moved on.
    widget->SetIsVisible(true);
    if (!Contains(widget, mouse)) continue;
    over = true;
    const VDA_TROPHY_DATA* record = Trophies().FindTrophy(i + 1);
    if (!record) continue;
    SetTextOf(title_, record->Name);
    SetTextOf(description_, record->Desc);
    // A trophy not yet earned gets its name and description, but is not enlarged.
    if (value != kShown) continue;
    // Time adds up only while the same button stays hovered; a new one starts at 0 and so at its
    // normal size.
    hoverTime_ = ui::ResolveWidget(lastHovered_) == widget ? std::min(hoverTime_ + dt, 0.2f) : 0.0f;
    hovered_ = widget->GetHandle();
    const std::string selected = record->BaseImage + "_selected";
    LoadSprite(hoverMain_, selected);
    LoadSprite(hoverShadow_, selected);
    const float v = 1.0f + 2.5f * hoverTime_;
    const math::Vec2 s = widget->GetSize();
    math::Vec2 q = widget->GetPosition() - s * ((v - 1.0f) / 1.5f);
    const math::Vec2 z = s * v;
    hoverShadow_.SetRect(q, z, 0.0f, 1.0f, kShadow);
    q = q - math::Vec2(0.01f, 0.01f);
    hoverMain_.SetRect(q, z, 0.0f, 1.0f, kWhite);
    // The enlarged sprite stands in for the button, which would otherwise show beneath it.
    widget->SetIsVisible(false);
  }
  if (!over) ShowIdleText();
}

bool VDATrophyState::RenderAfterUI() {
  if (PopupShowing()) return true;
  if (!queue_.empty()) {
    DisplayEntry& entry = queue_.front();
    if (ui::UIWidget* widget = ui::ResolveWidget(entry.widget)) {
      const math::Vec2 s = widget->GetSize();
      const float p = entry.progress;
      float k = 2.5f, d = 1.05f;
      math::Vec2 a = kCentre - s / 2.5f;
      if (entry.phase == 0) {
        // The factor 2.5 is 1 / kFallTime, so the two must change together. The height runs from
        // 0.38 - 0.58 = -0.20, above the screen, at p = 0 to 0.38 at p = 0.4.
        a = math::Vec2(kCentre.x, kCentre.y - (1.0f - 2.5f * p) * 0.58f) - s / 2.5f;
      } else if (entry.phase == 2) {
        // The scale k shrinks from 2.5 to 1 as p goes from 0 to 1, which relies on kPhaseTime
        // being 1. Halfway k is 1.75 and g is 0.75; at p = 1 g is 0, so the picture ends exactly
        // on the button's position and size.
        k = 1.0f + 1.5f * (1.0f - p);
        const float g = k - 1.0f;
        const math::Vec2 c = kCentre - s * (g / 2.5f);
        const math::Vec2 target = widget->GetPosition() - s * (g / 2.5f);
        a = c - (c - target) * p;
        d = 1.0f + 0.05f * (1.0f - p);
      }
      // Snapping to whole pixels would make the slow movement jerk. The switch is global, so its
      // old value is put back after drawing.
      const bool snap = g_pixelSnap;
      g_pixelSnap = false;
      // The shadow is drawn first to lie beneath, a tenth larger than the picture. Its position is
      // multiplied by d, so its offset grows with the distance from the screen's origin.
      entry.sprite.SetRect(a * d, s * (1.1f * k), 0.0f, 1.0f, kShadow);
      entry.sprite.Render();
      entry.sprite.SetRect(a, s * k, 0.0f, 1.0f, kWhite);
      entry.sprite.Render();
      // The mouse is tested against the button's place, not the moving picture; a second, additive
      // pass brightens it.
      if (Contains(widget, input::MouseManager::Instance().position)) {
        const bool additive = entry.sprite.additive;
        entry.sprite.additive = true;
        entry.sprite.Render();
        entry.sprite.additive = additive;
      }
      g_pixelSnap = snap;
    }
  }
  displayEffect_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
  popEffect_.Render(math::Vec2(0.0f, 0.0f), 1.0f);
  if (ui::ResolveWidget(hovered_)) {
    hoverShadow_.Render();
    hoverMain_.Render();
  }
  return true;
}

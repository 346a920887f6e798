// Notices: kinds, the widget pool, the sliding stack, expiry, clicks and the delayed purge.
#include "game/screens/notices.h"

#include <algorithm>
#include <limits>

#include "engine/audio/audio_manager.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/services/console/console.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"

namespace {

const char* const kKindNames[] = {"info", "sales", "goal", "warning"};
constexpr int32_t kNotifySound = 35;
constexpr int32_t kNormalSpeed = 2;
constexpr float kSlideRate = 0.25f;
constexpr float kPurgeSeconds = 10.0f;
// The width of the layout the notice panel was drawn for.
constexpr int32_t kLayoutWidth = 1024;

std::unique_ptr<VDAEvent> CreateNotice(VDAEventManager* manager, int32_t kind) {
  switch (kind) {
    case kNoticeInfo:
      return std::make_unique<VDAEvent>(manager, kNoticeInfo, 5.0f, true);
    case kNoticeSales:
      return std::make_unique<VDAEventSales>(manager);
    case kNoticeGoal:
      return std::make_unique<VDAEventGoal>(manager);
    case kNoticeWarning:
      return std::make_unique<VDAEventWarning>(manager);
    default:
      return nullptr;
  }
}

}  // namespace

int32_t NoticeKindFromString(std::string_view name) {
  for (int32_t kind = 0; kind < 4; ++kind)
    if (EqualsIgnoreCase(name, kKindNames[kind])) return kind;
  return kNoticeUnknown;
}

std::string NoticeKindToString(int32_t kind) { return kind >= 0 && kind < 4 ? kKindNames[kind] : "invalid"; }

// ---- one notice

VDAEvent::VDAEvent(VDAEventManager* m, int32_t k, float seconds, bool expiring)
    : manager(m), kind(k), lifetime(seconds), expires(expiring) {}

void VDAEvent::Show(ui::UIWidget* widget) {
  if (!widget) return;
  if (ui::UIWidget* label = widget->GetWidgetByName("text")) {
    const size_t cut = text.find('%');
    const std::string key = text.substr(0, cut);
    std::string parameter;
    if (cut != std::string::npos) {
      const size_t next = text.find('%', cut + 1);
      parameter = text.substr(cut + 1, next == std::string::npos ? std::string::npos : next - cut - 1);
      // The parameter is a key as well (a building's description), or a value shown as it is.
      const std::string shownParameter = WideToUtf8(ReplaceParam(parameter, nullptr, 0));
      label->SetWideText(ReplaceParam(key, &shownParameter, 1));
    } else {
      label->SetText(text);
    }
    if (manager) manager->NoteShown(label->GetText(), {key, parameter});
  }
  if (ui::UIWidget* icon = widget->GetWidgetByName("icon_base")) icon->SetSkinImage(0, iconBase);
  if (ui::UIWidget* overlay = widget->GetWidgetByName("icon_overlay")) {
    overlay->SetIsVisible(!iconOverlay.empty());
    if (!iconOverlay.empty()) overlay->SetSkinImage(0, iconOverlay);
  }
}

void VDAEvent::Update(float dt) {
  if (expires) lifetime.Update(dt);
}

void VDAEvent::RunScript() {
  if (clickScript.empty()) return;
  if (console::Console* console = console::Console::Active()) console->Do(clickScript);
}

void VDAEvent::PlaySound() { audio::AudioManager::Instance().QueueSound(kNotifySound, false); }

// ---- the manager

bool LooksLikeTextKey(std::string_view text) {
  bool letter = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z')
      letter = true;
    else if (!(c >= '0' && c <= '9') && c != '_')
      return false;
  }
  return letter;
}

void VDAEventManager::NoteShown(const std::string& shown, std::initializer_list<std::string> keys) {
  LOG_COMMENT("Notice shows: " << shown);
  // A key without text shows bare: once per key in the log, where the clean-log runs find it.
  for (const std::string& key : keys)
    if (LooksLikeTextKey(key) && !HasLocalisedText(key) && unknownKeys_.insert(key).second)
      LOG_WARNING("Notice text " << key << " has no entry in the string table");
}

VDAEventManager::VDAEventManager(NoticeHost* island) : island_(island) {
  ui::UIManager& manager = ui::GetUIMan();
  ui::UIWidget* panel = manager.GetPanel("events");
  if (!panel) {
    LOG_WARNING("No panel events: notices are listed but not shown");
    return;
  }
  panel_ = panel->GetHandle();
  panel->SetIsVisible(true);
  manager.PushPanelToBack(panel);
  for (int32_t n = 1; n <= kPoolSize; ++n) {
    ui::UIWidget* widget = panel->GetWidgetByNameF("event_%d", n);
    if (!widget) continue;
    widget->SetIsVisible(false);
    free_.push_back(widget->GetHandle());
  }
  if (!free_.empty()) {
    // The first notice's place in the panel is where the newest notice stands: the panel's layout
    // decides where the stack keeps out of the player's way (the fields the goals ask for lie at
    // the middle of the islands).
    const ui::UIWidget* first = ui::ResolveWidget(free_.front());
    widgetSize_ = first->GetSize();
    laidOut_ = first->GetPosition();
    if (laidOut_.x > 0.0f || laidOut_.y > 0.0f) {
      originPixelsX_ = laidOut_.x * static_cast<float>(kLayoutWidth);
      originY_ = laidOut_.y + widgetSize_.y;
    }
  }
}

VDAEventManager::~VDAEventManager() {
  // The panel outlives the island: its widgets go back to their laid-out places, where the next
  // island's notices read the stack's place again.
  auto putBack = [this](const ui::WidgetHandle& handle) {
    if (ui::UIWidget* widget = ui::ResolveWidget(handle)) widget->SetPositionRelativeToParent(laidOut_);
  };
  for (const ui::WidgetHandle& handle : free_) putBack(handle);
  for (const Entry& entry : notices_) putBack(entry.widget);
  removed_.clear();
  notices_.clear();
  if (ui::UIWidget* panel = ui::ResolveWidget(panel_)) panel->SetIsVisible(false);
}

math::Vec2 VDAEventManager::Origin() const {
  // Read at each use: the width changes with the resolution and with full screen.
  const int32_t width = g_screenWidth > 0 ? g_screenWidth : kLayoutWidth;
  return math::Vec2(originPixelsX_ / static_cast<float>(width), originY_);
}

ui::WidgetHandle VDAEventManager::TakeWidget() {
  while (!free_.empty()) {
    const ui::WidgetHandle handle = free_.front();
    free_.erase(free_.begin());
    ui::UIWidget* widget = ui::ResolveWidget(handle);
    if (!widget) continue;  // its panel was reloaded: that widget is gone for good
    widget->SetPositionRelativeToParent(Origin());
    widget->SetIsVisible(false);
    return handle;
  }
  return ui::WidgetHandle();
}

void VDAEventManager::FitToText(Entry& entry) {
  ui::UIWidget* widget = ui::ResolveWidget(entry.widget);
  ui::UIWidget* label = widget ? widget->GetWidgetByName("text") : nullptr;
  if (!label || label->text.shownText.empty()) return;
  const math::Vec2 box = label->GetSize();
  const float grow = label->text.textSize.y + 2.0f * label->text.border.y - box.y;
  if (grow <= 0.0f) return;
  label->SetSize(math::Vec2(box.x, box.y + grow));
  widget->SetSize(widget->GetSize() + math::Vec2(0.0f, grow));
  entry.grown = grow;
}

void VDAEventManager::Shrink(Entry& entry) {
  if (entry.grown <= 0.0f) return;
  const math::Vec2 less(0.0f, entry.grown);
  entry.grown = 0.0f;
  ui::UIWidget* widget = ui::ResolveWidget(entry.widget);
  if (!widget) return;
  widget->SetSize(widget->GetSize() - less);
  if (ui::UIWidget* label = widget->GetWidgetByName("text")) label->SetSize(label->GetSize() - less);
}

void VDAEventManager::ReturnWidget(ui::WidgetHandle handle) {
  ui::UIWidget* widget = ui::ResolveWidget(handle);
  if (!widget) return;
  widget->SetIsVisible(false);
  free_.push_back(handle);
}

void VDAEventManager::Present(Entry& entry) {
  entry.notice->Show(ui::ResolveWidget(entry.widget));
  FitToText(entry);
  entry.notice->PlaySound();
  if (entry.notice->IsWarning() && island_ && island_->GameSpeed() > kNormalSpeed) island_->SetGameSpeed(kNormalSpeed);
}

VDAEvent* VDAEventManager::AddNotice(int32_t kind, const std::string& clickScript, const std::string& text,
                                     const std::string& iconBase, const std::string& iconOverlay) {
  std::unique_ptr<VDAEvent> notice = CreateNotice(this, kind);
  if (!notice) {
    LOG_WARNING("Notice of unknown kind " << kind << " not posted: " << text);
    return nullptr;
  }
  notice->clickScript = clickScript;
  notice->text = text;
  notice->iconBase = iconBase;
  notice->iconOverlay = iconOverlay;
  VDAEvent* raw = notice.get();
  notices_.push_back(Entry{std::move(notice), TakeWidget()});
  if (ui::ResolveWidget(notices_.back().widget)) Present(notices_.back());
  return raw;
}

void VDAEventManager::Remove(size_t i) {
  Entry entry = std::move(notices_[i]);
  notices_.erase(notices_.begin() + static_cast<ptrdiff_t>(i));
  entry.notice->OnRemoved();
  Shrink(entry);
  ReturnWidget(entry.widget);
  removed_.push_back(std::move(entry.notice));
}

void VDAEventManager::Update(float dt) {
  if (notices_.empty()) return;
  const math::Vec2 origin = Origin();
  // The height of the shown notices from the newest up to this one: each takes its place above
  // the newer ones by the height its widget has, a text that wrapped included.
  float stacked = 0.0f;
  // The top of the newer notice just below: no notice is drawn over it, so notices posted together
  // rise from the origin as one stack, each readable, rather than one over the other.
  float below = std::numeric_limits<float>::max();
  for (size_t i = notices_.size(); i-- > 0;) {
    Entry& entry = notices_[i];
    ui::UIWidget* widget = ui::ResolveWidget(entry.widget);
    if (!widget) {
      entry.widget = TakeWidget();
      if (ui::ResolveWidget(entry.widget)) Present(entry);
      continue;
    }
    const float height = widget->GetSize().y;
    stacked += height;
    entry.notice->Update(dt);
    if (entry.notice->IsExpired()) {
      Remove(i);
      continue;
    }
    const float target = origin.y - stacked;
    math::Vec2 at = widget->GetPosition();
    const float step = kSlideRate * dt;
    if (at.y < target)
      at.y = std::min(at.y + step, target);
    else if (at.y > target)
      at.y = std::max(at.y - step, target);
    at.y = std::min(at.y, below - height);
    below = at.y;
    widget->SetPositionRelativeToParent(at);
    widget->SetIsVisible(true);
  }
  purgeTimer_.Update(dt);
  if (purgeTimer_.IsDone()) {
    purgeTimer_.remaining = kPurgeSeconds;
    removed_.clear();
  }
}

bool VDAEventManager::Hit(const math::Vec2& point, bool runScript) {
  for (size_t i = 0; i < notices_.size(); ++i) {
    ui::UIWidget* widget = ui::ResolveWidget(notices_[i].widget);
    if (!widget || !widget->HitTest(point)) continue;
    VDAEvent* notice = notices_[i].notice.get();
    // Out of the list first: the script may post notices, which would move the entries.
    Remove(i);
    LOG_COMMENT("Notice " << notice->text << (runScript ? " clicked" : " closed"));
    if (runScript) notice->RunScript();
    return true;
  }
  return false;
}

bool VDAEventManager::Click(const math::Vec2& point) { return Hit(point, true); }
bool VDAEventManager::Dismiss(const math::Vec2& point) { return Hit(point, false); }

void VDAEventManager::Clear() {
  while (!notices_.empty()) Remove(notices_.size() - 1);
}

void VDAEventManager::RefreshAll() {
  for (Entry& entry : notices_)
    if (ui::ResolveWidget(entry.widget)) entry.notice->Refresh();
}

// On-screen notices: short messages with an icon that stack up at the lower middle of the screen,
// expire after their kind's lifetime and run a script when clicked. VDAEventManager keeps the
// notices of one island on a pool of five widgets of the panel "events".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/ui/widgets/ui_widget.h"

class VDAEventManager;

enum NoticeKind : int32_t { kNoticeInfo = 0, kNoticeSales = 1, kNoticeGoal = 2, kNoticeWarning = 3, kNoticeUnknown = 5 };

// Capitals, digits and '_' with at least one letter: a string-table key shown as it stands.
bool LooksLikeTextKey(std::string_view text);

// Ignoring case; kNoticeUnknown for any other name.
int32_t NoticeKindFromString(std::string_view name);
// "invalid" for any other value.
std::string NoticeKindToString(int32_t kind);

// What the notices need of their island: a warning brings a fast game back to normal speed.
class NoticeHost {
 public:
  virtual ~NoticeHost() = default;
  virtual int32_t GameSpeed() const = 0;
  virtual void SetGameSpeed(int32_t speed) = 0;
};

class VDAEvent {
 public:
  VDAEvent(VDAEventManager* manager, int32_t kind, float lifetime, bool expires);
  virtual ~VDAEvent() = default;
  VDAEvent(const VDAEvent&) = delete;
  VDAEvent& operator=(const VDAEvent&) = delete;

  virtual void Show(ui::UIWidget* widget);
  virtual void Update(float dt);
  virtual void Refresh() {}
  virtual void RunScript();
  virtual void PlaySound();
  virtual void OnRemoved() {}
  virtual bool IsWarning() const { return false; }

  bool IsExpired() const { return expires && lifetime.remaining < 0.0f; }

  VDAEventManager* manager;
  int32_t kind;
  std::string clickScript;
  // A string-table key, or a key and one parameter joined by '%'.
  std::string text;
  std::string iconBase;
  std::string iconOverlay;
  math::Counter lifetime;
  bool expires;
};

class VDAEventSales : public VDAEvent {
 public:
  explicit VDAEventSales(VDAEventManager* m) : VDAEvent(m, kNoticeSales, 60.0f, true) {}
};
class VDAEventGoal : public VDAEvent {
 public:
  explicit VDAEventGoal(VDAEventManager* m) : VDAEvent(m, kNoticeGoal, 0.0f, false) {}
};
class VDAEventWarning : public VDAEvent {
 public:
  explicit VDAEventWarning(VDAEventManager* m) : VDAEvent(m, kNoticeWarning, 5.0f, true) {}
  bool IsWarning() const override { return true; }
};

class VDAEventManager {
 public:
  static constexpr int32_t kPoolSize = 5;

  explicit VDAEventManager(NoticeHost* island);
  virtual ~VDAEventManager();
  VDAEventManager(const VDAEventManager&) = delete;
  VDAEventManager& operator=(const VDAEventManager&) = delete;

  // Null for an unknown kind. The notice shows at once when a widget is free, else waits.
  VDAEvent* AddNotice(int32_t kind, const std::string& clickScript, const std::string& text,
                      const std::string& iconBase, const std::string& iconOverlay);
  void Update(float dt);
  // The oldest notice under the point leaves, then its script runs; false when none is hit.
  bool Click(const math::Vec2& point);
  // As Click, without the script.
  bool Dismiss(const math::Vec2& point);
  void Clear();
  void RefreshAll();

  // Where a notice starts and below which the stack is built, in screen fractions; it follows
  // the screen's width in pixels.
  math::Vec2 Origin() const;
  size_t NoticeCount() const { return notices_.size(); }
  VDAEvent* NoticeAt(size_t i) const { return i < notices_.size() ? notices_[i].notice.get() : nullptr; }
  // The widget showing notice i; null while it waits.
  ui::UIWidget* WidgetOf(size_t i) const { return i < notices_.size() ? ui::ResolveWidget(notices_[i].widget) : nullptr; }
  size_t FreeWidgetCount() const { return free_.size(); }
  size_t RemovedCount() const { return removed_.size(); }
  // A notice has put its text on screen: logged, with one warning for each key without text.
  void NoteShown(const std::string& shown, std::initializer_list<std::string> keys);

 private:
  struct Entry {
    std::unique_ptr<VDAEvent> notice;
    ui::WidgetHandle widget;
    // How much taller than its pooled size the widget was made to hold this notice's text.
    float grown = 0.0f;
  };
  ui::WidgetHandle TakeWidget();
  void ReturnWidget(ui::WidgetHandle widget);
  void Present(Entry& entry);
  // A text that wraps to more lines than the widget holds makes the widget (and its text box)
  // taller; the stack then builds on the taller box, so it grows upward from its place.
  static void FitToText(Entry& entry);
  static void Shrink(Entry& entry);
  // Takes entry i out: its widget back to the pool, the notice into the removed list.
  void Remove(size_t i);
  bool Hit(const math::Vec2& point, bool runScript);

  NoticeHost* island_;
  ui::WidgetHandle panel_;
  std::vector<Entry> notices_;
  std::vector<ui::WidgetHandle> free_;
  math::Vec2 widgetSize_{0.0f, 0.0f};
  // The origin as the panel lays it out: x in pixels of the 1024-pixel layout, y a screen fraction;
  // these for a panel whose first notice has no place of its own.
  float originPixelsX_ = 520.0f;
  float originY_ = 0.7967f;
  math::Vec2 laidOut_{0.0f, 0.0f};  // the first notice's place in the panel's layout
  std::vector<std::unique_ptr<VDAEvent>> removed_;
  math::Counter purgeTimer_{10.0f};
  std::set<std::string> unknownKeys_;
};

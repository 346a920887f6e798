// ui::UIManager: owner of the panels; ticks and draws them, routes input to them, and keeps the
// focus, tab-order, edit, drag and captured widgets and the tooltips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/services/input/input.h"
#include "engine/core/base/lifetime/deferred_deleter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/sprites/ui_sprite.h"
#include "engine/ui/widgets/ui_widget.h"

class FlashDriver;

namespace audio {
class Audio;
}

namespace camera {
class AbstractCamera;
}

namespace ui {

class UIText;

// Every reference to a widget is a handle, so a widget that goes (from anywhere, its own scripts
// included) leaves nothing dangling here. Panels and widgets asked to go are detached at once and
// freed by FlushDeleted, which Tick runs when no routing or tick is on the stack.
class UIManager : public input::KeyboardListener, public input::MouseListener {
 public:
  static constexpr const char* kTipsPanelName = "_TipsPanel";

  static UIManager& Instance();
  // The manager when one exists; never makes one.
  static UIManager* Existing();

  UIManager();
  ~UIManager() override;
  UIManager(const UIManager&) = delete;
  UIManager& operator=(const UIManager&) = delete;

  // Panels.
  UIWidget* AddPanel(const std::string& file);
  UIWidget* GetPanel(const std::string& name) const;
  UIWidget* GetWidget(const std::string& name) const;
  bool HasPanel(const UIWidget* panel) const;
  size_t PanelCount() const { return panels_.size(); }
  UIWidget* PanelAt(size_t i) const { return i < panels_.size() ? panels_[i].get() : nullptr; }
  // Appends a root widget (in front); false (and the widget deleted later) for one already linked,
  // one with a parent, or null.
  bool AddPanelToList(std::unique_ptr<UIWidget> panel);
  // Detaches the panel and frees it at the next safe point; false when it is not listed.
  bool RemovePanel(UIWidget* panel);
  // Detaches the panel and gives it to the caller; null when it is not listed.
  std::unique_ptr<UIWidget> TakePanel(UIWidget* panel);
  bool PushPanelToFront(UIWidget* panel);
  bool PushPanelToBack(UIWidget* panel);
  void Clear();
  void RefreshActive();
  void SavePanel(UIWidget* panel, const std::string& file);
  UIWidget* GetTipsPanel() const { return tipsPanel_.get(); }

  // Focus and editing.
  UIWidget* GetFocus() const { return ResolveWidget(focus_); }
  void SetFocus(UIWidget* widget);
  UIWidget* GetActiveWidget() const { return ResolveWidget(active_); }
  void SetActiveWidget(UIWidget* widget);
  UIWidget* GetCaptured() const { return ResolveWidget(captured_); }
  void SetCaptured(UIWidget* widget);
  // The device came back: the SWF driver is made again, then every panel reloads what it holds
  // on the device.
  void OnDeviceReset();
  // The language's folder for localised images; the panels reload their images.
  void SetLanguageFolder(const std::string& name);
  void SetEditWidget(UIWidget* widget);
  void ClearEditWidget();
  // The text that takes typed keys: the edit widget's, or a free-standing one.
  UIText* GetEditText() const;
  UIWidget* GetEditWidget() const { return ResolveWidget(editWidget_); }
  // A text without a widget as the edit text (free-standing text elements, tests).
  void SetEditTextElement(UIText* text);
  UIWidget* GetDragTarget() const { return ResolveWidget(drag_); }
  void SetDragTarget(UIWidget* widget, const math::Vec2& start);
  UIWidget* GetTipWidget() const { return ResolveWidget(tipWidget_); }

  // Frame.
  void Tick(float dt);
  void Render();
  // Frees what was detached; nothing while routing or a tick is under way.
  size_t FlushDeleted();
  void DeleteLater(std::unique_ptr<UIWidget> widget);
  size_t PendingDeletes() const { return deleter_.Pending(); }

  // Input listeners.
  void OnButtonDown(const input::MouseButton& button, const math::Vec2& point) override;
  void OnDoubleClick(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonUp(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonHeld(const input::MouseButton& button, const math::Vec2& point) override;
  void OnRepeat(const input::MouseButton& button, const math::Vec2& point) override;
  void OnHover(const math::Vec2& point) override;
  void OnWheel(int direction, const math::Vec2& point) override;
  void OnMove(const math::Vec2& from, const math::Vec2& to) override;
  void OnDrag(const math::Vec2& start, const math::Vec2& point) override;
  void OnDrop(const math::Vec2& start, const math::Vec2& point) override;
  void OnKeyDown(const input::KeyInfo& key) override;
  void OnKeyUp(const input::KeyInfo& key) override;
  void OnChar(uint32_t code) override;
  void EnableInput(bool flag);

  bool IsOverPanel(const math::Vec2& point) const;
  bool HasActiveAnimation() const;
  void ExecuteScript(const std::string& text);
  void PlaySound(const std::string& name);
  void SetAudio(audio::Audio* player);

  // SWF movies play through one driver, made for the first flash widget while flash is enabled and
  // kept until Clear (or the manager) ends it, so it outlives every flash widget.
  void CreateFlashDriver();
  void DestroyFlashDriver();
  FlashDriver* GetFlashDriver() const { return flashDriver_.get(); }

  // Texts.
  void RefreshTexts();
  void RefreshFonts();
  void RegisterTextElement(UIText* text);
  void UnregisterTextElement(UIText* text);
  void AddReplaceWord(const std::string& name, const std::string& value);
  void ForceLeftAlign(bool flag) { forceLeftAlign = flag; }

  // A widget leaving its tree: references to it end at once.
  void OnWidgetGoing(UIWidget* widget);

  // Plain members other parts read or write.
  bool shown = true;
  bool customCursor = false;
  math::Vec2 pointer{0.0f, 0.0f};
  math::Vec2 cursorSize{0.02f, 0.02f};
  math::Vec2 cursorOffset{0.0f, 0.0f};
  math::Vec2 dragStart{0.0f, 0.0f};
  std::string defaultFontName = "SmallFont";
  std::string languageFolder = "English";
  std::string tipName;
  float tipDuration = 0.0f;
  float tipRemaining = 0.0f;
  bool flashEnabled = false;
  int32_t renderParticleWidgets = 0;
  int32_t panelsDrawn = 0;
  int32_t widgetsDrawn = 0;
  bool forceLeftAlign = false;
  // The view a UI screen sets on entry, for widgets that show the world; not owned.
  camera::AbstractCamera* camera = nullptr;
  // Developer aid: the drag start printed while dragging.
  bool showDragDebug = false;

 private:
  // Counts routing and ticks under way, so that nothing is freed beneath them.
  class Busy {
   public:
    explicit Busy(UIManager& m) : m_(m) { ++m_.busy_; }
    ~Busy() { --m_.busy_; }

   private:
    UIManager& m_;
  };
  template <typename Fn>
  bool OfferToPanels(Fn&& fn);
  // The release as the widgets take it, before a drag handle's drag ends.
  void OfferButtonUp(const input::MouseButton& button, const math::Vec2& point);
  bool EditWidgetUsable() const;
  UIWidget* LiveCaptured();
  void HideTipsExcept(const UIWidget* keep);
  void PlaceTip(UIWidget& tipWidget);
  ptrdiff_t PanelIndex(const UIWidget* panel) const;
  void ReplaceTipsPanel(std::unique_ptr<UIWidget> panel);
  // The registered texts still alive, as a copy: refreshing one may register or delete others.
  std::vector<TextHandle> TextElements();

  std::vector<std::unique_ptr<UIWidget>> panels_;
  // Panel files being built now: a panel's scripts that load its own file
  // again (on_load, say) would otherwise build it again and again.
  std::vector<std::string> loadingFiles_;
  std::unique_ptr<UIWidget> tipsPanel_;
  WidgetHandle focus_;
  WidgetHandle active_;
  WidgetHandle captured_;
  // A press that closed an open drop-down: its hold and release reach nothing either.
  bool pressClosedList_ = false;
  WidgetHandle drag_;
  WidgetHandle tipWidget_;
  WidgetHandle editWidget_;
  TextHandle editText_;
  std::vector<TextHandle> textElements_;
  UISprite cursor_;
  bool cursorLoaded_ = false;
  audio::Audio* audio_ = nullptr;
  std::unique_ptr<FlashDriver> flashDriver_;
  util::DeferredDeleter deleter_;
  int32_t busy_ = 0;
};

// The manager, made on first use.
UIManager& GetUIMan();

}  // namespace ui

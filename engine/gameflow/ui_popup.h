// Popups: UI panels shown over any screen with an opening animation and closed with a closing one;
// the manager of them, widgets whose click opens one, the Yes/No and Prompt boxes, and the
// animations read from "infos/popup_anim.lua".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/gameflow/transition.h"
#include "engine/script/state_holder.h"
#include "engine/ui/widgets/ui_widget.h"

namespace gameflow {

// Called with the event number and the widget; empty for none.
using PopupCallback = WidgetCallback;

// The popup refers to its panel by handle and by name: a panel reloaded by the UI manager is found
// again by its name, and one deleted leaves the popup showing nothing.
class UIPopup {
 public:
  // Loads the panel (or takes the loaded one of that name) and hides it; a close widget named and
  // found in it closes the popup when clicked.
  UIPopup(const std::string& file, const std::string& closeWidget);
  virtual ~UIPopup();
  UIPopup(const UIPopup&) = delete;
  UIPopup& operator=(const UIPopup&) = delete;

  virtual void Show();
  virtual void Close();
  virtual void Hide();

  // The callback is skipped while the popup plays its closing animation: the panel stands under
  // the pointer a while longer, and a second click of a double click must not act again.
  void SetWidgetCallback(const std::string& widgetName, int32_t event, PopupCallback callback);
  // Between Close and the end of its closing animation.
  bool IsClosing();
  bool AttachPopup(const std::string& widgetName, const std::string& popupName, PopupCallback click);
  bool AttachTransition(const std::string& widgetName, const std::string& stateName, const std::string& effect,
                        GameTransition::Callback completion);

  // The panel, null when it could not be loaded or has gone.
  ui::UIWidget* GetPanel();
  const std::string& GetName() const { return name; }
  const std::string& GetFile() const { return file; }

  std::string name;
  std::string file;
  bool blockAll = true;

 private:
  ui::WidgetHandle panel_;
  std::string panelName_;
  // The panel's colour as loaded: a closing fade leaves it transparent, and not every opening
  // animation fades it back in.
  uint32_t restColour_ = 0xFFFFFFFFu;
  bool closing_ = false;
  std::shared_ptr<UIPopup*> self_;
};

struct WidgetPopup {
  std::string popupName;
  ui::WidgetHandle widget;
  PopupCallback click;
};

class UIPopupManager {
 public:
  // The live manager made last (a test's), else the engine's, made on first use.
  static UIPopupManager& Instance();
  static UIPopupManager* Active();

  UIPopupManager();
  ~UIPopupManager();
  UIPopupManager(const UIPopupManager&) = delete;
  UIPopupManager& operator=(const UIPopupManager&) = delete;

  // The popup of that file; one already registered (any letter case) is returned with a warning.
  UIPopup* AddPopup(const std::string& file, const std::string& closeWidget);
  // The first popup whose name or file is that name, ignoring case; null for none.
  UIPopup* FindPopup(const std::string& name) const;
  void ShowPopup(const std::string& name);
  void HidePopup(const std::string& name);
  bool AddWidgetPopup(ui::UIWidget* widget, const std::string& popupName, PopupCallback click);
  // The popup "YesNo" with the text key; false (logged) without the popup or its widgets.
  bool ShowYesNo(const std::string& text, PopupCallback yes, PopupCallback no);
  // The popup "Prompt" with its three texts; false (logged) without the popup.
  bool ShowPrompt(const std::string& name, const std::string& message, const std::string& ok, PopupCallback onOk);
  // Drops every popup and record (shutdown, while the UI manager still exists).
  void Clear();

  size_t PopupCount() const { return popups_.size(); }

 private:
  void OnWidgetClicked(int32_t event, ui::UIWidget* widget);
  void OnYesNoClicked(int32_t event, ui::UIWidget* widget);
  void OnPromptOk(int32_t event, ui::UIWidget* widget);
  ui::EventHandler Bound(void (UIPopupManager::*method)(int32_t, ui::UIWidget*));

  std::vector<std::unique_ptr<WidgetPopup>> widgetPopups_;
  std::vector<std::unique_ptr<UIPopup>> popups_;
  ui::WidgetHandle yesWidget_;
  ui::WidgetHandle noWidget_;
  PopupCallback yes_, no_, ok_;
  std::shared_ptr<UIPopupManager*> self_;
  UIPopupManager* previousActive_ = nullptr;
};

// The popup animations: each a list of steps turned into movers on the popup's panel.
class PopupAnimSet : public script::StateHolder {
 public:
  static constexpr const char* kFile = "infos/popup_anim.lua";

  // The live set made last (a test's), else the engine's, made on first use.
  static PopupAnimSet& Instance();

  // Reads kFile.
  PopupAnimSet();
  ~PopupAnimSet();

  std::string PickStartAnimation() const;
  std::string PickEndAnimation() const;
  // Queues the animation's movers on the panel; with hideAtEnd a hide follows them. False when
  // nothing was queued (no panel, no file, no such animation).
  bool Play(ui::UIWidget* panel, const std::string& name, bool hideAtEnd);

  std::vector<std::string> startAnimations;
  std::vector<std::string> endAnimations;

 private:
  PopupAnimSet* previousActive_ = nullptr;
};

}  // namespace gameflow

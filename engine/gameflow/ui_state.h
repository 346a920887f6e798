// gameflow::UIState: a screen assembled from a UI panel file, the background scene of the same
// name, and script texts run when the screen is entered and left.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/anim/scenes/bg_scene.h"
#include "engine/core/services/input/input.h"
#include "engine/gameflow/game_state.h"
#include "engine/gameflow/transition.h"
#include "engine/gameflow/ui_popup.h"

namespace gameflow {

class ScreenCamera;

// The scene file of a panel file: the path before the file name's extension, lower-cased, with
// ".lua"; empty when the file name has no extension.
std::string SceneFileOf(const std::string& panelFile);

// The end of a screen's frame: the queued debug shapes, then the running transition over all.
void RenderDebugShapesAndTransition();

// The panels belong to the UI manager: the screen keeps handles and their names, so a panel the
// manager reloads is found again by name and one it deletes is simply missing.
class UIState : public GameState, public input::MouseListener, public input::KeyboardListener {
 public:
  UIState(ScreenCamera* camera, const std::string& panelFile, const std::string& enterScript,
          const std::string& exitScript);
  ~UIState() override;

  bool Enter() override;
  bool Exit() override;
  // The UI takes input again once no transition plays.
  bool Update(float dt) override;
  // While a transition covers or uncovers the screen no click reaches a widget of either screen.
  bool UpdateDuringTransition(float dt) override;
  bool Render() override;
  std::string GetType() const override { return "ui_state"; }
  // After the scene's lower layers are drawn.
  virtual bool RenderBeforeUI() { return true; }
  // After the scene's upper layers are drawn.
  virtual bool RenderAfterUI() { return true; }
  // From Enter, once the panels are shown.
  virtual bool OnEnter() { return true; }

  void LoadPanel(const std::string& file);
  // The first widget of that name in panel order; null (logged) when none.
  ui::UIWidget* GetWidget(const std::string& name);
  bool AttachPopup(const std::string& widgetName, const std::string& popupName, PopupCallback click);
  bool AttachTransition(const std::string& widgetName, const std::string& stateName, const std::string& effect,
                        WidgetCallback click, GameTransition::Callback completion);

  size_t PanelCount() const { return panels_.size(); }
  // Panel i, or null when it has gone.
  ui::UIWidget* PanelAt(size_t i);
  const std::vector<std::string>& PanelFiles() const { return panelFiles; }

  // Input reaches the scene (and its editor) only while the screen is entered.
  void OnKeyDown(const input::KeyInfo& key) override;
  void OnKeyHeld(const input::KeyInfo& key) override;
  void OnButtonDown(const input::MouseButton& button, const math::Vec2& point) override;
  void OnButtonUp(const input::MouseButton& button, const math::Vec2& point) override;
  void OnMove(const math::Vec2& from, const math::Vec2& to) override;
  void OnWheel(int direction, const math::Vec2& point) override;
  using input::MouseListener::OnEnter;

  ScreenCamera* camera;
  std::vector<std::string> panelFiles;
  std::string enterScript;
  std::string exitScript;
  background::BGScene scene;

 protected:
  void EnableInput(bool flag);

 private:
  struct PanelRef {
    ui::WidgetHandle handle;
    std::string name;
  };
  std::vector<PanelRef> panels_;
};

}  // namespace gameflow

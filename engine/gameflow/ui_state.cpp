// UI screens: panels shown while entered, the scene below and above them, scripts on entry and exit.
#include "engine/gameflow/ui_state.h"

#include "engine/core/services/console/console.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"

namespace gameflow {
namespace {

// Runs UI screens: a screen loads its panels hidden when built, shows them and runs its script
// text through the console on entry, and reverses this on exit. Each frame Update advances the
// scene, the UI and the camera, and Render draws the scene's lower part, the UI, the scene's upper
// part and finally debug shapes and the transition between the camera's Begin and End. Panels are
// reached through handles that may stop resolving, so each use goes through PanelAt and tests for
// null. Mouse and keyboard events are passed on to the scene.
void RunScript(const std::string& text) {
  if (text.empty()) return;
  ui::GetUIMan();  // the script may reach for the UI
  if (console::Console* console = console::Console::Active()) console->Do(text);
}

}  // namespace

// Only the last dot counts: "UI/Main.Menu.GUI" gives "ui/main.menu.lua". In "ui.v2/menu" the dot
// at 2 lies before the slash at 5, so the result is empty.
std::string SceneFileOf(const std::string& panelFile) {
  const size_t dot = panelFile.find_last_of('.');
  const size_t slash = panelFile.find_last_of("/\\");
  // A dot in a folder's name is no extension; without an extension there is no scene to look for.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return ToLowerAscii(panelFile.substr(0, dot)) + ".lua";
}

// Panels and scene are loaded here, not on entry, and the scripts are only stored. Input stays off
// until Enter. The file is listed in panelFiles even if its panel fails to load, so that list can
// be longer than the list of panels.
UIState::UIState(ScreenCamera* cameraIn, const std::string& panelFile, const std::string& enter,
                 const std::string& exit)
    : camera(cameraIn), enterScript(enter), exitScript(exit) {
  EnableInput(false);
  if (!panelFile.empty()) {
    panelFiles.push_back(panelFile);
    LoadPanel(panelFile);
  }
}

UIState::~UIState() = default;

void UIState::EnableInput(bool flag) {
  // Both listener bases have a member of this name, so each must be named through its base.
  input::MouseListener::enabled = flag;
  input::KeyboardListener::enabled = flag;
}

// A panel that cannot be loaded adds neither a panel entry nor a scene. The screen has a single
// scene object, and Load is called on it for each panel whose file name has an extension.
void UIState::LoadPanel(const std::string& file) {
  ui::UIWidget* panel = ui::GetUIMan().AddPanel(file);
  if (!panel) return;
  panel->SetIsVisible(false);
  panels_.push_back(PanelRef{panel->GetHandle(), panel->GetName()});
  const std::string sceneFile = SceneFileOf(file);
  if (!sceneFile.empty()) scene.Load(sceneFile);
}

// An index past the end gives null. A panel found again by name has its handle stored for the next
// call; an entry whose panel is gone stays in the list, so the other indices do not shift.
ui::UIWidget* UIState::PanelAt(size_t i) {
  if (i >= panels_.size()) return nullptr;
  PanelRef& ref = panels_[i];
  if (ui::UIWidget* panel = ui::ResolveWidget(ref.handle)) return panel;
  // Reloaded by the UI manager (RefreshActive): the panel of the same name stands in.
  ui::UIManager* manager = ui::UIManager::Existing();
  ui::UIWidget* panel = manager ? manager->GetPanel(ref.name) : nullptr;
  if (panel) ref.handle = panel->GetHandle();
  return panel;
}

ui::UIWidget* UIState::GetWidget(const std::string& widgetName) {
  for (size_t i = 0; i < panels_.size(); ++i) {
    ui::UIWidget* panel = PanelAt(i);
    if (!panel) continue;
    if (ui::UIWidget* found = panel->GetWidgetByName(widgetName)) return found;
  }
  LOG_ERROR("No ui Widget " << widgetName << " exists in the panel/state " << name);
  return nullptr;
}

bool UIState::AttachPopup(const std::string& widgetName, const std::string& popupName, PopupCallback click) {
  // A widget that was not found is passed on as null, which AddWidgetPopup answers with false;
  // GetWidget has logged it by then.
  return UIPopupManager::Instance().AddWidgetPopup(GetWidget(widgetName), popupName, std::move(click));
}

bool UIState::AttachTransition(const std::string& widgetName, const std::string& stateName, const std::string& effect,
                               WidgetCallback click, GameTransition::Callback completion) {
  ui::UIWidget* widget = GetWidget(widgetName);
  if (!widget) return false;
  return GameFlowManager::Instance().transitions.AddWidgetTransition(widget, stateName, effect, std::move(click),
                                                                     std::move(completion));
}

// The order matters: panels are visible before OnEnter and the script run, so both can work on a
// shown screen, and the listeners are switched on last, after the script and the camera setup.
bool UIState::Enter() {
  GameState::Enter();
  for (size_t i = 0; i < panels_.size(); ++i)
    if (ui::UIWidget* panel = PanelAt(i)) panel->SetIsVisible(true);
  OnEnter();
  RunScript(enterScript);
  if (camera) {
    GameFlowManager* flow = GameFlowManager::Active();
    if (flow && flow->host) flow->host->UseScreenCamera(camera);
    // Set on each entry, with or without a host, so a view changed during an earlier visit does
    // not carry over.
    camera->SetView(math::Vec3(0.0f, 0.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f));
  }
  EnableInput(true);
  return true;
}

// Input goes off before the panels are hidden and the exit script runs. Panels and scene are kept,
// so the screen can be entered again without loading.
bool UIState::Exit() {
  GameState::Exit();
  EnableInput(false);
  for (size_t i = 0; i < panels_.size(); ++i)
    if (ui::UIWidget* panel = PanelAt(i)) panel->SetIsVisible(false);
  RunScript(exitScript);
  return true;
}

bool UIState::UpdateDuringTransition(float dt) {
  // The flow has advanced the transition already: the frame that ends it gives input back.
  GameFlowManager* flow = GameFlowManager::Active();
  // Without a flow manager no transition can be running, so the UI takes input.
  ui::GetUIMan().EnableInput(!(flow && flow->transitions.IsActive()));
  return GameState::UpdateDuringTransition(dt);
}

bool UIState::Update(float dt) {
  ui::GetUIMan().EnableInput(true);
  ++updateCount;
  scene.Update(dt);
  if (scene.Editor) scene.ScrollAtEdge(input::MouseManager::Instance().position, dt);
  // The panel stops taking input while the scene is edited.
  if (ui::UIWidget* first = PanelAt(0)) first->SetIsActive(!scene.Editor);
  ui::GetUIMan().Tick(dt);
  if (camera) camera->Update(dt);
  return true;
}

// Later draws cover earlier ones, so the call order is the layering. If Begin fails the frame was
// not started, and the method leaves without End or Present.
bool UIState::Render() {
  if (!camera || !camera->Begin(true)) return false;
  Graphics* g = GetGraphics();
  if (g) g->SetDefaultStates();
  scene.DrawBelow(1.0f);
  RenderBeforeUI();
  // Filtering is forced on for the UI, the scene's upper part, the console and the printed text,
  // then put back to what it was before the debug shapes and the transition are drawn.
  const bool filtering = g && g->IsFiltering();
  if (g) g->SetFiltering(true);
  ui::GetUIMan().Render();
  scene.DrawAbove(1.0f);
  RenderAfterUI();
  if (console::Console* console = console::Console::Active()) console->Render();
  FontManager::Instance().DrawPrints();
  if (g) g->SetFiltering(filtering);
  RenderDebugShapesAndTransition();
  camera->End();
  return camera->Present();
}

// The transition comes last so that it covers the debug shapes. The default states are set again
// because drawing the shapes may have changed them. Only one transition is drawn a frame: the
// outgoing one while it exists, otherwise the incoming one.
void RenderDebugShapesAndTransition() {
  GameFlowManager* flow = GameFlowManager::Active();
  if (flow && flow->host) flow->host->DrawDebugShapes();
  if (!flow || !flow->transitions.IsActive()) return;
  if (Graphics* g = GetGraphics()) g->SetDefaultStates();
  if (GameTransition* out = flow->transitions.Out()) {
    out->Render();
  } else if (GameTransition* in = flow->transitions.In()) {
    in->Render();
  }
}

void UIState::OnKeyDown(const input::KeyInfo& key) { scene.OnKey(key); }
void UIState::OnKeyHeld(const input::KeyInfo& key) { scene.OnKeyHeld(key); }
void UIState::OnButtonDown(const input::MouseButton& button, const math::Vec2& point) {
  scene.OnButtonDown(button.button, point);
}
void UIState::OnButtonUp(const input::MouseButton& button, const math::Vec2& point) {
  scene.OnButtonUp(button.button, point);
}
void UIState::OnMove(const math::Vec2& from, const math::Vec2& to) { scene.OnMouseMove(from, to); }
// The pointer position is not forwarded; the scene gets 0 as its second argument.
void UIState::OnWheel(int direction, const math::Vec2&) { scene.OnWheel(direction, 0); }

// Returns false without graphics or when the frame cannot begin, and UIState::Render then draws
// nothing. Clear is called in both cases of the flag, with 0 as its last argument when clear is
// false.
bool GraphicsCamera::Begin(bool clear) {
  Graphics* g = GetGraphics();
  if (!g || !g->BeginFrame()) return false;
  g->Clear(clearColor, 1.0f, 0, clear ? 7u : 0u);
  return true;
}

void GraphicsCamera::End() {
  if (Graphics* g = GetGraphics()) g->EndFrame();
}

// Gives false without graphics, which UIState::Render returns as its own result.
bool GraphicsCamera::Present() {
  Graphics* g = GetGraphics();
  return g && g->Present();
}

}  // namespace gameflow

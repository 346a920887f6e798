// The in-game state: the island's life across loads and screen switches, the frame, drawing and
// input routing between the UI and the island.
#include "game/screens/game_state.h"

#include <utility>

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/services/console/console.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/gameflow/ui_popup.h"
#include "engine/gameflow/ui_state.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"
#include "game/economy/trophies.h"
#include "game/screens/help.h"
#include "game/shell/constants.h"

namespace {

constexpr int32_t kEscape = 27;
constexpr uint32_t kClearColour = 0xFF323264u;
constexpr const char* kTrophyPopupPanel = "trophy_popup";
// Frame time a trophy's popup must have stood over its island to count as seen.
constexpr double kTrophySeenAfter = 0.25;

console::Console* ActiveConsole() { return console::Console::Active(); }

void RunConsole(const std::string& text) {
  if (console::Console* console = ActiveConsole()) console->Do(text);
}

void BindEscape(const std::string& command) {
  if (console::Console* console = ActiveConsole()) console->BindKey(kEscape, command);
}

bool TransitionRunning() {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow && flow->transitions.IsActive();
}

}  // namespace

VDAGameState* CurrentGameState() {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow ? dynamic_cast<VDAGameState*>(flow->FindState("game")) : nullptr;
}

IslandView* CurrentIsland() {
  VDAGameState* game = CurrentGameState();
  return game ? game->Island() : nullptr;
}

IslandScriptRef CurrentIslandRef() {
  VDAGameState* game = CurrentGameState();
  return IslandScriptRef{game && game->Island() ? game->IslandSerial() : 0};
}

IslandView* ResolveIsland(const IslandScriptRef& ref, const char* call) {
  VDAGameState* game = CurrentGameState();
  IslandView* island = game ? game->Island() : nullptr;
  if (island && ref.serial != 0 && ref.serial == game->IslandSerial()) return island;
  LOG_WARNING(call << ": the level this script object belonged to has ended; ignored");
  return nullptr;
}

VDAGameState::VDAGameState(gameflow::ScreenCamera* camera, IslandFactory factory)
    : camera_(camera), factory_(std::move(factory)) {}

VDAGameState::~VDAGameState() { DeleteIsland(); }

bool VDAGameState::IsInactive() const {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  return flow && flow->host && flow->host->IsInactive();
}

bool VDAGameState::IslandTakesInput() const {
  // A fresh island is kept while another screen is entered: it must not see that screen's input.
  return island_ && active && !IsInactive() && mode_ == kRunning;
}

void VDAGameState::SetGameState(const std::string& name) {
  mode_ = (EqualsIgnoreCase(name, "pause") || EqualsIgnoreCase(name, "hint")) ? kPaused : kRunning;
}

bool VDAGameState::IsPaused() const { return IsInactive() || mode_ == kPaused; }

void VDAGameState::DeleteIsland() {
  if (!island_) return;
  island_->DestroyHud();
  island_.reset();
  // A trophy announced over the island is its news: left open it would sit over the next level
  // or the menu until someone closed it. One announced in the island's last moments (the player
  // left in the frame it came, or the next) was never seen: it is announced again where the
  // player goes next.
  ui::UIManager* ui = ui::UIManager::Existing();
  ui::UIWidget* popup = ui ? ui->GetPanel(kTrophyPopupPanel) : nullptr;
  if (!popup || !popup->GetIsVisible()) return;
  popup->SetIsVisible(false);
  if (VDATrophies* trophies = ExistingTrophies()) trophies->RecallUnseenAnnouncement(kTrophySeenAfter);
}

void VDAGameState::LoadLevel(const std::string& name) {
  const bool wasEditing = island_ && island_->IsLevelEditorOpen();
  const bool wasEditingSprites = island_ && !wasEditing && island_->IsBuildingEditorOpen();
  freshLevel_ = false;
  DeleteIsland();
  if (!factory_) {
    LOG_ERROR("LoadLevel(" << name << "): the game has no island to load it into");
    return;
  }
  island_ = factory_();
  if (!island_) return;
  // Numbered across all game states, so no two islands of a run ever share one.
  static uint64_t lastSerial = 0;
  islandSerial_ = ++lastSerial;
  island_->CreateHud();
  if (wasEditing) island_->StartEditor();
  if (wasEditingSprites) island_->StartBuildingEditor();
  if (!island_->Load(name)) {
    LOG_ERROR("LoadLevel: level " << name << " could not be read");
    LeaveRefusedLevel();
    return;
  }
  freshLevel_ = true;
}

void VDAGameState::LeaveRefusedLevel() {
  // An island without its level would be an empty dark sea with a working HUD: the player goes
  // back to the map, told why.
  DeleteIsland();
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  if (flow && flow->FindState("map")) flow->GoState("map", 0.0f);
  gameflow::UIPopupManager::Instance().ShowPrompt("LEVEL_DAMAGED", "LEVEL_DAMAGED_TXT", "OK", nullptr);
}

void VDAGameState::ShutdownLevel() {
  if (freshLevel_) {
    freshLevel_ = false;
    return;
  }
  DeleteIsland();
}

void VDAGameState::DropLevel() {
  requests_.clear();
  freshLevel_ = false;
  DeleteIsland();
}

void VDAGameState::RequestLoadLevel(const std::string& name) { requests_.push_back(Request{true, name}); }
void VDAGameState::RequestShutdownLevel() { requests_.push_back(Request{false, std::string()}); }

bool VDAGameState::RunRequests() {
  // A request made by a script that one of these runs waits for the next round.
  std::vector<Request> now;
  now.swap(requests_);
  bool loaded = false;
  for (const Request& request : now) {
    if (request.load)
      LoadLevel(request.name);
    else
      ShutdownLevel();
    loaded = request.load ? true : loaded;
  }
  return loaded && island_;
}

bool VDAGameState::Enter() {
  RunRequests();
  gameflow::GameState::Enter();
  BindEscape("");
  RunConsole("OnEnterGame()");
  if (camera_) {
    camera_->SetView(math::Vec3(0.0f, 0.0f, -20.0f), math::Vec3(0.0f, 0.0f, 0.0f), math::Vec3(0.0f, 1.0f, 0.0f));
    if (auto* plain = dynamic_cast<gameflow::GraphicsCamera*>(camera_)) plain->clearColor = kClearColour;
  }
  GetHelp().EnsurePopup();
  GetConstant();
  if (island_) island_->CreateHud();
  mode_ = kRunning;
  if (ui::UIWidget* watermark = ui::GetUIMan().GetPanel("reviewwatermark")) watermark->SetIsVisible(false);
  Update(0.0f);
  return true;
}

bool VDAGameState::Exit() {
  RunRequests();
  if (active) gameflow::GameState::Exit();
  if (freshLevel_)
    freshLevel_ = false;
  else
    DeleteIsland();
  if (island_) island_->ClearVisiblePanels(false);
  // A question the island asked (dismissing a consultant) ends with the level: its answer acts on
  // an island that has gone, and over the main menu it would fail in the script.
  if (gameflow::UIPopup* box = gameflow::UIPopupManager::Instance().FindPopup("YesNo")) box->Hide();
  BindEscape("QuitGame()");
  return true;
}

bool VDAGameState::Update(float dt) {
  // A level loaded here stays fresh through this frame: the script that asked for it usually
  // switches to this screen again, and the switch at the end of the frame must keep the island.
  const bool loadedNow = RunRequests();
  ui::GetUIMan().EnableInput(!TransitionRunning());
  gameflow::GameState::Update(dt);
  if (camera_) camera_->Update(dt);
  GetHelp().Update(dt);
  if (island_) island_->SetHeld(mode_ == kPaused);
  if (island_ && !loadedNow && !IsInactive() && mode_ == kRunning) {
    island_->Update(dt);
    freshLevel_ = false;
  }
  ui::GetUIMan().Tick(dt);
  return true;
}

bool VDAGameState::UpdateDuringTransition(float dt) {
  ui::GetUIMan().EnableInput(!TransitionRunning());
  if (island_) island_->UpdateBackground(dt);
  return true;
}

bool VDAGameState::Render() {
  if (!camera_ || !camera_->Begin(true)) return false;
  Graphics* g = GetGraphics();
  if (g) g->SetDefaultStates();
  const bool snapping = g_pixelSnap;
  g_pixelSnap = true;
  if (island_) island_->Render();
  ui::GetUIMan().Render();
  if (island_) island_->RenderInterface();
  GetHelp().RenderPopup(math::Vec2(0.0f, 0.0f));
  if (console::Console* console = ActiveConsole()) console->Render();
  if (showFps) FontManager::Instance().Print(math::Vec2(0.01f, 0.9f), "FPS : %.1f", util::FrameTimer::Instance().fps);
  FontManager::Instance().DrawPrints();
  g_pixelSnap = snapping;
  gameflow::RenderDebugShapesAndTransition();
  camera_->End();
  return camera_->Present();
}

void VDAGameState::AddVisiblePanel(const std::string& name, const std::string& command, bool modal) {
  if (island_) island_->AddVisiblePanel(name, command, modal);
}
void VDAGameState::RemoveVisiblePanel(const std::string& name) {
  if (island_) island_->RemoveVisiblePanel(name);
}
void VDAGameState::ClearVisiblePanels(bool runCommands) {
  if (island_) island_->ClearVisiblePanels(runCommands);
}

// ---- input

void VDAGameState::OnKeyDown(const input::KeyInfo& key) {
  if (console::Console* console = ActiveConsole(); console && console->IsOpen()) return;
  // The scene editor's file chooser takes the keys it hears itself; the island waits meanwhile.
  if (console::Console::KeyboardHeld()) return;
  if (!active) return;
  GetHelp().RemoveCurrent();
  if (IslandTakesInput()) island_->OnKeyDown(key.code);
}

void VDAGameState::OnKeyHeld(const input::KeyInfo& key) {
  if (IslandTakesInput()) island_->OnKeyHeld(key.code);
}

void VDAGameState::OnButtonDown(const input::MouseButton& button, const math::Vec2& point) {
  if (!active) return;
  if (GetHelp().OnClick(button.button, point)) return;
  if (!IslandTakesInput()) return;
  if (ui::GetUIMan().IsOverPanel(point) || island_->IsPointerOverHud(point))
    pressOverUi_ = true;
  else
    island_->OnMouseDown(button.button, point);
}

void VDAGameState::OnButtonUp(const input::MouseButton& button, const math::Vec2& point) {
  const bool overUi = pressOverUi_;
  pressOverUi_ = false;
  if (!IslandTakesInput()) return;
  if (overUi || ui::GetUIMan().IsOverPanel(point) || island_->IsPointerOverHud(point))
    island_->ResetMouseState();
  else
    island_->OnMouseUp(button.button, point);
}

void VDAGameState::OnButtonHeld(const input::MouseButton& button, const math::Vec2& point) {
  if (IslandTakesInput() && !pressOverUi_) island_->OnMouseHeld(button.button, point);
}

void VDAGameState::OnMove(const math::Vec2& from, const math::Vec2& to) {
  if (IslandTakesInput() && !pressOverUi_) island_->OnMouseMove(from, to);
}

void VDAGameState::OnWheel(int direction, const math::Vec2& point) {
  if (IslandTakesInput() && !ui::GetUIMan().IsOverPanel(point) && !island_->IsPointerOverHud(point))
    island_->OnMouseWheel(direction, point);
}

void VDAGameState::OnEnter(const math::Vec2&) {
  LOG_WARNING("mouse enter");
  if (island_ && active) island_->OnMouseEnter();
}

void VDAGameState::OnLeave(const math::Vec2&) {
  LOG_WARNING("mouse leave");
  if (island_ && active) island_->OnMouseLeave();
}

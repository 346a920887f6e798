/*
 * Runs a story player as a screen of the game flow, passing it time, drawing, input and page
 * commands. One player is held at a time and is replaced on leaving the screen or on the reload
 * key, so nothing should keep a pointer into it across those points. The handlers check for a
 * player first and do nothing without one.
 */
#include "game/screens/cutscene_state.h"

#include "engine/core/services/console/console.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/game_flow_manager.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"
#include "engine/ui/manager/ui_manager.h"

VDACutSceneState::VDACutSceneState(gameflow::ScreenCamera* camera, const std::string& panelFile,
                                   const std::string& enterScript, const std::string& exitScript)
    : gameflow::UIState(camera, panelFile, enterScript, exitScript) {
  ReloadStory();
}

VDACutSceneState::~VDACutSceneState() = default;

// The old player is destroyed before the new one is constructed, so the two never exist together.
void VDACutSceneState::ReloadStory() {
  story_.reset();
  story_ = std::make_unique<gameflow::Cutscene>();
  story_->Load(kStoryFile);
  story_->Enter();
  // The old player hid the story panel as it went; on screen the panel stays up.
  if (active)
    if (ui::UIWidget* panel = story_->StoryPanel()) panel->SetIsVisible(true);
}

bool VDACutSceneState::Enter() {
  const bool entered = gameflow::UIState::Enter();
  if (ui::UIWidget* watermark = ui::GetUIMan().GetPanel("reviewwatermark")) watermark->SetIsVisible(false);
  // A step of zero length sets the input gate and updates the story once before the first frame,
  // without advancing time.
  Update(0.0f);
  return entered;
}

bool VDACutSceneState::Exit() {
  // The next visit starts from a freshly read story at its first page.
  ReloadStory();
  return gameflow::UIState::Exit();
}

bool VDACutSceneState::Update(float dt) {
  gameflow::GameFlowManager* flow = gameflow::GameFlowManager::Active();
  // Set anew each frame, so input stays off during a transition and comes back on the first update
  // after it.
  ui::GetUIMan().EnableInput(!(flow && flow->transitions.IsActive()));
  if (story_) story_->Update(dt);
  return gameflow::UIState::Update(dt);
}

bool VDACutSceneState::Render() {
  // When the camera can't begin, nothing is drawn and End and Present are skipped too.
  if (!camera || !camera->Begin(true)) return false;
  Graphics* g = GetGraphics();
  if (g) g->SetDefaultStates();
  if (story_) story_->Render();
  RenderBeforeUI();
  // The interface is drawn with filtering on, then the previous setting is put back for what
  // follows.
  const bool filtering = g && g->IsFiltering();
  if (g) g->SetFiltering(true);
  ui::GetUIMan().Render();
  if (g) g->SetFiltering(filtering);
  RenderAfterUI();
  if (console::Console* console = console::Console::Active()) console->Render();
  FontManager::Instance().DrawPrints();
  gameflow::RenderDebugShapesAndTransition();
  camera->End();
  camera->Present();
  return true;
}

void VDACutSceneState::OnKeyDown(const input::KeyInfo& key) {
  if (!story_) return;
  // The reload key is used up here and never reaches the scene. With an empty start page SetPage
  // refuses, and the fresh story stays where loading left it.
  if (key.code == kReloadKey) {
    ReloadStory();
    SetPage(startPage_);
    return;
  }
  story_->scene.OnKey(key);
}

void VDACutSceneState::OnButtonDown(const input::MouseButton& button, const math::Vec2& point) {
  if (story_) story_->scene.OnButtonDown(button.button, point);
}

void VDACutSceneState::OnMove(const math::Vec2& from, const math::Vec2& to) {
  if (story_) story_->scene.OnMouseMove(from, to);
}

void VDACutSceneState::OnWheel(int direction, const math::Vec2& /*point*/) {
  if (story_) story_->scene.OnWheel(direction, 0);
}

void VDACutSceneState::Reset() {
  if (story_) story_->ResetScene();
}

bool VDACutSceneState::SetPage(const std::string& page) { return story_ && !page.empty() && story_->GoToPage(page); }

bool VDACutSceneState::NextPage() {
  if (!story_) return false;
  story_->Next();
  return true;
}

bool VDACutSceneState::PrevPage() {
  if (!story_) return false;
  story_->Prev();
  return true;
}

void VDACutSceneState::EndScene() {
  if (story_) story_->Finish();
}

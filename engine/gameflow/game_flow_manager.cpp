// The game-flow manager's frame step, state switches and rendering.
#include "engine/gameflow/game_flow_manager.h"

#include "engine/core/services/console/console.h"
#include "engine/core/services/input/input.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/timer/frame_timer.h"
#include "engine/core/base/timer/profiler.h"
#include "engine/gameflow/flow_host.h"
#include "engine/gameflow/ui_popup.h"

namespace gameflow {
namespace {

GameFlowManager* g_active = nullptr;

// Seconds after the window gains focus during which the flow counts as inactive.
constexpr double kActivationGrace = 0.3;
constexpr int32_t kFailedRenderSleepMs = 100;

void RunScript(const std::string& text) {
  if (text.empty()) return;
  if (console::Console* console = console::Console::Active()) console->Do(text);
}

}  // namespace

GameFlowManager& GameFlowManager::Instance() {
  if (g_active) return *g_active;
  static GameFlowManager engine;
  return g_active ? *g_active : engine;
}

GameFlowManager* GameFlowManager::Active() { return g_active; }

GameFlowManager::GameFlowManager() : num::NamedSet<GameState>(true, true), previousActive_(g_active) {
  g_active = this;
}

GameFlowManager::~GameFlowManager() {
  delayed_.clear();
  current_ = last_ = pending_ = nullptr;
  Clear();
  if (g_active == this) g_active = previousActive_;
}

GameState* GameFlowManager::AddState(const std::string& name, std::unique_ptr<GameState> state) {
  if (!state) return nullptr;
  if (Find(name)) {
    LOG_ERROR("Duplicating the same game name into the game flow manager: " << name);
    return nullptr;
  }
  state->name = name;
  GameState* raw = state.release();
  Add(name, raw);
  return raw;
}

void GameFlowManager::GoState(const std::string& name, float delay) {
  GameState* state = Find(name);
  if (!state) {
    LOG_FATAL("Unable to go to state " << name);
    return;
  }
  pending_ = state;
  pendingDelay_ = delay;
}

void GameFlowManager::DelayScript(const std::string& script, float delay) {
  delayed_.push_back(DelayedScript{delay, script});
}

void GameFlowManager::Update(float dt) {
  // A frame run from inside a frame (a script waiting on something) would update and delete
  // objects whose code is still on the stack.
  if (inFrame_) {
    LOG_WARNING("Game flow update called from inside a frame; ignored");
    return;
  }
  inFrame_ = true;
  Step(dt);
  inFrame_ = false;
  transitions.FlushRetired();
  afterFrame_.Flush();
}

void GameFlowManager::Step(float dt) {
  if (current_) {
    {
      ProfileScope profile("GameLoop");
      if (transitions.IsActive()) {
        transitions.Update(dt);
        if (current_) current_->UpdateDuringTransition(dt);
      } else {
        current_->Update(dt);
        input::KeyboardManager::Instance().Update();
        input::MouseManager::Instance().Update(dt);
      }
    }
    if (host) {
      ProfileScope profile("Render");
      RenderState();
      if (transitions.IsActive()) transitions.Render();
    }
    // At most one delayed script per frame; the ones behind it wait, and so does the switch.
    for (size_t i = 0; i < delayed_.size(); ++i) {
      delayed_[i].delay -= dt;
      if (delayed_[i].delay < 0.0f) {
        // Out of the list before it runs: the script may add more or run this walk again.
        const std::string script = std::move(delayed_[i].script);
        delayed_.erase(delayed_.begin() + static_cast<ptrdiff_t>(i));
        RunScript(script);
        return;
      }
    }
  }
  if (pending_) {
    pendingDelay_ -= dt;
    if (pendingDelay_ < 0.0f) SwitchState(pending_);
  }
}

void GameFlowManager::SwitchState(GameState* state) {
  // A switch asked for while the states leave and enter (the level screen that cannot read the
  // next level sends the player to the map as it is left) follows this one instead of being lost.
  pending_ = nullptr;
  if (current_) current_->Exit();
  last_ = current_;
  current_ = state;
  if (current_) current_->Enter();
  // A state's set-up may take long; the frame time should not carry that into the next frame.
  util::FrameTimer::Instance().Update();
  util::FrameTimer::Instance().Update();
}

void GameFlowManager::RenderState() {
  if (!current_ || !current_->active) return;
  if (current_->Render()) return;
  if (!host) return;
  host->Sleep(kFailedRenderSleepMs);
  if (host->IsInactive()) return;
  if (host->IsFullscreen() && (!host->IsActiveWindow() || host->IsAltDown())) return;
  host->ResetDevice();
}

bool GameFlowManager::IsActive() const {
  const double since = util::FrameTimer::Instance().totalTime - static_cast<double>(lastActivationTime);
  if (!(since > kActivationGrace)) return false;
  return !(host && host->IsInactive());
}

std::string GameFlowManager::GetCurrentStateName() const { return current_ ? current_->name : "unknown"; }

std::string GameFlowManager::GetLastStateName() const { return last_ ? last_->name : "unknown"; }

void GameFlowManager::Shutdown() {
  if (inFrame_) {
    afterFrame_.CallLater([this] { ClearStates(); });
    return;
  }
  ClearStates();
}

void GameFlowManager::ClearStates() {
  if (current_) current_->Exit();
  current_ = last_ = pending_ = nullptr;
  Clear();
}

void GameFlowFrame::Update() { flow_.Update(util::FrameTimer::Instance().frameTime); }

void GameFlowFrame::OnFocusGained() {
  if (GameState* state = flow_.GetCurrentState()) state->OnFocusGained();
}

void GameFlowFrame::OnFocusLost() {
  if (GameState* state = flow_.GetCurrentState()) state->OnFocusLost();
}

bool GameFlowFrame::ShowQuitQuestion(std::function<void()> onYes) {
  return UIPopupManager::Instance().ShowYesNo(
      "QUIT_YESNO",
      [onYes = std::move(onYes)](int32_t, ui::UIWidget*) {
        if (onYes) onYes();
      },
      nullptr);
}

void GameFlowFrame::Shutdown() {
  flow_.Shutdown();
  UIPopupManager::Instance().Clear();
}

bool GameFlowFrame::ShowPopup(const std::string& name) {
  UIPopupManager& popups = UIPopupManager::Instance();
  if (!popups.FindPopup(name)) return false;
  popups.ShowPopup(name);
  return true;
}

bool GameFlowFrame::HidePopup(const std::string& name) {
  UIPopupManager& popups = UIPopupManager::Instance();
  if (!popups.FindPopup(name)) return false;
  popups.HidePopup(name);
  return true;
}

bool GameFlowFrame::ShowPrompt(const std::string& title, const std::string& text, const std::string& button) {
  return UIPopupManager::Instance().ShowPrompt(title, text, button, nullptr);
}

bool GameFlowFrame::GoState(const std::string& name) {
  if (!flow_.FindState(name)) return false;
  flow_.GoState(name, 0.0f);
  return true;
}

}  // namespace gameflow

// Screen transitions: an animated black shape that covers the screen (OUT), lets the flow switch
// states beneath it, and uncovers it again (IN); the manager of the running pair, the effect
// creators and the widgets whose click starts a transition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/lifetime/deferred_deleter.h"
#include "engine/ui/widgets/ui_widget.h"

struct ScreenVertex;

namespace gameflow {

class GameFlowManager;

// Called with the event number and the widget clicked.
using WidgetCallback = std::function<void(int32_t event, ui::UIWidget* widget)>;

class GameTransition {
 public:
  // Called once, when the transition is done.
  using Callback = std::function<void(GameTransition*)>;

  static constexpr float kDuration = 0.8f;
  static constexpr float kHold = 0.1f;

  explicit GameTransition(float seconds = kDuration);
  virtual ~GameTransition() = default;
  GameTransition(const GameTransition&) = delete;
  GameTransition& operator=(const GameTransition&) = delete;

  virtual void Render() {}
  virtual void Update(float dt);

  // Both the main and the hold time have run out.
  bool IsDone() const { return main.remaining < 0.0f && hold.remaining < 0.0f; }
  // The main counter's progress p, 0..1.
  float Progress() const { return main.GetProgress(); }
  // p for OUT, 1 - p for IN: how much of the screen is covered.
  float Directed() const { return in ? 1.0f - Progress() : Progress(); }
  // The colour as ARGB with that alpha.
  uint32_t Color(uint32_t alpha) const;

  uint8_t color[3] = {0, 0, 0};
  math::Counter main;
  math::Counter hold{kHold};
  Callback completion;
  std::string script;
  bool in = false;
};

// The 60 by 40 cell grid; the cells CellVisible picks are covered.
class GameTransitionGrid : public GameTransition {
 public:
  static constexpr int32_t kColumns = 60;
  static constexpr int32_t kRows = 40;
  // A batch is drawn once this many vertices are queued.
  static constexpr int32_t kFlushAt = 19994;

  void Render() override;
  virtual bool CellVisible(int32_t column, int32_t row) const;
};

class GameTransitionXWipe : public GameTransitionGrid {
 public:
  bool CellVisible(int32_t column, int32_t row) const override;
};

class GameTransitionCircle : public GameTransitionGrid {
 public:
  bool CellVisible(int32_t column, int32_t row) const override;
};

class GameTransitionRoll : public GameTransition {
 public:
  void Render() override;
};

class GameTransitionIris : public GameTransition {
 public:
  static constexpr int32_t kSegments = 32;
  void Render() override;
};

class GameTransitionFade : public GameTransition {
 public:
  using GameTransition::GameTransition;
  void Render() override;
};

class GameTransitionFadeWhite : public GameTransitionFade {
 public:
  GameTransitionFadeWhite() : GameTransitionFade(0.3f) {}
};

// A widget whose left-button release starts a transition to a state.
struct WidgetTransition {
  std::string stateName;
  std::string effectName;
  ui::WidgetHandle widget;
  WidgetCallback click;
  GameTransition::Callback completion;
};

// Transitions replaced while one of them runs its own code (a completion script that starts
// another) are kept until the manager's update has returned, so no object is deleted under its
// own member function.
class TransitionManager {
 public:
  using Creator = std::unique_ptr<GameTransition> (*)();
  struct TransitionCreator {
    Creator create = nullptr;
    std::string name;
  };

  // The flow whose GoState follows a finished OUT; null for none.
  explicit TransitionManager(GameFlowManager* flow = nullptr);
  ~TransitionManager();
  TransitionManager(const TransitionManager&) = delete;
  TransitionManager& operator=(const TransitionManager&) = delete;

  // False (with a warning) when the name is taken; the first creator stays.
  bool AddCreator(const std::string& name, Creator create);
  // Replaces any running pair with a new one of the effect (empty: a random one), without running
  // the old one's script or callback. The next state is stored even when no pair could be made.
  void Start(const std::string& effect, const std::string& nextState, const std::string& script,
             GameTransition::Callback completion = {});
  // False (with a warning) for an unknown effect name; no pair is made then.
  bool CreatePair(const std::string& effect);
  void Update(float dt);
  void Render();
  bool IsActive() const { return out_ || in_; }

  // False for a null widget or one that already has a record (the first binding stays).
  bool AddWidgetTransition(ui::UIWidget* widget, const std::string& stateName, const std::string& effectName,
                           WidgetCallback click, GameTransition::Callback completion);
  void OnWidgetClicked(int32_t event, ui::UIWidget* widget);
  const WidgetTransition* FindWidgetTransition(const ui::UIWidget* widget);

  GameTransition* Out() const { return out_.get(); }
  GameTransition* In() const { return in_.get(); }
  const std::string& NextState() const { return nextState_; }
  const num::NamedSet<TransitionCreator>& Creators() const { return creators_; }
  // Frees replaced transitions unless an update is under way.
  void FlushRetired();

  uint8_t color[3] = {0, 0, 0};

 private:
  void Retire(std::unique_ptr<GameTransition> transition);

  GameFlowManager* flow_;
  num::NamedSet<TransitionCreator> creators_{true, true};
  std::unique_ptr<GameTransition> out_;
  std::unique_ptr<GameTransition> in_;
  std::string nextState_;
  std::vector<std::unique_ptr<WidgetTransition>> widgets_;
  // Replaced transitions wait here: the one replaced may be the one whose update is running.
  util::DeferredDeleter retired_;
  int32_t updating_ = 0;
  // Widgets' handlers hold a weak reference: a manager that has gone is not called.
  std::shared_ptr<TransitionManager*> self_;
};

// Draws quads of pre-transformed vertices untextured as a triangle list.
void DrawUntextured(const ScreenVertex* vertices, int32_t count);

}  // namespace gameflow

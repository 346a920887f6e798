// The advisor: the character who talks to the player during a level. It keeps a queue of
// messages and shows the head in a popup that slides in from the right edge of the game area,
// stays for the message's time or until closed, and slides out again. Every text key it is asked
// to show is first tried as a tutorial step.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/base/math/math_counter.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/timer/ticker.h"
#include "engine/ui/widgets/ui_widget.h"

struct VDA_LEVEL_DATA;
class VDAAdvisor;
class VDAGlade;

// What the advisor needs of its island, so that it can run beside any island (and in tests).
class AdvisorHost {
 public:
  virtual ~AdvisorHost() = default;
  virtual const VDA_LEVEL_DATA* LevelRecord() const = 0;
  virtual bool IsSandbox() const = 0;
  virtual bool IsDragging() const = 0;
  // The heads-up display shows a modal panel or a popup.
  virtual bool HasOpenPopups() const = 0;
  virtual bool HasGoalManager() const = 0;
  // The advisor keys of the current goals that are incomplete and whose prerequisite is done.
  virtual std::vector<std::string> OpenGoalAdvisorKeys() const = 0;
  // The ResponseTeam of each building's running incident.
  virtual std::vector<std::string> RunningIncidentTeams() const = 0;
  virtual void QueueSound(int index) = 0;

  // What tutorial steps ask.
  virtual math::Vec2 CameraPosition() const = 0;
  virtual int32_t GetGold() const = 0;
  virtual void SetGold(int32_t gold) = 0;
  // The step's record in the current level's saved state.
  virtual int GetTutorialState(const std::string& tutorialId) const = 0;
  virtual void SetTutorialState(const std::string& tutorialId, int value) = 0;
  // The steps the tutorial was at when the island was last left (queued or on screen, not yet
  // finished): a resumed island goes on with them. Kept in the level's saved state as well.
  virtual bool IsTutorialPending(const std::string& tutorialId) const = 0;
  virtual void SetTutorialPending(const std::string& tutorialId, bool pending) = 0;
  // The running island the step kinds aim at and prepare, and the display's build option that
  // offers a building; null when the host has none, and the kinds then have no targets.
  virtual VDAGlade* Island() const = 0;
  virtual ui::UIWidget* FindOptionButton(const std::string& building) const = 0;
  virtual bool BuildingNeedsBlueprint(const std::string& building) const = 0;
};

enum AdvisorPopupState : int { kAdvisorClosed = 0, kAdvisorSlidingIn = 1, kAdvisorShown = 2, kAdvisorSlidingOut = 3 };

// Sound events of the game's sound catalogue.
constexpr int kSoundAdvisorOpen = 3;
constexpr int kSoundAdvisorClose = 4;

class VDAAdvisorMsg {
 public:
  explicit VDAAdvisorMsg(VDAAdvisor* advisor) : advisor(advisor) {}
  virtual ~VDAAdvisorMsg() = default;
  VDAAdvisorMsg(const VDAAdvisorMsg&) = delete;
  VDAAdvisorMsg& operator=(const VDAAdvisorMsg&) = delete;

  virtual bool IsPersistent() { return false; }
  virtual bool IsReady() { return true; }
  virtual bool CanFinish() { return true; }
  virtual bool IsTutorial() { return false; }
  virtual bool UseAltText() { return false; }
  virtual bool IsBlocking() { return false; }
  virtual void OnQueued() {}
  virtual void OnBecameHead() {}
  virtual void OnSlideIn() {}
  virtual void OnShow();
  virtual void OnHide() {}
  virtual void OnFinished() {}
  virtual bool OnCloseClicked() { return true; }
  // True while the start delay still runs.
  virtual bool TickDelay(float dt);
  // True once the message is done.
  virtual bool Tick(float dt);
  virtual void RenderWorldPointers() {}
  virtual void RenderWidgetPointers() {}
  // The arrows follow a widget that moved or a camera that scrolled; nothing else of the
  // message's aiming (camera moves, selections) runs again.
  virtual void AimWidgetPointers() {}
  virtual void AimWorldPointers() {}

  VDAAdvisor* advisor;
  std::string Title;
  std::string Key;
  std::string AltKey;
  std::string Portrait;
  float Elapsed = 0.0f;
  float Duration = 15.0f;
  float Delay = 0.0f;
  float DelayTotal = 0.0f;
  bool Important = false;
  bool Finished = false;
};

// The full-screen widget a pausing tutorial step shows so that a click anywhere ends it.
constexpr const char* kAdvisorClickScreen = "advisor_clickscreen";
// The popup that holds the advisor's head and message; shown from its slide in to its slide out.
constexpr const char* kAdvisorPopup = "advisor_bg";
// Hides the click screen and takes its click script away; nothing when there is none.
void HideAdvisorClickScreen();

class VDAAdvisor {
 public:
  // A tutorial step for the key, or null; the advisor asks under every key it is about to show.
  using StepFactory = std::unique_ptr<VDAAdvisorMsg> (*)(const std::string& key, VDAAdvisor* advisor);

  VDAAdvisor(AdvisorHost* host, bool newLevel);
  ~VDAAdvisor();
  VDAAdvisor(const VDAAdvisor&) = delete;
  VDAAdvisor& operator=(const VDAAdvisor&) = delete;

  void Update(float dt);
  bool IsCurrentBlocking();
  void RenderWorldPointers();
  void RenderOverlay();
  // The screen or the camera changed: the message on screen aims its arrows again.
  void OnScreenChanged();
  void UpdateWorldPointers();
  void Flush(bool all);
  // The island's "EndTutorial".
  void EndTutorial();
  void SetPanelBlocking(bool blockAll, float alpha);

  VDAAdvisorMsg* ShowMessage(const std::string& key, const std::string& title, bool priority, bool allowTutorial);
  VDAAdvisorMsg* QueueMessage(std::unique_ptr<VDAAdvisorMsg> message, bool priority);
  void PickRandomHint(bool priority, float delay);
  void OnGoalCompleted(const void* goal);
  void OnGoalLost(const void* goal);
  void ShowLevelIntro(std::unique_ptr<VDAAdvisorMsg> message);
  void ShowWelcomeBack(std::unique_ptr<VDAAdvisorMsg> message);
  void ShowStageIntro(int stage, std::unique_ptr<VDAAdvisorMsg> message);
  void Dismiss(bool force);
  void FinishCurrent(bool force);
  void ShowCurrent(bool force);
  void OnCloseClicked();

  VDAAdvisorMsg* GetMessage(int index) const;
  bool HasMessage(const std::string& key) const;
  bool IsBusy() const;
  size_t QueueSize() const { return queue_.size(); }
  AdvisorPopupState State() const { return state_; }
  float BlockFade() const { return blockFade_.value; }
  AdvisorHost* Host() const { return host_; }
  const VDA_LEVEL_DATA* Level() const { return level_; }
  ui::UIWidget* Popup() const { return ui::ResolveWidget(popup_); }
  ui::UIWidget* Panel() const { return ui::ResolveWidget(panel_); }
  std::string DefaultTitle() const;
  std::string DefaultPortrait() const;
  void FillPopup(VDAAdvisorMsg* message);

  static void SetStepFactory(StepFactory factory);
  // The saved island's tutorial state that tells its level intro has been shown.
  static constexpr const char* kIntroShownState = "intro shown";

 private:
  bool IntroShown() const;
  // Whether the message is the level's intro.
  bool IsIntro(const VDAAdvisorMsg* message) const;
  // The intro counts as shown once it has stood in full view and then gone (closed, run out or
  // pushed aside): an island left while it slid in, or the moment it stood, greets with it again.
  void NoteIntroGone(const VDAAdvisorMsg* message);
  std::unique_ptr<VDAAdvisorMsg> MakeMessage(const std::string& key, const std::string& title, bool allowTutorial);
  VDAAdvisorMsg* QueueImportant(std::unique_ptr<VDAAdvisorMsg> message);
  VDAAdvisorMsg* Head() const { return queue_.empty() ? nullptr : queue_.front().get(); }
  void PlacePopup(float x);
  // The message whose arrows may be on screen: sliding in or shown.
  VDAAdvisorMsg* AimedHead() const;
  // Messages taken out of the queue live here until the advisor's next safe point, so a message
  // that ends itself from inside one of its own operations is never freed under it.
  void FreeRemoved() { removed_.clear(); }

  AdvisorHost* host_;
  const VDA_LEVEL_DATA* level_ = nullptr;
  ui::WidgetHandle panel_;
  ui::WidgetHandle popup_;
  ui::WidgetHandle portrait_, title_, text_, textBox_, closeButton_;
  Ticker blockFade_;
  std::vector<std::unique_ptr<VDAAdvisorMsg>> queue_;
  std::vector<std::unique_ptr<VDAAdvisorMsg>> removed_;
  AdvisorPopupState state_ = kAdvisorClosed;
  // The head has stood in full view since it last slid in.
  bool headStood_ = false;
  math::Counter idleTimer_{30.0f};
  const void* lostGoal_ = nullptr;
  math::Counter lostGoalTimer_{10.0f};
  // The message whose OnFinished runs: it no longer counts as busy.
  const VDAAdvisorMsg* finishing_ = nullptr;
  int updateDepth_ = 0;
};

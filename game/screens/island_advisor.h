// The running island's advisor: made anew whenever a level starts or a saved one resumes, told
// of goals met and lost, and answering what the advisor and its tutorial steps ask of the island
// and its display.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/advisor.h"
#include "game/world/island_frame.h"

class VDAUI;

class GladeAdvisor : public IslandAdvisor, public AdvisorHost {
 public:
  // hud answers the display of the moment (null while there is none).
  GladeAdvisor(VDAGlade& island, std::function<VDAUI*()> hud);
  ~GladeAdvisor() override;

  // IslandAdvisor.
  bool IsBlocking() const override { return advisor_ && advisor_->IsCurrentBlocking(); }
  void Update(float dt) override;
  void FlushAndShowStageIntro(int32_t stage) override;
  void Start(bool newLevel) override;
  void OnGoalCompleted(const void* goal) override;
  void OnGoalLost(const void* goal) override;
  void RenderWorldPointers() override;
  void UpdateWorldPointers() override {
    if (advisor_) advisor_->UpdateWorldPointers();
  }
  void OnScreenChanged() override {
    if (advisor_) advisor_->OnScreenChanged();
  }
  void EndTutorial() override;
  void OnEditorStarted() override;
  void ShowGoalAdvice(const std::string& advisorKey) override;

  // Drawn over the display.
  void RenderOverlay();
  // The level is left: the advisor goes with it.
  void Stop();
  VDAAdvisor* Advisor() const { return advisor_.get(); }

  // AdvisorHost.
  const VDA_LEVEL_DATA* LevelRecord() const override;
  bool IsSandbox() const override;
  bool IsDragging() const override;
  bool HasOpenPopups() const override;
  bool HasGoalManager() const override;
  std::vector<std::string> OpenGoalAdvisorKeys() const override;
  std::vector<std::string> RunningIncidentTeams() const override;
  void QueueSound(int index) override;
  math::Vec2 CameraPosition() const override;
  int32_t GetGold() const override;
  void SetGold(int32_t gold) override;
  int GetTutorialState(const std::string& tutorialId) const override;
  void SetTutorialState(const std::string& tutorialId, int value) override;
  bool IsTutorialPending(const std::string& tutorialId) const override;
  void SetTutorialPending(const std::string& tutorialId, bool pending) override;
  VDAGlade* Island() const override { return &island_; }
  ui::UIWidget* FindOptionButton(const std::string& building) const override;
  bool BuildingNeedsBlueprint(const std::string& building) const override;

 private:
  VDAGlade& island_;
  std::function<VDAUI*()> hud_;
  std::unique_ptr<VDAAdvisor> advisor_;
};

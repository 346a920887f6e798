// The level as the screens hold it until the island itself takes over: the level's record, the
// HUD with its figures and the notices, over a clock of days. It reads the level table only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/hud.h"
#include "game/screens/island_view.h"
#include "game/screens/notices.h"

class PlainIsland : public IslandView, public HudSource, public NoticeHost {
 public:
  PlainIsland();
  ~PlainIsland() override;

  void CreateHud() override;
  void DestroyHud() override;
  bool Load(const std::string& levelName) override;
  void Update(float dt) override;
  void RenderInterface() override;
  void AddVisiblePanel(const std::string& name, const std::string& command, bool modal) override;
  void RemoveVisiblePanel(const std::string& name) override;
  void ClearVisiblePanels(bool runCommands) override;

  const VDA_LEVEL_DATA* LevelRecord() const override { return level_; }
  int32_t DayCount() const override { return days_; }
  int32_t PollutionFigure() const override { return 0; }
  int32_t LodgingCapacity() const override { return 0; }
  int32_t Population() const override { return 0; }
  float TimeOfDay() const override { return timeOfDay_; }
  int32_t GameSpeed() const override { return speed_; }
  void SetGameSpeed(int32_t speed) override { speed_ = speed; }

  VDAUI* Hud() const { return hud_.get(); }
  VDAEventManager& Notices() { return *notices_; }
  int32_t Gold() const { return gold_; }

 private:
  void RefreshHud();

  std::unique_ptr<VDAUI> hud_;
  std::unique_ptr<VDAEventManager> notices_;
  const VDA_LEVEL_DATA* level_ = nullptr;
  int32_t gold_ = 0;
  int32_t wood_ = 0;
  int32_t days_ = 0;
  float timeOfDay_ = 0.0f;
  int32_t speed_ = 2;
};

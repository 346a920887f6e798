// The application's answers to the game flow: window state, device reset, the debug queues and
// the current profile's name.
#pragma once

#include "engine/gameflow/flow_host.h"

class GameApp;

class AppFlowHost : public gameflow::FlowHost {
 public:
  explicit AppFlowHost(GameApp& app) : app_(app) {}
  bool IsInactive() const override;
  bool IsFullscreen() const override;
  bool IsActiveWindow() const override;
  bool IsAltDown() const override;
  void ResetDevice() override;
  void Sleep(int32_t milliseconds) override;
  void DrawDebugShapes() override;
  std::string CurrentProfileName() const override;

 private:
  GameApp& app_;
};

// The application's answers to the game flow: window state, device reset, the debug queues, the
// current profile's name, and the application's camera as the camera of the flow's screens.
#pragma once

#include "engine/gameflow/flow_host.h"

class GameApp;

namespace camera {
class AbstractCamera;
}

// The application's camera seen as a screen's camera. It asks the application for the camera at
// every call, so that it fails softly (no frame) once the camera has been deleted at shutdown.
class AppScreenCamera : public gameflow::ScreenCamera {
 public:
  explicit AppScreenCamera(GameApp& app) : app_(app) {}
  bool Begin(bool clear) override;
  void End() override;
  bool Present() override;
  void SetView(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up) override;
  void Update(float dt) override;
  // The camera behind it; null once the application has none.
  camera::AbstractCamera* Camera() const;

 private:
  GameApp& app_;
};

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
  // The UI manager gets the camera behind the application's screen camera; any other camera has
  // no view for it, and the UI manager gets none.
  void UseScreenCamera(gameflow::ScreenCamera* camera) override;

 private:
  GameApp& app_;
};

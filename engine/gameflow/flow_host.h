// What the game flow asks of the layers above it (window, application, debug drawing, profile), and
// the camera a screen brackets its frame with.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/base/math/math_vector.h"

namespace gameflow {

class ScreenCamera;

// Answers the application gives the flow; without a host the flow assumes no window and no
// application (nothing is rendered by the manager, activity is judged by time alone).
class FlowHost {
 public:
  virtual ~FlowHost() = default;
  // The window handler's flag set while the window is not the active window.
  virtual bool IsInactive() const = 0;
  virtual bool IsFullscreen() const = 0;
  // The window holds the input focus.
  virtual bool IsActiveWindow() const = 0;
  // Either Alt key held now.
  virtual bool IsAltDown() const = 0;
  // Asks the application to reset the graphics device.
  virtual void ResetDevice() = 0;
  virtual void Sleep(int32_t milliseconds) = 0;
  // Draws and empties the queued debug shapes.
  virtual void DrawDebugShapes() = 0;
  // The current profile's name; empty without one.
  virtual std::string CurrentProfileName() const = 0;
  // A screen entered with this camera: the UI manager's camera becomes the view behind it. Only
  // the application knows which view that is (none for a camera it did not make).
  virtual void UseScreenCamera(ScreenCamera* camera) = 0;
};

// Brackets one frame of a screen on the graphics device.
class ScreenCamera {
 public:
  virtual ~ScreenCamera() = default;
  // Begins the frame, sets the view and clears when asked; false when no frame can begin.
  virtual bool Begin(bool clear) = 0;
  virtual void End() = 0;
  // False when the frame could not be presented.
  virtual bool Present() = 0;
  virtual void SetView(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up) = 0;
  // Moves whatever the camera follows over time.
  virtual void Update(float dt) = 0;
};

// The plain camera of 2D screens: every draw is pre-transformed, so a frame is begin, clear,
// end and present on the current Graphics.
class GraphicsCamera : public ScreenCamera {
 public:
  bool Begin(bool clear) override;
  void End() override;
  bool Present() override;
  // A fixed view: nothing moves over time.
  void Update(float /*dt*/) override {}
  void SetView(const math::Vec3& eyePos, const math::Vec3& targetPos, const math::Vec3& upDir) override {
    eye = eyePos;
    target = targetPos;
    up = upDir;
  }

  uint32_t clearColor = 0xFF000000u;
  math::Vec3 eye{0.0f, 0.0f, -20.0f};
  math::Vec3 target{0.0f, 0.0f, 0.0f};
  math::Vec3 up{0.0f, 1.0f, 0.0f};
};

}  // namespace gameflow

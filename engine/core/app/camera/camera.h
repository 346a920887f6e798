// Cameras: bracket a frame on the graphics device with identity matrices and a clear colour.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/base/math/math_vector.h"

struct Viewport;

namespace camera {

class AbstractCamera;

// Moves a camera each frame; owned by the camera.
class CameraController {
 public:
  virtual ~CameraController() = default;
  virtual void Update(AbstractCamera& camera, float dt) = 0;
};

class AbstractCamera {
 public:
  AbstractCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fieldOfView, float aspect,
                 float nearPlane, float farPlane);
  virtual ~AbstractCamera();
  AbstractCamera(const AbstractCamera&) = delete;
  AbstractCamera& operator=(const AbstractCamera&) = delete;

  virtual bool Begin(bool clear) = 0;
  virtual bool End() = 0;
  virtual void Refresh();
  virtual void OnHook(int) {}
  virtual void Update(float dt);

  void SetView(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up);
  void SetProjection(float nearPlane, float farPlane, float fieldOfView, float aspect);
  void SetController(CameraController* controller);
  void SetViewport(const Viewport* viewport);  // copied; null removes it
  CameraController* Controller() const { return controller_.get(); }

  math::Matrix4 view;
  math::Vec3 eye, forward, up, right;
  math::Matrix4 projection;
  float fieldOfView = 0.0f, aspect = 1.0f, nearPlane = 0.0f, farPlane = 1.0f;
  math::Vec4 frustum[6];
  math::Matrix4 extra[4];
  uint32_t clearColor = 0xFF000000;
  int32_t viewportHeight = 1;
  int32_t viewportWidth = 1;

 protected:
  void RefreshMatrices();
  std::unique_ptr<Viewport> viewport_;
  std::unique_ptr<CameraController> controller_;
};

// Builds the six clip planes of a transform (row-major, row vectors).
void BuildFrustum(const math::Matrix4& m, bool normalise, bool negate, math::Vec4 planes[6]);

class FbCamera : public AbstractCamera {
 public:
  FbCamera(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up, float fieldOfView, float aspect,
           float nearPlane, float farPlane);
  bool Begin(bool clear) override;
  bool End() override;
  // False when the frame could not be presented.
  virtual bool Present();
};

}  // namespace camera

// Cameras: bracket a frame on the graphics device with identity matrices and a clear colour.
#include "engine/core/app/camera/camera.h"

#include <cmath>

#include "engine/core/base/log/log.h"
#include "engine/render/graphics.h"

namespace camera {
namespace {
// Operand order sets the sign: Cross(up, forward) with up (0,1,0) and forward (0,0,1) gives right
// as (1,0,0); swapping them would mirror the axes.
math::Vec3 Cross(const math::Vec3& a, const math::Vec3& b) {
  return math::Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
math::Vec3 Normalised(math::Vec3 v) {
  v.Normalize();
  return v;
}
}  // namespace

AbstractCamera::AbstractCamera(const math::Vec3& eyePos, const math::Vec3& target, const math::Vec3& upDir, float fov,
                               float asp, float nearP, float farP) {
  LOG_INIT("Camera created");
  for (math::Vec4& p : frustum) p = math::Vec4(0, 1, 0, 0);
  SetView(eyePos, target, upDir);
  SetProjection(nearP, farP, fov, asp);
  clearColor = 0xFF000000;
}

// Defined here because the header only forward-declares Viewport, and destroying viewport_ needs
// the full type.
AbstractCamera::~AbstractCamera() { LOG_COMMENT("Camera Destroyed"); }

void AbstractCamera::SetView(const math::Vec3& eyePos, const math::Vec3& target, const math::Vec3& upDir) {
  eye = eyePos;
  forward = Normalised(math::Vec3(target.x - eye.x, target.y - eye.y, target.z - eye.z));
  up = Normalised(upDir);
  // The given up need not be perpendicular to forward: right comes from it first, then up is
  // rebuilt from forward and right. It must not be parallel to forward, or the cross product is
  // zero and no right axis exists.
  right = Normalised(Cross(up, forward));
  up = Normalised(Cross(forward, right));
  RefreshMatrices();
}

// Takes the planes before the field of view and aspect, the reverse of the constructors. The
// values are only stored; the matrix stays identity.
void AbstractCamera::SetProjection(float nearP, float farP, float fov, float asp) {
  projection.SetIdentity();
  nearPlane = nearP;
  farPlane = farP;
  fieldOfView = fov;
  aspect = asp;
  RefreshMatrices();
}

// Passes the public fields back through the setters, so axes edited directly become perpendicular
// unit vectors again.
void AbstractCamera::Refresh() {
  SetView(eye, math::Vec3(eye.x + forward.x, eye.y + forward.y, eye.z + forward.z), up);
  SetProjection(nearPlane, farPlane, fieldOfView, aspect);
}

// Takes ownership and deletes the previous controller, so a controller must not replace itself
// from inside its own Update.
void AbstractCamera::SetController(CameraController* controller) { controller_.reset(controller); }

void AbstractCamera::SetViewport(const Viewport* viewport) {
  viewport_.reset(viewport ? new Viewport(*viewport) : nullptr);
}

void AbstractCamera::Update(float dt) {
  if (controller_) controller_->Update(*this, dt);
}

// The view and projection stay identity: every draw is pre-transformed.
void AbstractCamera::RefreshMatrices() {
  for (math::Matrix4& m : extra) m.SetIdentity();
  BuildFrustum(math::Matrix4::Identity(), false, true, frustum);
}

// With row vectors each clip coordinate is the dot product with a column, so c3 + c0 means x >=
// -w. Depth runs from 0 to w, hence c2 alone for plane 4. Points inside give positive values, or
// negative ones with negate: identity's plane 0 is (1,0,0,1), negated (-1,0,0,-1).
void BuildFrustum(const math::Matrix4& matrix, bool normalise, bool negate, math::Vec4 planes[6]) {
  const float* m = matrix.m;
  auto col = [&](int c) { return math::Vec4(m[c], m[4 + c], m[8 + c], m[12 + c]); };
  const math::Vec4 c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
  planes[0] = c3 + c0;
  planes[1] = c3 - c0;
  planes[2] = c3 - c1;
  planes[3] = c3 + c1;
  planes[4] = c2;
  planes[5] = c3 - c2;
  for (int i = 0; i < 6; ++i) {
    math::Vec4& p = planes[i];
    if (normalise) {
      const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0.0f) p = p * (1.0f / len);
    }
    if (negate) p = p * -1.0f;
  }
}

FbCamera::FbCamera(const math::Vec3& eyePos, const math::Vec3& target, const math::Vec3& upDir, float fov, float asp,
                   float nearP, float farP)
    : AbstractCamera(eyePos, target, upDir, fov, asp, nearP, farP) {
  if (Graphics* g = GetGraphics()) {
    viewportWidth = g->ScreenWidth();
    viewportHeight = g->ScreenHeight();
  }
  // The screen's own ratio replaces asp, which is used only when the height is 0.
  const float a = viewportHeight != 0 ? static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight) : asp;
  SetProjection(nearP, farP, fov, a);
}

bool FbCamera::Begin(bool clear) {
  Graphics* g = GetGraphics();
  // On failure no state has been touched.
  if (!g || !g->BeginFrame()) return false;
  g->SetTransform(kTransformView, view.m);
  g->SetTransform(kTransformProjection, projection.m);
  if (viewport_) g->SetViewport(*viewport_);
  g->Clear(clearColor, 1.0f, 0, clear ? 7u : 0u);
  return true;
}

bool FbCamera::End() {
  if (Graphics* g = GetGraphics()) g->EndFrame();
  return true;
}

bool FbCamera::Present() {
  Graphics* g = GetGraphics();
  return g && g->Present();
}

}  // namespace camera

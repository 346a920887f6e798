// The application's answers to the game flow, and its camera as the screens' camera.
#include "engine/core/app/app_flow_host.h"

#include "engine/core/app/game_app.h"
#include "engine/core/app/camera/camera.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/core/services/input/input.h"
#include "engine/core/app/profile/game_rms.h"
#include "engine/core/app/window/window_handler.h"
#include "engine/core/services/input/key_codes.h"
#include "engine/ui/manager/ui_manager.h"
#include "platform/sdl/system.h"

// Without a window handler this and the two queries below all answer false, so the window is then
// neither inactive nor active. The two states are separate flags of the handler, not opposites of
// each other.
bool AppFlowHost::IsInactive() const { return app_.GetHandler() && app_.GetHandler()->inactive; }

bool AppFlowHost::IsFullscreen() const { return app_.GetHandler() && app_.GetHandler()->fullscreen; }

bool AppFlowHost::IsActiveWindow() const { return app_.GetHandler() && app_.GetHandler()->active; }

bool AppFlowHost::IsAltDown() const {
  return input::IsKeyDown(input::key::LMenu) || input::IsKeyDown(input::key::RMenu);
}

void AppFlowHost::ResetDevice() { app_.ResetDevice(); }

void AppFlowHost::Sleep(int32_t milliseconds) {
  // Zero and negative times return at once; -1 cast to unsigned would sleep for about 49 days.
  if (milliseconds > 0) platform::Sleep(static_cast<unsigned int>(milliseconds));
}

void AppFlowHost::DrawDebugShapes() { dd::DebugDraw::Instance().DrawScreen(); }

std::string AppFlowHost::CurrentProfileName() const {
  const GameRMS* rms = app_.GetRMS();
  // Having no profile store and having no valid profile both give an empty name.
  return rms && rms->ProfileValid() ? rms->GetName() : std::string();
}

void AppFlowHost::UseScreenCamera(gameflow::ScreenCamera* screenCamera) {
  // The cast also gives null for a null argument. The camera pointer is taken once, at this call,
  // so the UI manager does not follow a later change of the application's camera; this has to be
  // called again for that.
  auto* appCamera = dynamic_cast<AppScreenCamera*>(screenCamera);
  ui::GetUIMan().camera = appCamera ? appCamera->Camera() : nullptr;
}

camera::AbstractCamera* AppScreenCamera::Camera() const { return app_.GetCamera(); }

bool AppScreenCamera::Begin(bool clear) {
  camera::FbCamera* c = app_.GetCamera();
  // False means no frame was begun, either because there is no camera or because the camera itself
  // refused.
  return c && c->Begin(clear);
}

void AppScreenCamera::End() {
  // With no camera there is nothing to end, so the call is simply ignored, as in SetView and
  // Update.
  if (camera::FbCamera* c = app_.GetCamera()) c->End();
}

bool AppScreenCamera::Present() {
  camera::FbCamera* c = app_.GetCamera();
  return c && c->Present();
}

void AppScreenCamera::SetView(const math::Vec3& eye, const math::Vec3& target, const math::Vec3& up) {
  if (camera::FbCamera* c = app_.GetCamera()) c->SetView(eye, target, up);
}

void AppScreenCamera::Update(float dt) {
  if (camera::FbCamera* c = app_.GetCamera()) c->Update(dt);
}

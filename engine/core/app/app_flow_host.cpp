// The application's answers to the game flow.
#include "engine/core/app/app_flow_host.h"

#include "engine/core/app/game_app.h"
#include "engine/core/debug_draw/debug_draw.h"
#include "engine/core/input/input.h"
#include "engine/core/profile/game_rms.h"
#include "engine/core/window/window_handler.h"
#include "platform/sdl/system.h"

namespace {
constexpr int kKeyLeftAlt = 164;
constexpr int kKeyRightAlt = 165;
}  // namespace

bool AppFlowHost::IsInactive() const { return app_.GetHandler() && app_.GetHandler()->inactive; }

bool AppFlowHost::IsFullscreen() const { return app_.GetHandler() && app_.GetHandler()->fullscreen; }

bool AppFlowHost::IsActiveWindow() const { return app_.GetHandler() && app_.GetHandler()->active; }

bool AppFlowHost::IsAltDown() const { return input::IsKeyDown(kKeyLeftAlt) || input::IsKeyDown(kKeyRightAlt); }

void AppFlowHost::ResetDevice() { app_.ResetDevice(); }

void AppFlowHost::Sleep(int32_t milliseconds) {
  if (milliseconds > 0) platform::Sleep(static_cast<unsigned int>(milliseconds));
}

void AppFlowHost::DrawDebugShapes() { dd::DebugDraw::Instance().DrawScreen(); }

std::string AppFlowHost::CurrentProfileName() const {
  const GameRMS* rms = app_.GetRMS();
  return rms && rms->ProfileValid() ? rms->GetName() : std::string();
}

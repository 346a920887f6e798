// The renderer as the window and the frame see it: the GL graphics made on the game's window.
#include "engine/core/app/render_service.h"

#include "engine/core/app/window/window_handler.h"
#include "engine/core/app/basic_frame.h"
#include "engine/render/gl/gl_graphics.h"

namespace {
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
}  // namespace

bool RenderService::InitGraphics(WindowHandler& handler) {
  // An existing graphics object is reused, so a repeated call does not make a second one.
  if (!GetGlGraphics()) CreateGraphics();
  GlGraphics* g = GetGlGraphics();
  if (!g) return false;
  g->SetDeviceWindow(handler.GetNativeWindow());
  g->Display().gameWidth = kGameWidth;
  g->Display().gameHeight = kGameHeight;
  // CreateDevice runs only if Init succeeded. Either failure deletes the graphics object, so no
  // half-made renderer is left behind.
  if (!g->Init() || !g->CreateDevice(kGameWidth, kGameHeight, handler.fullscreen, false)) {
    DestroyGraphics();
    return false;
  }
  return true;
}

void RenderService::OnDeviceLost() {
  if (Graphics* g = GetGraphics()) g->OnDeviceLost();
}

bool RenderService::ResetDevice(int backBufferWidth, int backBufferHeight, bool windowed) {
  Graphics* g = GetGraphics();
  // The flag is turned round for Graphics: a full-screen handler passes windowed false, which
  // arrives as true. Without graphics the result is false, and WindowHandler::ResetDevice then
  // skips its listeners' OnDeviceReset.
  return g && g->ResetDevice(backBufferWidth, backBufferHeight, !windowed);
}

bool RenderService::RenderFrame() { return RenderBasicFrame(); }

void RenderService::Shutdown() { DestroyGraphics(); }

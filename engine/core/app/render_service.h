// The renderer as the window and the frame see it: the GL graphics made on the game's window.
#pragma once

#include "engine/core/base/frame/frame_services.h"

class RenderService : public GraphicsService {
 public:
  // Creates the graphics object and its device on the handler's window, with
  // the 1024 x 768 game area scaled into the window.
  bool InitGraphics(WindowHandler& handler) override;
  void OnDeviceLost() override;
  bool ResetDevice(int backBufferWidth, int backBufferHeight, bool windowed) override;
  bool RenderFrame() override;
  // Deletes the graphics object; the device goes with it.
  void Shutdown() override;
};

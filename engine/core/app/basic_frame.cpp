// One whole frame for the main loop before screens draw: clear, debug-draw and print queues, present.
#include "engine/core/app/basic_frame.h"

#include "engine/core/services/console/console.h"
#include "engine/core/app/debug_draw/debug_draw.h"
#include "engine/render/font/font_manager.h"
#include "engine/render/graphics.h"

bool RenderBasicFrame(uint32_t clearColor) {
  Graphics* g = GetGraphics();
  if (!g || !g->BeginFrame()) return false;
  g->Clear(clearColor, 1.0f, 0, 1);
  g->SetDefaultStates();
  dd::DebugDraw::Instance().DrawScreen();
  FontManager::Instance().DrawPrints();
  if (console::Console* console = console::Console::Active()) console->Render();
  g->EndFrame();
  g->Present();
  return true;
}

// One whole frame for the main loop before screens draw: clear, debug-draw and print queues, present.
#pragma once

#include <cstdint>

// Begins a frame on GetGraphics(), clears it to the colour, draws and empties the debug-draw
// and debug-print queues, draws the open console, ends and presents the frame. False (nothing
// drawn) when no frame could begin.
bool RenderBasicFrame(uint32_t clearColor = 0xFF000000);

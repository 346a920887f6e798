// Storage of the frame's service pointers.
#include "engine/core/services/frame_services.h"

GraphicsService* FrameServices::graphics = nullptr;
AudioService* FrameServices::audio = nullptr;
GameFlowService* FrameServices::gameFlow = nullptr;
ConsoleService* FrameServices::console = nullptr;

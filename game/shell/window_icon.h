// The game's window icon, an image of the content.
#pragma once

#include <string>

#include "engine/core/app/window/window_handler.h"

// The image file read through the file system (archive or disk) as ARGB pixels; an empty icon
// when the file is missing (quietly: the archive may not be mounted yet), cannot be decoded or is
// larger than a window icon may be (logged).
WindowHandler::Icon ReadWindowIcon(const std::string& file);

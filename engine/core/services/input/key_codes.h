// The engine's key codes: Windows virtual-key values, as scripts bind keys and as the keyboard
// manager and every keyboard listener receive them. Code that handles keys names them here,
// never by bare number.
#pragma once

#include "platform/sdl/virtual_keys.h"

namespace input {
namespace key = platform::vk;
}  // namespace input

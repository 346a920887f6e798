// SDL keys to the engine's virtual-key codes and back.
#pragma once

#include <vector>

#include "platform/sdl/virtual_keys.h"

namespace platform {

// The virtual key of an SDL key event, as a Win32 key message would carry it:
// modifiers come as the generic Shift/Ctrl/Alt codes, keypad keys follow Num Lock,
// letters follow the keyboard layout. scancode and keycode are SDL's values.
// Returns vk::None for keys that have no virtual key.
int VkFromSdl(int scancode, int keycode, bool numLock);

// Every SDL scancode that produces the virtual key (the generic modifier codes and
// the keys the keypad shares give several). Empty for codes no key produces.
std::vector<int> SdlScancodesFromVk(int vk);

// The SDL keycode a key producing the virtual key carries (0 when none).
int SdlKeycodeFromVk(int vk);

// True while a key producing the virtual key is held, by SDL's keyboard state.
bool IsVkDown(int vk);

// Held modifiers, by SDL's modifier state (either side).
bool IsCtrlHeld();
bool IsShiftHeld();

}  // namespace platform

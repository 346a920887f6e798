// Windows virtual-key codes are the engine's key space; this maps SDL keys to them and back.
#pragma once

#include <vector>

namespace platform {

// Virtual-key codes that scripts and engine code bind by number.
namespace vk {
enum : int {
  None = 0,
  Back = 0x08,
  Tab = 0x09,
  Clear = 0x0C,
  Return = 0x0D,
  Shift = 0x10,
  Control = 0x11,
  Menu = 0x12,
  Pause = 0x13,
  Capital = 0x14,
  Escape = 0x1B,
  Space = 0x20,
  Prior = 0x21,
  Next = 0x22,
  End = 0x23,
  Home = 0x24,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  Select = 0x29,
  Print = 0x2A,
  Execute = 0x2B,
  Snapshot = 0x2C,
  Insert = 0x2D,
  Delete = 0x2E,
  Help = 0x2F,
  Key0 = 0x30,
  Key9 = 0x39,
  KeyA = 0x41,
  KeyZ = 0x5A,
  LWin = 0x5B,
  RWin = 0x5C,
  Apps = 0x5D,
  Sleep = 0x5F,
  Numpad0 = 0x60,
  Numpad9 = 0x69,
  Multiply = 0x6A,
  Add = 0x6B,
  Separator = 0x6C,
  Subtract = 0x6D,
  Decimal = 0x6E,
  Divide = 0x6F,
  F1 = 0x70,
  F10 = 0x79,
  F11 = 0x7A,
  F12 = 0x7B,
  F24 = 0x87,
  NumLock = 0x90,
  Scroll = 0x91,
  LShift = 0xA0,
  RShift = 0xA1,
  LControl = 0xA2,
  RControl = 0xA3,
  LMenu = 0xA4,
  RMenu = 0xA5,
  BrowserBack = 0xA6,
  BrowserForward = 0xA7,
  BrowserRefresh = 0xA8,
  BrowserStop = 0xA9,
  BrowserSearch = 0xAA,
  BrowserFavorites = 0xAB,
  BrowserHome = 0xAC,
  VolumeMute = 0xAD,
  VolumeDown = 0xAE,
  VolumeUp = 0xAF,
  MediaNext = 0xB0,
  MediaPrev = 0xB1,
  MediaStop = 0xB2,
  MediaPlayPause = 0xB3,
  LaunchMail = 0xB4,
  LaunchMediaSelect = 0xB5,
  LaunchApp1 = 0xB6,
  LaunchApp2 = 0xB7,
  Oem1 = 0xBA,
  OemPlus = 0xBB,
  OemComma = 0xBC,
  OemMinus = 0xBD,
  OemPeriod = 0xBE,
  Oem2 = 0xBF,
  Oem3 = 0xC0,
  Oem4 = 0xDB,
  Oem5 = 0xDC,
  Oem6 = 0xDD,
  Oem7 = 0xDE,
  Oem102 = 0xE2,
};
}  // namespace vk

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

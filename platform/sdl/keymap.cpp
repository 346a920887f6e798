// SDL scancode/keycode <-> Windows virtual-key tables.
#include "platform/sdl/keymap.h"

#include <SDL.h>

namespace platform {
namespace {

// Translates between SDL keys and Windows virtual-key codes. VkFromSdl holds the forward rules,
// trying the letter, the keypad table, the fixed table and the US letter position in that order.
// The reverse has no table of its own: SdlScancodesFromVk runs VkFromSdl over the scancodes and
// keeps those that match, so a change to the forward rules changes both directions. One-sided
// modifiers are the exception, as VkFromSdl gives only the generic codes; they are looked up in
// kSided. Results depend on SDL's current keyboard layout.
struct Pair {
  SDL_Scancode scancode;
  int vk;
};

// Keys whose virtual key does not depend on the layout or on Num Lock.
constexpr Pair kFixed[] = {
    {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},
    {SDL_SCANCODE_3, '3'},
    {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},
    {SDL_SCANCODE_6, '6'},
    {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'},
    {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Back},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_MINUS, vk::OemMinus},
    {SDL_SCANCODE_EQUALS, vk::OemPlus},
    {SDL_SCANCODE_LEFTBRACKET, vk::Oem4},
    {SDL_SCANCODE_RIGHTBRACKET, vk::Oem6},
    {SDL_SCANCODE_BACKSLASH, vk::Oem5},
    {SDL_SCANCODE_NONUSHASH, vk::Oem5},
    {SDL_SCANCODE_SEMICOLON, vk::Oem1},
    {SDL_SCANCODE_APOSTROPHE, vk::Oem7},
    {SDL_SCANCODE_GRAVE, vk::Oem3},
    {SDL_SCANCODE_COMMA, vk::OemComma},
    {SDL_SCANCODE_PERIOD, vk::OemPeriod},
    {SDL_SCANCODE_SLASH, vk::Oem2},
    {SDL_SCANCODE_NONUSBACKSLASH, vk::Oem102},
    {SDL_SCANCODE_CAPSLOCK, vk::Capital},
    {SDL_SCANCODE_F1, 0x70},
    {SDL_SCANCODE_F2, 0x71},
    {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74},
    {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76},
    {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79},
    {SDL_SCANCODE_F11, 0x7A},
    {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C},
    {SDL_SCANCODE_F14, 0x7D},
    {SDL_SCANCODE_F15, 0x7E},
    {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80},
    {SDL_SCANCODE_F18, 0x81},
    {SDL_SCANCODE_F19, 0x82},
    {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84},
    {SDL_SCANCODE_F22, 0x85},
    {SDL_SCANCODE_F23, 0x86},
    {SDL_SCANCODE_F24, 0x87},
    {SDL_SCANCODE_PRINTSCREEN, vk::Snapshot},
    {SDL_SCANCODE_SCROLLLOCK, vk::Scroll},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_PAGEUP, vk::Prior},
    {SDL_SCANCODE_DELETE, vk::Delete},
    {SDL_SCANCODE_END, vk::End},
    {SDL_SCANCODE_PAGEDOWN, vk::Next},
    {SDL_SCANCODE_RIGHT, vk::Right},
    {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_DOWN, vk::Down},
    {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},
    {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_KP_COMMA, vk::Separator},
    {SDL_SCANCODE_APPLICATION, vk::Apps},
    {SDL_SCANCODE_MENU, vk::Apps},
    {SDL_SCANCODE_EXECUTE, vk::Execute},
    {SDL_SCANCODE_HELP, vk::Help},
    {SDL_SCANCODE_SELECT, vk::Select},
    {SDL_SCANCODE_CLEAR, vk::Clear},
    {SDL_SCANCODE_SLEEP, vk::Sleep},
    {SDL_SCANCODE_LCTRL, vk::Control},
    {SDL_SCANCODE_RCTRL, vk::Control},
    {SDL_SCANCODE_LSHIFT, vk::Shift},
    {SDL_SCANCODE_RSHIFT, vk::Shift},
    {SDL_SCANCODE_LALT, vk::Menu},
    {SDL_SCANCODE_RALT, vk::Menu},
    {SDL_SCANCODE_LGUI, vk::LWin},
    {SDL_SCANCODE_RGUI, vk::RWin},
    {SDL_SCANCODE_MUTE, vk::VolumeMute},
    {SDL_SCANCODE_VOLUMEUP, vk::VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, vk::VolumeDown},
    {SDL_SCANCODE_AUDIONEXT, vk::MediaNext},
    {SDL_SCANCODE_AUDIOPREV, vk::MediaPrev},
    {SDL_SCANCODE_AUDIOSTOP, vk::MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, vk::MediaPlayPause},
    {SDL_SCANCODE_MAIL, vk::LaunchMail},
    {SDL_SCANCODE_MEDIASELECT, vk::LaunchMediaSelect},
    {SDL_SCANCODE_COMPUTER, vk::LaunchApp1},
    {SDL_SCANCODE_CALCULATOR, vk::LaunchApp2},
    {SDL_SCANCODE_AC_SEARCH, vk::BrowserSearch},
    {SDL_SCANCODE_AC_HOME, vk::BrowserHome},
    {SDL_SCANCODE_AC_BACK, vk::BrowserBack},
    {SDL_SCANCODE_AC_FORWARD, vk::BrowserForward},
    {SDL_SCANCODE_AC_STOP, vk::BrowserStop},
    {SDL_SCANCODE_AC_REFRESH, vk::BrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, vk::BrowserFavorites},
};

// Keypad keys: with Num Lock on they are digits, off they navigate (as on Windows).
struct KeypadPair {
  SDL_Scancode scancode;
  int numLockOn;
  int numLockOff;
};
// These scancodes must stay out of kFixed, which takes no account of Num Lock. Keypad operators
// and Enter are there because they mean the same in both states.
constexpr KeypadPair kKeypad[] = {
    {SDL_SCANCODE_KP_0, vk::Numpad0, vk::Insert},      {SDL_SCANCODE_KP_1, vk::Numpad0 + 1, vk::End},
    {SDL_SCANCODE_KP_2, vk::Numpad0 + 2, vk::Down},    {SDL_SCANCODE_KP_3, vk::Numpad0 + 3, vk::Next},
    {SDL_SCANCODE_KP_4, vk::Numpad0 + 4, vk::Left},    {SDL_SCANCODE_KP_5, vk::Numpad0 + 5, vk::Clear},
    {SDL_SCANCODE_KP_6, vk::Numpad0 + 6, vk::Right},   {SDL_SCANCODE_KP_7, vk::Numpad0 + 7, vk::Home},
    {SDL_SCANCODE_KP_8, vk::Numpad0 + 8, vk::Up},      {SDL_SCANCODE_KP_9, vk::Numpad0 + 9, vk::Prior},
    {SDL_SCANCODE_KP_PERIOD, vk::Decimal, vk::Delete},
};

// The one-sided modifier codes, which no key message carries but key-state queries accept.
constexpr Pair kSided[] = {
    {SDL_SCANCODE_LSHIFT, vk::LShift},  {SDL_SCANCODE_RSHIFT, vk::RShift}, {SDL_SCANCODE_LCTRL, vk::LControl},
    {SDL_SCANCODE_RCTRL, vk::RControl}, {SDL_SCANCODE_LALT, vk::LMenu},    {SDL_SCANCODE_RALT, vk::RMenu},
};

}  // namespace

int VkFromSdl(int scancode, int keycode, bool numLock) {
  // The letter comes first because layouts move letters, even onto punctuation keys. On a French
  // layout the key at the US Q position carries 'a' and gives 'A', and the one at the US semicolon
  // position carries 'm' and gives 'M', not Oem1.
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  for (const KeypadPair& k : kKeypad)
    if (k.scancode == scancode) return numLock ? k.numLockOn : k.numLockOff;
  for (const Pair& p : kFixed)
    if (p.scancode == scancode) return p.vk;
  // Letter positions whose layout gives no letter keep their US meaning.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  return vk::None;
}

// Returns scancodes in ascending order for scanned codes; SdlKeycodeFromVk and PushKey rely on
// this when they take the first.
std::vector<int> SdlScancodesFromVk(int vkCode) {
  std::vector<int> out;
  // Without this, None would match every scancode that has no virtual key.
  if (vkCode <= vk::None) return out;
  for (const Pair& p : kSided)
    if (p.vk == vkCode) out.push_back(p.scancode);
  // The scan below cannot find one-sided codes, so a match here is the full answer.
  if (!out.empty()) return out;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const int key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    // Tries both Num Lock states, so keypad keys are found under either meaning: Home gives its
    // own key (74) and keypad 7 (95). The single condition adds a scancode once even if both
    // states match.
    if (VkFromSdl(sc, key, true) == vkCode || VkFromSdl(sc, key, false) == vkCode) out.push_back(sc);
  }
  return out;
}

int SdlKeycodeFromVk(int vkCode) {
  const std::vector<int> scancodes = SdlScancodesFromVk(vkCode);
  if (scancodes.empty()) return 0;
  // Where several keys fit, the lowest scancode decides: Return gives the main key's keycode, not
  // that of keypad Enter.
  return SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancodes.front()));
}

// Works from the held keys towards the code instead of calling SdlScancodesFromVk, so only keys
// that are down need translating.
bool IsVkDown(int vkCode) {
  int count = 0;
  // The array belongs to SDL and must not be freed. It changes only as SDL processes events, so
  // the answer is as fresh as the last pump.
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state || vkCode <= vk::None) return false;
  for (const Pair& p : kSided)
    if (p.vk == vkCode) return p.scancode < count && state[p.scancode];
  // Uses the present Num Lock state, so a held keypad 7 counts as either Numpad7 or Home, never
  // both.
  const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
  for (int sc = 0; sc < count; ++sc) {
    if (!state[sc]) continue;
    if (VkFromSdl(sc, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)), numLock) == vkCode) return true;
  }
  return false;
}

// Reads SDL's modifier flags, not the key array that IsVkDown uses, so a change made through
// SDL_SetModState shows here too.
bool IsCtrlHeld() { return (SDL_GetModState() & KMOD_CTRL) != 0; }
bool IsShiftHeld() { return (SDL_GetModState() & KMOD_SHIFT) != 0; }

}  // namespace platform

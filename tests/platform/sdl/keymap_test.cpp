// The SDL <-> virtual-key tables: layout letters, fixed keys, Num Lock on the keypad, and the way back.
#include "platform/sdl/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace platform;

// The expected codes are written in decimal or hex, so 114 is the same as 0x72, F3. Num Lock
// matters only for keypad keys, and 0 means that the key has no virtual key.
TEST(KeyMap, SdlKeysGiveWin32VirtualKeys) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    bool numLock;
    int vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, false, 'A'},
      {SDL_SCANCODE_Q, SDLK_a, false, 'A'},  // AZERTY: the letter wins over the position
      {SDL_SCANCODE_Z, SDLK_z, false, 'Z'},
      {SDL_SCANCODE_SEMICOLON, SDLK_m, false, 'M'},
      {SDL_SCANCODE_M, SDLK_COMMA, false, 'M'},      // a letter position without a letter keeps its US name
      {SDL_SCANCODE_1, SDLK_AMPERSAND, false, '1'},  // the number row is fixed
      {SDL_SCANCODE_0, SDLK_0, false, '0'},
      {SDL_SCANCODE_F1, SDLK_F1, false, 0x70},
      {SDL_SCANCODE_F3, SDLK_F3, false, 114},
      {SDL_SCANCODE_F10, SDLK_F10, false, 0x79},
      {SDL_SCANCODE_F11, SDLK_F11, false, 122},
      {SDL_SCANCODE_F12, SDLK_F12, false, 0x7B},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 27},
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 8},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, false, 13},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true, 13},
      {SDL_SCANCODE_UP, SDLK_UP, false, 38},
      {SDL_SCANCODE_DOWN, SDLK_DOWN, false, 40},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, false, 37},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, 39},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, false, 45},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, false, 46},
      {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, 0x21},
      {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, 0x10},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, 0x10},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, 0x11},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 0x11},
      {SDL_SCANCODE_LALT, SDLK_LALT, false, 0x12},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, true, 0x67},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, false, 0x24},  // Home with Num Lock off
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 0x6E},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, false, 0x2E},
      {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, 0x6B},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 0x6F},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 32},
      {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, 0xC0},
      {SDL_SCANCODE_MINUS, SDLK_MINUS, false, 0xBD},
      {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, false, 0xE2},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0},
      {SDL_SCANCODE_KP_EQUALSAS400, SDLK_KP_EQUALSAS400, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    EXPECT_EQ(VkFromSdl(c.scancode, c.keycode, c.numLock), c.vk);
  }
}

TEST(KeyMap, EveryMappedVirtualKeyMapsBack) {
  // SDL_GetKeyFromScancode reads the keyboard layout, which SDL sets up along with its video
  // subsystem.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  int mapped = 0;
  for (int code = 1; code < 256; ++code) {
    const std::vector<int> scancodes = SdlScancodesFromVk(code);
    for (int sc : scancodes) {
      const int key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
      // One keypad key stands for two codes: KP_7 gives 0x67 with Num Lock on and 0x24 with it
      // off. Either answer counts as a way back.
      const int a = VkFromSdl(sc, key, true), b = VkFromSdl(sc, key, false);
      // 0xA0 to 0xA5 are the left and right Shift, Ctrl and Alt. The way from SDL gives the common
      // codes 0x10 to 0x12 for them, so these six cannot come back as themselves.
      const bool sided = code >= 0xA0 && code <= 0xA5;
      EXPECT_TRUE(a == code || b == code || sided) << "vk " << code << " scancode " << sc;
    }
    // Counts virtual keys, not scancodes, so a key with two scancodes adds one.
    if (!scancodes.empty()) ++mapped;
  }
  // Letters, digits, F1-F24, keypad, navigation, modifiers, OEM and media keys.
  EXPECT_GE(mapped, 120);
  // The loop above passes over a code with no scancodes without failing, so the keys that must be
  // mapped are named here.
  for (int code : {8, 13, 27, 38, 40, 45, 114, 122, int('A'), int('Z'), int('0'), int('9'), 0x10, 0x11, 0x12, 0xA0,
                   0xA3, 0x60, 0x69})
    EXPECT_FALSE(SdlScancodesFromVk(code).empty()) << code;
  // Zero, a negative code and a code without a key all give an empty list.
  EXPECT_TRUE(SdlScancodesFromVk(0).empty());
  EXPECT_TRUE(SdlScancodesFromVk(-5).empty());
  EXPECT_TRUE(SdlScancodesFromVk(0x07).empty());
  // The common Shift code must list both keys, or asking whether Shift is down could miss one
  // side.
  const auto shift = SdlScancodesFromVk(0x10);
  EXPECT_NE(std::find(shift.begin(), shift.end(), SDL_SCANCODE_LSHIFT), shift.end());
  EXPECT_NE(std::find(shift.begin(), shift.end(), SDL_SCANCODE_RSHIFT), shift.end());
  EXPECT_EQ(SdlKeycodeFromVk('Q'), SDLK_q);
  EXPECT_EQ(SdlKeycodeFromVk(0x7A), SDLK_F11);
  // No key is held in this test, and a code below the range must answer false like any other key
  // that is up.
  EXPECT_FALSE(IsVkDown('A'));
  EXPECT_FALSE(IsVkDown(-1));
  // Pairs with the SDL_InitSubSystem call at the top, as SDL counts the starts of each subsystem.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

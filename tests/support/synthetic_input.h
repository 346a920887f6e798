// Test helper: keys, typed text and mouse clicks sent through the engine's input
// managers, as the window handler would send them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/services/input/input.h"
#include "engine/core/base/math/math_vector.h"
#include "engine/core/base/text/text_util.h"

namespace testing_support {

// A key pressed and released (virtual-key code).
inline void PressKey(int code) {
  input::KeyboardManager& kb = input::KeyboardManager::Instance();
  kb.OnKeyDown(code);
  kb.OnKeyUp(code);
}

// A key pressed while a modifier (Shift 16, Ctrl 17) is held.
inline void PressKeyWith(int modifier, int code) {
  input::KeyboardManager& kb = input::KeyboardManager::Instance();
  kb.OnKeyDown(modifier);
  PressKey(code);
  kb.OnKeyUp(modifier);
}

// Each code point of UTF-8 text as a typed character.
inline void TypeText(const std::string& utf8) {
  input::KeyboardManager& kb = input::KeyboardManager::Instance();
  const std::u16string wide = Utf8ToWide(utf8);
  for (size_t i = 0; i < wide.size(); ++i) {
    uint32_t code = wide[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size()) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    kb.OnChar(code);
  }
}

// The pointer moved to a point (fractions of the game area), a button pressed and released there.
inline void Click(const math::Vec2& point, int button = 0) {
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(point);
  mouse.OnButtonDown(button);
  mouse.OnButtonUp(button);
}

// The pointer pressed at one point, dragged to another and released there.
inline void Drag(const math::Vec2& from, const math::Vec2& to, int button = 0) {
  input::MouseManager& mouse = input::MouseManager::Instance();
  mouse.OnMove(from);
  mouse.OnButtonDown(button);
  mouse.OnMove(to);
  mouse.OnButtonUp(button);
}

}  // namespace testing_support

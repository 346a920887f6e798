// Keys of the editors by their letter, digit or function-key number (Windows virtual-key
// codes, as the keyboard manager gives them).
#pragma once

#include <cstdint>

#include "engine/core/services/input/key_codes.h"

namespace editor {

constexpr int32_t Letter(char upper) { return input::key::KeyA + (upper - 'A'); }
constexpr int32_t Digit(int n) { return input::key::Key0 + n; }
constexpr int32_t FunctionKey(int n) { return input::key::F1 + (n - 1); }

}  // namespace editor

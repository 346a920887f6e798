// The one way to paste outside text (a language name, a profile name, a file
// name) into script text: as a string literal it cannot break out of.
#pragma once

#include <string>
#include <string_view>

namespace util {

// The bytes of a Lua string literal without its quotes: quote, backslash, line
// breaks and other control bytes escaped; UTF-8 text passes unchanged.
std::string EscapeForScript(std::string_view text);

// A whole double-quoted Lua string literal holding exactly the text.
std::string QuoteForScript(std::string_view text);

}  // namespace util

// String literals for script text.
#include "engine/core/base/text/script_quote.h"

#include <cstdio>

namespace util {

std::string EscapeForScript(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += '\t'; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          // Always three digits, so a digit that follows cannot join the escape.
          char code[8];
          std::snprintf(code, sizeof(code), "\\%03u", static_cast<unsigned>(c));
          out += code;
        } else {
          out += ch;
        }
    }
  }
  return out;
}

std::string QuoteForScript(std::string_view text) { return "\"" + EscapeForScript(text) + "\""; }

}  // namespace util

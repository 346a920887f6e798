// The Lua data writer: exact line layout, literal escaping that reads back unchanged.
#include "engine/script/write_lua.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/core/base/vfs/atomic_file.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/text/script_quote.h"
#include "engine/core/base/text/text_util.h"

namespace {

constexpr int kIndentWidth = 3;

// Formats in two passes: the first try goes into a stack buffer, and only a longer text costs a
// heap buffer of the exact size. An encoding error gives an empty string.
std::string FormatV(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf uses up its argument list, so it gets the copy and args stays fresh for
  // the second pass.
  va_copy(copy, args);
  char small[1024];
  const int needed = std::vsnprintf(small, sizeof(small), format, copy);
  va_end(copy);
  if (needed < 0) return std::string();
  // vsnprintf returns the length without the terminating zero, so 1023 characters still fit here,
  // while 1024 would lose the last one and go to the large buffer.
  if (static_cast<size_t>(needed) < sizeof(small)) return std::string(small, static_cast<size_t>(needed));
  std::vector<char> large(static_cast<size_t>(needed) + 1);
  std::vsnprintf(large.data(), large.size(), format, args);
  return std::string(large.data(), static_cast<size_t>(needed));
}

// The comparison is case-sensitive, as Lua's own is: "end" is reserved, "End" is an ordinary name.
bool IsReserved(std::string_view word) {
  static const char* const kWords[] = {"and",    "break",    "continue", "do",   "else",  "elseif", "end", "false",
                                       "for",    "function", "if",       "in",   "local", "nil",    "not", "or",
                                       "repeat", "return",   "then",     "true", "until", "while"};
  for (const char* w : kWords)
    if (word == w) return true;
  return false;
}

bool IsLuaName(std::string_view key) {
  if (key.empty()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    // Only ASCII letters count, whatever the locale, so a key with any UTF-8 byte above 127 ends
    // up in the bracketed form.
    const unsigned char c = static_cast<unsigned char>(key[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return !IsReserved(key);
}

}  // namespace

WriteLua::WriteLua() = default;
WriteLua::~WriteLua() { Close(); }

bool WriteLua::Open(const std::string& path) {
  if (file_) {
    LOG_WARNING("WriteLua file already open: unable to open at " << path);
    return false;
  }
  // The object stays even when the open below fails, so Close must be called before another Open
  // is accepted.
  file_ = std::make_unique<vfs::AtomicFile>();
  opened_ = file_->Open(path);
  if (!opened_) LOG_WARNING("Unable to open WriteLua file at " << path);
  return opened_;
}

bool WriteLua::Close() {
  if (!file_) return false;
  // Commit is reached only after a successful open; a failed open has already logged its own line,
  // so the warning below skips that case.
  const bool written = opened_ && file_->Commit();
  if (opened_ && !written)
    LOG_WARNING("Unable to write WriteLua file at " << file_->TargetPath() << "; the old file is kept");
  file_.reset();
  opened_ = false;
  return written;
}

bool WriteLua::IsOpen() const { return file_ && file_->IsOpen(); }

void WriteLua::Emit(std::string_view text) {
  // Written by size: a value may hold zero bytes only in escaped form, but
  // Printf callers may pass anything.
  if (IsOpen() && !text.empty()) file_->Write(text.data(), text.size());
}

std::string WriteLua::Indent() const { return std::string(static_cast<size_t>(level_) * kIndentWidth, ' '); }

void WriteLua::Printf(const char* format, ...) {
  // Without a file object the text is not even formatted; after a failed open it is formatted and
  // then dropped in Emit.
  if (!file_) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  Emit(text);
}

void WriteLua::PrintIndented(const char* format, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  Emit(Indent() + text + "\n");
}

// An unnamed table gets only its brace, as an array entry does. Below the top level the name is a
// field key, so one like "end" must be bracketed.
void WriteLua::BeginTable(std::string_view name) {
  const std::string indent = Indent();
  if (!name.empty()) {
    // A top-level name is a global assignment and is written as given.
    const std::string key = level_ > 0 ? FormatKey(name) : std::string(name);
    Emit(indent + key + " = \n");
  }
  Emit(indent + "{ \n");
  ++level_;
}

void WriteLua::EndTable(bool nested) {
  // The level drops before Indent is taken, so the closing brace lines up with the opening one. It
  // must not go below zero: Indent casts it to size_t, and a negative level would ask for a huge
  // string.
  if (level_ > 0) --level_;
  Emit(Indent() + (nested ? "}, \n" : "}\n\n"));
}

// The value must already be Lua source text, as nothing is quoted here. The trailing comma is
// valid only inside a table constructor, so fields belong between BeginTable and EndTable.
void WriteLua::WriteField(std::string_view key, const std::string& value) {
  Emit(Indent() + FormatKey(key) + " = " + value + ",\n");
}

void WriteLua::WriteString(std::string_view key, std::string_view value) {
  WriteField(key, util::QuoteForScript(value));
}

void WriteLua::WriteWString(std::string_view key, std::u16string_view value) { WriteString(key, WideToUtf8(value)); }

void WriteLua::WriteInt(std::string_view key, int32_t value) { WriteField(key, std::to_string(value)); }

void WriteLua::WriteFloat(std::string_view key, float value) { WriteField(key, FormatNumber(value)); }

// Written by position, x first, which is the form ObjectToVec2 reads: exactly two entries at [1]
// and [2].
void WriteLua::WriteVec2(std::string_view key, const math::Vec2& value) {
  WriteField(key, "{ " + FormatNumber(value.x) + ", " + FormatNumber(value.y) + " }");
}

void WriteLua::WriteVec4(std::string_view key, const math::Vec4& value) {
  WriteField(key, "{ " + FormatNumber(value.x) + ", " + FormatNumber(value.y) + ", " + FormatNumber(value.z) + ", " +
                      FormatNumber(value.w) + " }");
}

std::string WriteLua::EscapeString(std::string_view value) { return util::EscapeForScript(value); }

// Lua keeps one constant for 0 and -0 in a chunk (they compare equal), so a
// -0 written anywhere would turn every later 1/0 of the file into -inf. No
// value is written as -0, and infinities are written as literals out of
// range (read as inf without any 0 constant).
std::string WriteLua::FormatNumber(double value) {
  if (std::isnan(value)) return "0/0";
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the buffer holds every finite value.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return "0.000000";
  std::string_view written(text, static_cast<size_t>(result.ptr - text));
  // Small negatives round to "-0.000000".
  if (written.find_first_not_of("-0.") == std::string_view::npos) return "0.000000";
  return std::string(written);
}

std::string WriteLua::FormatKey(std::string_view key) {
  if (IsLuaName(key)) return std::string(key);
  return "[" + util::QuoteForScript(key) + "]";
}

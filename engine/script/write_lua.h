// Writer of Lua data files: table blocks and one typed field per line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/base/math/math_vector.h"

namespace vfs {
class AtomicFile;
}

class WriteLua {
 public:
  WriteLua();
  ~WriteLua();
  WriteLua(const WriteLua&) = delete;
  WriteLua& operator=(const WriteLua&) = delete;

  // Refused while a file object exists, even one whose open failed. The
  // text goes to a temporary file that replaces the one at `path` only on
  // Close, so a failed write leaves the old file as it was.
  bool Open(const std::string& path);
  // Puts the written file in place (also done on destruction). False, with
  // the old file kept, when nothing was opened or any write failed.
  bool Close();

  // Formatted text as it is (no indentation, no newline). Never cut short.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Indentation, the formatted text and a newline.
  void PrintIndented(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // "name = " (when named) and "{ " lines; one level deeper.
  void BeginTable(std::string_view name);
  // One level up; "}, " for a nested table, "}" and an empty line for a top-level one.
  void EndTable(bool nested);

  void WriteString(std::string_view key, std::string_view value);
  void WriteWString(std::string_view key, std::u16string_view value);
  void WriteInt(std::string_view key, int32_t value);
  void WriteFloat(std::string_view key, float value);
  void WriteVec2(std::string_view key, const math::Vec2& value);
  void WriteVec4(std::string_view key, const math::Vec4& value);

  int32_t Level() const { return level_; }
  bool IsOpen() const;

  // The text between the quotes of a Lua string literal that reads back as value.
  static std::string EscapeString(std::string_view value);
  // "%f" of the value, with '.' whatever the locale; NaN and infinities as
  // expressions that evaluate to them.
  static std::string FormatNumber(double value);
  // The key as written before " = ": bare when it is a Lua name, else ["key"].
  static std::string FormatKey(std::string_view key);

 private:
  void Emit(std::string_view text);
  std::string Indent() const;
  void WriteField(std::string_view key, const std::string& value);

  std::unique_ptr<vfs::AtomicFile> file_;
  bool opened_ = false;
  int32_t level_ = 0;
};

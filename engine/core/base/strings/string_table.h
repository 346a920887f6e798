// The ".bin" string-table format: "bcol", then records of a UTF-16LE key and
// value, each prefixed by its length in units and a reserved word.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

constexpr std::size_t kMaxStringUnits = 1023;

struct StringTableRecord {
  std::u16string key;
  std::u16string value;
};

struct StringTableReport {
  bool badMagic = false;              // shorter than 4 bytes or not "bcol": nothing read
  std::size_t accepted = 0;           // records handed to the caller
  std::size_t skipped = 0;            // empty key or value: left out silently
  std::size_t rejected = 0;           // damaged: left out, each with a problem line
  std::vector<std::string> problems;  // one line per rejected or cut record
};

// Reads every record of a string-table file. Each text is cut at its first
// zero unit and to kMaxStringUnits units; a record whose lengths run past the
// end of the file, or whose key or value holds a lone surrogate, is rejected.
// Texts over the limit are cut but skipped whole, so the records after them
// are read where they are. False only for a bad magic.
bool ReadStringTable(std::string_view bytes, std::vector<StringTableRecord>& out, StringTableReport& report);

// The file for `records`, in their order. The reserved words hold the byte
// lengths. Fails (with `error` set) on a text over kMaxStringUnits units, an
// empty key or value, a zero unit or a lone surrogate: such a file would not
// read back as written.
bool WriteStringTable(const std::vector<StringTableRecord>& records, std::string& bytes, std::string& error);

// True when every surrogate in `text` is half of a well-formed pair.
bool IsWellFormedUtf16(std::u16string_view text);

}  // namespace lang

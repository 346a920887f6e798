// Reading a readable string-table source (a Lua file setting the table
// "Strings" of key = text) into the records of a ".bin" string table.
#pragma once

#include <string>
#include <vector>

#include "engine/core/base/strings/string_table.h"

namespace stringtool {

// Runs the source file in a fresh script state and collects its "Strings"
// table, sorted by key. False with `error` naming the first bad entry: a
// key or text that is not a non-empty string of valid UTF-8, a text over
// 1023 UTF-16 units, or two keys that the table would take for one.
bool ReadSource(const std::string& path, std::vector<lang::StringTableRecord>& records, std::string& error);

// Writes the ".bin" for the records to `outPath` through a temporary file,
// so an interrupted build never leaves half a table behind.
bool WriteTable(const std::vector<lang::StringTableRecord>& records, const std::string& outPath, std::string& error);

}  // namespace stringtool

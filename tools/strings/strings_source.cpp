// The checks a string-table source must pass before it becomes a ".bin".
#include "tools/strings/strings_source.h"

#include <cstdio>
#include <fstream>
#include <map>

#include "engine/core/base/named_set/named_set.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace stringtool {
namespace {

// Valid UTF-8 survives the trip to UTF-16 and back unchanged; anything the
// codec had to replace (or cut at a zero) does not.
bool IsCleanUtf8(const std::string& text) { return WideToUtf8(Utf8ToWide(text)) == text; }

}  // namespace

// Runs the script, collects its Strings table, then checks and converts each entry, stopping at
// the first problem. After a failed check records may hold the entries before the bad one, so it
// is usable only when this returns true.
bool ReadSource(const std::string& path, std::vector<lang::StringTableRecord>& records, std::string& error) {
  script::StatePtr state = script::CreateState();
  if (!state) {
    error = "cannot create a script state";
    return false;
  }
  if (!script::LoadScriptFile(state.get(), path)) {
    error = path + ": cannot be run (see the log above)";
    return false;
  }
  luakit::Object table = script::GetGlobal(state.get(), "Strings");
  if (!table.IsTable()) {
    error = path + ": no table \"Strings\"";
    return false;
  }
  // Lua visits keys in no fixed order; the sorted map gives the same source the same record order,
  // and the same first error, on each run.
  std::map<std::string, std::string> entries;
  bool ok = true;
  table.ForEach([&](const luakit::Object& key, const luakit::Object& value) {
    if (!key.IsString()) {
      error = path + ": a key that is not a string";
      // The assignment also supplies the return value; ok carries the failure out of the lambda.
      return ok = false;
    }
    const std::string k = key.GetString();
    if (!value.IsString()) {
      error = path + ": " + k + " is not a string";
      return ok = false;
    }
    entries[k] = value.GetString();
    return true;
  });
  if (!ok) return false;

  std::map<uint32_t, std::string> keysByHash;
  records.clear();
  for (const auto& [key, text] : entries) {
    if (key.empty() || text.empty()) {
      error = path + ": " + (key.empty() ? std::string("an empty key") : key + " has an empty text");
      return false;
    }
    if (!IsCleanUtf8(key) || !IsCleanUtf8(text)) {
      error = path + ": " + key + " is not valid UTF-8 (or holds a zero byte)";
      return false;
    }
    // Uniqueness is tested on the hash, so two different keys that hash alike are refused too.
    const uint32_t hash = num::HashString(key, true);
    auto [it, fresh] = keysByHash.emplace(hash, key);
    if (!fresh) {
      error = path + ": keys " + it->second + " and " + key + " are the same to the string table";
      return false;
    }
    lang::StringTableRecord record{Utf8ToWide(key), Utf8ToWide(text)};
    // Measured after conversion, so a character past U+FFFF counts as two units.
    if (record.key.size() > lang::kMaxStringUnits || record.value.size() > lang::kMaxStringUnits) {
      error = path + ": " + key + " is longer than " + std::to_string(lang::kMaxStringUnits) + " UTF-16 units";
      return false;
    }
    records.push_back(std::move(record));
  }
  return true;
}

// Writes to a temporary file beside the target and renames it when complete, so a failed write
// never leaves half a table under outPath.
bool WriteTable(const std::vector<lang::StringTableRecord>& records, const std::string& outPath, std::string& error) {
  std::string bytes;
  if (!lang::WriteStringTable(records, bytes, error)) return false;
  const std::string temp = outPath + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the last bytes, so their failure shows in the stream state,
    // and the file is no longer open when it is renamed.
    out.close();
    if (!out) {
      error = "cannot write " + temp;
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), outPath.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + outPath;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace stringtool

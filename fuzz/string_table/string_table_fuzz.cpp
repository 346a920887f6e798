// Fuzz target: the ".bin" string-table reader and the table loader on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/base/strings/str_man.h"
#include "engine/core/base/strings/string_table.h"
#include "fuzz/support/quiet_log.h"

// Feeds arbitrary bytes to the string-table reader, writes the accepted records out, reads them
// back and compares them in order, then loads the original bytes into a StrMan. An abort marks a
// broken promise between reader, writer and table, so malformed input alone is no failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz_support::SilenceLog(), true);
  (void)quiet;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<lang::StringTableRecord> records;
  lang::StringTableReport report;
  const bool ok = lang::ReadStringTable(bytes, records, report);
  // A read must succeed exactly when the magic is good: ok and badMagic both true, or both false,
  // contradict each other.
  if (ok == report.badMagic) std::abort();
  if (records.size() != report.accepted) std::abort();
  // Everything handed out is a text the writer accepts, and reads back the same.
  for (const lang::StringTableRecord& r : records) {
    if (r.key.empty() || r.value.empty() || r.key.size() > lang::kMaxStringUnits ||
        r.value.size() > lang::kMaxStringUnits || !lang::IsWellFormedUtf16(r.key) || !lang::IsWellFormedUtf16(r.value))
      std::abort();
  }
  std::string rewritten, error;
  if (!lang::WriteStringTable(records, rewritten, error)) std::abort();
  std::vector<lang::StringTableRecord> again;
  lang::StringTableReport againReport;
  if (!lang::ReadStringTable(rewritten, again, againReport) || again.size() != records.size()) std::abort();
  for (size_t i = 0; i < again.size(); ++i) {
    if (again[i].key != records[i].key || again[i].value != records[i].value) std::abort();
  }

  lang::StrMan table;
  if (table.LoadLanguageData(bytes, "fuzz.bin") != ok) std::abort();
  // The table may hold fewer texts than there were records, but not more; the loop below still
  // demands a non-empty text for each key.
  if (table.Count() > records.size()) std::abort();
  for (const lang::StringTableRecord& r : records) {
    if (table.GetTextW(r.key).empty()) std::abort();
  }
  return 0;
}

// Loading the string table of a language and looking texts up by key.
#include "engine/core/base/strings/str_man.h"

#include <vector>

#include "engine/core/base/vfs/file_io.h"
#include "engine/core/base/vfs/file_system.h"
#include "engine/core/base/log/log.h"
#include "engine/core/base/strings/string_table.h"
#include "engine/core/base/text/text_util.h"

namespace lang {
namespace {

// A damaged file could name thousands of bad records; the log gets the first
// few and a count.
constexpr std::size_t kMaxProblemLines = 8;

// GetText returns a reference, so a miss needs an object that outlives the call; the
// function-local static provides it.
const std::u16string& EmptyText() {
  static const std::u16string empty;
  return empty;
}

// Has the signature of LocalisedTextLookup and returns a copy, so the text helpers reach the table
// without including it.
std::u16string LookUp(std::string_view key) { return StrMan::Instance().GetText(key); }

}  // namespace

// The lambda runs once, on the first call, and that is when the lookup is installed: until then
// JoinTexts and ReplaceParam see no texts. A lookup set before the first call is replaced, one set
// afterwards stays.
StrMan& StrMan::Instance() {
  static StrMan* instance = [] {
    static StrMan table;
    SetLocalisedTextLookup(&LookUp);
    return &table;
  }();
  return *instance;
}

StrMan::StrMan() : num::NamedSet<StrEntry>(true, true) {}

StrMan::~StrMan() = default;

bool StrMan::LoadLanguageFile(const std::string& fileName) {
  Clear();
  util::FileData file;
  if (!vfs::FileSystem::Instance().LoadFile(fileName, file)) {
    LOG_ERROR("Unable to load Language file " << fileName << "!");
    return false;
  }
  return LoadLanguageData(file.View(), fileName);
}

bool StrMan::LoadLanguageData(std::string_view bytes, const std::string& fileName) {
  Clear();
  std::vector<StringTableRecord> records;
  StringTableReport report;
  if (!ReadStringTable(bytes, records, report)) {
    LOG_ERROR("Unable to load Language file " << fileName << "!");
    return false;
  }
  for (std::size_t i = 0; i < report.problems.size() && i < kMaxProblemLines; ++i) {
    LOG_WARNING("Language file " << fileName << ": " << report.problems[i]);
  }
  if (report.problems.size() > kMaxProblemLines) {
    LOG_WARNING("Language file " << fileName << ": " << (report.problems.size() - kMaxProblemLines)
                                 << " more damaged records");
  }
  for (StringTableRecord& record : records) {
    const uint32_t key = KeyOf(WideToUtf8(record.key));
    // Duplicates are found by the 32-bit number from KeyOf, not by comparing the spelling.
    if (FindKey(key)) continue;  // the first record of a key wins
    auto* entry = new StrEntry{std::move(record.value)};
    // When AddKey refuses the entry, it still belongs to this loop and has to be freed here.
    if (!AddKey(key, entry)) delete entry;
  }
  return true;
}

const std::u16string& StrMan::GetText(std::string_view key) const {
  if (key.empty()) return EmptyText();
  StrEntry* entry = Find(key);
  return entry ? entry->text : EmptyText();
}

const std::u16string& StrMan::GetTextW(std::u16string_view key) const {
  if (key.empty()) return EmptyText();
  // Loading made its keys from the same WideToUtf8 conversion, so a wide key ends up at the same
  // entry.
  return GetText(WideToUtf8(key));
}

}  // namespace lang

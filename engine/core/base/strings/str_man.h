// lang::StrMan: the localised string table of the current language, key -> UTF-16 text.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/base/named_set/named_set.h"

namespace lang {

struct StrEntry {
  std::u16string text;
};

class StrMan : public num::NamedSet<StrEntry> {
 public:
  static StrMan& Instance();

  // A free-standing table (tests and tools); the engine uses Instance().
  StrMan();
  ~StrMan() override;

  // Replaces the whole table with the records of the file (through the
  // virtual file system). False, with the table empty, when the file cannot
  // be loaded or is not a string table.
  bool LoadLanguageFile(const std::string& fileName);
  // The same from bytes already in memory; `fileName` only names them in the log.
  bool LoadLanguageData(std::string_view bytes, const std::string& fileName);

  // The text of a key; a missing or empty key gives one shared empty text.
  const std::u16string& GetText(std::string_view key) const;
  const std::u16string& GetTextW(std::u16string_view key) const;
};

}  // namespace lang

// ui::TextVariables: the process-wide placeholders ("%NAME%") filled into every widget text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TextVariables {
 public:
  struct Entry {
    std::u16string key;  // the name between two percent signs
    std::u16string value;
  };

  static TextVariables& Instance();

  // A free-standing table (tests); the engine uses Instance().
  TextVariables() = default;

  // Sets a variable (UTF-8 name and value); a name already set keeps its place.
  void Set(std::string_view name, std::string_view value);
  // Replaces every placeholder in text, in the order the variables were first set.
  // What a value inserts is not searched again for the same variable.
  void Apply(std::u16string& text) const;

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

}  // namespace ui

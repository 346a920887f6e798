// ui::TextVariables: set by name, applied to a text in table order.
#include "engine/ui/text/text_variables.h"

#include "engine/core/base/text/text_util.h"

namespace ui {

// Fills named placeholders into text from one ordered table, built on the first call to Instance;
// Set updates or appends an entry, and Apply runs them in that order.
TextVariables& TextVariables::Instance() {
  static TextVariables table;
  return table;
}

void TextVariables::Set(std::string_view name, std::string_view value) {
  std::u16string key = u"%" + Utf8ToWide(name) + u"%";
  std::u16string wide = Utf8ToWide(value);
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.value = std::move(wide);
      return;
    }
  }
  entries_.push_back({std::move(key), std::move(wide)});
}

void TextVariables::Apply(std::u16string& text) const {
  for (const Entry& e : entries_) {
    if (e.value == e.key) continue;
    size_t at = text.find(e.key);
    // Searching resumes after the inserted value; a value holding its own key, such as "%A%!" for
    // %A%, would otherwise loop forever.
    while (at != std::u16string::npos) {
      text.replace(at, e.key.size(), e.value);
      at = text.find(e.key, at + e.value.size());
    }
  }
}

}  // namespace ui

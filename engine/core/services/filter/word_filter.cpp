// Loading the word filter's rules and applying them to a text.
#include "engine/core/services/filter/word_filter.h"

#include "engine/core/base/log/log.h"
#include "engine/core/base/text/text_util.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

// Loads replacement rules from a script table and rewrites texts by them. Load reads each table
// entry into a Rule and hands it to AddRule, which drops empty words and rules left without words.
// Filter then works on one copy of the text, so a later word or rule also sees what an earlier one
// put in. Matching goes unit by unit through FindFrom and MatchesAt, with Fold making ASCII
// letters equal in any case.
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool MatchesAt(const std::u16string& text, std::size_t at, const std::u16string& word) {
  // The position is checked first, so that text.size() - at cannot wrap around.
  if (word.empty() || at > text.size() || word.size() > text.size() - at) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    // '?' stands for one UTF-16 unit, so a character stored as a surrogate pair takes two of them.
    if (word[i] != u'?' && Fold(word[i]) != Fold(text[at + i])) return false;
  }
  return true;
}

std::size_t FindFrom(const std::u16string& text, std::size_t from, const std::u16string& word) {
  for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
    if (MatchesAt(text, at, word)) return at;
  }
  return std::u16string::npos;
}

}  // namespace

SwearFilter& SwearFilter::Instance() {
  static SwearFilter filter;
  return filter;
}

void SwearFilter::AddRule(Rule rule) {
  std::vector<std::u16string> words;
  for (std::u16string& w : rule.words) {
    if (!w.empty()) words.push_back(std::move(w));
  }
  if (words.empty()) return;
  rules_.push_back(Rule{std::move(words), std::move(rule.replacement)});
}

bool SwearFilter::Load(const std::string& fileName) {
  script::StatePtr state = script::CreateDataState();
  if (!state || !script::LoadScriptFile(state.get(), fileName)) {
    LOG_ERROR("Unable to load swear words " << fileName << "!");
    return false;
  }
  luakit::Object list = script::GetGlobal(state.get(), "Swear");
  const int count = list.GetLength();
  // Lua lists count from 1; an entry that is no table is skipped and the rest still load.
  for (int i = 1; i <= count; ++i) {
    luakit::Object entry = list.GetByIndex(i);
    if (!entry.IsTable()) continue;
    Rule rule;
    luakit::Object from = script::GetField(entry, "From");
    if (from.IsString()) {
      rule.words.push_back(Utf8ToWide(from.GetString()));
    } else if (from.IsTable()) {
      const int n = from.GetLength();
      for (int k = 1; k <= n; ++k) {
        luakit::Object word = from.GetByIndex(k);
        if (word.IsString()) rule.words.push_back(Utf8ToWide(word.GetString()));
      }
    }
    rule.replacement = Utf8ToWide(script::GetString(entry, "To", "-"));
    AddRule(std::move(rule));
  }
  return true;
}

std::u16string SwearFilter::Filter(std::u16string_view input) const {
  std::u16string result(input);
  for (const Rule& rule : rules_) {
    for (const std::u16string& word : rule.words) {
      // A replacement shorter than its word shrinks the text at every match,
      // so looking again where a new match could begin (just before the
      // replacement) always ends. A longer one may contain the word itself:
      // the search then goes on after it, never into it.
      const bool shrinks = rule.replacement.size() < word.size();
      std::size_t at = FindFrom(result, 0, word);
      while (at != std::u16string::npos) {
        result.replace(at, word.size(), rule.replacement);
        std::size_t next;
        if (shrinks) {
          // Example: "abc" replaced by "" in "aabcbc" matches at 1 and leaves "abc"; stepping back
          // 2 from 1 would pass the start, so next is 0 and the new match is found.
          next = at >= word.size() - 1 ? at - (word.size() - 1) : 0;
        } else {
          // Replacing "a" by "aa" at 0 goes on at 2, behind the inserted text.
          next = at + rule.replacement.size();
        }
        at = FindFrom(result, next, word);
      }
    }
  }
  return result;
}

std::string SwearFilter::FilterUtf8(std::string_view text) const { return WideToUtf8(Filter(Utf8ToWide(text))); }

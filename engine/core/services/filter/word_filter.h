// SwearFilter: words replaced in texts the player types or sees, loaded from
// a script file ("scripts/swear.lua").
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SwearFilter {
 public:
  struct Rule {
    std::vector<std::u16string> words;  // never empty, no empty word
    std::u16string replacement;
  };

  static SwearFilter& Instance();

  SwearFilter() = default;

  // Runs the file in a script state of its own and appends one rule per
  // usable entry of its table "Swear". False (logged) when the file cannot
  // be run; rules loaded before stay.
  bool Load(const std::string& fileName);

  void AddRule(Rule rule);
  const std::vector<Rule>& GetRules() const { return rules_; }
  void Clear() { rules_.clear(); }

  // Rules in order, words in order; every match of a word (ASCII letters in
  // any case, "?" for any one unit) is replaced by the rule's replacement.
  // Always terminates, whatever the rules.
  std::u16string Filter(std::u16string_view text) const;
  std::string FilterUtf8(std::string_view text) const;

 private:
  std::vector<Rule> rules_;
};

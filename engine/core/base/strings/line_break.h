// lang::Rules: the line-break rule of the current language, asked by fonts
// where a line may end.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

class RuleData {
 public:
  virtual ~RuleData() = default;
  // Where the line starting at lineStart ends, at or before candidate: the
  // unit at the result begins the next line. Walks back from candidate to
  // the first allowed break after lineStart; candidate when there is none.
  virtual int FindBreak(std::u16string_view text, int lineStart, int candidate);
  // Whether a line may end just before text[index].
  virtual bool CanBreakAt(std::u16string_view text, int index) = 0;

 protected:
  int remembered_ = -1;  // a rule may propose the next position to test; none does
};

// "english": words, numbers and hyphenated compounds stay whole.
class Rule_GenericLatin : public RuleData {
 public:
  bool CanBreakAt(std::u16string_view text, int index) override;
};

// "japanese": kinsoku shori, closing marks and small kana never begin a
// line, opening marks never end one, runs of one script stay together.
class Rule_KinsokuShori : public RuleData {
 public:
  Rule_KinsokuShori();
  bool CanBreakAt(std::u16string_view text, int index) override;

 private:
  std::vector<std::u16string> exceptions_;
};

class Rules {
 public:
  static Rules& Instance();

  Rules() = default;
  virtual ~Rules() = default;

  // Drops the current rule and makes the one of the language, if it has one
  // ("english", "japanese", any letter case).
  void SetLanguage(const std::string& name);
  RuleData* GetRule() const { return rule_.get(); }
  const std::string& GetLanguage() const { return language_; }

 private:
  std::unique_ptr<RuleData> rule_;
  std::string language_;
};

// The character classes the rules use; "letter" covers Latin, Greek and
// Cyrillic letters whatever the process locale.
bool IsBreakDigit(char16_t c);
bool IsBreakLetter(char16_t c);

}  // namespace lang

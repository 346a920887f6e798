// The two line-break rules and their character lists.
#include "engine/core/base/strings/line_break.h"

#include <algorithm>
#include <iterator>

#include "engine/core/base/text/text_util.h"

namespace lang {
namespace {

// Kinsoku lists, in the order of the rule book.
constexpr char16_t kCannotBegin[] = {
    0x002C, 0x0029, 0x005D, 0xFF5D, 0x3001, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017,
    0x301F, 0x2019, 0x201D, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6,
    0x31F7, 0x31F8, 0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x303B, 0x2010, 0x30A0,
    0x2013, 0x301C, 0x003F, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x003A, 0x003B, 0x3002, 0x002E,
};
// Matched against the unit before a break, whereas kCannotBegin is matched against the unit after
// it.
constexpr char16_t kCannotEnd[] = {
    0x0028, 0x005B, 0xFF5B, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
    0x3010, 0x3018, 0x3016, 0x301D, 0x2018, 0x201C, 0xFF5F, 0x00AB,
};
// These block a break only when they stand on both sides of it, so a doubled dash or ellipsis
// stays in one piece.
constexpr char16_t kInseparable[] = {0x2014, 0x2026, 0x2025, 0x3033, 0x3034, 0x3035};

// Adding or dropping an entry has to come with a new count here, so a slip in the list fails the
// build.
static_assert(std::size(kCannotBegin) == 78, "cannot-begin list");
static_assert(std::size(kCannotEnd) == 16, "cannot-end list");

bool InList(const char16_t* begin, const char16_t* end, char16_t c) { return std::find(begin, end, c) != end; }

template <std::size_t N>
bool InList(const char16_t (&list)[N], char16_t c) {
  return InList(list, list + N, c);
}

bool IsIdeograph(char16_t c) { return c >= 0x4E00 && c <= 0x9FBF; }
bool IsKatakana(char16_t c) { return c >= 0x30A0 && c <= 0x30FF; }
bool IsHiragana(char16_t c) { return c >= 0x3040 && c <= 0x309F; }

// Units outside a to z pass unchanged, so kana in the exception words must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

}  // namespace

bool IsBreakDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsBreakLetter(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  if (c == 0x00AA || c == 0x00B5 || c == 0x00BA) return true;
  // The multiplication and division signs sit inside this letter range and are left out.
  if (c >= 0x00C0 && c <= 0x024F) return c != 0x00D7 && c != 0x00F7;     // Latin-1 and Extended-A/B
  if (c >= 0x1E00 && c <= 0x1EFF) return true;                           // Latin Extended Additional
  if (c >= 0x0386 && c <= 0x03FF) return c != 0x0387 && c != 0x03F6;     // Greek
  if (c >= 0x0400 && c <= 0x052F) return !(c >= 0x0482 && c <= 0x0489);  // Cyrillic
  return false;
}

int RuleData::FindBreak(std::u16string_view text, int lineStart, int candidate) {
  if (candidate <= lineStart) return candidate;
  // For "ab cd" with lineStart 0 and candidate 4, position 4 splits "cd" and is refused, while 3
  // follows the space and is returned. Stopping above lineStart keeps a found break from producing
  // an empty line.
  for (int p = candidate; p > lineStart; --p) {
    if (CanBreakAt(text, p)) return p;
  }
  // A word longer than the line has no break, so it is cut at candidate and the caller still
  // advances.
  return candidate;
}

// Indices outside the text read as a zero unit, which belongs to no class.
static char16_t At(std::u16string_view text, int i) {
  return (i >= 0 && static_cast<std::size_t>(i) < text.size()) ? text[static_cast<std::size_t>(i)] : u'\0';
}

bool Rule_GenericLatin::CanBreakAt(std::u16string_view text, int i) {
  if (i <= 0) return true;
  const char16_t cur = At(text, i);
  const char16_t prev = At(text, i - 1);
  // Tested before the current unit, so a break after a hyphen wins even if another hyphen follows.
  // In "well-known" the line may end before the k (index 5) but not before the hyphen (index 4).
  if (prev == u'-' || prev == 0x2013) return true;
  if (cur == u'-' || cur == 0x2013) return false;
  if (IsBreakDigit(cur) && IsBreakDigit(prev)) return false;
  if (IsBreakLetter(cur) && IsBreakLetter(prev)) return false;
  return true;
}

Rule_KinsokuShori::Rule_KinsokuShori() : exceptions_{std::u16string{0x306D, 0x308B}} {}

bool Rule_KinsokuShori::CanBreakAt(std::u16string_view text, int i) {
  const char16_t cur = At(text, i);
  // Comes before the index test, so a closing mark is refused even at index 0, where everything
  // else is allowed.
  if (InList(kCannotBegin, cur)) return false;
  if (i < 1) return true;
  const char16_t prev = At(text, i - 1);
  if (InList(kCannotEnd, prev)) return false;
  if (InList(kInseparable, cur) && InList(kInseparable, prev)) return false;
  // A digit on either side is enough to refuse, unlike the Latin rule, so a number also stays with
  // the sign next to it.
  if (IsBreakDigit(cur) || IsBreakDigit(prev)) return false;
  if (IsIdeograph(cur) && IsIdeograph(prev)) return false;
  if (IsKatakana(cur) && IsKatakana(prev)) return false;
  if (IsHiragana(cur) && IsHiragana(prev)) return false;
  // Keeps an exception word attached to the ideograph it follows. The script tests above allow a
  // break between ideograph and hiragana, so this is the last chance to refuse it.
  if (IsIdeograph(prev) && i >= 0) {
    const std::size_t from = static_cast<std::size_t>(i);
    for (const std::u16string& word : exceptions_) {
      // The first test keeps the unsigned subtraction from wrapping; the second keeps the
      // comparison inside the text.
      if (from > text.size() || word.size() > text.size() - from) continue;
      bool same = true;
      for (std::size_t k = 0; k < word.size() && same; ++k) same = FoldAscii(text[from + k]) == FoldAscii(word[k]);
      if (same) return false;
    }
  }
  return true;
}

Rules& Rules::Instance() {
  static Rules rules;
  return rules;
}

void Rules::SetLanguage(const std::string& name) {
  // Destroys the old rule, so a pointer taken earlier from GetRule must not be used after this
  // call. A name other than the two below leaves no rule, GetRule then returns null, and
  // GetLanguage still reports the name as given.
  rule_.reset();
  language_ = name;
  if (EqualsIgnoreCase(name, "japanese")) {
    rule_ = std::make_unique<Rule_KinsokuShori>();
  } else if (EqualsIgnoreCase(name, "english")) {
    rule_ = std::make_unique<Rule_GenericLatin>();
  }
}

}  // namespace lang

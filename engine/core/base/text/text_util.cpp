// Text helpers: UTF codecs, ASCII case, path separators, number and time formatting,
// string-table keys, parameters.
#include "engine/core/base/text/text_util.h"

#include <cstdio>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr std::u16string_view kParamMarker = u"%PARAM%";
// Limits the bytes MakeTextKey reads from a name, counted before blanks and other characters drop
// out.
constexpr size_t kKeyWindow = 63;

// Shared by every function here that looks up a text; while it is null, LocalisedText answers each
// key with an empty text.
LocalisedTextLookup g_lookup = nullptr;

std::u16string LocalisedText(std::string_view key) { return g_lookup ? g_lookup(key) : std::u16string(); }

bool InRange(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// C-locale classification, independent of the process locale and of the sign
// of char.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// The ranges include '_' (95), so MakeTextKey has to test for '_' before it asks this.
bool IsPunct(unsigned char c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// Picks one to four bytes by the size of cp: U+20AC lies below 0x10000 and becomes E2 82 AC.
// Surrogate values are not checked here; WideToUtf8 replaces lone ones before calling.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  // Enough for the whole result, since no sequence yields more UTF-16 units than it has bytes.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) break;
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++i;
      continue;
    }
    // Lead byte: the number of continuation bytes and the allowed range of
    // the first one (which rules out over-long forms, surrogates and values
    // above U+10FFFF).
    int extra;
    // The narrowed range applies to the first continuation byte alone; later ones may be anything
    // from 0x80 to 0xBF.
    unsigned char lo = 0x80, hi = 0xBF;
    uint32_t cp;
    if (InRange(c, 0xC2, 0xDF)) {
      extra = 1;
      cp = c & 0x1F;
    } else if (InRange(c, 0xE0, 0xEF)) {
      extra = 2;
      cp = c & 0x0F;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (InRange(c, 0xF0, 0xF4)) {
      extra = 3;
      cp = c & 0x07;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    // Leaves j on the first byte that does not fit. E2 82 41 therefore gives one U+FFFD and then
    // "A", while ED A0 80 gives three, because A0 already fails and neither it nor 80 can lead a
    // sequence.
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      unsigned char cc = static_cast<unsigned char>(text[j]);
      if (k == 0 ? !InRange(cc, lo, hi) : !InRange(cc, 0x80, 0xBF)) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      // One replacement for the valid prefix; the offending byte starts over.
      out += kReplacement;
      i = j;
      continue;
    }
    if (cp >= 0x10000) {
      // Values above U+FFFF need a surrogate pair holding ten bits in each half: U+1F600 leaves
      // 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i = j;
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = text[i];
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Advances i as well, so the low half is consumed together with its high half. D83D DE00
      // gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      uint32_t low = text[++i];
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string FormatIntWithSeparator(int32_t value, char separator, int groupSize) {
  // 64-bit magnitude: -2147483648 has no 32-bit one.
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  bool grouped = separator != 0 && groupSize > 0;
  std::string reversed;
  int inGroup = 0;
  // Digits are collected from the right and turned round at the end: 1234567 grows as "765,432,1".
  // The do-while lets 0 produce its one digit.
  do {
    reversed += static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    // A separator is added only while digits remain, so 123 does not become ",123".
    if (magnitude > 0 && grouped && ++inGroup == groupSize) {
      reversed += separator;
      inGroup = 0;
    }
  } while (magnitude > 0);
  // Appended last because the reversal brings it to the front.
  if (value < 0) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

std::string FormatNumber(int32_t value, bool withSeparators) {
  if (withSeparators) return FormatIntWithSeparator(value, ',', 3);
  return std::to_string(value);
}

std::string FormatTime(int32_t seconds) {
  char text[32];
  // The precision pads the seconds to two digits: 125 gives "2:05".
  std::snprintf(text, sizeof(text), "%d:%.2d", seconds / 60, seconds % 60);
  return text;
}

std::string FormatTimeHMS(int32_t seconds) {
  char text[48];
  // The minutes are reduced to what is left within the hour: 3725 gives "1:02:05".
  std::snprintf(text, sizeof(text), "%d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// Builds the key in one pass and counts its separators, since the suffix depends on there being
// none. "Old Town!" becomes "OLD_TOWN" and takes no suffix; "Bank" becomes "BANK_TXT" when one is
// asked for.
std::string MakeTextKey(std::string_view name, bool addSuffix) {
  size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  const size_t window = name.size() < kKeyWindow ? name.size() : kKeyWindow;
  std::string key;
  int separators = 0;
  for (size_t i = 0; i < window && key.size() < kKeyWindow; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // A literal underscore is copied each time, so "A__B" keeps both, unlike a run of blanks.
    if (c == '_') {
      key += '_';
      ++separators;
    } else if (IsSpace(c) || IsPunct(c)) {
      // Blanks and punctuation inside the name become one "_"; at either end
      // or right after another separator they vanish.
      if (!key.empty() && i + 1 != window && key.back() != '_') {
        key += '_';
        ++separators;
      }
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      // Bytes matching no branch, those of UTF-8 sequences included, add nothing to the key.
      key += ToUpperAscii(static_cast<char>(c));
    }
  }
  while (!key.empty() && key.back() == '_') {
    key.pop_back();
    // Keeps the count in step with the key: "Bank_" is trimmed to "BANK" with no separator left,
    // so it can still take the suffix.
    --separators;
  }
  if (key.empty()) return "INVALID_LOC_STRING";
  if (addSuffix && separators == 0) key += "_TXT";
  return key;
}

std::u16string JoinTexts(std::string_view keyA, std::string_view keyB, bool withSpace) {
  std::u16string a = LocalisedText(keyA);
  // An empty result counts as no text, so the key itself is shown.
  if (a.empty()) a = Utf8ToWide(keyA);
  std::u16string b = LocalisedText(keyB);
  if (b.empty()) b = Utf8ToWide(keyB);
  if (withSpace) a += u' ';
  return a + b;
}

namespace {

// toWide(i) delivers value i as UTF-16 and is called just before that value is needed, so values
// after a stop are not converted. Both ReplaceParam variants share this loop and differ in that
// function.
template <typename ToWide>
std::u16string FillParams(std::string_view key, int count, ToWide toWide) {
  std::u16string text = LocalisedText(key);
  if (text.empty()) return Utf8ToWide(key);
  // The search resumes behind each inserted value, so a value that itself
  // holds the marker (a player's name, say) is never filled in turn.
  size_t from = 0;
  for (int i = 0; i < count; ++i) {
    std::u16string value = toWide(i);
    if (value.empty()) break;
    size_t at = text.find(kParamMarker, from);
    if (at == std::u16string::npos) break;
    text.replace(at, kParamMarker.size(), value);
    // With "%PARAM% beats %PARAM%" and the values "Red" and "Blue", from becomes 3 after the first
    // replacement, and the result is "Red beats Blue".
    from = at + value.size();
  }
  return text;
}

}  // namespace

std::u16string ReplaceParam(std::string_view key, const std::string* values, int count) {
  // A count of 0 keeps the lambda from touching the null array; the text is still looked up and
  // returned with its markers.
  if (values == nullptr) count = 0;
  return FillParams(key, count, [values](int i) { return Utf8ToWide(values[i]); });
}

std::u16string ReplaceParamW(std::string_view key, const std::u16string* values, int count) {
  if (values == nullptr) count = 0;
  return FillParams(key, count, [values](int i) {
    // A value ends at its first zero unit, as a zero-terminated text would.
    const std::u16string& v = values[i];
    // Without a zero unit, find returns npos and substr takes the whole value.
    return v.substr(0, v.find(u'\0'));
  });
}

// Passing null puts back the state in which no key has a text.
void SetLocalisedTextLookup(LocalisedTextLookup lookup) { g_lookup = lookup; }

bool HasLocalisedText(std::string_view key) { return !LocalisedText(key).empty(); }

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding ASCII letters leaves the length unchanged, so names of different length cannot match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

bool LessIgnoreCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned comparison puts UTF-8 bytes after ASCII. Folding to lower case also fixes where "_"
    // (95) sorts, before the letters; upper case would put it after them.
    const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

std::string ToForwardSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

size_t LastPathSeparator(std::string_view path) { return path.find_last_of("/\\"); }

// Splits off the name, then looks for a separator in what is left. "bg/sky.png" has no second one
// and keeps its folder, "/a.png" keeps its empty one, and a bare name is unchanged.
void ShortenToLastFolder(std::string& path) {
  const size_t last = LastPathSeparator(path);
  if (last == std::string::npos) return;
  const std::string name = path.substr(last + 1);
  const std::string rest = path.substr(0, last);
  const size_t before = LastPathSeparator(rest);
  path = (before == std::string::npos ? rest : rest.substr(before + 1)) + "/" + name;
}

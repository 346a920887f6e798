// Text helpers: UTF-8 <-> UTF-16, ASCII case and path separators, number and time
// formatting, string-table keys, parameters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Both conversions stop at the first zero unit of their input. Invalid input
// (bad UTF-8 sequences, over-long forms, encoded surrogates, lone surrogates)
// becomes U+FFFD; there is no length limit.
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);

// ASCII case folding: only A..Z and a..z change, whatever the process locale;
// every other byte (UTF-8 sequences included) passes unchanged.
constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

// Equality of names ignoring the case of ASCII letters only, as names are compared
// everywhere in the engine (the name hash folds the same letters).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Strict ordering of names ignoring ASCII case: both folded to lower case,
// then compared byte by byte as unsigned values, a prefix first. Names equal
// under EqualsIgnoreCase are equivalent here.
bool LessIgnoreCase(std::string_view a, std::string_view b);

// Content names may use either separator; the disk wants '/'.
std::string ToForwardSlashes(std::string_view path);
// The position of the last '/' or '\', npos without one.
size_t LastPathSeparator(std::string_view path);
// Keeps the last folder of a path and its name ("C:\game\bg\sky.png" becomes "bg/sky.png").
void ShortenToLastFolder(std::string& path);

// Digits with the separator after every groupSize digits from the right; a
// separator of 0 or a group size of 0 gives plain digits. Any int32 works.
std::string FormatIntWithSeparator(int32_t value, char separator, int groupSize);
// With separators: "," every 3 digits; without: plain "%d".
std::string FormatNumber(int32_t value, bool withSeparators);
// "m:ss", minutes not limited.
std::string FormatTime(int32_t seconds);
// "h:mm:ss".
std::string FormatTimeHMS(int32_t seconds);

// A string-table key from a display name: letters upper-cased, digits kept,
// runs of blanks and punctuation as one "_", at most 63 bytes, never ending in
// "_"; "_TXT" appended on request when the key holds no separator. A name
// without letters or digits gives "INVALID_LOC_STRING".
std::string MakeTextKey(std::string_view name, bool addSuffix);

// The localised text of A (A itself when it has none), a blank when asked,
// then that of B.
std::u16string JoinTexts(std::string_view keyA, std::string_view keyB, bool withSpace);
// The localised text of key with its "%PARAM%" markers filled by the values
// in order; surplus values are ignored, surplus markers stay, an empty value
// stops the filling. A key without text gives the key itself.
std::u16string ReplaceParam(std::string_view key, const std::string* values, int count);
std::u16string ReplaceParamW(std::string_view key, const std::u16string* values, int count);

// Where JoinTexts and ReplaceParam find localised texts: the string table
// installs its lookup here; tests install a fake. Without one, every key has
// no text. The lookup returns an empty text for unknown keys.
using LocalisedTextLookup = std::u16string (*)(std::string_view key);
void SetLocalisedTextLookup(LocalisedTextLookup lookup);
// Whether the string table has a text for the key: a text may read as its key does ("ATM").
bool HasLocalisedText(std::string_view key);

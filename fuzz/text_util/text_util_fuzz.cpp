// Fuzz target: UTF-8/UTF-16 codecs, text keys and parameter filling on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/base/text/text_util.h"

namespace {

std::u16string FuzzLookup(std::string_view key) {
  // Every key has a text with two markers, so the filling path always runs.
  return u"<%PARAM%|%PARAM%>" + Utf8ToWide(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide = Utf8ToWide(bytes);
  std::string narrow = WideToUtf8(wide);
  // Whatever came in, the output is valid UTF-8 that converts back unchanged.
  if (Utf8ToWide(narrow) != wide) std::abort();

  // The same bytes read as UTF-16 units, lone surrogates and all.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::string fromUnits = WideToUtf8(units);
  if (WideToUtf8(Utf8ToWide(fromUnits)) != fromUnits) std::abort();

  std::string key = MakeTextKey(bytes, size % 2 == 0);
  if (key.empty() || key.back() == '_') std::abort();

  SetLocalisedTextLookup(&FuzzLookup);
  size_t half = size / 2;
  const std::string values[] = {std::string(bytes.substr(0, half)), std::string(bytes.substr(half))};
  ReplaceParam(bytes, values, 2);
  const std::u16string wideValues[] = {units, wide};
  ReplaceParamW(bytes, wideValues, 2);
  JoinTexts(bytes, key, true);
  SetLocalisedTextLookup(nullptr);
  return 0;
}

// Fuzz target: word filter lists ("Swear" tables) read from a script file and run over texts.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/services/filter/word_filter.h"
#include "fuzz/support/sandbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz_support::SandboxEveryState(), true);
  (void)ready;
  const std::string path = fuzz_support::WriteScratchFile("swear.lua", data, size);
  if (path.empty()) return 0;
  SwearFilter filter;
  filter.Load(path);
  for (const SwearFilter::Rule& rule : filter.GetRules()) {
    if (rule.words.empty()) std::abort();
    for (const std::u16string& word : rule.words)
      if (word.empty()) std::abort();
  }
  filter.Filter(u"What the heck, DARN it? d?rn \u00e9t\u00e9 \U0001F600 and more words here");
  filter.FilterUtf8("\xff\xfe broken utf-8 \xc3");
  return 0;
}

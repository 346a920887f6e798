// Outside text pasted into script text through the quoting helper reads back
// as exactly that text and never runs as code.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/text/script_quote.h"
#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"

namespace {

TEST(ScriptQuote, HostileTextReadsBackUnchangedAndRunsNothing) {
  const std::string cases[] = {
      "english",
      "O'Brien",
      "'); ran = true; x = ('",
      "\"); ran = true; x = (\"",
      "]] ran = true --[[",
      "back\\slash\\",
      "line\nbreak\r\n",
      std::string("zero\0"
                  "9 byte",
                  11),
      "\x01\x1f\x7f",
      "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac",
      "",
  };
  for (const std::string& text : cases) {
    auto state = script::CreateState();
    std::string error;
    ASSERT_EQ(state->RunString("ran = false; value = " + util::QuoteForScript(text), &error), luakit::RunResult::Ok)
        << error;
    EXPECT_EQ(script::GetGlobal(state.get(), "value").GetString(), text);
    EXPECT_FALSE(script::GetGlobal(state.get(), "ran").GetBoolean());
  }
}

}  // namespace

// Tests of the typed table readers: conversions, defaults and no coercion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "tests/support/log_capture.h"

namespace {

using luakit::Object;

// A state whose global T holds the field v = <literal>.
struct Field {
  explicit Field(const std::string& literal) : state(script::CreateState()) {
    // The literal is pasted in as Lua source, so an expression such as 0/0 or 2^31 - 1 is worked
    // out by Lua itself.
    const std::string code = "T = { v = " + literal + " }";
    std::string error;
    // A non-fatal check, because gtest's ASSERT macros cannot be used in a constructor.
    EXPECT_EQ(state->RunString(code, &error), luakit::RunResult::Ok) << code << ": " << error;
    table = state->GetGlobal("T");
  }
  // Declared before table so that it is destroyed after it: the table was taken from this state.
  script::StatePtr state;
  Object table;
};

// Past the 32-bit range a number stands at the range's nearest end (a goal of 10^12 gold is
// no debt), told once in the run.
TEST(TableReaders, GetIntTruncatesClampsAndNeverCoerces) {
  testing_support::LogCapture log;
  // The default -99 is no case's numeric result, so it marks a value that was refused, such as the
  // string '7'. Fractions are cut toward zero (-3.9 gives -3), NaN gives 0, and 4294967297 gives
  // the upper end instead of wrapping round to 1.
  struct Case {
    const char* literal;
    int32_t expected;
  } cases[] = {
      {"3.9", 3},
      {"-3.9", -3},
      {"'7'", -99},
      {"1e12", INT32_MAX},
      {"-1e12", INT32_MIN},
      {"4294967297", INT32_MAX},
      {"1e30", INT32_MAX},
      {"-1e30", INT32_MIN},
      {"0/0", 0},
      {"1/0", INT32_MAX},
      {"-1/0", INT32_MIN},
      {"2^63", INT32_MAX},
      {"-2^63", INT32_MIN},
      {"2^31", INT32_MAX},
      {"2^31 - 1", INT32_MAX},
      {"-2^31", INT32_MIN},
      {"-2^31 - 0.5", INT32_MIN},
      {"-1", -1},
      {"true", -99},
      {"{}", -99},
      {"nil", -99},
  };
  for (const Case& c : cases) {
    Field f(c.literal);
    EXPECT_EQ(script::GetInt(f.table, "v", -99), c.expected) << c.literal;
  }
  Field f("1");
  EXPECT_EQ(script::GetInt(f.table, "missing", 5), 5);
  // Each case has its own state, yet one line appears for them all. It names 1e12, the first case
  // past the range, so putting another such case before it would change the expected text.
  EXPECT_EQ(log.Count("A number past the 32-bit range, 1000000000000, is read as 2147483647"), 1) << log.All();
  EXPECT_EQ(log.Count("A number past the 32-bit range"), 1) << log.All();
}

// A flag reads the low 32 bits of the number, unclamped: 2^32 is off, where the integer reader
// would give the range's end.
TEST(TableReaders, GetBoolTakesBooleansAndIntegralNumbers) {
  // For numbers and booleans the default is the opposite of the expected result, so falling back
  // to it would fail. 0.9 is cut to 0 and reads false; 4294967297 is 2^32 + 1, whose low bits are
  // 1, and reads true; 2^40 has only zeros there and reads false. The string 'true' is tried with
  // both defaults because it must give back whichever it gets.
  struct Case {
    const char* literal;
    bool def;
    bool expected;
  } cases[] = {
      {"0", true, false},           {"2", false, true},          {"0.9", true, false},
      {"-1", false, true},          {"4294967296", true, false}, {"-4294967296", true, false},
      {"4294967297", false, true},  {"2^31", false, true},       {"2^40", true, false},
      {"2^63", true, false},        {"1e30", true, false},       {"-1e30", true, false},
      {"1/0", true, false},         {"0/0", true, false},        {"true", false, true},
      {"false", true, false},       {"'true'", false, false},    {"'true'", true, true},
      {"nil", true, true},          {"{}", true, true},
  };
  for (const Case& c : cases) {
    Field f(c.literal);
    EXPECT_EQ(script::GetBool(f.table, "v", c.def), c.expected) << c.literal << " default " << c.def;
  }
}

TEST(TableReaders, FloatsAndStringsKeepTheirOwnTypes) {
  // The temporary Field lives until the end of the full expression, so its state is still there
  // while the table is read.
  EXPECT_EQ(script::GetFloat(Field("0.25").table, "v", 9), 0.25f);
  EXPECT_EQ(script::GetFloat(Field("'1.5'").table, "v", 9), 9.0f);
  // 1e300 is beyond the range of float and becomes infinity; unlike GetInt, this reader does not
  // clamp.
  EXPECT_TRUE(std::isinf(script::GetFloat(Field("1e300").table, "v", 9)));
  EXPECT_EQ(script::GetString(Field("'text'").table, "v", "d"), "text");
  EXPECT_EQ(script::GetString(Field("12").table, "v", "d"), "d");
  // The Lua string has three bytes with a NUL in the middle. The expected value needs its explicit
  // length, or it would end after the first letter.
  EXPECT_EQ(script::GetString(Field("'a\\0b'").table, "v", "d"), std::string("a\0b", 3));
  EXPECT_EQ(script::GetString(Field("false").table, "v", "d"), "d");
}

TEST(TableReaders, MissingTablesGiveDefaultsWithoutErrors) {
  testing_support::LogCapture log;
  Field f("1");
  const Object nil = f.table.GetByName("nothing");
  const Object empty;
  const Object number = f.table.GetByName("v");
  // Three ways of not being a table: a nil read from a state, an Object never given a value, and a
  // number.
  for (const Object* table : {&nil, &empty, &number}) {
    EXPECT_TRUE(script::GetField(*table, "v").IsEmpty());
    EXPECT_EQ(script::GetInt(*table, "v", 4), 4);
    EXPECT_EQ(script::GetBool(*table, "v", true), true);
    EXPECT_EQ(script::GetFloat(*table, "v", 2.5f), 2.5f);
    EXPECT_EQ(script::GetString(*table, "v", "d"), "d");
    EXPECT_EQ(script::GetVec2(*table, "v", math::Vec2(1, 2)).y, 2.0f);
  }
  // A field absent from a real table is nil but not empty, while reading from something that is no
  // table gives an empty Object.
  EXPECT_TRUE(script::GetField(f.table, "absent").IsNil());
  EXPECT_FALSE(script::GetField(f.table, "absent").IsEmpty());
  EXPECT_TRUE(log.lines().empty()) << log.All();
}

TEST(TableReaders, VectorsNeedExactlyTheirCountOfPairs) {
  // Four different defaults show where each component came from: in { 1, 'x', 0, 1 } only y falls
  // back, to 8, whereas a wrong number of pairs gives the whole default.
  const math::Vec4 def(9, 8, 7, 6);
  struct Case {
    const char* literal;
    math::Vec4 expected;
  } cases[] = {
      {"{ 1, 0.5, 0, 1 }", {1, 0.5f, 0, 1}},
      {"{ 1, 0.5, 0 }", def},
      {"{ 1, 0.5, 0, 1, alpha = 2 }", def},
      {"{ 1, 'x', 0, 1 }", {1, 8, 0, 1}},
      {"{ a = 1, b = 2, c = 3, d = 4 }", def},  // 4 pairs, but no positions
      {"'1,2,3,4'", def},
      {"nil", def},
  };
  for (const Case& c : cases) {
    const math::Vec4 v = script::GetVec4(Field(c.literal).table, "v", def);
    EXPECT_EQ(v.x, c.expected.x) << c.literal;
    EXPECT_EQ(v.y, c.expected.y) << c.literal;
    EXPECT_EQ(v.z, c.expected.z) << c.literal;
    EXPECT_EQ(v.w, c.expected.w) << c.literal;
  }
  const math::Vec2 def2(5, 6);
  // Two pairs are the right count, but neither sits at position 1 or 2, so both components keep
  // their defaults.
  math::Vec2 v = script::GetVec2(Field("{ x = 1, y = 2 }").table, "v", def2);
  EXPECT_EQ(v.x, 5.0f);
  EXPECT_EQ(v.y, 6.0f);
  v = script::GetVec2(Field("{ 0.5, -2 }").table, "v", def2);
  EXPECT_EQ(v.x, 0.5f);
  EXPECT_EQ(v.y, -2.0f);
  v = script::GetVec2(Field("{ 1, 2, 3 }").table, "v", def2);
  EXPECT_EQ(v.x, 5.0f);
}

TEST(TableReaders, GetFloatFromReadsAGlobalTable) {
  Field f("3.5");
  // The default 1 differs from the stored 3.5, so a fallback shows. A missing global and a null
  // state both lead to it.
  EXPECT_EQ(script::GetFloatFrom("T", f.state.get(), "v", 1), 3.5f);
  EXPECT_EQ(script::GetFloatFrom("Missing", f.state.get(), "v", 1), 1.0f);
  EXPECT_EQ(script::GetFloatFrom("T", nullptr, "v", 1), 1.0f);
  EXPECT_TRUE(script::GetGlobal(nullptr, "T").IsEmpty());
}

TEST(TableReaders, FieldsAreReadRaw) {
  // If the reader consulted metatables, the __index function would answer 5 for any name; getting
  // -1 proves that it is not called.
  Field f("setmetatable({}, { __index = function() return 5 end })");
  Object inner = script::GetField(f.table, "v");
  EXPECT_EQ(script::GetInt(inner, "anything", -1), -1);
}

}  // namespace

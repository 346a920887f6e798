// Tests of the Lua data writer: exact layout, escaping, and files that load back unchanged.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "engine/script/scripthelper.h"
#include "engine/script/table_readers.h"
#include "engine/script/write_lua.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/log_capture.h"
#include "tests/support/temporaries.h"

namespace {

// Fixture for the writer tests. The directory carries the running test's name, so tests of this
// fixture don't meet in one out.lua. A test writes through a WriteLua opened on path_, then either
// compares the raw bytes from Contents() or runs the file in a script state through LoadBack().
class WriteLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("velandra_write_lua_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "out.lua").string();
  }
  // Runs after the test body has returned, so a writer that was a local of the body is already
  // destroyed and can't write into the removed directory.
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Contents() const {
    // Binary mode keeps line endings as they are on disk, which the exact layout tests compare. A
    // missing file and an empty one both come back as an empty string.
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Loads the written file into a fresh engine state.
  script::StatePtr LoadBack() {
    auto state = script::CreateState();
    // An EXPECT, because ASSERT can't be used in a function that returns a value. A script that
    // fails to load prints its whole text, and the test goes on with the state it has.
    EXPECT_TRUE(script::LoadScriptFile(state.get(), path_)) << Contents();
    return state;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(WriteLuaTest, PanelBlockLayoutIsExact) {
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.BeginTable("Panel");
  w.WriteString("Name", "main");
  // An empty name opens an anonymous table: the "Name = " line is left out and the brace stands
  // alone. Indentation is three spaces per level, so Pos, two levels deep, gets six.
  w.BeginTable("");
  w.WriteVec2("Pos", math::Vec2(0.5f, 0.25f));
  // With true the closing brace is followed by a comma, as an element inside another table needs.
  // With false it is followed by a blank line, which ends a top-level table.
  w.EndTable(true);
  w.EndTable(false);
  w.Close();
  // The spaces after "= ", "{ " and "}, " at the line ends belong to the layout; trimming them
  // breaks this comparison.
  EXPECT_EQ(Contents(),
            "Panel = \n"
            "{ \n"
            "   Name = \"main\",\n"
            "   { \n"
            "      Pos = { 0.500000, 0.250000 },\n"
            "   }, \n"
            "}\n"
            "\n");
  EXPECT_EQ(w.Level(), 0);
}

TEST_F(WriteLuaTest, FieldLineFormats) {
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.WriteFloat("f", 1.0f);
  w.WriteInt("i", -3);
  // The smallest int must come out with all its digits; its magnitude is one more than an int32
  // can hold.
  w.WriteInt("big", INT32_MIN);
  w.WriteVec4("c", math::Vec4(1, 0.5f, 0, -1));
  w.WriteString("q", "say \"hi\"");
  // Printf adds neither indentation nor a line end, so the PrintIndented text that follows lands
  // on the same line. PrintIndented ends its own line.
  w.Printf("\"%s\",", "item");
  w.PrintIndented("{ %d }, ", 7);
  w.EndTable(false);  // at level 0: stays 0, no indentation
  w.Close();
  EXPECT_EQ(Contents(),
            "f = 1.000000,\n"
            "i = -3,\n"
            "big = -2147483648,\n"
            "c = { 1.000000, 0.500000, 0.000000, -1.000000 },\n"
            "q = \"say \\\"hi\\\"\",\n"
            "\"item\",{ 7 }, \n"
            "}\n\n");
  EXPECT_EQ(w.Level(), 0);
}

TEST_F(WriteLuaTest, EscapingKeepsTextIntact) {
  struct Case {
    const char* name;
    // A std::string, so that a case can hold a zero byte. That case passes its length, 3, and
    // splits the literal, because "\01" in one piece would be a single octal escape.
    std::string text;
    // Control bytes become three decimal digits, e.g. 0x7f becomes \127. The full width matters
    // when a digit follows: Lua reads up to three digits, so a zero byte before "1" must be \0001,
    // as \01 would load as byte 1.
    const char* escaped;
  } cases[] = {
      {"quote", "a\"b", "a\\\"b"},
      {"backslash", "C:\\maps\\level1", "C:\\\\maps\\\\level1"},
      {"newline", "line1\nline2", "line1\\nline2"},
      {"carriage return", "a\r\nb", "a\\r\\nb"},
      {"zero then digit",
       std::string("a\0"
                   "1",
                   3),
       "a\\0001"},
      {"control", "\x01\x7f", "\\001\\127"},
      {"utf-8", "caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"percent", "100% %s %d", "100% %s %d"},
      {"tab", "a\tb", "a\tb"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteLua::EscapeString(c.text), c.escaped) << c.name;
}

TEST_F(WriteLuaTest, KeysThatAreNoLuaNamesAreBracketed) {
  EXPECT_EQ(WriteLua::FormatKey("Name_2"), "Name_2");
  // Standard Lua has no such keyword, yet the key is bracketed like the truly reserved "end"
  // below.
  EXPECT_EQ(WriteLua::FormatKey("continue"), "[\"continue\"]");
  EXPECT_EQ(WriteLua::FormatKey("end"), "[\"end\"]");
  // A bare Lua name can't hold a space, begin with a digit or be empty, so these keys are written
  // as quoted strings in brackets.
  EXPECT_EQ(WriteLua::FormatKey("two words"), "[\"two words\"]");
  EXPECT_EQ(WriteLua::FormatKey("1st"), "[\"1st\"]");
  EXPECT_EQ(WriteLua::FormatKey(""), "[\"\"]");
}

TEST_F(WriteLuaTest, AwkwardValuesLoadBack) {
  // Texts that break a careless writer: a final backslash would swallow the closing quote, a raw
  // line end would cut the string, and "%s%n%d" must never serve as a format. The length 10 keeps
  // the part behind the zero byte.
  const std::string texts[] = {
      "plain",         "with \"quotes\"",
      "back\\slash\\", "multi\nline\ntext\n",
      "\r\n",          std::string("nul\0inside", 10),
      "caf\xc3\xa9",   std::string(5000, 'x') + "\"end\"",
      "%s%n%d",        "",
  };
  // U+1F334 takes two UTF-16 units, a surrogate pair, and must become the single four-byte
  // sequence f0 9f 8c b4 in the file, not two separate characters.
  const std::u16string wide = u"Gr\u00fc\u00dfe \U0001F334 \"x\"\n";
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.BeginTable("Data");
  for (size_t i = 0; i < std::size(texts); ++i) w.WriteString("s" + std::to_string(i), texts[i]);
  w.WriteWString("wide", wide);
  w.WriteString("continue", "reserved key");
  // Lua has no literal for NaN or the infinities, so the writer has to produce expressions that
  // evaluate to them.
  w.WriteFloat("nan", NAN);
  w.WriteFloat("inf", INFINITY);
  w.WriteFloat("ninf", -INFINITY);
  w.WriteVec2("v", math::Vec2(NAN, 2));
  w.EndTable(false);
  w.Close();

  auto state = LoadBack();
  const luakit::Object data = state->GetGlobal("Data");
  // The fallback differs from every text in the list, so a lost key can't pass for the empty
  // string stored last, as s9.
  for (size_t i = 0; i < std::size(texts); ++i)
    EXPECT_EQ(script::GetString(data, "s" + std::to_string(i), "<missing>"), texts[i]) << i;
  // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
  // and "\x9fe" would be read as one character.
  EXPECT_EQ(script::GetString(data, "wide", ""),
            "Gr\xc3\xbc\xc3\x9f"
            "e \xf0\x9f\x8c\xb4 \"x\"\n");
  EXPECT_EQ(script::GetString(data, "continue", ""), "reserved key");
  // The fallback 0 is no NaN, so a missing key fails here too; the same holds for the infinities
  // below.
  EXPECT_TRUE(std::isnan(script::GetFloat(data, "nan", 0)));
  EXPECT_EQ(script::GetFloat(data, "inf", 0), INFINITY);
  EXPECT_EQ(script::GetFloat(data, "ninf", 0), -INFINITY);
  EXPECT_EQ(script::GetVec2(data, "v", math::Vec2()).y, 2.0f);
}

// Lua merges equal constants of a chunk, and 0 equals -0: a -0 written
// before an infinity written as 1/0 would turn it into -inf.
TEST_F(WriteLuaTest, NegativeZeroNeverFlipsALaterInfinity) {
  EXPECT_EQ(WriteLua::FormatNumber(-0.0), "0.000000");
  EXPECT_EQ(WriteLua::FormatNumber(-1e-9), "0.000000");
  // The sign is judged after rounding to six decimals: -0.0000004 rounds to zero and loses its
  // minus, while -0.0000006 rounds to -0.000001 and keeps it.
  EXPECT_EQ(WriteLua::FormatNumber(-0.0000004), "0.000000");
  EXPECT_EQ(WriteLua::FormatNumber(-0.0000006), "-0.000001");
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.BeginTable("Data");
  // The order of these writes is the point of the test: both values that round to zero must come
  // before the infinities in the same chunk.
  w.WriteFloat("negzero", -0.0f);
  w.WriteFloat("tiny", -1e-7f);
  w.WriteFloat("inf", INFINITY);
  w.WriteFloat("ninf", -INFINITY);
  // The same hazard within a single line: a negative zero in x stands ahead of the infinities in y
  // and z.
  w.WriteVec4("v", math::Vec4(-0.0f, INFINITY, -INFINITY, 0.0f));
  w.WriteFloat("nan", NAN);
  w.WriteInt("zero", 0);
  w.EndTable(false);
  w.Close();

  auto state = LoadBack();
  const luakit::Object data = state->GetGlobal("Data");
  const float negzero = script::GetFloat(data, "negzero", 1);
  EXPECT_EQ(negzero, 0.0f);
  // 0.0f == -0.0f holds, so the comparison above can't see the sign; signbit can.
  EXPECT_FALSE(std::signbit(negzero));
  EXPECT_FALSE(std::signbit(script::GetFloat(data, "tiny", 1)));
  EXPECT_EQ(script::GetFloat(data, "inf", 0), INFINITY);
  EXPECT_EQ(script::GetFloat(data, "ninf", 0), -INFINITY);
  const math::Vec4 v = script::GetVec4(data, "v", math::Vec4());
  EXPECT_FALSE(std::signbit(v.x));
  EXPECT_EQ(v.y, INFINITY);
  EXPECT_EQ(v.z, -INFINITY);
  EXPECT_EQ(v.w, 0.0f);
  EXPECT_TRUE(std::isnan(script::GetFloat(data, "nan", 0)));
  EXPECT_EQ(script::GetInt(data, "zero", 1), 0);
}

// The smallest int is written as the literal -2147483648: the table code
// must take it as a key and value without overflowing (checked under UBSan).
TEST_F(WriteLuaTest, SmallestIntRoundTrips) {
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.BeginTable("Data");
  w.WriteInt("low", INT32_MIN);
  w.WriteInt("high", INT32_MAX);
  w.EndTable(false);
  // Keys in brackets are written raw, since the Write calls take names. The line holds no percent
  // sign, so Printf passes it on unchanged.
  w.Printf("Keyed = { [-2147483648] = 1, [2147483647] = 2, [-2147483647] = 3 }\n");
  w.Close();

  auto state = LoadBack();
  const luakit::Object data = state->GetGlobal("Data");
  EXPECT_EQ(script::GetInt(data, "low", 0), INT32_MIN);
  EXPECT_EQ(script::GetInt(data, "high", 0), INT32_MAX);
  const luakit::Object keyed = state->GetGlobal("Keyed");
  EXPECT_EQ(keyed.GetByIndex(INT32_MIN).GetNumber(), 1);
  EXPECT_EQ(keyed.GetByIndex(INT32_MAX).GetNumber(), 2);
  // The neighbour of the smallest key must stay a separate entry; if both were clamped to one
  // value, 1 or 3 would be lost.
  EXPECT_EQ(keyed.GetByIndex(-INT32_MAX).GetNumber(), 3);
}

TEST_F(WriteLuaTest, RandomNestedTablesRoundTrip) {
  // The fixed seed makes the engine give the same sequence on each run, so a failing record can be
  // reproduced.
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> intDist(INT32_MIN, INT32_MAX);
  std::uniform_real_distribution<float> floatDist(-10000.0f, 10000.0f);
  std::uniform_int_distribution<int> byteDist(1, 255);
  struct Record {
    int32_t i;
    float f;
    std::string s;
    math::Vec4 v;
  };
  std::vector<Record> records(50);
  for (Record& r : records) {
    r.i = intDist(rng);
    // The scaled value stays within 10,000,000, below 2^24, up to which a float holds whole
    // numbers exactly, so rounding to thousandths works over the full range.
    r.f = std::round(floatDist(rng) * 1000.0f) / 1000.0f;  // six decimals hold it
    // Gives 0 to 39 characters with codes 0 to 127. A draw of 128 yields a zero byte, so zeros,
    // quotes, backslashes and line ends all can occur.
    for (int n = byteDist(rng) % 40; n > 0; --n) r.s += static_cast<char>(byteDist(rng) % 128);
    // x is a multiple of 0.25 between -24.75 and 24.75. Six decimals write such values without
    // loss, which is why the vector is later compared with EXPECT_EQ and f with a tolerance.
    r.v = math::Vec4(0.25f * (intDist(rng) % 100), 0.5f, -0.125f, 1);
  }
  WriteLua w;
  ASSERT_TRUE(w.Open(path_));
  w.BeginTable("Records");
  for (const Record& r : records) {
    // Anonymous tables become the array part of Records, in the order written.
    w.BeginTable("");
    w.WriteInt("i", r.i);
    w.WriteFloat("f", r.f);
    w.WriteString("s", r.s);
    w.WriteVec4("v", r.v);
    w.EndTable(true);
  }
  w.EndTable(false);
  w.Close();

  auto state = LoadBack();
  const luakit::Object table = state->GetGlobal("Records");
  ASSERT_EQ(table.GetCount(), 50);
  for (size_t k = 0; k < records.size(); ++k) {
    // Lua counts array elements from 1, so records[0] is element 1.
    const luakit::Object e = table.GetByIndex(static_cast<int>(k + 1));
    EXPECT_EQ(script::GetInt(e, "i", 0), records[k].i) << k;
    EXPECT_NEAR(script::GetFloat(e, "f", 0), records[k].f, 0.0006f) << k;
    EXPECT_EQ(script::GetString(e, "s", "<missing>"), records[k].s) << k;
    const math::Vec4 v = script::GetVec4(e, "v", math::Vec4());
    EXPECT_EQ(v.x, records[k].v.x) << k;
    EXPECT_EQ(v.z, records[k].v.z) << k;
  }
}

TEST_F(WriteLuaTest, OpenFailuresAndWritesWithoutAFile) {
  testing_support::LogCapture log;
  WriteLua w;
  w.WriteInt("ignored", 1);  // no file: nothing happens
  w.BeginTable("T");
  // The level counts even without a file, so the matching EndTable brings it back to 0 before the
  // real writes.
  EXPECT_EQ(w.Level(), 1);
  w.EndTable(false);

  const std::string bad = (dir_ / "no_such_folder" / "x.lua").string();
  // Open doesn't create missing parent folders; it returns false and logs a warning.
  EXPECT_FALSE(w.Open(bad));
  EXPECT_TRUE(log.Contains("Unable to open WriteLua file at " + bad + "  [MSG_WARNING]")) << log.All();
  EXPECT_FALSE(w.IsOpen());
  w.WriteInt("still_ignored", 1);
  EXPECT_FALSE(w.Open(path_)) << "a failed open keeps its file object until Close";
  EXPECT_TRUE(log.Contains("WriteLua file already open: unable to open at " + path_)) << log.All();

  w.Close();
  ASSERT_TRUE(w.Open(path_));
  // A second Open is refused without disturbing the first: the write that follows still reaches
  // the file.
  EXPECT_FALSE(w.Open(path_));
  w.WriteInt("x", 1);
  w.Close();
  // None of the earlier writes made without a file were kept for later; the file holds just the
  // last one.
  EXPECT_EQ(Contents(), "x = 1,\n");
}

TEST_F(WriteLuaTest, TheOldFileStaysUntilANewOneIsWrittenWhole) {
  {
    WriteLua w;
    ASSERT_TRUE(w.Open(path_));
    w.WriteInt("version", 1);
    EXPECT_TRUE(w.Close());
  }
  const std::string old = Contents();
  ASSERT_EQ(old, "version = 1,\n");

  testing_support::LogCapture log;
  {
    WriteLua w;
    ASSERT_TRUE(w.Open(path_));
    w.WriteInt("version", 2);
    // The first write of version 2 must not show under the real name; the new content takes the
    // old file's place when the writer closes.
    EXPECT_EQ(Contents(), old) << "readers see the old file while the new one is written";
    // Declared after the writer, so it covers Close and is destroyed before the writer is. Every
    // line below takes at least 39 bytes, so the loop makes more than 780,000 bytes against a
    // limit of 4096.
    testing_support::FileSizeLimit diskFull(4096);
    for (int i = 0; i < 20000; ++i) w.WriteString("line" + std::to_string(i), "filler text for a full disk");
    // The loop checks no single write; Close is where the caller learns that the file could not be
    // written.
    EXPECT_FALSE(w.Close());
  }
  EXPECT_TRUE(log.Contains("Unable to write WriteLua file at " + path_)) << log.All();
  EXPECT_EQ(Contents(), old);
  // A failed write has to remove its partial file as well as leave the old one alone.
  EXPECT_TRUE(testing_support::TemporariesBeside(path_).empty());

  {
    WriteLua w;  // written through its destructor, as callers that never Close rely on
    ASSERT_TRUE(w.Open(path_));
    w.WriteInt("version", 3);
  }
  EXPECT_EQ(Contents(), "version = 3,\n");
  EXPECT_TRUE(testing_support::TemporariesBeside(path_).empty());
}

TEST_F(WriteLuaTest, NumbersUseAPointWhateverTheLocale) {
  // A null name queries the locale without changing it. The result is copied because later
  // setlocale calls may overwrite the string it points to.
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  bool comma = false;
  // Locale names differ between systems, so several are tried, and the decimal point is checked to
  // be a comma before one is accepted.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
      comma = true;
      break;
    }
  // Both numbers are formatted while the comma locale is active, and the old locale is restored
  // before the first assertion, so a failing ASSERT can't leave the process in the wrong locale
  // for later tests.
  const std::string half = WriteLua::FormatNumber(0.5);
  const std::string negative = WriteLua::FormatNumber(-1234.0625);
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(comma) << "no locale with a decimal comma installed (scripts/setup.sh generates de_DE.UTF-8)";
  EXPECT_EQ(half, "0.500000");
  EXPECT_EQ(negative, "-1234.062500");
}

}  // namespace

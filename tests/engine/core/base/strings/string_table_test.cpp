// The ".bin" reader and writer: framing survives damaged records, every
// length is checked, and what the writer makes reads back unchanged.
#include "engine/core/base/strings/string_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using lang::ReadStringTable;
using lang::StringTableRecord;
using lang::StringTableReport;
using lang::WriteStringTable;

// Builds raw bytes so tests can say exactly what is in the file.
struct Bytes {
  // Each builder starts with the magic, so the chained calls add only what follows it.
  std::string data = "bcol";
  Bytes& U32(uint32_t v) {
    // The lowest byte goes first, whatever the host's byte order: 1000 is 0x3E8 and becomes E8 03
    // 00 00.
    for (int i = 0; i < 4; ++i) data += static_cast<char>((v >> (8 * i)) & 0xFF);
    return *this;
  }
  // Writes units without a length in front, low byte first. A test can therefore pair them with a
  // length that does not match.
  Bytes& Units(const std::u16string& s) {
    for (char16_t u : s) {
      data += static_cast<char>(u & 0xFF);
      data += static_cast<char>(u >> 8);
    }
    return *this;
  }
  // A well-formed text: length, reserved, units.
  Bytes& Text(const std::u16string& s) { return U32(static_cast<uint32_t>(s.size())).U32(0).Units(s); }
  // Nothing marks the end of a record, so the next one is found only through the two lengths.
  // Record(u"A", u"1") takes 8 + 2 + 8 + 2 = 20 bytes.
  Bytes& Record(const std::u16string& k, const std::u16string& v) { return Text(k).Text(v); }
};

// For bytes with the right magic: the read must return true even when records were dropped, and
// the report tells how many. EXPECT_TRUE does not stop the test, so callers check the size before
// they index the result.
std::vector<StringTableRecord> Read(const std::string& bytes, StringTableReport* reportOut = nullptr) {
  std::vector<StringTableRecord> out;
  StringTableReport report;
  EXPECT_TRUE(ReadStringTable(bytes, out, report));
  if (reportOut) *reportOut = report;
  return out;
}

TEST(StringTableRead, BadMagicReadsNothing) {
  // Empty, too short, wrong case and one wrong letter. The last needs its explicit 8, or the
  // string would end at the first zero.
  for (const std::string& bytes :
       {std::string(), std::string("bco"), std::string("BCOL"), std::string("xcol\0\0\0\0", 8)}) {
    std::vector<StringTableRecord> out;
    StringTableReport report;
    EXPECT_FALSE(ReadStringTable(bytes, out, report));
    EXPECT_TRUE(report.badMagic);
    EXPECT_TRUE(out.empty());
  }
}

TEST(StringTableRead, MagicAloneIsAnEmptyTable) {
  StringTableReport report;
  // A file without records is not damaged, so it reads as true with nothing to report.
  EXPECT_TRUE(Read("bcol", &report).empty());
  EXPECT_EQ(report.rejected, 0u);
  EXPECT_TRUE(report.problems.empty());
}

TEST(StringTableRead, RecordsInFileOrderWithZeroUnitsCutAndEmptiesSkipped) {
  Bytes b;
  b.Record(u"HELLO_TXT", u"Hello");
  b.Record(u"", u"no key");
  b.Record(u"NO_VALUE", u"");
  // The count of 12 (6 + 1 + 5) carries the zero into the string. The reader keeps the 6 units
  // before it.
  b.Record(u"CUT", std::u16string(u"before\0after", 12));
  // Cut at its first unit, this key becomes empty, so the record is skipped like the two with an
  // empty key or value. That makes the 3 expected below.
  b.Record(std::u16string(u"\0KEY", 4), u"key starts with zero");
  b.Record(u"PAIR", u"\U0001F600 smile");
  StringTableReport report;
  auto out = Read(b.data, &report);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].key, u"HELLO_TXT");
  EXPECT_EQ(out[0].value, u"Hello");
  EXPECT_EQ(out[1].value, u"before");
  EXPECT_EQ(out[2].value, u"\U0001F600 smile");
  EXPECT_EQ(report.skipped, 3u);
  EXPECT_EQ(report.rejected, 0u);
}

TEST(StringTableRead, OverLongTextIsCutButLaterRecordsKeepTheirPlace) {
  Bytes b;
  // The value keeps 1023 units, but the reader has to step over all 1500, which are 3000 bytes.
  // Stepping by the shortened length would look for the next record in the middle of the x's.
  b.Record(u"LONG", std::u16string(1500, u'x'));
  b.Record(u"NEXT", u"still here");
  StringTableReport report;
  auto out = Read(b.data, &report);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].value, std::u16string(1023, u'x'));
  EXPECT_EQ(out[1].key, u"NEXT");
  EXPECT_EQ(out[1].value, u"still here");
  // The cut is reported as a problem although the record itself is kept.
  EXPECT_EQ(report.problems.size(), 1u);
}

TEST(StringTableRead, CutNeverLeavesHalfASurrogatePair) {
  std::u16string value(1022, u'x');
  value += u"\U0001F600";  // units 1022 and 1023: the cut falls between them
  value += u"tail";
  Bytes b;
  b.Record(u"K", value);
  auto out = Read(b.data);
  ASSERT_EQ(out.size(), 1u);
  // Keeping 1023 units would end the text on the high surrogate, so that unit goes too and 1022
  // remain.
  EXPECT_EQ(out[0].value, std::u16string(1022, u'x'));
}

TEST(StringTableRead, DamagedRecordsAreRejectedAndLogged) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> keys;  // what survives
    std::size_t rejected;
  };
  const std::u16string lone_high(1, char16_t(0xD800));
  const std::u16string lone_low(1, char16_t(0xDC00));
  // Each case pairs one damaged record with an intact one. After a bad length there is no way to
  // find a next record, so the intact "A" stands in front. Bad surrogates leave the lengths
  // usable, so "B" behind them must still be read. Lengths count units, not bytes: 0xFFFFFFFF
  // doubled in 32 bits would wrap to 0xFFFFFFFE, and a length of 1 needs two bytes where the odd
  // case has one.
  const Case cases[] = {
      {"key length past the end", Bytes().Record(u"A", u"1").U32(0x7FFFFFFF).U32(0).Units(u"B").data, {u"A"}, 1},
      {"huge key length", Bytes().Record(u"A", u"1").U32(0xFFFFFFFF).U32(0).data, {u"A"}, 1},
      {"value length past the end", Bytes().Record(u"A", u"1").Text(u"B").U32(1000).U32(0).Units(u"x").data, {u"A"}, 1},
      {"odd byte count at the end", Bytes().Record(u"A", u"1").Text(u"B").U32(1).U32(0).data + "x", {u"A"}, 1},
      {"truncated inside a length", Bytes().Record(u"A", u"1").data + "\x02\x00", {u"A"}, 1},
      {"truncated after the key", Bytes().Record(u"A", u"1").Text(u"B").data, {u"A"}, 1},
      {"lone high surrogate in a value", Bytes().Record(u"A", lone_high + u"x").Record(u"B", u"2").data, {u"B"}, 1},
      {"lone low surrogate in a key", Bytes().Record(lone_low, u"1").Record(u"B", u"2").data, {u"B"}, 1},
      {"high surrogate at the end", Bytes().Record(u"A", u"x" + lone_high).Record(u"B", u"2").data, {u"B"}, 1},
      {"reversed pair", Bytes().Record(u"A", lone_low + lone_high).Record(u"B", u"2").data, {u"B"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringTableReport report;
    auto out = Read(c.bytes, &report);
    std::vector<std::u16string> keys;
    for (auto& r : out) keys.push_back(r.key);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(report.rejected, c.rejected);
    // One rejected record logs exactly one problem.
    EXPECT_EQ(report.problems.size(), c.rejected);
  }
}

TEST(StringTableWrite, RoundTripsAndStoresByteLengthsInTheReservedWords) {
  // The texts cover ASCII, other BMP characters, a surrogate pair and the longest value that reads
  // back uncut.
  std::vector<StringTableRecord> records = {
      {u"QUIT_YESNO", u"Do you really want to quit?"},
      {u"JA", u"\u65E5\u672C\u8A9E\u306D\u308B"},
      {u"EMOJI", u"\U0001F334 palm"},
      {u"MAX", std::u16string(1023, u'm')},
  };
  std::string bytes, error;
  ASSERT_TRUE(WriteStringTable(records, bytes, error)) << error;
  EXPECT_EQ(bytes.substr(0, 4), "bcol");
  // First record: length 10, reserved 20, then the key.
  EXPECT_EQ(bytes.substr(4, 8), std::string("\x0A\0\0\0\x14\0\0\0", 8));
  auto out = Read(bytes);
  ASSERT_EQ(out.size(), records.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i].key, records[i].key);
    EXPECT_EQ(out[i].value, records[i].value);
  }
}

TEST(StringTableWrite, RefusesTextsThatWouldNotReadBack) {
  // Each bad record comes with a piece of the message that must name its fault.
  const std::pair<StringTableRecord, const char*> cases[] = {
      {{u"K", std::u16string(1024, u'x')}, "more than 1023"},
      {{u"", u"v"}, "empty"},
      {{u"K", u""}, "empty"},
      {{u"K", std::u16string(u"a\0b", 3)}, "zero unit"},
      {{u"K", std::u16string(1, char16_t(0xDBFF))}, "lone surrogate"},
  };
  for (const auto& c : cases) {
    std::string bytes = "unchanged", error;
    // The bad record follows a good one and has index 1, which the message must give. The good
    // record must not reach the output either: on failure the caller's bytes stay as they were.
    EXPECT_FALSE(WriteStringTable({{u"OK", u"fine"}, c.first}, bytes, error));
    EXPECT_NE(error.find(c.second), std::string::npos) << error;
    EXPECT_NE(error.find("record 1"), std::string::npos) << error;
    EXPECT_EQ(bytes, "unchanged");
  }
}

}  // namespace

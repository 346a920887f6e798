// Tests of the UTF-8 <-> UTF-16 codecs: round trips, surrogates, invalid input, long texts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/util/random.h"
#include "engine/core/base/text/text_util.h"

namespace {

const std::u16string kFFFD(1, char16_t(0xFFFD));

TEST(UtfTest, KnownConversions) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Hotel", u"Hotel"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"\xF0\x9F\x8C\xB4", u"\U0001F334"},  // palm tree: a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBF", u"\uFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToWide(c.utf8), c.utf16);
    EXPECT_EQ(WideToUtf8(c.utf16), c.utf8);
  }
  EXPECT_EQ(std::u16string(u"\U0001F334").size(), 2u);
}

TEST(UtfTest, InvalidUtf8BecomesReplacementWithoutOverrun) {
  struct Case {
    std::string in;
    std::u16string out;
  } cases[] = {
      {"\x80", kFFFD},          // stray continuation
      {"a\xC3", u"a" + kFFFD},  // cut at the end
      {"\xC3"
       "a",
       kFFFD + u"a"},                                       // missing continuation
      {"\xC0\xAF", kFFFD + kFFFD},                          // over-long '/'
      {"\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},              // over-long three-byte
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},              // encoded surrogate
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
      {"\xF0\x9F\x8C", kFFFD},                              // truncated four-byte
      {"\xF0\x9F\x8C"
       "x",
       kFFFD + u"x"},
      {"\xFF\xFE", kFFFD + kFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    EXPECT_EQ(Utf8ToWide(c.in), c.out);
  }
  // A view that ends mid-sequence inside a larger buffer never reads past it.
  std::string buffer = "ok\xE2\x82\xAC";
  EXPECT_EQ(Utf8ToWide(std::string_view(buffer.data(), 4)), u"ok" + kFFFD);
}

TEST(UtfTest, LoneSurrogatesBecomeReplacement) {
  std::u16string highAtEnd = u"a";
  highAtEnd += char16_t(0xD83C);
  EXPECT_EQ(WideToUtf8(highAtEnd), "a\xEF\xBF\xBD");
  std::u16string lowAlone(1, char16_t(0xDF34));
  lowAlone += u"b";
  EXPECT_EQ(WideToUtf8(lowAlone),
            "\xEF\xBF\xBD"
            "b");
  std::u16string twoHighs = {char16_t(0xD83C), char16_t(0xD83C), char16_t(0xDF34)};
  EXPECT_EQ(WideToUtf8(twoHighs), "\xEF\xBF\xBD\xF0\x9F\x8C\xB4");
}

TEST(UtfTest, ConversionsStopAtTheFirstZero) {
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(WideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
}

TEST(UtfTest, LongTextsConvertWhole) {
  // Beyond the old fixed buffers: 4000 CJK units are 12000 UTF-8 bytes.
  for (size_t n : {1023u, 1024u, 1025u, 4000u}) {
    SCOPED_TRACE(n);
    std::u16string wide(n, char16_t(0x65E5));
    std::string narrow = WideToUtf8(wide);
    EXPECT_EQ(narrow.size(), n * 3);
    EXPECT_EQ(Utf8ToWide(narrow), wide);
  }
  // A surrogate pair straddling unit 1014 stays whole.
  std::u16string pairs;
  for (int i = 0; i < 600; ++i) pairs += u"\U0001F334";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(pairs)), pairs);
}

TEST(UtfTest, RandomCodePointsRoundTrip) {
  num::Random r;
  r.Seed(2718);
  for (int trial = 0; trial < 200; ++trial) {
    std::u16string wide;
    int length = r.Int(1, 40);
    for (int i = 0; i < length; ++i) {
      uint32_t cp;
      do {
        // Mix planes: ASCII, BMP and astral.
        int plane = r.Int(0, 2);
        cp = plane == 0 ? r.Int(1, 0x7F) : plane == 1 ? r.Int(0x80, 0xFFFF) : r.Int(0x10000, 0x10FFFF);
      } while (cp >= 0xD800 && cp <= 0xDFFF);
      if (cp >= 0x10000) {
        wide += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        wide += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        wide += static_cast<char16_t>(cp);
      }
    }
    std::string narrow = WideToUtf8(wide);
    ASSERT_EQ(Utf8ToWide(narrow), wide) << "trial " << trial;
    ASSERT_EQ(WideToUtf8(Utf8ToWide(narrow)), narrow);
  }
}

TEST(UtfTest, RandomBytesNeverFail) {
  num::Random r;
  r.Seed(31415);
  for (int trial = 0; trial < 500; ++trial) {
    std::string bytes;
    int length = r.Int(0, 64);
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(r.Int(1, 255));
    std::u16string wide = Utf8ToWide(bytes);
    // Every output is valid UTF-16 and survives a round trip unchanged.
    std::string narrow = WideToUtf8(wide);
    ASSERT_EQ(Utf8ToWide(narrow), wide);
    ASSERT_LE(wide.size(), bytes.size());
  }
}

}  // namespace

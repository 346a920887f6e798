// Numbers that an integer type cannot hold (NaN, infinities, beyond its
// range) reaching the table code and the library's integer arguments. A
// plain cast would be undefined there; the sanitizer build checks every
// cast, so these cases fail under it unless the conversion is defined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lua_test_state.h"

namespace {

using dialect_test::TestState;

TEST(DialectNumberConversion, KeysBeyondTheIntRangeAreOrdinaryHashKeys) {
  TestState s;
  const char* keys[] = {"1e40",  "-1e40", "2^31", "-2^31 - 1", "2^32 + 1", "2^63",
                        "-2^63", "1/0",   "-1/0", "2^53",      "-2^31",    "2^31 - 1"};
  for (const char* key : keys) {
    const std::string k = std::string("(") + key + ")";
    // Stored and found again, kept apart from the array part (t[1], t[0]),
    // and walked by next() whether the table has an array part or not.
    EXPECT_EQ(s.Results("local t = {10, 20, 30} t[" + k +
                        "] = 'v' "
                        "local seen = 0 for key, value in pairs(t) do if key == " +
                        k +
                        " then seen = seen + 1 end end "
                        "return t[" +
                        k + "], t[1], t[0], #t, seen, rawget(t, " + k + ")"),
              "v,10,nil,3,1,v")
        << key;
    EXPECT_EQ(s.Results("local t = {[" + k + "] = 1} t[" + k +
                        "] = nil t.x = 1 "
                        "local key, value = next(t) return key, value, t[" +
                        k + "]"),
              "x,1,nil")
        << key;
  }
  // NaN stays refused as a key and never found.
  EXPECT_NE(s.Results("local t = {} t[0/0] = 1"), "");
  EXPECT_EQ(s.Results("local t = {1} return t[0/0]"), "nil");
}

TEST(DialectNumberConversion, IntegerArgumentsOutOfRangeConvertToZero) {
  TestState s;
  struct Case {
    const char* code;
    const char* result;
  };
  const Case cases[] = {
      {"return string.format('%d', 1e40), string.format('%d', -1e40), string.format('%d', 0/0)", "0,0,0"},
      {"return string.format('%d', 2^53), string.format('%d', -3.9), string.format('%i', 2^31)",
       "9007199254740992,-3,2147483648"},
      {"return string.format('%x', 255), string.format('%X', 1/0), string.format('%x', -1)", "ff,0,ffffffffffffffff"},
      {"return string.format('%c', 65), #string.format('%c', 1e40)", "A,0"},
      {"return string.rep('ab', 1e40), string.rep('ab', 0/0), string.rep('ab', 2)", ",,abab"},
      // counts at the ends of the int range, and an empty string repeated without end
      {"return string.rep('', 2^31), string.rep('ab', -2^31), string.rep('', 2^31 - 1), string.rep('', 1e300)", ",,,"},
      {"return string.sub('abcdef', 2, 1e40), string.sub('abcdef', -1e40, 3), string.byte('abc', 1/0)", ",abc"},
      {"return select('#', unpack({1, 2, 3}, 1, 0/0)), table.concat({'a', 'b'}, ',', 1, -1/0)", "0,"},
      {"return math.floor(1e40) == 1e40, tostring(1e40), tostring(-2^63)", "true,1e+40,-9.2233720368548e+18"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Results(c.code), c.result) << c.code;
}

TEST(DialectNumberConversion, ToIntegerIsDefinedForEveryNumber) {
  TestState s;
  lua_State* L = s.L();
  struct Case {
    double number;
    lua_Integer integer;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {3.99, 3},
      {-3.99, -3},
      {0x1p53, lua_Integer{1} << 53},
      {-0x1p63, std::numeric_limits<lua_Integer>::min()},
      {0x1p63, 0},
      {1e40, 0},
      {-1e40, 0},
      {inf, 0},
      {-inf, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    lua_pushnumber(L, c.number);
    EXPECT_EQ(lua_tointeger(L, -1), c.integer) << c.number;
    lua_pop(L, 1);
  }
}

}  // namespace

// The library's work inside one instruction, reported through the work charge, and the depth
// cap of the pattern matcher.
#include <gtest/gtest.h>

#include <string>

#include "lua_test_state.h"

namespace {

using dialect_test::TestState;

// Counts what a state is charged and stops it once a limit is passed.
struct Meter {
  // This is a running total for one script run; a test resets it by assigning a new Meter.
  size_t charged = 0;
  // With the default of 0, the first charge above zero already raises the error, so a test sets
  // the limit before it runs a script.
  size_t limit = 0;
};

// The steps are added before the comparison, so a total of exactly the limit still passes: with
// 20,000,000 allowed, the error comes at 20,000,001 or later. luaL_error does not return; it
// unwinds to the lua_pcall in TestState::Run, which hands the message back as text.
void Charge(lua_State* L, void* user, size_t steps) {
  auto* meter = static_cast<Meter*>(user);
  meter->charged += steps;
  if (meter->charged > meter->limit) luaL_error(L, "out of steps");
}

// The hook keeps the address of the meter member, so tests overwrite its fields in place and the
// installed pointer stays valid from case to case.
class LibraryWork : public ::testing::Test {
 protected:
  // TestState opens the libraries in its constructor, before this runs, so that work is not
  // counted.
  void SetUp() override { lua_setcharge(s.L(), Charge, &meter); }
  TestState s;
  Meter meter;
};

// Each of these does its unbounded work inside a handful of instructions: only the charge
// stops it.
TEST_F(LibraryWork, WorkInsideOneInstructionIsChargedUntilItStops) {
  // The setup runs in the same chunk as each case and counts towards the same limit. In p, 40
  // optional items come before 40 required ones, so against a40 the match succeeds only when every
  // optional item takes nothing, the choice a greedy matcher tries last.
  const std::string setup =
      "local a40 = string.rep('a', 40) local p = string.rep('a?', 40) .. a40 "
      "local mib = string.rep('a', 2^20) local big = string.rep('x', 2^22) ";
  // Some cases are one huge call, others repeat a costly call. For example, the i-th insert at the
  // front moves i - 1 elements, so the moves alone add up to 20 million near i = 6,325, far below
  // the loop's 2e6.
  const struct {
    const char* what;
    const char* code;
  } cases[] = {
      {"backtracking that doubles with each item", "string.find(a40, p)"},
      {"a lazy item over a long string", "string.find(mib, '.-b')"},
      {"a balanced match scanning again and again", "for i = 1, 1e6 do string.find(mib, '%bac') end"},
      {"a long class tested at every place", "string.find(mib, '[' .. string.rep('b', 5000) .. ']')"},
      {"a plain search that compares long runs", "string.find(mib, string.rep('a', 2^19) .. 'b', 1, true)"},
      {"gsub over a long string again and again", "for i = 1, 1e5 do string.gsub(big, 'y', 'z') end"},
      {"gmatch over a long string again and again", "for i = 1, 1e5 do for w in string.gmatch(big, 'y') do end end"},
      {"a replacement that names its capture many times", "string.gsub(mib, '', string.rep('%0', 1000))"},
      {"inserting at the front", "local t = {} for i = 1, 2e6 do table.insert(t, 1, i) end"},
      {"removing from the front",
       "local t = {} for i = 1, 1e5 do t[i] = i end for i = 1, 1e5 do table.remove(t, 1) end"},
      {"inserting far below the first place", "table.insert({}, -2^31 + 1, 1)"},
      {"sorting again and again", "local t = {} for i = 1, 1e5 do t[i] = -i end for i = 1, 1e3 do table.sort(t) end"},
      {"walking a table with a function of C",
       "local t = {} for i = 1, 1e5 do t[i] = i end "
       "for i = 1, 1e3 do table.foreachi(t, coroutine.running) end"},
      {"copying a long string again and again", "for i = 1, 1e5 do local c = big .. 'x' end"},
      {"cutting a long string again and again", "for i = 1, 1e5 do local c = string.sub(big, 2) end"},
      {"comparing long strings again and again",
       "local b2 = string.rep('x', 2^22 - 1) .. 'y' for i = 1, 1e5 do local c = big < b2 end"},
      {"repeating a long string again and again", "for i = 1, 1e5 do local c = string.rep(big, 2) end"},
      {"joining a long table again and again",
       "local t = {} for i = 1, 1e4 do t[i] = '' end for i = 1, 1e5 do table.concat(t) end"},
      {"formatting long numbers again and again", "for i = 1, 1e7 do local c = string.format('%99.99f', -1e308) end"},
      {"seeding again and again", "for i = 1, 1e7 do math.randomseed(i) end"},
      {"collecting a large heap again and again",
       "local t = {} for i = 1, 1e5 do t[i] = {} end for i = 1, 1e5 do collectgarbage() end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one state and one hook. Without this reset, the total left by the first case
    // would stop the next one at its first charge, and that case would pass without testing
    // anything.
    meter = Meter{0, 20'000'000};
    // Run returns an empty string when the chunk finishes, so a case that completes its work fails
    // here. The text is searched, not compared, because luaL_error can put a position before the
    // message.
    EXPECT_NE(s.Run(setup + c.code).find("out of steps"), std::string::npos);
  }
}

TEST_F(LibraryWork, OrdinaryWorkIsChargedLittleAndLeftAlone) {
  meter = Meter{0, 20'000'000};
  // The inner calls are cut to one value except the last: find gives only its start, 2, while
  // match gives both captures. The comma between x and y comes from table.concat, not from joining
  // the results.
  EXPECT_EQ(s.Results("local t = {} for i = 1, 100 do table.insert(t, 1, i) end table.sort(t) "
                      "local s = string.rep('ab', 1000) "
                      "return #t, t[1], select(2, string.gsub(s, 'a', 'c')), string.find(s, 'ba', 1, true), "
                      "table.concat({'x', 'y'}, ','), string.match('key = value', '(%w+) = (%w+)')"),
            "100,1,1000,2,x,y,key,value");
  // The lower bound proves that the hook was reached at all. The upper bound is a thousandth of
  // the limit; the 100 front inserts alone move 0 + 1 + ... + 99 = 4,950 elements.
  EXPECT_GT(meter.charged, 0u);
  EXPECT_LT(meter.charged, 20'000u);
}

TEST(LibraryWorkCharge, WithoutAChargeFunctionNothingIsCharged) {
  TestState s;
  // A non-null start value shows that lua_getcharge really writes null through the pointer.
  void* user = &s;
  EXPECT_EQ(lua_getcharge(s.L(), &user), nullptr);
  EXPECT_EQ(user, nullptr);
  EXPECT_EQ(s.Results("local t = {} for i = 1, 3000 do table.insert(t, 1, i) end return #t"), "3000");
}

// The depth cap holds in every state, charged or not: deeper patterns are refused, not a
// crash of the C stack.
TEST(PatternDepth, PatternsNestOnlySoDeep) {
  TestState s;
  // The position "test:1:" comes from the chunk name "=test". The outer parentheses in the first
  // case keep only the start of the match, and the trailing () in the gmatch case is needed
  // because matching starts only when the iterator is called.
  const struct {
    const char* what;
    const char* code;
    const char* result;
  } cases[] = {
      {"optional items well inside the cap", "return (string.find(string.rep('a', 150), string.rep('a?', 150) .. '$'))",
       "1"},
      {"optional items past the cap", "return string.find(string.rep('a', 300), string.rep('a?', 300))",
       "error: test:1: pattern too complex"},
      {"a pattern of 400,000 items", "return string.match(string.rep('a', 4e5), string.rep('a?', 4e5))",
       "error: test:1: pattern too complex"},
      {"greedy items past the cap", "return string.gsub('aaa', string.rep('a*', 300) .. 'b', '')",
       "error: test:1: pattern too complex"},
      {"lazy items past the cap", "return string.gmatch(string.rep('a', 300), string.rep('a-', 300) .. 'b')()",
       "error: test:1: pattern too complex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(s.Results(c.code), c.result);
  }
  // The state goes on matching after a refusal.
  EXPECT_EQ(s.Results("return string.match('k=v', '(%w)=(%w)')"), "k,v");
}

}  // namespace

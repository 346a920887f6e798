// The dialect's front end: reserved words, tokens, operator precedence and
// the continue statement in every kind of loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

extern "C" {
#include "llex.h"
}

#include "lua_test_state.h"

namespace {

using dialect_test::TestState;

// A token's code is FIRST_RESERVED plus its index in luaX_tokens: "continue" is entry 2, so 257 +
// 2 = 259, and "<eof>" is entry 34, so 291. The enum and the text table must therefore change
// together, or messages would name the wrong token.
TEST(DialectLexer, TokenTableHasCodesAndTextsInOrder) {
  // Codes are what listings and the bytecode format depend on.
  EXPECT_EQ(TK_AND, 257);
  EXPECT_EQ(TK_CONTINUE, 259);
  EXPECT_EQ(TK_WHILE, 278);
  EXPECT_EQ(TK_NAME, 286);
  EXPECT_EQ(TK_SHL, 288);
  EXPECT_EQ(TK_SHR, 289);
  EXPECT_EQ(TK_XOR, 290);
  EXPECT_EQ(TK_EOS, 291);
  // Counts the words alone, which fill entries 0 to 21 and end with "while". Operators and the
  // other tokens have to come after them.
  EXPECT_EQ(NUM_RESERVED, 22);

  const char* const expected[] = {
      "and",   "break", "continue", "do", "else",     "elseif", "end",      "false", "for",   "function", "if",   "in",
      "local", "nil",   "not",      "or", "repeat",   "return", "then",     "true",  "until", "while",    "..",   "...",
      "==",    ">=",    "<=",       "~=", "<number>", "<name>", "<string>", "<<",    ">>",    "^^",       "<eof>"};
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i)
    EXPECT_STREQ(luaX_tokens[i], expected[i]) << "token " << FIRST_RESERVED + i;
  // A null entry ends the table, so an added token that is missing from the list above fails here.
  EXPECT_EQ(luaX_tokens[std::size(expected)], nullptr);
}

// Takes the words from the first NUM_RESERVED entries of the token table, so a new reserved word
// is covered without a change here. CompileError returns an empty string for code that compiles,
// hence the comparison with "".
TEST(DialectLexer, EveryReservedWordIsRefusedAsAName) {
  TestState s;
  for (int i = 0; i < NUM_RESERVED; ++i) {
    std::string word = luaX_tokens[i];
    EXPECT_NE(s.CompileError("local " + word + " = 1"), "") << word;
  }
  EXPECT_EQ(s.CompileError("local continue = 1"), "test:1: '<name>' expected near 'continue'");
  // The word is refused as a field name and as a constructor key too, because both places need a
  // name token. A quoted string is a different token, which is why the bracket form still works.
  EXPECT_NE(s.CompileError("local t = {}; t.continue = 1"), "");
  EXPECT_NE(s.CompileError("local t = {continue = 1}"), "");
  // Still usable as a string key.
  EXPECT_EQ(s.Results("local t = {['continue'] = 1}; return t['continue']"), "1");
}

TEST(DialectLexer, OperatorCharactersCombineAsSpecified) {
  TestState s;
  struct Case {
    const char* code;
    const char* result;
  };
  // The first two cases separate the longer operator from the shorter: 2 ^^ 3 is binary 10 xor 11
  // = 1, while 2 ^ 3 is 8. The forms without spaces show that the characters are split correctly
  // next to digits and names.
  const Case cases[] = {
      {"return 2 ^^ 3", "1"},
      {"return 2 ^ 3", "8"},
      {"return 1 <= 2, 2 >= 1, 1 < 2, 2 > 1, 1 ~= 2, 1 == 1", "true,true,true,true,true,true"},
      {"return 1<<3, 16>>2", "8,4"},
      {"local a = 5 return a&1, a|2", "1,7"},
      {"return 'a'..'b', select('#', ...)", "ab,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Results(c.code), c.result) << c.code;

  // "<<=" is "<<" then "=", and "^ ^" is two "^": both leave a stray token.
  EXPECT_EQ(s.CompileError("local x = 1 <<= 2"), "test:1: unexpected symbol near '='");
  EXPECT_EQ(s.CompileError("return 2 ^ ^ 3"), "test:1: unexpected symbol near '^'");
  EXPECT_EQ(s.CompileError("return 2 >>"), "test:1: unexpected symbol near '<eof>'");
  EXPECT_EQ(s.CompileError("return >> 2"), "test:1: unexpected symbol near '>>'");
}

// All five operators have equal precedence and group to the left, which differs from C. There 6 |
// 1 & 3 is 6 | (1 & 3) = 7, here it is 7 & 3 = 3; and 1 << 2 + 1 is 8 in C but 5 here.
TEST(DialectParser, BitwiseOperatorsShareOneLevelBetweenMultiplyAndPower) {
  TestState s;
  struct Case {
    const char* expr;
    double value;
  };
  // Several values tell the groupings apart: 2 * 3 & 1 would be 0 if multiplication came first, 8
  // / 2 & 3 would be 0 instead of 4, and 2 ^ 3 & 1 would be 2 if the bitwise operator bound
  // tighter than power.
  const Case cases[] = {
      {"1 << 2 + 1", 5},                                             // (1 << 2) + 1
      {"2 + 1 & 3", 3},                                              // 2 + (1 & 3)
      {"2 * 3 & 1", 2},                                              // 2 * (3 & 1)
      {"6 & 3 | 4", 6},                                              // (6 & 3) | 4
      {"6 | 1 & 3", 3},                                              // (6 | 1) & 3: one level, left to right
      {"1 << 2 << 3", 32},                                           // left-associative
      {"256 >> 2 >> 1", 32}, {"5 ^^ 1 ^^ 1", 5}, {"-1 & 255", 255},  // (-1) & 255: unary binds tighter
      {"7 & 2 ^ 2", 4},                                              // 7 & (2 ^ 2): power binds tighter
      {"2 ^ 3 & 1", 0},                                              // (2 ^ 3) & 1
      {"#'abc' & 1", 1},     {"2 ^ 3 ^ 2", 512},                     // unchanged: right-associative power
      {"8 / 2 & 3", 4},                                              // 8 / (2 & 3)
      {"9 % 4 & 7", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Number(c.expr), c.value) << c.expr;

  // Comparison and concatenation bind more loosely than the bitwise operators. With the other
  // grouping 1 < 1 | 2 would apply | to a boolean, and 1 .. 2 & 3 would apply & to a string, and
  // both would raise.
  const struct {
    const char* code;
    const char* result;
  } boolean_cases[] = {
      {"return 6 & 3 == 2", "true"},  // (6 & 3) == 2
      {"return 2 == 6 & 3", "true"},  // 2 == (6 & 3)
      {"return 1 < 1 | 2", "true"},  {"return 1 & 1 == 1 and 'y' or 'n'", "y"},
      {"return 1 .. 2 & 3", "12"},  // 1 .. (2 & 3)
  };
  for (const auto& c : boolean_cases) EXPECT_EQ(s.Results(c.code), c.result) << c.code;
}

// Where continue lands depends on the loop: the condition of a while, the step of a numeric for,
// the next iterator call of a generic for, and the until test of a repeat.
TEST(DialectContinue, EachLoopKindGoesToItsNextIteration) {
  TestState s;
  struct Case {
    const char* name;
    const char* code;
    const char* result;
  };
  // Results are chosen so that a wrong jump shows. In the while case i is raised before the test,
  // so 2 and 4 are skipped, leaving "135" with i at 5. In the case with body locals, done is
  // false, false, then true on the third pass, so n ends at 3; the local must still be in scope at
  // until.
  const Case cases[] = {
      {"while re-tests its condition",
       "local i, seen = 0, '' "
       "while i < 5 do i = i + 1 if i % 2 == 0 then continue end seen = seen .. i end "
       "return seen, i",
       "135,5"},
      {"numeric for steps",
       "local all, after = '', '' "
       "for i = 1, 3 do all = all .. i if i == 2 then continue end after = after .. i end "
       "return all, after",
       "123,13"},
      {"numeric for with a negative step",
       "local s = '' for i = 10, 1, -3 do if i == 7 then continue end s = s .. i .. ' ' end return s", "10 4 1 "},
      {"generic for takes the next pair",
       "local s = '' for i, v in ipairs({'a', 'b', 'c', 'd'}) do "
       "if i % 2 == 1 then continue end s = s .. v end return s",
       "bd"},
      {"repeat tests its until condition", "local i = 0 repeat i = i + 1 continue until i >= 3 return i", "3"},
      {"repeat condition sees body locals",
       "local n = 0 repeat local done = n >= 2 n = n + 1 if n < 10 then continue end "
       "until done return n",
       "3"},
      {"continue inside nested blocks",
       "local s = '' for i = 1, 4 do do if i > 1 then if i < 4 then continue end end end "
       "s = s .. i end return s",
       "14"},
      {"innermost loop only",
       "local s = '' for i = 1, 2 do for j = 1, 3 do if j == 2 then continue end "
       "s = s .. i .. j .. ' ' end end return s",
       "11 13 21 23 "},
      {"break and continue in one loop",
       "local s = '' for i = 1, 10 do if i == 2 then continue end if i == 4 then break end "
       "s = s .. i end return s",
       "13"},
      {"optional semicolon", "local n = 0 for i = 1, 3 do if i == 1 then continue; end n = n + 1 end return n", "2"},
      {"while false never runs", "local n = 0 while false do n = n + 1 continue end return n", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Results(c.code), c.result) << c.name;
}

// A captured local shares its register with the running iteration until it is closed. The jump
// made by continue has to close it just as the normal end of the body does, or closures from later
// iterations would see the same variable.
TEST(DialectContinue, ClosuresGetAFreshLocalPerIteration) {
  TestState s;
  // Each loop kind: closures made before a continue keep their own local.
  struct Case {
    const char* name;
    const char* loop;
  };
  // In each case x, or y in the loop variable case, starts at 10, 20, 30 and 40. Odd passes reach
  // the + 1 after the closure was made, giving 11 and 31, while even passes continue first and
  // keep 20 and 40. In the loop variable case x + y - x equals y but makes the closure capture
  // both variables.
  const Case cases[] = {
      {"while",
       "local i = 0 while i < 4 do i = i + 1 local x = i * 10 "
       "fns[#fns + 1] = function() return x end "
       "if i % 2 == 0 then continue end x = x + 1 end"},
      {"numeric for",
       "for i = 1, 4 do local x = i * 10 fns[#fns + 1] = function() return x end "
       "if i % 2 == 0 then continue end x = x + 1 end"},
      {"loop variable of numeric for",
       "for x = 10, 40, 10 do local y = x fns[#fns + 1] = function() return x + y - x end "
       "if x % 20 == 0 then continue end y = y + 1 end"},
      {"generic for",
       "for i, v in ipairs({10, 20, 30, 40}) do local x = v "
       "fns[#fns + 1] = function() return x end "
       "if i % 2 == 0 then continue end x = x + 1 end"},
      {"repeat",
       "local i = 0 repeat i = i + 1 local x = i * 10 "
       "fns[#fns + 1] = function() return x end "
       "if i % 2 == 0 then continue end x = x + 1 until i >= 4"},
      {"continue from an inner block",
       "for i = 1, 4 do local x = i * 10 do local f = function() return x end "
       "fns[#fns + 1] = f if i % 2 == 0 then continue end end x = x + 1 end"},
  };
  for (const Case& c : cases) {
    // The closures are called after the loop has finished, when its registers may hold other
    // values, so a local left unclosed would show in the result. fns is a global that each case
    // replaces, which keeps the cases apart.
    std::string code = std::string("fns = {} ") + c.loop +
                       " local r = {} for k, f in ipairs(fns) do r[k] = f() end "
                       "return table.concat(r, ' ')";
    EXPECT_EQ(s.Results(code), "11 20 31 40") << c.name;
  }

  // A closure that captures the local only after the continue point.
  EXPECT_EQ(s.Results("local fns = {} for i = 1, 4 do local x = i "
                      "if i == 2 then continue end fns[#fns + 1] = function() return x end end "
                      "return fns[1](), fns[2](), fns[3]()"),
            "1,3,4");
}

TEST(DialectContinue, UntilReadingALocalSkippedByContinueIsSafe) {
  // The local is in scope but unassigned in that iteration; all that counts
  // is that the loop behaves and nothing breaks.
  TestState s;
  // Passes 1 and 2 skip the assignment to late. From the third pass on late equals i, which stops
  // at 5, so the assigned value does not reach 100 and i >= 5 ends the loop.
  EXPECT_EQ(s.Results("local i = 0 repeat i = i + 1 if i < 3 then continue end "
                      "local late = i until i >= 5 or late == 100 return i"),
            "5");
}

// Two rules are checked. A continue needs an enclosing loop in the same function, so a loop
// outside a nested function does not count. It must also be the last statement of its block: a
// semicolon may follow it, but no further statement.
TEST(DialectContinue, MisplacedContinueIsACompileError) {
  TestState s;
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"continue", "test:1: no loop to continue near '<eof>'"},
      {"if true then continue end", "test:1: no loop to continue near 'end'"},
      {"do continue end", "test:1: no loop to continue near 'end'"},
      {"while true do local f = function() continue end end", "test:1: no loop to continue near 'end'"},
      {"for i = 1, 2 do\n local x = 1\n continue\n x = 2\nend",
       "test:4: 'end' expected (to close 'for' at line 1) near 'x'"},
      {"while true do continue x = 1 end", "test:1: 'end' expected near 'x'"},
      {"repeat continue x = 1 until true", "test:1: 'until' expected near 'x'"},
      {"for i = 1, 2 do if i then continue; print(i) end end", "test:1: 'end' expected near 'print'"},
  };
  // Comparing the full message pins the reported line and token as well as the refusal.
  for (const Case& c : cases) EXPECT_EQ(s.CompileError(c.code), c.error) << c.code;
  // A function nested in a loop may have loops of its own.
  EXPECT_EQ(s.CompileError("while true do local f = function() for i = 1, 2 do continue end end end"), "");
}

}  // namespace

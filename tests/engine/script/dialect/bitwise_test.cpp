// The dialect's five bitwise instructions: encoding, code generation and
// what they compute, including the conversion of out-of-range numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include "lobject.h"
#include "lopcodes.h"
}

#include "lua_test_state.h"

namespace {

using dialect_test::TestState;

// Pins the numbers because compiled code stores opcodes as plain integers. Appending the new ones
// after OP_VARARG leaves the earlier values as they were, while inserting one in the middle would
// shift all that follow. Sharing the mode byte of OP_ADD means they take their operands in the
// same form as an addition.
TEST(DialectOpcodes, FiveInstructionsAppendedWithTheModeOfAdd) {
  EXPECT_EQ(OP_VARARG, 37);
  EXPECT_EQ(OP_BAND, 38);
  EXPECT_EQ(OP_BOR, 39);
  EXPECT_EQ(OP_BXOR, 40);
  EXPECT_EQ(OP_BSHL, 41);
  EXPECT_EQ(OP_BSHR, 42);
  EXPECT_EQ(NUM_OPCODES, 43);
  const char* const names[] = {"BAND", "BOR", "BXOR", "BSHL", "BSHR"};
  // Relies on the five opcodes being contiguous: op - OP_BAND turns 38 into index 0 and 42 into
  // index 4.
  for (int op = OP_BAND; op <= OP_BSHR; ++op) {
    EXPECT_STREQ(luaP_opnames[op], names[op - OP_BAND]);
    EXPECT_EQ(luaP_opmodes[op], 0x7C) << luaP_opnames[op];
    EXPECT_EQ(luaP_opmodes[op], luaP_opmodes[OP_ADD]) << luaP_opnames[op];
  }
  EXPECT_STREQ(luaP_opnames[OP_VARARG], "VARARG");
  // The name table has one extra entry, a null that ends it, so index NUM_OPCODES is still
  // readable.
  EXPECT_EQ(luaP_opnames[NUM_OPCODES], nullptr);
}

// Opcodes of the main function of a compiled chunk.
std::vector<OpCode> Compile(lua_State* L, const std::string& code) {
  std::vector<OpCode> ops;
  // On failure the loader leaves its message on the stack instead of a function, and it has to be
  // popped too. The explicit failure matters because the empty list returned here would satisfy a
  // check that an opcode is absent.
  if (luaL_loadbuffer(L, code.data(), code.size(), "=ops") != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
    return ops;
  }
  // The pointer refers to memory owned by the Lua state. The closure has to stay on the stack
  // until the opcodes are copied out, since after the pop the collector may free it together with
  // its prototype.
  const Closure* cl = static_cast<const Closure*>(lua_topointer(L, -1));
  const Proto* p = cl->l.p;
  // Walks the main function's own code; instructions of functions nested in the chunk sit in their
  // own prototypes and are not listed.
  for (int pc = 0; pc < p->sizecode; ++pc) ops.push_back(GET_OPCODE(p->code[pc]));
  lua_pop(L, 1);
  return ops;
}

bool Has(const std::vector<OpCode>& ops, OpCode op) {
  for (OpCode o : ops)
    if (o == op) return true;
  return false;
}

// Looks for the opcode itself, as a folded expression would give the same value and leave no
// instruction to find. The last case takes its operands from varargs, so it covers registers as
// well as constants.
TEST(DialectCodegen, ConstantsAreNeverFoldedForBitwiseOperators) {
  TestState s;
  const struct {
    const char* code;
    OpCode op;
  } cases[] = {
      {"return 1 & 3", OP_BAND},  {"return 1 | 3", OP_BOR},     {"return 1 ^^ 3", OP_BXOR},
      {"return 1 << 4", OP_BSHL}, {"return 256 >> 4", OP_BSHR}, {"local a, b = ... return a & b", OP_BAND},
  };
  for (const auto& c : cases) {
    std::vector<OpCode> ops = Compile(s.L(), c.code);
    EXPECT_TRUE(Has(ops, c.op)) << c.code;
  }
  // Arithmetic on constants still folds, so the dialect costs nothing there.
  EXPECT_FALSE(Has(Compile(s.L(), "return 1 + 4"), OP_ADD));
  // Both operands of a constant shift stay constants (RK operands).
  std::string code = "return 1 << 4";
  ASSERT_EQ(luaL_loadbuffer(s.L(), code.data(), code.size(), "=ops"), 0);
  const Proto* p = static_cast<const Closure*>(lua_topointer(s.L(), -1))->l.p;
  // The shift can be the very first instruction because constant operands need no loads into
  // registers before it.
  ASSERT_EQ(GET_OPCODE(p->code[0]), OP_BSHL);
  EXPECT_TRUE(ISK(GETARG_B(p->code[0])));
  EXPECT_TRUE(ISK(GETARG_C(p->code[0])));
  lua_pop(s.L(), 1);
}

// An operand is cut toward zero and reduced to its low 32 bits, and the result is read as
// unsigned, so -1 | 0 gives 4294967295. Shift counts use their low five bits: 33 acts as 1 and -1
// as 31. NaN, infinities and values outside the signed 64-bit range become 0.
TEST(DialectBitwise, ResultsOnThirtyTwoBitPatterns) {
  TestState s;
  struct Case {
    const char* expr;
    double value;
  };
  // Some cases traced: -3.7 becomes -3, whose low three bits are 101, so & 7 gives 5. 3 << 31
  // loses its upper bit and leaves 2147483648. 9223372036854774784 is 2^63 - 1024, so its low 32
  // bits are 2^32 - 1024 = 4294966272.
  const Case cases[] = {
      {"5 & 3", 1},
      {"5 | 3", 7},
      {"5 ^^ 3", 6},
      {"1 << 4", 16},
      {"256 >> 4", 16},
      {"-1 & 255", 255},
      {"-1 | 0", 4294967295.0},
      {"-1 >> 28", 15},
      {"-1 >> 0", 4294967295.0},
      {"-1 ^^ 0", 4294967295.0},
      {"1 << 31", 2147483648.0},
      {"1 << 32", 1},
      {"1 << 33", 2},
      {"1 << -1", 2147483648.0},
      {"2147483648 >> 31", 1},
      {"2147483648 >> -1", 1},
      {"3 << 31", 2147483648.0},
      {"0xFFFFFFFF << 4", 4294967280.0},
      {"0x80000000 >> 4", 134217728},
      {"3.7 & 7", 3},
      {"-3.7 & 7", 5},
      {"0.999 | 0", 0},
      {"-0.999 | 0", 0},
      {"4294967296 | 0", 0},
      {"4294967297 & 3", 1},
      {"2^70 | 0", 0},
      {"(0/0) | 0", 0},
      {"-(0/0) | 0", 0},
      {"(1/0) | 0", 0},
      {"(-1/0) | 0", 0},
      {"1e300 | 0", 0},
      {"-1e300 | 1", 1},
      // Edges of the 64-bit range: -2^63 fits (low bits 0), 2^63 does not.
      {"-2^63 | 5", 5},
      {"2^63 | 5", 5},
      {"(-2^63 + 2^11) | 0", 2048},
      {"(-2^63 - 2^11) | 0", 0},
      {"(2^64 + 2^12) | 0", 0},                   // not taken modulo 2^64 first
      {"9223372036854774784 | 0", 4294966272.0},  // largest double below 2^63
      {"-9223372036854774784 | 0", 1024},
      {"(2^32 + 7) ^^ 2", 5},
      {"(-2^32 - 1) & 0xFF", 255},
  };
  // Exact comparison of doubles is sound here, because each expected value is an integer below
  // 2^32 and a double holds those without rounding.
  for (const Case& c : cases) EXPECT_EQ(s.Number(c.expr), c.value) << c.expr;

  // Results are ordinary numbers, equal to the same integers.
  EXPECT_EQ(s.Results("return (255 & 15) == 15, math.type == nil, type(1 << 4)"), "true,true,number");
  EXPECT_EQ(s.Results("local t = {} t[255 & 15] = 'x' return t[15]"), "x");
  EXPECT_EQ(s.Results("return tostring(1 << 31), string.format('%d', -1 >> 0)"), "2147483648,4294967295");
}

// Inside f the names a, b and t are upvalues, so their values are fetched into registers before
// the operation, while 10, 12 and 2 can be used straight from the constant table. With a = 12 and
// b = 10, 12 << b is 12 * 1024 = 12288.
TEST(DialectBitwise, RegisterAndConstantOperandsAgree) {
  TestState s;
  // The same values through locals, upvalues, table fields and constants.
  EXPECT_EQ(s.Results("local a, b = 12, 10 local t = {a = a} "
                      "local function f() return a & b, t.a | b, a ^^ 10, 12 << b, a >> 2 end "
                      "return f()"),
            "8,14,6,12288,3");
}

// The message blames the first operand unless that one converts to a number, in which case it
// blames the second. A variable or field name appears when the operand came from one; a literal
// has none. The table case shows that neither __add nor __band is consulted.
TEST(DialectBitwise, NonNumbersRaiseTheArithmeticError) {
  TestState s;
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      // A numeral string converts, so the other operand (a number) is blamed.
      {"local x = '5' return x & 1", "test:1: attempt to perform arithmetic on a number value"},
      {"local x = '5' return 1 & x", "test:1: attempt to perform arithmetic on local 'x' (a string value)"},
      {"return '5' | 1", "test:1: attempt to perform arithmetic on a number value"},
      {"return 1 | 'a'", "test:1: attempt to perform arithmetic on a string value"},
      {"return nil & 1", "test:1: attempt to perform arithmetic on a nil value"},
      {"return 1 << nothing", "test:1: attempt to perform arithmetic on global 'nothing' (a nil value)"},
      {"local t = setmetatable({}, {__add = function() return 1 end, __band = function() return 1 end}) "
       "return t & 1",
       "test:1: attempt to perform arithmetic on local 't' (a table value)"},
      {"return true >> 1", "test:1: attempt to perform arithmetic on a boolean value"},
      {"local t = {} return t.f ^^ 1", "test:1: attempt to perform arithmetic on field 'f' (a nil value)"},
      {"return io.stdout & 1", "test:1: attempt to perform arithmetic on field 'stdout' (a userdata value)"},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Run(c.code), c.error) << c.code;
  // Strings are still coerced by the ordinary arithmetic operators.
  EXPECT_EQ(s.Results("local x = '5' return x + 1"), "6");
}

}  // namespace

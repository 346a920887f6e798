// Tests of the script kit: states, object references, raw reads, calls and lifetimes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace {

using luakit::Object;
using luakit::RunResult;
using luakit::State;
using luakit::Type;

// Exercises State and Object against real Lua states. Most tests load a short chunk through
// StateWith, fetch globals as Object handles and compare what these report with what the chunk
// stored. Some also use the raw lua_State to check what handles cannot show: the stack height
// after runs and calls, and the number of registry entries. The last tests replace the allocation
// function, a setting that is not tied to one state, so each puts null back before it ends.
std::unique_ptr<State> StateWith(const char* code) {
  auto state = State::Create();
  EXPECT_NE(state, nullptr);
  std::string error;
  EXPECT_EQ(state->RunString(code, &error), RunResult::Ok) << error;
  return state;
}

// Number of references held in the registry (its array part grows with refs).
int RegistryEntries(lua_State* L) {
  int count = 0;
  lua_pushnil(L);
  // lua_next takes the key off the stack and pushes the next pair, so popping just the value
  // leaves the key for the next step. At the end it pushes nothing, and the stack is as high as
  // before.
  while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
    ++count;
    lua_pop(L, 1);
  }
  return count;
}

TEST(ScriptKit, TypeTestsNeverCoerce) {
  // n and s hold the same 5 as number and as text, a pair that Lua's own conversions would treat
  // as interchangeable.
  auto state = StateWith("n = 5; s = '5'; b = false; t = {}; f = print");
  struct Case {
    const char* name;
    Type type;
  } cases[] = {{"n", Type::Number}, {"s", Type::String},   {"b", Type::Boolean},
               {"t", Type::Table},  {"f", Type::Function}, {"missing", Type::Nil}};
  for (const Case& c : cases) {
    Object value = state->GetGlobal(c.name);
    EXPECT_EQ(value.GetType(), c.type) << c.name;
    // A missing global is a real nil read from the state, unlike a default-made Object, which is
    // empty and has Type::None.
    EXPECT_FALSE(value.IsEmpty()) << c.name;
  }
  EXPECT_FALSE(state->GetGlobal("s").IsNumber());
  // On a type mismatch the getters return the zero value of their type: 0, an empty string or
  // false.
  EXPECT_EQ(state->GetGlobal("s").GetNumber(), 0);
  EXPECT_FALSE(state->GetGlobal("n").IsString());
  EXPECT_EQ(state->GetGlobal("n").GetString(), "");
  EXPECT_FALSE(state->GetGlobal("n").GetBoolean());
  EXPECT_TRUE(state->GetGlobal("missing").IsNil());
}

TEST(ScriptKit, EmptyObjectBehavesAsNil) {
  Object empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.IsNil());
  EXPECT_EQ(empty.GetType(), Type::None);
  EXPECT_TRUE(empty.GetByName("x").IsEmpty());
  EXPECT_TRUE(empty.GetByIndex(1).IsEmpty());
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_FALSE(empty.SetNumber("x", 1));
  std::string error;
  EXPECT_FALSE(empty.Call({}, nullptr, &error));
}

TEST(ScriptKit, StringsKeepEveryByte) {
  auto state = StateWith("s = 'a\\0b\\255'");
  // The escapes give the four bytes a, 0, b and 255. The length is passed explicitly because the
  // zero would end a C string early.
  EXPECT_EQ(state->GetGlobal("s").GetString(), std::string("a\0b\xff", 4));
}

TEST(ScriptKit, FieldReadsAreRawAndTyped) {
  // The __index function answers 99 for any missing key, so a read that went through the metatable
  // would show up as a number instead of nil.
  auto state = StateWith(
      "t = setmetatable({ a = 1, [1] = 'one', [2.5] = 'x' }, { __index = function() return 99 end })\n"
      "k = 2.5");
  Object t = state->GetGlobal("t");
  EXPECT_EQ(t.GetByName("a").GetNumber(), 1);
  EXPECT_TRUE(t.GetByName("missing").IsNil());     // the metatable is not asked
  EXPECT_FALSE(t.GetByName("missing").IsEmpty());  // but the read itself worked
  EXPECT_EQ(t.GetByIndex(1).GetString(), "one");
  EXPECT_TRUE(t.GetByName("1").IsNil());  // "1" and 1 are different keys
  EXPECT_EQ(t.GetByObject(state->GetGlobal("k")).GetString(), "x");
  EXPECT_TRUE(t.GetByObject(state->MakeNil()).IsNil());
  // Reading a field of something that is no table gives an empty object.
  EXPECT_TRUE(state->GetGlobal("k").GetByName("a").IsEmpty());
}

TEST(ScriptKit, CountCoversEveryPair) {
  // t has three array items and two named ones, so its count is 5 while its length is 3. h has a
  // gap at 2, which leaves its length ambiguous in Lua, so just its count is checked.
  auto state = StateWith("t = { 1, 2, 3, x = 1, y = 2 }; h = { [1] = 1, [3] = 3 }; e = {}");
  EXPECT_EQ(state->GetGlobal("t").GetCount(), 5);
  EXPECT_EQ(state->GetGlobal("h").GetCount(), 2);
  EXPECT_EQ(state->GetGlobal("e").GetCount(), 0);
  EXPECT_EQ(state->GetGlobal("t").GetLength(), 3);
}

TEST(ScriptKit, ForEachVisitsEveryPairAndStops) {
  auto state = StateWith("t = { 10, 20, x = 'a', y = 'b' }");
  // The sorted map makes the comparison independent of the order in which Lua walks the table.
  std::map<std::string, std::string> seen;
  state->GetGlobal("t").ForEach([&](const Object& key, const Object& value) {
    std::string k = key.IsNumber() ? std::to_string(static_cast<int>(key.GetNumber())) : key.GetString();
    std::string v = value.IsNumber() ? std::to_string(static_cast<int>(value.GetNumber())) : value.GetString();
    seen[k] = v;
    return true;
  });
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"1", "10"}, {"2", "20"}, {"x", "a"}, {"y", "b"}}));

  int visits = 0;
  // Returns true at the first pair and false at the second, so the walk must end after two of the
  // four.
  state->GetGlobal("t").ForEach([&](const Object&, const Object&) { return ++visits < 2; });
  EXPECT_EQ(visits, 2);
}

TEST(ScriptKit, WritesAreRaw) {
  // __newindex logs each new key and stores nothing, so a write that was not raw would both fill
  // the log and be lost from t.
  auto state = StateWith("log = {}; t = setmetatable({}, { __newindex = function(t, k) log[#log + 1] = k end })");
  Object t = state->GetGlobal("t");
  EXPECT_TRUE(t.SetNumber("n", 1.5));
  EXPECT_TRUE(t.SetString("s", std::string("x\0y", 3)));
  EXPECT_TRUE(t.SetBoolean("b", true));
  EXPECT_TRUE(t.SetObject(1, state->MakeString("first")));
  EXPECT_EQ(state->GetGlobal("log").GetCount(), 0);
  EXPECT_EQ(t.GetByName("n").GetNumber(), 1.5);
  EXPECT_EQ(t.GetByName("s").GetString(), std::string("x\0y", 3));
  EXPECT_TRUE(t.GetByName("b").GetBoolean());
  EXPECT_EQ(t.GetByIndex(1).GetString(), "first");
  EXPECT_TRUE(t.SetNil("n"));
  EXPECT_TRUE(t.GetByName("n").IsNil());
  EXPECT_FALSE(state->MakeNumber(3).SetNumber("x", 1));  // not a table

  auto other = State::Create();
  // The value belongs to another state, so it cannot be stored in this one's table and the write
  // reports false.
  EXPECT_FALSE(t.SetObject("foreign", other->MakeNumber(1)));
}

TEST(ScriptKit, RunBufferReportsAndKeepsTheStackBalanced) {
  auto state = State::Create();
  lua_State* L = state->GetCState();
  const int top = lua_gettop(L);
  std::string error;
  // Each round fails once in the compiler and once at run time. A message left on the stack by
  // either would raise the height checked after the loop.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(state->RunBuffer("x = = 1", 7, nullptr, &error), RunResult::CompileError);
    ASSERT_EQ(state->RunBuffer("error('boom')", 13, nullptr, &error), RunResult::RunError);
  }
  EXPECT_EQ(lua_gettop(L), top);
  // The text is from the last run of the loop. A null chunk name appears as "?" in the position.
  EXPECT_EQ(error, "[string \"?\"]:1: boom");
  state->RunBuffer("x = = 1", 7, nullptr, &error);
  EXPECT_EQ(error.rfind("[string \"?\"]:1:", 0), 0u) << error;

  EXPECT_EQ(state->RunBuffer("error({})", 9, "chunk", &error), RunResult::RunError);
  EXPECT_EQ(error, "(error object is a table value)");
  // Level 0 tells error to add no position, so the message is the bare number as text.
  EXPECT_EQ(state->RunBuffer("error(5, 0)", 11, "chunk", &error), RunResult::RunError);
  EXPECT_EQ(error, "5");
}

TEST(ScriptKit, RunBufferUsesTheSizeNotTheFirstZero) {
  auto state = State::Create();
  const char code[] = "x = 1\0 garbage";
  std::string error;
  EXPECT_EQ(state->RunBuffer(code, 5, nullptr, &error), RunResult::Ok) << error;
  // Now 14 bytes are passed, without the terminator that sizeof counts. The zero after "x = 1"
  // reaches the compiler and is rejected instead of ending the chunk.
  EXPECT_EQ(state->RunBuffer(code, sizeof(code) - 1, nullptr, &error), RunResult::CompileError);
}

TEST(ScriptKit, CallPassesArgumentsAndResults) {
  auto state = StateWith("function f(a, b) return a + b, a .. '', nil end\nfunction g() error('bad', 0) end");
  std::vector<Object> results;
  std::string error;
  ASSERT_TRUE(state->GetGlobal("f").Call({state->MakeNumber(2), state->MakeNumber(3)}, &results, &error)) << error;
  // The trailing nil counts as a result and must not be dropped.
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].GetNumber(), 5);
  EXPECT_EQ(results[1].GetString(), "2");
  EXPECT_TRUE(results[2].IsNil());

  EXPECT_FALSE(state->GetGlobal("g").Call({}, &results, &error));
  EXPECT_EQ(error, "bad");
  EXPECT_FALSE(state->GetGlobal("missing").Call({}, &results, &error));
  // Calling nil is not caught beforehand with another text: the caller gets Lua's own message.
  EXPECT_NE(error.find("attempt to call"), std::string::npos) << error;
  EXPECT_EQ(lua_gettop(state->GetCState()), 0);
}

TEST(ScriptKit, ReferencesAreGivenBack) {
  auto state = StateWith("t = { a = { 1, 2 } }");
  lua_State* L = state->GetCState();
  const int before = RegistryEntries(L);
  for (int i = 0; i < 1000; ++i) {
    Object t = state->GetGlobal("t");
    Object a = t.GetByName("a");
    Object copy = a;
    Object moved = std::move(copy);
    // Assigns to a handle that has just been moved from, which must take a new reference like any
    // other.
    copy = moved;
    EXPECT_EQ(copy.GetByIndex(2).GetNumber(), 2);
  }
  // Freed references stay as free-list slots; the registry must not keep growing.
  EXPECT_LE(RegistryEntries(L), before + 8);
}

TEST(ScriptKit, ObjectsOutlivingTheirStateTurnEmpty) {
  Object survivor;
  Object copy;
  {
    auto state = StateWith("t = { x = 1 }");
    survivor = state->GetGlobal("t");
    copy = survivor;
  }
  // The state was destroyed with the block above. Both handles to the same table have to notice
  // it, not just the one that was fetched first.
  EXPECT_TRUE(survivor.IsEmpty());
  EXPECT_TRUE(survivor.GetByName("x").IsEmpty());
  Object another = copy;  // copying and destroying must not touch the closed state
  EXPECT_TRUE(another.IsEmpty());
}

int CaptureArgument(lua_State* L) {
  State* state = State::FromCState(L);
  Object value = state->FromStack(L, 1);
  state->GetGlobals().SetObject("captured", value);
  // The height is read before the result is pushed. With two arguments it is 2, and a slot left
  // behind by FromStack or SetObject would make it larger.
  lua_pushnumber(L, lua_gettop(L));
  return 1;
}

TEST(ScriptKit, FunctionsSeeTheirStateAndStack) {
  auto state = State::Create();
  ASSERT_TRUE(state->RegisterFunction("capture", CaptureArgument));
  std::string error;
  ASSERT_EQ(state->RunString("top = capture({ 7 }, 'x')", &error), RunResult::Ok) << error;
  EXPECT_EQ(state->GetGlobal("captured").GetByIndex(1).GetNumber(), 7);
  EXPECT_EQ(state->GetGlobal("top").GetNumber(), 2);  // the stack was left as found
  // Inside a coroutine the function gets the coroutine's own stack.
  ASSERT_EQ(state->RunString("co = coroutine.wrap(function(v) capture(v); coroutine.yield() end)\n"
                             "co({ 8 })",
                             &error),
            RunResult::Ok)
      << error;
  // The coroutine is still suspended at its yield, but globals are shared with the main stack, so
  // the table can be read from here.
  EXPECT_EQ(state->GetGlobal("captured").GetByIndex(1).GetNumber(), 8);
  EXPECT_EQ(State::FromCState(state->GetCState()), state.get());
}

int g_allocations = 0;
// Follows Lua's allocator contract: a new size of 0 frees the block and returns null, anything
// else acts like realloc. Resizes count as well as new blocks; frees do not.
void* CountingAlloc(void*, void* block, size_t, size_t newSize) {
  if (newSize == 0) {
    std::free(block);
    return nullptr;
  }
  ++g_allocations;
  return std::realloc(block, newSize);
}

TEST(ScriptKit, StatesUseTheAllocationFunctionSetBeforeCreation) {
  luakit::SetAllocFunction(CountingAlloc, nullptr);
  g_allocations = 0;
  {
    auto state = StateWith("t = {}; for i = 1, 100 do t[i] = tostring(i) end");
    EXPECT_GT(g_allocations, 100);
  }
  luakit::SetAllocFunction(nullptr, nullptr);
  g_allocations = 0;
  { auto state = State::Create(); }
  // Null has brought the default allocator back, so creating and closing a state no longer reaches
  // the counter.
  EXPECT_EQ(g_allocations, 0);
}

// Refuses each request for memory, while freeing still works as Lua expects.
void* FailingAlloc(void*, void* block, size_t, size_t newSize) {
  if (newSize == 0) std::free(block);
  return nullptr;
}

TEST(ScriptKit, CreateFailsCleanlyWithoutMemory) {
  luakit::SetAllocFunction(FailingAlloc, nullptr);
  EXPECT_EQ(State::Create(), nullptr);
  // Without this, states created later in the same process would fail too.
  luakit::SetAllocFunction(nullptr, nullptr);
}

}  // namespace

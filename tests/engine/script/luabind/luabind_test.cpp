// luabind built against the dialect Lua: classes and functions registered
// from C++ are reachable from scripts, and errors cross the boundary cleanly.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Binds a small C++ class and three free functions into a fresh Lua state for each test, then
// calls them from script text and from C++. SetUp opens luabind before registering anything, and
// TearDown closes the state with all it owns. Run executes a chunk and leaves its results on the
// stack from index 1, where the tests read them before the next Run clears them. A failed chunk
// gives its error text instead, so an empty string means success.
class Counter {
 public:
  explicit Counter(int start) : value_(start) {}
  void Add(int n) { value_ += n; }
  int Value() const { return value_; }
  void SetValue(int v) { value_ = v; }
  std::string Describe() const { return "Counter(" + std::to_string(value_) + ")"; }
  bool operator==(const Counter& other) const { return value_ == other.value_; }

 private:
  int value_;
};

int Twice(int n) { return 2 * n; }
std::string Greet(const std::string& who) { return "hello " + who; }
// The exception must be turned into a Lua error at the boundary, where the lua_pcall in Run can
// catch it.
int Refuse(int) { throw std::runtime_error("refused by C++"); }

class LuabindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    luabind::open(L);
    // The const_self expression binds operator==, so scripts compare counters by value; the
    // property routes reads and writes of value through Value and SetValue.
    luabind::module(L)[luabind::class_<Counter>("Counter")
                           .def(luabind::constructor<int>())
                           .def("Add", &Counter::Add)
                           .def("Describe", &Counter::Describe)
                           .def(luabind::const_self == luabind::const_self)
                           .property("value", &Counter::Value, &Counter::SetValue),
                       luabind::def("Twice", &Twice), luabind::def("Greet", &Greet), luabind::def("Refuse", &Refuse)];
  }
  void TearDown() override { lua_close(L); }

  // Runs a chunk; returns "" or the error text. Results stay on the stack.
  std::string Run(const std::string& code) {
    lua_settop(L, 0);
    // The leading '=' makes Lua show the chunk name as plain "bind" in messages.
    int rc = luaL_loadbuffer(L, code.data(), code.size(), "=bind");
    if (rc == 0) rc = lua_pcall(L, 0, LUA_MULTRET, 0);
    if (rc == 0) return "";
    // Copied before the stack is cleared, since Lua's pointer is only good while the string stays
    // there.
    std::string err = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no text)";
    lua_settop(L, 0);
    return err;
  }

  lua_State* L = nullptr;
};

TEST_F(LuabindTest, UserdataIsAlignedForAnyCppObject) {
  // luabind constructs C++ objects inside userdata blocks.
  for (std::size_t size : {1u, 8u, 24u, 100u}) {
    // The blocks stay on the stack, so each size gets its own address. Sizes such as 1 and 100
    // show that alignment does not depend on the size asked for.
    void* block = lua_newuserdata(L, size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
  }
}

TEST_F(LuabindTest, ClassAndFunctionsAreCallableFromScripts) {
  // The counter goes 5, 8, 9. The last result compares two separate objects, so it is true only
  // through the bound operator.
  ASSERT_EQ(Run("local c = Counter(5) c:Add(3) c.value = c.value + 1 "
                "return c.value, c:Describe(), Twice(21), Greet('isle'), Counter(2) == Counter(2)"),
            "");
  ASSERT_EQ(lua_gettop(L), 5);
  EXPECT_EQ(lua_tonumber(L, 1), 9);
  EXPECT_STREQ(lua_tostring(L, 2), "Counter(9)");
  EXPECT_EQ(lua_tonumber(L, 3), 42);
  EXPECT_STREQ(lua_tostring(L, 4), "hello isle");
  EXPECT_TRUE(lua_toboolean(L, 5));
}

TEST_F(LuabindTest, BoundValuesWorkWithTheDialect) {
  // The sum needs & to bind tighter than ==: for 3, (3 & 1) == 1 holds and continue skips it,
  // leaving 2, 4 and 6.
  ASSERT_EQ(Run("local sum = 0 for i = 1, 6 do local c = Counter(i) "
                "if c.value & 1 == 1 then continue end sum = sum + Twice(c.value) end "
                "return sum"),
            "");
  EXPECT_EQ(lua_tonumber(L, 1), 24);  // 2 * (2 + 4 + 6)
}

TEST_F(LuabindTest, ObjectsCreatedInCppAndReadBack) {
  luabind::globals(L)["shared"] = Counter(7);
  ASSERT_EQ(Run("shared:Add(1) return shared.value"), "");
  EXPECT_EQ(lua_tonumber(L, 1), 8);
  // The pointer refers to the object Lua owns, so it is valid only while the state keeps that
  // object alive.
  Counter* back = luabind::object_cast<Counter*>(luabind::globals(L)["shared"]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Value(), 8);
  int twice = luabind::call_function<int>(L, "Twice", 4);
  EXPECT_EQ(twice, 8);
}

TEST_F(LuabindTest, ErrorsBecomeScriptErrors) {
  // Had the chunk succeeded, Run would return an empty string and the search would fail, so this
  // also proves that an error was raised.
  EXPECT_NE(Run("return Refuse(1)").find("refused by C++"), std::string::npos);
  EXPECT_NE(Run("return Twice('not a number')").find("No matching overload"), std::string::npos);
  EXPECT_NE(Run("local c = Counter(1) return c:Add({})").find("No matching overload"), std::string::npos);
  // The state stays usable afterwards.
  ASSERT_EQ(Run("return Twice(3)"), "");
  EXPECT_EQ(lua_tonumber(L, 1), 6);
}

TEST_F(LuabindTest, ScriptClassesDeriveFromBoundClasses) {
  // The derived __init has to call Counter.__init to build the C++ part. Tally(2) starts at 20,
  // and Bump makes it 21.
  ASSERT_EQ(Run("class 'Tally' (Counter) "
                "function Tally:__init(n) Counter.__init(self, n * 10) end "
                "function Tally:Bump() self:Add(1) return self.value end "
                "local t = Tally(2) return t:Bump()"),
            "");
  EXPECT_EQ(lua_tonumber(L, 1), 21);
}

}  // namespace

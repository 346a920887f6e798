// A fresh Lua state with the standard libraries, and chunk runners for tests.
#pragma once

#include <lua.hpp>

#include <limits>
#include <string>

namespace dialect_test {

class TestState {
 public:
  TestState() : L_(luaL_newstate()) { luaL_openlibs(L_); }
  ~TestState() { lua_close(L_); }
  TestState(const TestState&) = delete;
  TestState& operator=(const TestState&) = delete;

  lua_State* L() const { return L_; }

  // Compiles `code` under the chunk name `name`; returns the compile error,
  // or "" when it compiled (the function is popped again).
  std::string CompileError(const std::string& code, const char* name = "=test") {
    int rc = luaL_loadbuffer(L_, code.data(), code.size(), name);
    std::string err = rc == 0 ? "" : ToText(-1);
    lua_settop(L_, 0);
    return err;
  }

  // Compiles and runs `code`; returns the error text, or "" on success.
  // The chunk's results are left in `results_` as text joined by ",".
  std::string Run(const std::string& code, const char* name = "=test") {
    lua_settop(L_, 0);
    results_.clear();
    int rc = luaL_loadbuffer(L_, code.data(), code.size(), name);
    if (rc == 0) rc = lua_pcall(L_, 0, LUA_MULTRET, 0);
    if (rc != 0) {
      std::string err = ToText(-1);
      lua_settop(L_, 0);
      return err.empty() ? "(error without text)" : err;
    }
    for (int i = 1; i <= lua_gettop(L_); ++i) {
      if (i > 1) results_ += ",";
      results_ += ToText(i);
    }
    lua_settop(L_, 0);
    return "";
  }

  // Runs `code` and returns its results as text, or "error: <message>".
  std::string Results(const std::string& code) {
    std::string err = Run(code);
    return err.empty() ? results_ : "error: " + err;
  }

  // Evaluates one expression to a number; NaN marks a failure.
  double Number(const std::string& expr) {
    lua_settop(L_, 0);
    std::string code = "return " + expr;
    double value = std::numeric_limits<double>::quiet_NaN();
    if (luaL_loadbuffer(L_, code.data(), code.size(), "=expr") == 0 && lua_pcall(L_, 0, 1, 0) == 0 &&
        lua_type(L_, -1) == LUA_TNUMBER)
      value = lua_tonumber(L_, -1);
    lua_settop(L_, 0);
    return value;
  }

 private:
  // tostring() of a stack value, so booleans and nil read as text too.
  std::string ToText(int idx) {
    int abs = idx < 0 ? lua_gettop(L_) + idx + 1 : idx;
    lua_getglobal(L_, "tostring");
    lua_pushvalue(L_, abs);
    lua_call(L_, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L_, -1, &len);
    std::string text = s ? std::string(s, len) : std::string();
    lua_pop(L_, 1);
    return text;
  }

  lua_State* L_;
  std::string results_;
};

}  // namespace dialect_test

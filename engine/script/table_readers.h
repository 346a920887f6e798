// Typed readers of data-file tables: one field, converted, or the caller's default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/base/math/math_vector.h"
#include "platform/lua/script_kit.h"

namespace script {

// The table's raw value under a string key; empty for an empty, nil or
// non-table object, nil for a missing key.
luakit::Object GetField(const luakit::Object& table, std::string_view key);
// A global of the state (nil when unset; empty without a state).
luakit::Object GetGlobal(luakit::State* state, std::string_view name);

// No coercion anywhere: a missing field or one of another type (numeric
// strings included) gives the default, and nothing is logged.
int32_t GetInt(const luakit::Object& table, std::string_view key, int32_t def);
bool GetBool(const luakit::Object& table, std::string_view key, bool def);
float GetFloat(const luakit::Object& table, std::string_view key, float def);
std::string GetString(const luakit::Object& table, std::string_view key, const std::string& def);
math::Vec2 GetVec2(const luakit::Object& table, std::string_view key, const math::Vec2& def);
math::Vec4 GetVec4(const luakit::Object& table, std::string_view key, const math::Vec4& def);
float GetFloatFrom(std::string_view tableName, luakit::State* state, std::string_view key, float def);

float ObjectToFloat(const luakit::Object& object, float def);
std::string ObjectToString(const luakit::Object& object, const std::string& def);
// A table of exactly 2 (or 4) pairs in all, read at [1], [2] (, [3], [4]).
math::Vec2 ObjectToVec2(const luakit::Object& object, const math::Vec2& def);
math::Vec4 ObjectToVec4(const luakit::Object& object, const math::Vec4& def);

// A script number as the engine's 32-bit integer: truncated toward zero;
// past the 32-bit range (infinities included) the nearest end of the range,
// logged the first time in a run; NaN gives 0.
int32_t NumberToInt32(double value);
// True when the number truncates to a 32-bit integer as it is (false for NaN
// and infinities): NumberToInt32 then only drops the fraction.
bool FitsInt32(double value);

}  // namespace script

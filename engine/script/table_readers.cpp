// The typed table readers shared by every data loader.
#include "engine/script/table_readers.h"

#include <cstdio>
#include <limits>

#include "engine/core/base/log/log.h"

namespace script {

luakit::Object GetField(const luakit::Object& table, std::string_view key) {
  if (table.IsNil()) return luakit::Object();
  // Anything but a table reads as missing (the kit answers with an empty object).
  return table.GetByName(key);
}

luakit::Object GetGlobal(luakit::State* state, std::string_view name) {
  return state ? state->GetGlobal(name) : luakit::Object();
}

int32_t NumberToInt32(double value) {
  // NaN compares false everywhere; a plain cast would be undefined for it and for what lies out
  // of range.
  if (value != value) return 0;
  if (FitsInt32(value)) return static_cast<int32_t>(value);
  // Past the range a wrapped number could turn a goal of a trillion gold into a debt, met at
  // once: the nearest end of the range stands in for it.
  const int32_t clamped = value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
  static bool told = false;
  if (!told) {
    told = true;
    char number[32];
    std::snprintf(number, sizeof(number), "%.14g", value);
    LOG_WARNING("A number past the 32-bit range, " << number << ", is read as " << clamped
                                                  << "; further ones are clamped without a line");
  }
  return clamped;
}

namespace {

// A number as a flag: its low 32 bits once truncated to 64, so 2^32 reads as off, as data files
// written for the engine expect. The clamp that guards quantities has no place here: a flag
// cannot turn into a debt, and clamping would turn such an off into on.
bool NumberIsTrue(double value) {
  // NaN fails both comparisons; what lies outside the 64-bit range has no low bits to read.
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return false;
  return (static_cast<uint64_t>(static_cast<int64_t>(value)) & 0xFFFFFFFFu) != 0;
}

}  // namespace

bool FitsInt32(double value) { return value > -2147483649.0 && value < 2147483648.0; }

int32_t GetInt(const luakit::Object& table, std::string_view key, int32_t def) {
  const luakit::Object value = GetField(table, key);
  return value.IsNumber() ? NumberToInt32(value.GetNumber()) : def;
}

bool GetBool(const luakit::Object& table, std::string_view key, bool def) {
  const luakit::Object value = GetField(table, key);
  if (value.IsBoolean()) return value.GetBoolean();
  if (value.IsNumber()) return NumberIsTrue(value.GetNumber());
  return def;
}

float ObjectToFloat(const luakit::Object& object, float def) {
  return object.IsNumber() ? static_cast<float>(object.GetNumber()) : def;
}

float GetFloat(const luakit::Object& table, std::string_view key, float def) {
  return ObjectToFloat(GetField(table, key), def);
}

std::string ObjectToString(const luakit::Object& object, const std::string& def) {
  return object.IsString() ? object.GetString() : def;
}

std::string GetString(const luakit::Object& table, std::string_view key, const std::string& def) {
  if (!table.IsTable()) return def;
  const luakit::Object value = GetField(table, key);
  if (value.IsNil()) return def;
  return ObjectToString(value, def);
}

math::Vec2 ObjectToVec2(const luakit::Object& object, const math::Vec2& def) {
  if (!object.IsTable() || object.GetCount() != 2) return def;
  math::Vec2 result;
  result.x = ObjectToFloat(object.GetByIndex(1), def.x);
  result.y = ObjectToFloat(object.GetByIndex(2), def.y);
  return result;
}

math::Vec4 ObjectToVec4(const luakit::Object& object, const math::Vec4& def) {
  if (!object.IsTable() || object.GetCount() != 4) return def;
  math::Vec4 result;
  result.x = ObjectToFloat(object.GetByIndex(1), def.x);
  result.y = ObjectToFloat(object.GetByIndex(2), def.y);
  result.z = ObjectToFloat(object.GetByIndex(3), def.z);
  result.w = ObjectToFloat(object.GetByIndex(4), def.w);
  return result;
}

math::Vec2 GetVec2(const luakit::Object& table, std::string_view key, const math::Vec2& def) {
  return ObjectToVec2(GetField(table, key), def);
}

math::Vec4 GetVec4(const luakit::Object& table, std::string_view key, const math::Vec4& def) {
  return ObjectToVec4(GetField(table, key), def);
}

float GetFloatFrom(std::string_view tableName, luakit::State* state, std::string_view key, float def) {
  if (!state) return def;
  return ObjectToFloat(GetField(GetGlobal(state, tableName), key), def);
}

}  // namespace script

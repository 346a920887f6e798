// Panel-file readers shared by the control widgets.
#pragma once

#include <string_view>

#include "engine/script/table_readers.h"
#include "platform/lua/script_kit.h"

namespace ui {

// A switch as the savers write it (0 or 1) or as a hand-written file may (true or false); any
// other value gives the default.
inline bool ReadSwitch(const luakit::Object& table, std::string_view key, bool def) {
  const luakit::Object value = script::GetField(table, key);
  if (value.IsBoolean()) return value.GetBoolean();
  if (value.IsNumber()) return value.GetNumber() != 0.0;
  return def;
}

// A fraction kept in 0..1; NaN, which no comparison would catch, gives 0.
inline float ClampUnit(float value) {
  if (!(value >= 0.0f)) return 0.0f;
  return value > 1.0f ? 1.0f : value;
}

}  // namespace ui

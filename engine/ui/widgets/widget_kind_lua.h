// What the widget kinds' script bindings share: the widget behind a kind's script object, the
// kind's own class for a widget handed to a script, and the typed lookups on "Widget". Only the
// kinds' binding files include it.
#pragma once

#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <cstdint>
#include <string>

#include "engine/core/base/log/log.h"
#include "engine/ui/widgets/widget_ref.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {

// The widget of the kind the script class stands for, or null with one log line naming the call.
template <typename Kind>
Kind* LiveKind(const WidgetRef& ref, const char* className, const char* call) {
  Kind* widget = dynamic_cast<Kind*>(ResolveWidget(ref.handle));
  if (!widget) LOG_WARNING(className << ":" << call << " called on a widget that no longer exists");
  return widget;
}

// A script object of the kind's class for the widget.
template <typename Ref>
luabind::object KindObject(lua_State* L, UIWidget* widget) {
  Ref typed;
  typed.handle = widget->GetHandle();
  return luabind::object(L, typed);
}

// The pusher (SetWidgetPusher) that hands scripts the widget in the kind's class.
template <typename Ref>
void PushAs(lua_State* L, UIWidget* widget) {
  KindObject<Ref>(L, widget).push(L);
}

// A typed lookup: the widget found by name when it is of that kind, else nil.
template <typename Ref>
luabind::object LookupKind(lua_State* L, const WidgetRef& ref, const std::string& name, int32_t kind,
                           const char* call) {
  UIWidget* widget = LiveWidget(ref, call);
  UIWidget* found = widget ? widget->GetWidgetOfType(name, kind) : nullptr;
  return found ? KindObject<Ref>(L, found) : luabind::object();
}

namespace detail {
inline void AddMethodsTo(lua_State*, luabind::object&) {}
template <typename F, typename... Rest>
void AddMethodsTo(lua_State* L, luabind::object& widget, const char* name, F function, Rest... rest) {
  widget[name] = luabind::make_function(L, function);
  AddMethodsTo(L, widget, rest...);
}
}  // namespace detail

// Adds (name, function) pairs to "Widget" itself. Called before any class derives from "Widget": a
// derived class takes the base's methods when it is registered.
template <typename... Pairs>
void AddWidgetLookups(luakit::State* state, const char* who, Pairs... pairs) {
  if (!state) return;
  lua_State* L = state->GetCState();
  luabind::object widget = luabind::globals(L)["Widget"];
  if (luabind::type(widget) == LUA_TNIL) {
    LOG_ERROR(who << " need the class Widget registered first");
    return;
  }
  detail::AddMethodsTo(L, widget, pairs...);
}

}  // namespace ui

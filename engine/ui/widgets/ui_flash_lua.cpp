// Script bindings of the flash widget, through widget handles.
#include "engine/ui/widgets/ui_flash_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <string>

#include "engine/core/log/log.h"
#include "engine/ui/widgets/ui_flash.h"
#include "engine/ui/widgets/widget_ref.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

struct FlashWidgetRef : WidgetRef {};

// The flash widget, or null with one log line naming the call.
UIFlashWidget* Live(const FlashWidgetRef& ref, const char* call) {
  auto* flash = dynamic_cast<UIFlashWidget*>(ResolveWidget(ref.handle));
  if (!flash) LOG_WARNING("FlashWidget:" << call << " called on a flash widget that no longer exists");
  return flash;
}

void PushFlash(lua_State* L, UIWidget* widget) {
  FlashWidgetRef typed;
  typed.handle = widget->GetHandle();
  luabind::object(L, typed).push(L);
}

luabind::object GetFlashWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  UIWidget* widget = LiveWidget(ref, "GetFlashWidgetByName");
  UIFlashWidget* found = widget ? widget->GetFlashWidgetByName(name) : nullptr;
  if (!found) return luabind::object();
  FlashWidgetRef typed;
  typed.handle = found->GetHandle();
  return luabind::object(L, typed);
}

void SetFlashClip(const FlashWidgetRef& ref, const std::string& file) {
  if (UIFlashWidget* f = Live(ref, "SetFlashClip")) f->SetFlashClip(file);
}

void Reset(const FlashWidgetRef& ref) {
  if (UIFlashWidget* f = Live(ref, "Reset")) f->Reset();
}

void SetLoop(const FlashWidgetRef& ref, bool flag) {
  if (UIFlashWidget* f = Live(ref, "SetLoop")) f->SetLoop(flag);
}

bool IsLooping(const FlashWidgetRef& ref) {
  UIFlashWidget* f = Live(ref, "IsLooping");
  return f && f->IsLooping();
}

bool IsPaused(const FlashWidgetRef& ref) {
  UIFlashWidget* f = Live(ref, "IsPaused");
  return f && f->IsPaused();
}

void PauseClip(const FlashWidgetRef& ref, bool flag) {
  if (UIFlashWidget* f = Live(ref, "PauseClip")) f->PauseClip(flag);
}

}  // namespace

void AddFlashWidgetLookup(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  luabind::object widget = luabind::globals(L)["Widget"];
  if (luabind::type(widget) == LUA_TNIL) {
    LOG_ERROR("The flash widget's lookup needs the class Widget registered first");
    return;
  }
  widget["GetFlashWidgetByName"] = luabind::make_function(L, &GetFlashWidgetByName);
}

void RegisterFlashWidgetLua(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<FlashWidgetRef, WidgetRef>("FlashWidget")
                                          .def("SetFlashClip", &SetFlashClip)
                                          .def("Reset", &Reset)
                                          .def("SetLoop", &SetLoop)
                                          .def("IsLooping", &IsLooping)
                                          .def("IsPaused", &IsPaused)
                                          .def("PauseClip", &PauseClip)];
  SetWidgetPusher(kTypeFlash, &PushFlash);
}

}  // namespace ui

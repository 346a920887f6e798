// Script bindings of the flash widget, through widget handles.
#include "engine/ui/widgets/ui_flash_lua.h"

#include <string>

#include "engine/core/base/log/log.h"
#include "engine/ui/widgets/ui_flash.h"
#include "engine/ui/widgets/widget_kind_lua.h"

namespace ui {
namespace {

// Lets scripts drive flash widgets through handles instead of raw pointers. Registration gives the
// script class its methods; each one takes a handle, has Live turn it into a widget pointer and
// forwards the call only when that pointer is not null. The lookup and the pusher are the two ways
// a script comes by such a handle.
struct FlashWidgetRef : WidgetRef {};

UIFlashWidget* Live(const FlashWidgetRef& ref, const char* call) {
  return LiveKind<UIFlashWidget>(ref, "FlashWidget", call);
}

luabind::object GetFlashWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<FlashWidgetRef>(L, ref, name, kTypeFlash, "GetFlashWidgetByName");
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
  // A handle without a live widget answers false, so a script cannot tell it from a movie that
  // does not loop.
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
  AddWidgetLookups(state, "The flash widget's lookup", "GetFlashWidgetByName", &GetFlashWidgetByName);
}

// The base "Widget" must be registered already, since the class names WidgetRef as its base.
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
  // From here on widgets of kTypeFlash are pushed to scripts as FlashWidgetRef, so the methods
  // above are reachable on them.
  SetWidgetPusher(kTypeFlash, &PushAs<FlashWidgetRef>);
}

}  // namespace ui

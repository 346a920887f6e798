// Script bindings of the particle and biped widgets, through widget handles.
#include "engine/ui/widgets/ui_anim_widgets_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <cfloat>
#include <cstdint>
#include <string>

#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_lua.h"
#include "engine/core/log/log.h"
#include "engine/ui/widgets/ui_biped.h"
#include "engine/ui/widgets/ui_particle.h"
#include "engine/ui/widgets/widget_ref.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

struct PartWidgetRef : WidgetRef {};
struct BipedWidgetRef : WidgetRef {};

// The widget of the kind the script class stands for, or null with one log line naming the call.
template <typename Kind>
Kind* Live(const WidgetRef& ref, const char* className, const char* call) {
  Kind* widget = dynamic_cast<Kind*>(ResolveWidget(ref.handle));
  if (!widget) LOG_WARNING(className << ":" << call << " called on a widget that no longer exists");
  return widget;
}

template <typename Ref>
void PushAs(lua_State* L, UIWidget* widget) {
  Ref typed;
  typed.handle = widget->GetHandle();
  luabind::object(L, typed).push(L);
}

template <typename Ref>
luabind::object Lookup(lua_State* L, const WidgetRef& ref, const std::string& name, int32_t kind, const char* call) {
  UIWidget* widget = LiveWidget(ref, call);
  UIWidget* found = widget ? widget->GetWidgetOfType(name, kind) : nullptr;
  if (!found) return luabind::object();
  Ref typed;
  typed.handle = found->GetHandle();
  return luabind::object(L, typed);
}

luabind::object GetPartWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return Lookup<PartWidgetRef>(L, ref, name, kTypePart2D, "GetPartWidgetByName");
}
luabind::object GetBipedWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return Lookup<BipedWidgetRef>(L, ref, name, kTypeBiped, "GetBipedWidgetByName");
}

// Script numbers are doubles: brought into range before they narrow, and NaN gives 0.
int32_t CountFromScript(double value) {
  if (!(value > 0.0)) return 0;
  return value >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}
float FloatFromScript(double value) {
  if (value != value) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// ---- Part2DWidget ----

UIPart2DWidget* LivePart(const PartWidgetRef& ref, const char* call) {
  return Live<UIPart2DWidget>(ref, "Part2DWidget", call);
}

void SetPartFile(const PartWidgetRef& ref, const std::string& path) {
  if (UIPart2DWidget* w = LivePart(ref, "SetPartFile")) w->SetPartFile(path);
}
void SavePartFile(const PartWidgetRef& ref, const std::string& path) {
  if (UIPart2DWidget* w = LivePart(ref, "SavePartFile")) w->SavePartFile(path);
}
bool IsPaused(const PartWidgetRef& ref) {
  UIPart2DWidget* w = LivePart(ref, "IsPaused");
  return w && w->IsPaused();
}
void SetPaused(const PartWidgetRef& ref, bool paused) {
  if (UIPart2DWidget* w = LivePart(ref, "SetPaused")) w->SetPaused(paused);
}
// The system belongs to the widget: a script keeps it only for the call at hand.
part2d::Part2D* GetPartsys(const PartWidgetRef& ref) {
  UIPart2DWidget* w = LivePart(ref, "GetPartsys");
  return w ? w->GetPartsys() : nullptr;
}
void TriggerParticles(const PartWidgetRef& ref, double count) {
  if (UIPart2DWidget* w = LivePart(ref, "TriggerParticles")) w->TriggerParticles(CountFromScript(count));
}
void ClearParticles(const PartWidgetRef& ref) {
  if (UIPart2DWidget* w = LivePart(ref, "ClearParticles")) w->ClearParticles();
}

// ---- BipedWidget ----

UIBipedWidget* LiveBiped(const BipedWidgetRef& ref, const char* call) {
  return Live<UIBipedWidget>(ref, "BipedWidget", call);
}

math::Vec2 GetBipedOffset(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedOffset");
  return w ? w->GetBipedOffset() : math::Vec2(0.0f, 0.0f);
}
void SetBipedOffset(const BipedWidgetRef& ref, const math::Vec2& offset) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedOffset")) w->SetBipedOffset(offset);
}
float GetBipedScale(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedScale");
  return w ? w->GetBipedScale() : 0.0f;
}
void SetBipedScale(const BipedWidgetRef& ref, double scale) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedScale")) w->SetBipedScale(FloatFromScript(scale));
}
bool GetIsCentered(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetIsCentered");
  return w && w->GetIsCentered();
}
void SetIsCentered(const BipedWidgetRef& ref, bool centred) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetIsCentered")) w->SetIsCentered(centred);
}
bool GetBipedHidden(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedHidden");
  return w && w->GetBipedHidden();
}
void SetBipedHidden(const BipedWidgetRef& ref, bool hidden) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedHidden")) w->SetBipedHidden(hidden);
}
bool GetBipedPaused(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedPaused");
  return w && w->GetBipedPaused();
}
void SetBipedPaused(const BipedWidgetRef& ref, bool paused) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedPaused")) w->SetBipedPaused(paused);
}

}  // namespace

void AddAnimWidgetLookups(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  luabind::object widget = luabind::globals(L)["Widget"];
  if (luabind::type(widget) == LUA_TNIL) {
    LOG_ERROR("The particle and biped widgets' lookups need the class Widget registered first");
    return;
  }
  widget["GetPartWidgetByName"] = luabind::make_function(L, &GetPartWidgetByName);
  widget["GetBipedWidgetByName"] = luabind::make_function(L, &GetBipedWidgetByName);
}

void RegisterAnimWidgetsLua(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  using luabind::class_;
  luabind::module(L)[class_<PartWidgetRef, WidgetRef>("Part2DWidget")
                         .def("SetPartFile", &SetPartFile)
                         .def("SavePartFile", &SavePartFile)
                         .def("IsPaused", &IsPaused)
                         .def("SetPaused", &SetPaused)
                         .def("GetPartsys", &GetPartsys)
                         .def("TriggerParticles", &TriggerParticles)
                         .def("ClearParticles", &ClearParticles)];
  // "GetPartsys" hands scripts a "Part2D"; its registration skips a state that has it already.
  part2d::RegisterPart2DScript(L);
  luabind::module(L)[class_<BipedWidgetRef, WidgetRef>("BipedWidget")
                         .def("GetBipedOffset", &GetBipedOffset)
                         .def("SetBipedOffset", &SetBipedOffset)
                         .def("GetBipedScale", &GetBipedScale)
                         .def("SetBipedScale", &SetBipedScale)
                         .def("GetIsCentered", &GetIsCentered)
                         .def("SetIsCentered", &SetIsCentered)
                         .def("GetBipedHidden", &GetBipedHidden)
                         .def("SetBipedHidden", &SetBipedHidden)
                         .def("GetBipedPaused", &GetBipedPaused)
                         .def("SetBipedPaused", &SetBipedPaused)];
  SetWidgetPusher(kTypePart2D, &PushAs<PartWidgetRef>);
  SetWidgetPusher(kTypeBiped, &PushAs<BipedWidgetRef>);
}

}  // namespace ui

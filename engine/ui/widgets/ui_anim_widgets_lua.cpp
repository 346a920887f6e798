// Script bindings of the particle and biped widgets, through widget handles.
#include "engine/ui/widgets/ui_anim_widgets_lua.h"

#include <cfloat>
#include <cstdint>
#include <string>

#include "engine/anim/particles/part2d.h"
#include "engine/anim/particles/part2d_lua.h"
#include "engine/core/base/log/log.h"
#include "engine/ui/widgets/ui_biped.h"
#include "engine/ui/widgets/ui_particle.h"
#include "engine/ui/widgets/widget_kind_lua.h"
#include "engine/script/scripthelper.h"

namespace ui {
namespace {

// Gives Lua scripts two widget classes, one for particle widgets and one for bipeds. A script
// holds a small ref rather than the widget itself, and the two ref types add nothing to their
// base: they exist so that luabind can tell the classes apart. Each bound call turns its ref into
// a widget through LivePart or LiveBiped, then forwards to it; when that gives null, setters do
// nothing and getters return a neutral value. Numbers arrive as doubles and are brought into range
// before the widget sees them. The typed lookups are added first, then the classes, then the
// pushers that choose a class by widget type.
struct PartWidgetRef : WidgetRef {};
struct BipedWidgetRef : WidgetRef {};

// The template argument sets the script class of the result and the constant sets which widgets
// qualify, so the two must name the same kind, as they must in the pusher calls at the end.
luabind::object GetPartWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<PartWidgetRef>(L, ref, name, kTypePart2D, "GetPartWidgetByName");
}
luabind::object GetBipedWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<BipedWidgetRef>(L, ref, name, kTypeBiped, "GetBipedWidgetByName");
}

// Script numbers are doubles: brought into range before they narrow, and NaN gives 0.
int32_t CountFromScript(double value) {
  // Written as a negated comparison so that NaN, which fails every comparison, leaves here along
  // with zero and negative counts.
  if (!(value > 0.0)) return 0;
  // The limit is tested while the value is still a double, because converting an out-of-range
  // double to an integer is undefined. 3e9 gives INT32_MAX, 2.9 gives 2 and 0.5 gives 0.
  return value >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}
// Unlike the count, a negative value is kept: -2.5 stays -2.5, while 1e300 and infinity both
// become FLT_MAX, so the result is finite for every input.
float FloatFromScript(double value) {
  // NaN is the one value that differs from itself.
  if (value != value) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// ---- Part2DWidget ----

UIPart2DWidget* LivePart(const PartWidgetRef& ref, const char* call) {
  return LiveKind<UIPart2DWidget>(ref, "Part2DWidget", call);
}

void SetPartFile(const PartWidgetRef& ref, const std::string& path) {
  if (UIPart2DWidget* w = LivePart(ref, "SetPartFile")) w->SetPartFile(path);
}
void SavePartFile(const PartWidgetRef& ref, const std::string& path) {
  // The path is checked before the widget is looked up, so a refused path never reaches
  // SavePartFile on the widget.
  if (!script::MayWriteFromScript(path, "SavePartFile")) return;
  if (UIPart2DWidget* w = LivePart(ref, "SavePartFile")) w->SavePartFile(path);
}
// False also stands for a widget that is gone, so a script cannot tell that case from a running
// one.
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
  // luabind hands a null pointer to the script as nil, so scripts must test the result before
  // using it.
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
  return LiveKind<UIBipedWidget>(ref, "BipedWidget", call);
}

math::Vec2 GetBipedOffset(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedOffset");
  return w ? w->GetBipedOffset() : math::Vec2(0.0f, 0.0f);
}
// Needs no new layout: the widget applies the offset when it draws the figure, not when it places
// it.
void SetBipedOffset(const BipedWidgetRef& ref, const math::Vec2& offset) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedOffset")) w->SetBipedOffset(offset);
}
float GetBipedScale(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedScale");
  // 0 is also what a live widget set to fit its rectangle may return, so it does not prove that
  // the widget is gone.
  return w ? w->GetBipedScale() : 0.0f;
}
void SetBipedScale(const BipedWidgetRef& ref, double scale) {
  // NaN becomes 0 here, which the widget takes as a request to fit the figure to its rectangle;
  // negative scales pass through and mean the same.
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedScale")) w->SetBipedScale(FloatFromScript(scale));
}
bool GetIsCentered(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetIsCentered");
  return w && w->GetIsCentered();
}
// The figure moves at the next drawing that lays it out. Centring in a rectangle without area
// leaves it where it was.
void SetIsCentered(const BipedWidgetRef& ref, bool centred) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetIsCentered")) w->SetIsCentered(centred);
}
bool GetBipedHidden(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedHidden");
  return w && w->GetBipedHidden();
}
// A hidden figure is not drawn, but its animation still advances in Tick unless it is also paused,
// so it reappears at a later pose.
void SetBipedHidden(const BipedWidgetRef& ref, bool hidden) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedHidden")) w->SetBipedHidden(hidden);
}
bool GetBipedPaused(const BipedWidgetRef& ref) {
  UIBipedWidget* w = LiveBiped(ref, "GetBipedPaused");
  return w && w->GetBipedPaused();
}
// Pausing stops the animation's progress alone; the figure is still laid out and drawn in its
// current pose.
void SetBipedPaused(const BipedWidgetRef& ref, bool paused) {
  if (UIBipedWidget* w = LiveBiped(ref, "SetBipedPaused")) w->SetBipedPaused(paused);
}

}  // namespace

void AddAnimWidgetLookups(luakit::State* state) {
  AddWidgetLookups(state, "The particle and biped widgets' lookups", "GetPartWidgetByName", &GetPartWidgetByName,
                   "GetBipedWidgetByName", &GetBipedWidgetByName);
}

void RegisterAnimWidgetsLua(luakit::State* state) {
  // A null state registers nothing.
  if (!state) return;
  lua_State* L = state->GetCState();
  using luabind::class_;
  // The bound functions are free functions whose first parameter is the ref, which luabind fills
  // with the object before the colon in a script call. WidgetRef is named as the base so that this
  // class can be passed wherever a plain widget ref is expected.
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
  // Set after both classes are registered, because luabind cannot hand a script a value of a class
  // the state does not know.
  SetWidgetPusher(kTypePart2D, &PushAs<PartWidgetRef>);
  SetWidgetPusher(kTypeBiped, &PushAs<BipedWidgetRef>);
}

}  // namespace ui

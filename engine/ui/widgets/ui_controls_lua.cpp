// Script bindings of the progress bar, the sliders and the check box, through widget handles.
#include "engine/ui/widgets/ui_controls_lua.h"

#include <string>

#include "engine/core/base/log/log.h"
#include "engine/ui/widgets/ui_checkbox.h"
#include "engine/ui/widgets/ui_progress.h"
#include "engine/ui/widgets/ui_verslider.h"
#include "engine/ui/widgets/widget_kind_lua.h"

namespace ui {
namespace {

// Gives scripts typed handles to progress bars, sliders and check boxes. A lookup by name yields a
// handle of the matching kind, and each bound function turns its handle back into a widget through
// Live on every call. When that gives null, setters do nothing and getters return 0 or false. The
// registration functions publish the handle types as luabind classes over WidgetRef, and
// RegisterControlWidgets then sets the pusher for each widget kind.
struct ProgressRef : WidgetRef {};
struct SliderRef : WidgetRef {};
struct VerSliderRef : WidgetRef {};
struct CheckBoxRef : WidgetRef {};

// Takes the base handle type, so one template serves all the typed handles. The result can be null
// and has to be tested before use; call is the script method's name, handed on to LiveKind.
template <typename Kind>
Kind* Live(const WidgetRef& ref, const char* call) {
  return LiveKind<Kind>(ref, "Widget", call);
}

// Script numbers are doubles: clamped before they become floats, so no value is out of a float's
// range, and NaN gives 0.
float UnitFromScript(double value) {
  // The negated test is what catches NaN, since every comparison with NaN is false. So -0.5 and
  // NaN give 0, 1.7 gives 1, and 0.25 passes through.
  if (!(value >= 0.0)) return 0.0f;
  return value > 1.0 ? 1.0f : static_cast<float>(value);
}

// luabind supplies the lua_State itself, so a script passes only the name. The handle type and the
// kind constant must belong to the same control, because the other bindings later resolve the
// handle as that control's class.
luabind::object GetProgressByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<ProgressRef>(L, ref, name, kTypeProgress, "GetProgressByName");
}
luabind::object GetSliderByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<SliderRef>(L, ref, name, kTypeSlider, "GetSliderByName");
}
luabind::object GetCheckBoxByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<CheckBoxRef>(L, ref, name, kTypeCheckBox, "GetCheckBoxByName");
}

void SetProgress(const ProgressRef& ref, double value) {
  if (UIProgress* w = Live<UIProgress>(ref, "SetProgress")) w->SetProgress(UnitFromScript(value));
}
float GetProgress(const ProgressRef& ref) {
  UIProgress* w = Live<UIProgress>(ref, "GetProgress");
  // A handle without a live widget reads as 0, the same value as a bar standing at 0.
  return w ? w->GetProgress() : 0.0f;
}
void SetEmptyImage(const ProgressRef& ref, const std::string& file) {
  if (UIProgress* w = Live<UIProgress>(ref, "SetEmptyImage")) w->SetEmptyImage(file);
}
void SetFullImage(const ProgressRef& ref, const std::string& file) {
  if (UIProgress* w = Live<UIProgress>(ref, "SetFullImage")) w->SetFullImage(file);
}

// Takes a plain WidgetRef and resolves to UISliderBase, so this one function is bound in both
// slider classes below.
float GetSlider(const WidgetRef& ref) {
  UISliderBase* w = Live<UISliderBase>(ref, "GetSlider");
  return w ? w->GetSlider() : 0.0f;
}
void SetSlider(const WidgetRef& ref, double value) {
  if (UISliderBase* w = Live<UISliderBase>(ref, "SetSlider")) w->SetSlider(UnitFromScript(value));
}
void SetSliderSize(const VerSliderRef& ref, const math::Vec2& size) {
  if (UISliderBase* w = Live<UISliderBase>(ref, "SetSliderSize")) w->SetSliderSize(size);
}

bool IsChecked(const CheckBoxRef& ref) {
  UICheckBox* w = Live<UICheckBox>(ref, "IsChecked");
  return w && w->IsChecked();
}
void SetChecked(const CheckBoxRef& ref, bool flag) {
  if (UICheckBox* w = Live<UICheckBox>(ref, "SetChecked")) w->SetChecked(flag);
}

}  // namespace

void RegisterProgressWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  // The script class of WidgetRef must already be registered in this state, because luabind::bases
  // refers to it.
  luabind::module(state->GetCState())[class_<ProgressRef, luabind::bases<WidgetRef>>("ProgressWidget")
                                          .def("SetProgress", &SetProgress)
                                          .def("GetProgress", &GetProgress)
                                          .def("SetEmptyImage", &SetEmptyImage)
                                          .def("SetFullImage", &SetFullImage)];
}

void RegisterSliderWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<SliderRef, luabind::bases<WidgetRef>>("SliderWidget")
                                          .def("GetSlider", &GetSlider)
                                          .def("SetSlider", &SetSlider)];
}

void RegisterVerSliderWidget(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<VerSliderRef, luabind::bases<WidgetRef>>("VerSliderWidget")
                                          .def("GetSlider", &GetSlider)
                                          .def("SetSlider", &SetSlider)
                                          .def("SetSliderSize", &SetSliderSize)];
}

void RegisterCheckBox(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<CheckBoxRef, luabind::bases<WidgetRef>>("CheckBoxWidget")
                                          .def("IsChecked", &IsChecked)
                                          .def("SetChecked", &SetChecked)];
}

void AddControlLookups(luakit::State* state) {
  AddWidgetLookups(state, "The control widgets' lookups", "GetSliderByName", &GetSliderByName, "GetProgressByName",
                   &GetProgressByName, "GetCheckBoxByName", &GetCheckBoxByName);
}

void RegisterControlWidgets(luakit::State* state) {
  if (!state) return;
  RegisterProgressWidget(state);
  RegisterSliderWidget(state);
  RegisterVerSliderWidget(state);
  RegisterCheckBox(state);
  // The classes come before the pushers, since luabind can only hand a script an object whose
  // class is registered. SetWidgetPusher receives no state, so a pusher belongs to the widget kind
  // and not to this Lua state.
  SetWidgetPusher(kTypeProgress, &PushAs<ProgressRef>);
  SetWidgetPusher(kTypeSlider, &PushAs<SliderRef>);
  SetWidgetPusher(kTypeVerSlider, &PushAs<VerSliderRef>);
  SetWidgetPusher(kTypeCheckBox, &PushAs<CheckBoxRef>);
}

}  // namespace ui

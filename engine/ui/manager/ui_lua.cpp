// Script bindings of the widget tree, the movers and the UI manager, through widget handles.
#include "engine/ui/manager/ui_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "engine/core/base/log/log.h"
#include "engine/script/table_readers.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_anim_widgets_lua.h"
#include "engine/ui/widgets/ui_controls_lua.h"
#include "engine/ui/widgets/ui_flash_lua.h"
#include "engine/ui/widgets/ui_graph_lua.h"
#include "engine/ui/widgets/ui_list_lua.h"
#include "engine/ui/widgets/ui_movie_lua.h"
#include "engine/ui/widgets/ui_mover.h"
#include "engine/ui/widgets/widget_ref.h"
#include "engine/script/scripthelper.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// Gives Lua scripts the widget tree, the movers and the UI manager. A script holds a WidgetRef,
// whose handle is resolved anew in each call, so a widget deleted in between yields a fallback or
// no action and not a stale pointer. Widget methods other than IsValid go through LiveWidget,
// which logs a dead widget, while the manager functions use Resolve, which stays quiet. Widgets go
// back to scripts through PushWidget, which uses the pusher set in g_pushers for the widget's
// type, or else the plain Widget class.
WidgetPusher g_pushers[kTypeCount] = {};

// The widget's script object as a value a bound function can return.
luabind::object ObjectOf(lua_State* L, UIWidget* widget) {
  // PushWidget leaves one value on the stack, nil for a null widget. The object takes its own
  // reference to it, so the pop below restores the stack without losing the value.
  PushWidget(L, widget);
  luabind::object object(luabind::from_stack(L, -1));
  lua_pop(L, 1);
  return object;
}

// A nil from the script arrives as a null pointer and gives null, just as a deleted widget does.
// Nothing is logged, so callers that want a warning use LiveWidget instead.
UIWidget* Resolve(const WidgetRef* ref) { return ref ? ResolveWidget(ref->handle) : nullptr; }

// ---- Widget ----

bool IsValid(const WidgetRef& ref) { return ResolveWidget(ref.handle) != nullptr; }

// Runs get on the widget if it still lives and otherwise returns the fallback, after LiveWidget
// has logged the call's name. Callers spell out T, because a fallback such as "" would otherwise
// make it const char* and not std::string.
template <typename T, typename Get>
T Read(const WidgetRef& ref, const char* call, T fallback, Get get) {
  UIWidget* w = LiveWidget(ref, call);
  return w ? get(*w) : fallback;
}

// A deleted widget gives an empty string, which a script cannot tell from an empty name; IsValid
// is the call that tells them apart. The same holds for the other getters and their fallbacks.
std::string GetName(const WidgetRef& r) {
  return Read<std::string>(r, "GetName", "", [](UIWidget& w) { return w.GetName(); });
}
std::string GetType(const WidgetRef& r) {
  return Read<std::string>(r, "GetType", "", [](UIWidget& w) { return w.GetType(); });
}
math::Vec2 GetPosition(const WidgetRef& r) {
  return Read<math::Vec2>(r, "GetPosition", math::Vec2(), [](UIWidget& w) { return w.GetPosition(); });
}
math::Vec2 GetSize(const WidgetRef& r) {
  return Read<math::Vec2>(r, "GetSize", math::Vec2(), [](UIWidget& w) { return w.GetSize(); });
}
// The packed 32-bit colour is returned as a double, which holds every such value exactly:
// 0xFFFFFFFF becomes 4294967295, where a signed 32-bit integer would turn negative.
double GetColor(const WidgetRef& r) {
  return Read<double>(r, "GetColor", 0.0, [](UIWidget& w) { return static_cast<double>(w.GetColor()); });
}
double GetTextColor(const WidgetRef& r) {
  return Read<double>(r, "GetTextColor", 0.0, [](UIWidget& w) { return static_cast<double>(w.GetTextColor()); });
}
float GetScale(const WidgetRef& r) { return Read<float>(r, "GetScale", 0.0f, [](UIWidget& w) { return w.GetScale(); }); }
float GetRotation(const WidgetRef& r) {
  return Read<float>(r, "GetRotation", 0.0f, [](UIWidget& w) { return w.GetRotation(); });
}
// The yes-or-no getters fall back to false, so a deleted widget reads as inactive, hidden and not
// editable.
bool GetCanDrag(const WidgetRef& r) { return Read<bool>(r, "GetCanDrag", false, [](UIWidget& w) { return w.GetCanDrag(); }); }
bool GetIsActive(const WidgetRef& r) {
  return Read<bool>(r, "GetIsActive", false, [](UIWidget& w) { return w.GetIsActive(); });
}
bool GetIsVisible(const WidgetRef& r) {
  return Read<bool>(r, "GetIsVisible", false, [](UIWidget& w) { return w.GetIsVisible(); });
}
std::string GetFont(const WidgetRef& r) {
  return Read<std::string>(r, "GetFont", "", [](UIWidget& w) { return w.GetFont(); });
}
std::string GetText(const WidgetRef& r) {
  return Read<std::string>(r, "GetText", "", [](UIWidget& w) { return w.GetText(); });
}
bool GetCanEdit(const WidgetRef& r) { return Read<bool>(r, "GetCanEdit", false, [](UIWidget& w) { return w.GetCanEdit(); }); }
int GetOverMode(const WidgetRef& r) { return Read<int>(r, "GetOverMode", 0, [](UIWidget& w) { return w.GetOverMode(); }); }
bool HasAnimation(const WidgetRef& r) {
  return Read<bool>(r, "HasAnimation", false, [](UIWidget& w) { return w.HasAnimation(); });
}

// The setters share this shape: on a deleted widget they log and do nothing else, so the script
// runs on. The name given to LiveWidget is the one bound in RegisterUIManager; keep the two alike,
// or the warning names a method that scripts do not know.
void SetPosition(const WidgetRef& r, const math::Vec2& p) {
  if (UIWidget* w = LiveWidget(r, "SetPosition")) w->SetPosition(p);
}
void SetPositionRelativeToParent(const WidgetRef& r, const math::Vec2& p) {
  if (UIWidget* w = LiveWidget(r, "SetPositionRelativeToParent")) w->SetPositionRelativeToParent(p);
}
void SetSize(const WidgetRef& r, const math::Vec2& s) {
  if (UIWidget* w = LiveWidget(r, "SetSize")) w->SetSize(s);
}
void FitToRect(const WidgetRef& r, const math::Vec2& box) {
  if (UIWidget* w = LiveWidget(r, "FitToRect")) w->FitToRect(box);
}
// Takes four separate components, while GetColor returns one packed number, so a script cannot
// pass the result of one straight to the other. The reference is called ref here because r is the
// red component.
void SetColor(const WidgetRef& ref, float r, float g, float b, float a) {
  if (UIWidget* w = LiveWidget(ref, "SetColor")) w->SetColor(r, g, b, a);
}
void SetTextColor(const WidgetRef& ref, float r, float g, float b, float a) {
  if (UIWidget* w = LiveWidget(ref, "SetTextColor")) w->SetTextColor(r, g, b, a);
}
void SetScale(const WidgetRef& r, float v) {
  if (UIWidget* w = LiveWidget(r, "SetScale")) w->SetScale(v);
}
void SetRotation(const WidgetRef& r, float v) {
  if (UIWidget* w = LiveWidget(r, "SetRotation")) w->SetRotation(v);
}
void SetCanDrag(const WidgetRef& r, bool v) {
  if (UIWidget* w = LiveWidget(r, "SetCanDrag")) w->SetCanDrag(v);
}
void SetIsActive(const WidgetRef& r, bool v) {
  if (UIWidget* w = LiveWidget(r, "SetIsActive")) w->SetIsActive(v);
}
void SetIsVisible(const WidgetRef& r, bool v) {
  if (UIWidget* w = LiveWidget(r, "SetIsVisible")) w->SetIsVisible(v);
}
void SetCanEdit(const WidgetRef& r, bool v) {
  if (UIWidget* w = LiveWidget(r, "SetCanEdit")) w->SetCanEdit(v);
}
void SetBlockAllEvents(const WidgetRef& r, bool v) {
  if (UIWidget* w = LiveWidget(r, "SetBlockAllEvents")) w->SetBlockAllEvents(v);
}
// The mode arrives as a double, the usual type of a Lua number. It goes through NumberToInt32
// because a plain cast is undefined in C++ for NaN and for values outside the int32 range.
void SetOverMode(const WidgetRef& r, double v) {
  if (UIWidget* w = LiveWidget(r, "SetOverMode")) w->SetOverMode(script::NumberToInt32(v));
}
// False can mean that the widget is gone or that its own Tick returned false; only the first case
// is logged.
bool Tick(const WidgetRef& r, float dt) {
  UIWidget* w = LiveWidget(r, "Tick");
  return w && w->Tick(dt);
}
void SetFont(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetFont")) w->SetFont(v);
}
void SetText(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetText")) w->SetText(v);
}
void AppendText(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "AppendText")) w->AppendText(v);
}
void TrimSpaces(const WidgetRef& r) {
  if (UIWidget* w = LiveWidget(r, "TrimSpaces")) w->TrimSpaces();
}
void SelectAllText(const WidgetRef& r) {
  if (UIWidget* w = LiveWidget(r, "SelectAllText")) w->SelectAllText();
}
void DeleteMovers(const WidgetRef& r) {
  if (UIWidget* w = LiveWidget(r, "DeleteMovers")) w->DeleteMovers();
}
void ClearMovers(const WidgetRef& r) {
  if (UIWidget* w = LiveWidget(r, "ClearMovers")) w->ClearMovers();
}
void SetOffImage(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetOffImage")) w->SetOffImage(v);
}
void SetOverImage(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetOverImage")) w->SetOverImage(v);
}
void SetClickImage(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetClickImage")) w->SetClickImage(v);
}
void SetAllImage(const WidgetRef& r, const std::string& v) {
  if (UIWidget* w = LiveWidget(r, "SetAllImage")) w->SetAllImage(v);
}
// Returns what the widget's own RenameWidget reports, or false when the widget is gone.
bool RenameWidget(const WidgetRef& r, const std::string& name) {
  UIWidget* w = LiveWidget(r, "RenameWidget");
  return w && w->RenameWidget(name);
}
// An unlinked widget has no owner a script could give it to, so both forms delete it.
bool DeleteChild(const WidgetRef& r, const WidgetRef* child, bool) {
  UIWidget* w = LiveWidget(r, "DeleteChild");
  // The child is resolved quietly: a nil or already deleted child makes the call return false
  // without a warning, while a deleted parent is logged by the line above.
  UIWidget* c = Resolve(child);
  return w && c && w->DeleteChild(c);
}
// The form without the flag. The binding sees only a function's full parameter list, so the
// shorter call needs a function of its own; the value passed on makes no difference, as
// DeleteChild ignores it.
bool DeleteChildOnly(const WidgetRef& r, const WidgetRef* child) { return DeleteChild(r, child, true); }
// The event number is converted as in SetOverMode, and its range is not checked here. False covers
// both a deleted widget and a false result from the widget's FireEvent.
bool FireEvent(const WidgetRef& r, double event) {
  UIWidget* w = LiveWidget(r, "FireEvent");
  return w && w->FireEvent(script::NumberToInt32(event));
}
// Returns nil for a widget without a parent and for a deleted one, though only the second is
// logged. The lua_State argument is filled in by luabind, so the script passes nothing for it.
luabind::object GetParent(lua_State* L, const WidgetRef& r) {
  UIWidget* w = LiveWidget(r, "GetParent");
  return ObjectOf(L, w ? w->GetParent() : nullptr);
}
// A name that is not found gives nil. A widget that is found comes back as the class of its own
// kind if a pusher is set for its type, so the script can call that kind's methods on it.
luabind::object GetWidgetByName(lua_State* L, const WidgetRef& r, const std::string& name) {
  UIWidget* w = LiveWidget(r, "GetWidgetByName");
  return ObjectOf(L, w ? w->GetWidgetByName(name) : nullptr);
}

// The event is a template argument, so each event gets a plain function of its own that takes just
// the widget and the script text. SetEvent<kEventDrag>, for example, is bound as SetOnDragEvent.
template <int32_t Event>
void SetEvent(const WidgetRef& r, const std::string& script) {
  // The warning for a deleted widget carries the event's name from GetEventName here, not the name
  // of the bound method.
  if (UIWidget* w = LiveWidget(r, UIWidget::GetEventName(Event))) w->SetEventScript(Event, script);
}

// ---- movers ----

UIWidget* MoverTarget(const WidgetRef* ref, const char* call) {
  // Nil gives null without a warning, a deleted widget gives null with one. The null is handed on
  // to the mover functions, so a new one bound this way has to accept it.
  if (!ref) return nullptr;
  return LiveWidget(*ref, call);
}

// The mover wrappers swap the script's reference for a widget and pass the other arguments on
// unchanged, except that LuaAddNumCounter also converts its numbers.
void LuaAddUIMove(const WidgetRef* r, float delay, float duration, const math::Vec4& fromTo, const std::string& s) {
  AddUIMove(MoverTarget(r, "AddUIMove"), delay, duration, fromTo, s);
}
void LuaAddUIPan(const WidgetRef* r, float delay, float duration, const math::Vec2& to, const std::string& s) {
  AddUIPan(MoverTarget(r, "AddUIPan"), delay, duration, to, s);
}
void LuaAddUISine(const WidgetRef* r, const math::Vec3& x, const math::Vec3& y) {
  AddUISine(MoverTarget(r, "AddUISine"), x, y);
}
void LuaAddUIXFade(const WidgetRef* r, float delay, float duration, const math::Vec2& alphas, const std::string& s) {
  AddUIXFade(MoverTarget(r, "AddUIXFade"), delay, duration, alphas, s);
}
// Scripts know this as UIMoveProgress, without the Add of the function it calls, and the warning
// uses the script's name. UISetImage below is named in the same way.
void LuaUIMoveProgress(const WidgetRef* r, float duration, float from, float to, const std::string& s) {
  AddUIMoveProgress(MoverTarget(r, "UIMoveProgress"), duration, from, to, s);
}
void LuaUISetImage(const WidgetRef* r, float delay, const std::string& image, const std::string& s) {
  AddUISetImage(MoverTarget(r, "UISetImage"), delay, image, s);
}
void LuaAddUIScript(const WidgetRef* r, const std::string& s) { AddUIScript(MoverTarget(r, "AddUIScript"), s); }
void LuaAddUIHide(const WidgetRef* r) { AddUIHide(MoverTarget(r, "AddUIHide")); }
void LuaAddUIPartFade(const WidgetRef* r, const math::Vec2& delayDuration, const math::Vec2& alphas,
                      const std::string& file, const std::string& s) {
  AddUIPartFade(MoverTarget(r, "AddUIPartFade"), delayDuration, alphas, file, s);
}
void LuaAddUIPartZoom(const WidgetRef* r, const math::Vec2& delayDuration, bool zoomIn, const std::string& file,
                      const std::string& s) {
  AddUIPartZoom(MoverTarget(r, "AddUIPartZoom"), delayDuration, zoomIn, file, s);
}
void LuaAddNumCounter(const WidgetRef* r, const math::Vec2& delayDuration, double from, double to,
                      const std::string& s) {
  // Both ends are converted to int32 before the counter gets them, so it works with whole numbers
  // even when the script passes fractions.
  AddNumCounter(MoverTarget(r, "AddNumCounter"), delayDuration, script::NumberToInt32(from), script::NumberToInt32(to),
                s);
}
void LuaAddUIDelayScript(const WidgetRef* r, float seconds, const std::string& s) {
  AddUIDelayScript(MoverTarget(r, "AddUIDelayScript"), seconds, s);
}

// ---- UIManager ----

UIManager* GetUIManager() { return &GetUIMan(); }

// The lookups that return a widget all go through ObjectOf, so a null from the manager reaches the
// script as nil, which it can test for before calling a method.
luabind::object ManGetWidget(lua_State* L, UIManager& m, const std::string& name) { return ObjectOf(L, m.GetWidget(name)); }
luabind::object ManGetPanel(lua_State* L, UIManager& m, const std::string& name) { return ObjectOf(L, m.GetPanel(name)); }
luabind::object ManAddPanel(lua_State* L, UIManager& m, const std::string& file) { return ObjectOf(L, m.AddPanel(file)); }
luabind::object ManGetFocus(lua_State* L, UIManager& m) { return ObjectOf(L, m.GetFocus()); }
luabind::object ManGetDragTarget(lua_State* L, UIManager& m) { return ObjectOf(L, m.GetDragTarget()); }
// A null is passed on here, so a script that gives nil, or a widget deleted since, calls the
// manager's SetFocus with null. ManSetEditWidget does the same, unlike the panel functions below
// that skip the call.
void ManSetFocus(UIManager& m, const WidgetRef* w) { m.SetFocus(Resolve(w)); }
void ManSetEditWidget(UIManager& m, const WidgetRef* w) { m.SetEditWidget(Resolve(w)); }
void ManExecuteScript(UIManager& m, const std::string& text) { m.ExecuteScript(text); }
void ManSavePanel(UIManager& m, const WidgetRef* panel, const std::string& file) {
  // The file name comes from the script, so permission to write is asked first; a refused name
  // ends the call before the panel is even looked up.
  if (!script::MayWriteFromScript(file, "SavePanel")) return;
  if (UIWidget* w = Resolve(panel)) m.SavePanel(w, file);
}
// Moving a panel that is nil or gone is skipped without a warning, and the script gets no result
// to tell it so.
void ManPushPanelToFront(UIManager& m, const WidgetRef* panel) {
  if (UIWidget* w = Resolve(panel)) m.PushPanelToFront(w);
}
void ManPushPanelToBack(UIManager& m, const WidgetRef* panel) {
  if (UIWidget* w = Resolve(panel)) m.PushPanelToBack(w);
}
// False means that there was no live panel to remove or that the manager's RemovePanel returned
// false.
bool ManRemovePanel(UIManager& m, const WidgetRef* panel) {
  UIWidget* w = Resolve(panel);
  return w && m.RemovePanel(w);
}
// No check for a live panel is made here: the manager's HasPanel receives null for a nil or
// deleted one and gives the answer.
bool ManHasPanel(UIManager& m, const WidgetRef* panel) { return m.HasPanel(Resolve(panel)); }
void ManRefreshActive(UIManager& m) { m.RefreshActive(); }
void ManClearEditWidget(UIManager& m) { m.ClearEditWidget(); }
void ManForceLeftAlign(UIManager& m, bool flag) { m.ForceLeftAlign(flag); }
void ManAddReplaceWord(UIManager& m, const std::string& name, const std::string& value) {
  m.AddReplaceWord(name, value);
}
bool ManHasActiveAnimation(UIManager& m) { return m.HasActiveAnimation(); }
void ManEnableInput(UIManager& m, bool flag) { m.EnableInput(flag); }

}  // namespace

// Declared outside the unnamed namespace, so bindings in other source files can use it as well.
// The pointer is meant for the current call only: keep the WidgetRef, and resolve it again after
// running anything that could delete the widget.
UIWidget* LiveWidget(const WidgetRef& ref, const char* call) {
  UIWidget* widget = ResolveWidget(ref.handle);
  if (!widget) LOG_WARNING("Widget:" << call << " called on a widget that no longer exists");
  return widget;
}

// A type outside the table is ignored. Setting a type again replaces its pusher, and setting null
// sends that type back to the plain Widget class in PushWidget.
void SetWidgetPusher(int32_t type, WidgetPusher pusher) {
  if (type >= 0 && type < kTypeCount) g_pushers[type] = pusher;
}

// Each path has to leave exactly one value on the stack, because ObjectOf reads the top and pops
// one. A pusher set for a type must keep to this too.
void PushWidget(lua_State* L, UIWidget* widget) {
  if (!widget) {
    lua_pushnil(L);
    return;
  }
  const int32_t type = widget->GetTypeNumber();
  // The range is tested before the table is read, so a type number outside it falls through to the
  // plain class instead of reading past the array.
  if (type >= 0 && type < kTypeCount && g_pushers[type]) {
    g_pushers[type](L, widget);
    return;
  }
  // Wraps a new WidgetRef around the widget's handle, so two pushes of one widget give two
  // separate script objects. The Widget class must already be registered in this Lua state, or
  // luabind cannot convert the value.
  luabind::object(L, WidgetRef{widget->GetHandle()}).push(L);
}

void RegisterUIManager(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  // A second registration would replace "Widget" beneath the kinds' classes derived from the first.
  if (luabind::type(luabind::globals(L)["Widget"]) != LUA_TNIL) return;
  using luabind::class_;
  using luabind::def;
  // These are free functions whose first parameter is the WidgetRef, which luabind fills with the
  // object before the colon in the script. DeleteChild is bound twice on purpose: luabind picks
  // the overload by the arguments, so scripts may give the flag or leave it out.
  luabind::module(L)[class_<WidgetRef>("Widget")
                         .def("IsValid", &IsValid)
                         .def("GetName", &GetName)
                         .def("GetType", &GetType)
                         .def("SetPosition", &SetPosition)
                         .def("GetPosition", &GetPosition)
                         .def("SetPositionRelativeToParent", &SetPositionRelativeToParent)
                         .def("SetSize", &SetSize)
                         .def("GetSize", &GetSize)
                         .def("SetColor", &SetColor)
                         .def("GetColor", &GetColor)
                         .def("SetScale", &SetScale)
                         .def("GetScale", &GetScale)
                         .def("SetRotation", &SetRotation)
                         .def("GetRotation", &GetRotation)
                         .def("SetCanDrag", &SetCanDrag)
                         .def("GetCanDrag", &GetCanDrag)
                         .def("SetIsActive", &SetIsActive)
                         .def("GetIsActive", &GetIsActive)
                         .def("SetIsVisible", &SetIsVisible)
                         .def("GetIsVisible", &GetIsVisible)
                         .def("Tick", &Tick)
                         .def("SetFont", &SetFont)
                         .def("GetFont", &GetFont)
                         .def("SetText", &SetText)
                         .def("AppendText", &AppendText)
                         .def("TrimSpaces", &TrimSpaces)
                         .def("GetText", &GetText)
                         .def("SetTextColor", &SetTextColor)
                         .def("GetTextColor", &GetTextColor)
                         .def("SelectAllText", &SelectAllText)
                         .def("SetCanEdit", &SetCanEdit)
                         .def("GetCanEdit", &GetCanEdit)
                         .def("DeleteChild", &DeleteChild)
                         .def("DeleteChild", &DeleteChildOnly)
                         .def("RenameWidget", &RenameWidget)
                         .def("GetParent", &GetParent)
                         .def("GetWidgetByName", &GetWidgetByName)
                         .def("FitToRect", &FitToRect)
                         .def("DeleteMovers", &DeleteMovers)
                         .def("ClearMovers", &ClearMovers)
                         .def("SetGainFocusEvent", &SetEvent<kEventGainFocus>)
                         .def("SetLooseFocusEvent", &SetEvent<kEventLooseFocus>)
                         .def("SetOnDragEvent", &SetEvent<kEventDrag>)
                         .def("SetOnDropEvent", &SetEvent<kEventDrop>)
                         .def("SetMouseOverEvent", &SetEvent<kEventMouseOver>)
                         .def("SetMouseOffEvent", &SetEvent<kEventMouseOff>)
                         .def("SetMouseHooverEvent", &SetEvent<kEventHoover>)
                         .def("SetClickLMBEvent", &SetEvent<kEventLmbClick>)
                         .def("SetClickRMBEvent", &SetEvent<kEventRmbClick>)
                         .def("SetRepeatLMBEvent", &SetEvent<kEventLmbRepeat>)
                         .def("SetRepeatRMBEvent", &SetEvent<kEventRmbRepeat>)
                         .def("SetDblClickLMBEvent", &SetEvent<kEventLmbDblClick>)
                         .def("SetDblClickRMBEvent", &SetEvent<kEventRmbDblClick>)
                         .def("SetReleaseLMBEvent", &SetEvent<kEventLmbRelease>)
                         .def("SetReleaseRMBEvent", &SetEvent<kEventRmbRelease>)
                         .def("SetClipEndedEvent", &SetEvent<kEventClipEnded>)
                         .def("SetTextEnterEvent", &SetEvent<kEventTextEnter>)
                         .def("SetTextSelectedEvent", &SetEvent<kEventSelected>)
                         .def("SetOffImage", &SetOffImage)
                         .def("SetOverImage", &SetOverImage)
                         .def("SetClickImage", &SetClickImage)
                         .def("SetAllImage", &SetAllImage)
                         .def("SetOverMode", &SetOverMode)
                         .def("GetOverMode", &GetOverMode)
                         .def("SetBlockAllEvents", &SetBlockAllEvents)
                         .def("HasAnimation", &HasAnimation)
                         .def("FireEvent", &FireEvent)];
  // The widget kinds' classes derive from "Widget" and copy its methods when they are registered,
  // so every typed lookup goes onto "Widget" before the first of them.
  AddFlashWidgetLookup(state);
  AddMovieWidgetLookup(state);
  AddAnimWidgetLookups(state);
  AddControlLookups(state);
  AddListWidgetLookups(state);
  RegisterControlWidgets(state);
  RegisterListWidgetsLua(state);
  RegisterFlashWidgetLua(state);
  RegisterMovieWidgetLua(state);
  RegisterAnimWidgetsLua(state);
  RegisterGraphWidgetLua(state);
  // The movers are bound as global functions, not as Widget methods, so a script writes
  // AddUIMove(widget, ...) and a nil widget gets as far as MoverTarget. The UIMover class is bound
  // with no constructor, so scripts cannot create one.
  luabind::module(L)[class_<UIMover>("UIMover"),
                     def("AddUIMove", &LuaAddUIMove),
                     def("AddUIPan", &LuaAddUIPan),
                     def("AddUISine", &LuaAddUISine),
                     def("AddUIXFade", &LuaAddUIXFade),
                     def("UIMoveProgress", &LuaUIMoveProgress),
                     def("UISetImage", &LuaUISetImage),
                     def("AddUIScript", &LuaAddUIScript),
                     def("AddUIHide", &LuaAddUIHide),
                     def("AddUIPartFade", &LuaAddUIPartFade),
                     def("AddUIPartZoom", &LuaAddUIPartZoom),
                     def("AddNumCounter", &LuaAddNumCounter),
                     def("AddUIDelayScript", &LuaAddUIDelayScript)];
  // No constructor is bound, so scripts reach the manager through GetUIMan. That returns a plain
  // pointer, which luabind does not take ownership of, so Lua's garbage collector never deletes
  // the manager.
  luabind::module(L)[class_<UIManager>("UIManager")
                         .def("AddPanel", &ManAddPanel)
                         .def("GetWidget", &ManGetWidget)
                         .def("GetPanel", &ManGetPanel)
                         .def("GetFocus", &ManGetFocus)
                         .def("SetFocus", &ManSetFocus)
                         .def("SetEditWidget", &ManSetEditWidget)
                         .def("GetDragTarget", &ManGetDragTarget)
                         .def("ExecuteScript", &ManExecuteScript)
                         .def("SavePanel", &ManSavePanel)
                         .def("PushPanelToFront", &ManPushPanelToFront)
                         .def("PushPanelToBack", &ManPushPanelToBack)
                         .def("RefreshActive", &ManRefreshActive)
                         .def("ClearEditWidget", &ManClearEditWidget)
                         .def("ForceLeftAlign", &ManForceLeftAlign)
                         .def("AddReplaceWord", &ManAddReplaceWord)
                         .def("HasActiveAnimation", &ManHasActiveAnimation)
                         .def("EnableInput", &ManEnableInput)
                         .def("RemovePanel", &ManRemovePanel)
                         .def("HasPanel", &ManHasPanel),
                     def("GetUIMan", &GetUIManager)];
}

}  // namespace ui

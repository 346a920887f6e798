// Script bindings of the widget tree and the UI manager, through widget handles.
#include "engine/ui/manager/ui_lua.h"

#include <luabind/luabind.hpp>

#include <string>

#include "engine/core/log/log.h"
#include "engine/ui/manager/ui_manager.h"
#include "engine/ui/widgets/ui_movie_lua.h"
#include "engine/ui/widgets/widget_ref.h"
#include "engine/ui/widgets/ui_controls_lua.h"
#include "engine/ui/widgets/ui_list_lua.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

WidgetRef RefOf(UIWidget* widget) { return WidgetRef{widget ? widget->GetHandle() : WidgetHandle()}; }

// The widget, or null with one log line naming the call.
UIWidget* Live(const WidgetRef& ref, const char* call) {
  UIWidget* widget = ResolveWidget(ref.handle);
  if (!widget) LOG_WARNING("Widget:" << call << " called on a widget that no longer exists");
  return widget;
}

bool IsValid(const WidgetRef& ref) { return ResolveWidget(ref.handle) != nullptr; }

std::string GetName(const WidgetRef& ref) {
  UIWidget* w = Live(ref, "GetName");
  return w ? w->GetName() : std::string();
}

std::string GetText(const WidgetRef& ref) {
  UIWidget* w = Live(ref, "GetText");
  return w ? w->GetText() : std::string();
}

void SetText(const WidgetRef& ref, const std::string& text) {
  if (UIWidget* w = Live(ref, "SetText")) w->SetText(text);
}

void SetIsVisible(const WidgetRef& ref, bool flag) {
  if (UIWidget* w = Live(ref, "SetIsVisible")) w->SetIsVisible(flag);
}

bool GetIsVisible(const WidgetRef& ref) {
  UIWidget* w = Live(ref, "GetIsVisible");
  return w && w->GetIsVisible();
}

WidgetRef GetWidgetByName(const WidgetRef& ref, const std::string& name) {
  UIWidget* w = Live(ref, "GetWidgetByName");
  return RefOf(w ? w->GetWidgetByName(name) : nullptr);
}

WidgetRef GetParent(const WidgetRef& ref) {
  UIWidget* w = Live(ref, "GetParent");
  return RefOf(w ? w->GetParent() : nullptr);
}

bool DeleteChild(const WidgetRef& ref, const WidgetRef& child) {
  UIWidget* w = Live(ref, "DeleteChild");
  UIWidget* c = ResolveWidget(child.handle);
  return w && c && w->DeleteChild(c);
}

bool FireEvent(const WidgetRef& ref, int event) {
  UIWidget* w = Live(ref, "FireEvent");
  return w && w->FireEvent(event);
}

UIManager* GetUIManager() { return &GetUIMan(); }

WidgetRef ManGetWidget(UIManager& m, const std::string& name) { return RefOf(m.GetWidget(name)); }
WidgetRef ManGetPanel(UIManager& m, const std::string& name) { return RefOf(m.GetPanel(name)); }
WidgetRef ManAddPanel(UIManager& m, const std::string& file) { return RefOf(m.AddPanel(file)); }
bool ManRemovePanel(UIManager& m, const WidgetRef& panel) {
  UIWidget* w = Live(panel, "RemovePanel");
  return w && m.RemovePanel(w);
}
void ManRefreshActive(UIManager& m) { m.RefreshActive(); }
bool ManHasPanel(UIManager& m, const WidgetRef& panel) { return m.HasPanel(ResolveWidget(panel.handle)); }

}  // namespace

void RegisterUILua(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  using luabind::class_;
  luabind::module(L)[class_<WidgetRef>("Widget")
                         .def("IsValid", &IsValid)
                         .def("GetName", &GetName)
                         .def("GetText", &GetText)
                         .def("SetText", &SetText)
                         .def("SetIsVisible", &SetIsVisible)
                         .def("GetIsVisible", &GetIsVisible)
                         .def("GetWidgetByName", &GetWidgetByName)
                         .def("GetParent", &GetParent)
                         .def("DeleteChild", &DeleteChild)
                         .def("FireEvent", &FireEvent)
                         .def("GetMovieWidgetByName", &GetMovieWidgetByNameLua),
                     class_<UIManager>("UIManager")
                         .def("GetWidget", &ManGetWidget)
                         .def("GetPanel", &ManGetPanel)
                         .def("AddPanel", &ManAddPanel)
                         .def("RemovePanel", &ManRemovePanel)
                         .def("HasPanel", &ManHasPanel)
                         .def("RefreshActive", &ManRefreshActive),
                     luabind::def("GetUIMan", &GetUIManager)];
  // The controls add their lookups to "Widget": classes derived from it afterwards inherit them.
  RegisterControlWidgets(state);
  RegisterListWidgetsLua(state);
  RegisterMovieWidgetLua(state);
}

}  // namespace ui

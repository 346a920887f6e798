// The script class "VDAHelp" and the global "GetHelp".
#include <luabind/luabind.hpp>

#include "engine/ui/widgets/widget_ref.h"
#include "game/screens/help.h"
#include "lua.hpp"

namespace {

// Gives Lua scripts access to the help manager through luabind. GetHelp hands them a plain pointer
// to the singleton, which Lua does not own, and the bound functions turn script widget references
// into live widgets before calling VDAHelp.
VDAHelp* ScriptHelp() { return &GetHelp(); }

// A null reference becomes a null widget, and the trigger methods drop a request that has one.
ui::UIWidget* WidgetArg(const ui::WidgetRef* ref, const char* call) { return ref ? ui::LiveWidget(*ref, call) : nullptr; }

void BindTriggerWidget(VDAHelp& h, const std::string& tip, const ui::WidgetRef* widget, float delay) {
  h.TriggerHelpWidget(tip, WidgetArg(widget, "TriggerHelpWidget"), delay);
}
void BindTriggerArea(VDAHelp& h, const std::string& tip, const ui::WidgetRef* from, const ui::WidgetRef* to,
                     float delay) {
  h.TriggerHelpWidgetArea(tip, WidgetArg(from, "TriggerHelpWidgetArea"), WidgetArg(to, "TriggerHelpWidgetArea"), delay);
}
bool BindShould(VDAHelp& h, int tip) { return h.ShouldShowHint(tip); }
int BindMap(VDAHelp&, const std::string& name) { return VDAHelp::MapStringToTip(name); }

}  // namespace

// Does nothing on a null state or when the global VDAHelp already exists, so repeated calls
// register the class once per Lua state.
void RegisterHelp(lua_State* L) {
  if (!L || luabind::type(luabind::globals(L)["VDAHelp"]) != LUA_TNIL) return;
  luabind::module(L)[luabind::class_<VDAHelp>("VDAHelp")
                         .def("TriggerHelpWidget", &BindTriggerWidget)
                         .def("TriggerHelpWidgetArea", &BindTriggerArea)
                         .def("ShouldShowHint", &BindShould)
                         .def("MapStringToTip", &BindMap)
                         .def("RemoveCurrent", &VDAHelp::RemoveCurrent)
                         .def("RemoveAll", &VDAHelp::RemoveAll)
                         .def("EnableAdvertisingTip", &VDAHelp::EnableAdvertisingTip)
                         .def("EnableUpgradesTip", &VDAHelp::EnableUpgradesTip),
                     luabind::def("GetHelp", &ScriptHelp)];
}

// Script bindings of the graph widget, through widget handles.
#include "engine/ui/widgets/ui_graph_lua.h"

#include <string>

#include "engine/ui/widgets/ui_graph.h"
#include "engine/ui/widgets/widget_kind_lua.h"

namespace ui {
namespace {

// Gives scripts the graph's fill settings and its rise and drop through widget handles. Each
// binding resolves its handle with Live and does nothing when that yields null; otherwise it
// forwards to the UIGraph. Registration ties the class to kTypeGraph, so graphs handed to scripts
// arrive with these methods.
struct GraphRef : WidgetRef {};

UIGraph* Live(const GraphRef& ref, const char* call) { return LiveKind<UIGraph>(ref, "GraphWidget", call); }

void SetGraphFillImage(const GraphRef& ref, const std::string& file) {
  if (UIGraph* g = Live(ref, "SetGraphFillImage")) g->SetGraphFillImage(file);
}

// Script numbers are doubles: one outside 0..2^32-1 (or not a number) has no colour; it gives 0.
void SetGraphFillColor(const GraphRef& ref, double argb) {
  UIGraph* g = Live(ref, "SetGraphFillColor");
  if (!g) return;
  // The range test has to come before the cast: converting a double that does not fit the integer
  // is undefined in C++. A fraction is cut off, so 255.9 becomes 255.
  g->SetGraphFillColor(argb >= 0.0 && argb <= 4294967295.0 ? static_cast<uint32_t>(argb) : 0u);
}

void RiseGraph(const GraphRef& ref) {
  if (UIGraph* g = Live(ref, "RiseGraph")) g->RiseGraph();
}

void DropGraph(const GraphRef& ref) {
  if (UIGraph* g = Live(ref, "DropGraph")) g->DropGraph();
}

}  // namespace

// Needs "Widget" in place first, as WidgetRef is the base class given here.
void RegisterGraphWidgetLua(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<GraphRef, WidgetRef>("GraphWidget")
                                          .def("SetGraphFillImage", &SetGraphFillImage)
                                          .def("SetGraphFillColor", &SetGraphFillColor)
                                          .def("RiseGraph", &RiseGraph)
                                          .def("DropGraph", &DropGraph)];
  SetWidgetPusher(kTypeGraph, &PushAs<GraphRef>);
}

}  // namespace ui

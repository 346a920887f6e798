// Script bindings of the movie widget, through widget handles.
#include "engine/ui/widgets/ui_movie_lua.h"

#include <string>

#include "engine/core/base/log/log.h"
#include "engine/ui/widgets/ui_movie.h"
#include "engine/ui/widgets/widget_kind_lua.h"

namespace ui {
namespace {

// Lets scripts drive movie widgets through handles instead of raw pointers. Each bound function
// first turns its handle into a widget here, passing its own script name along, and forwards the
// call only if a widget comes back. The functions at the end bind these calls to the script class
// and add the lookup by name.
UIMovieWidget* Live(const MovieWidgetRef& ref, const char* call) {
  return LiveKind<UIMovieWidget>(ref, "MovieWidget", call);
}

void SetClip(const MovieWidgetRef& ref, const std::string& file) {
  if (UIMovieWidget* m = Live(ref, "SetClip")) m->SetClip(file);
}

void Reset(const MovieWidgetRef& ref) {
  if (UIMovieWidget* m = Live(ref, "Reset")) m->Reset();
}

void SetLoop(const MovieWidgetRef& ref, bool flag) {
  if (UIMovieWidget* m = Live(ref, "SetLoop")) m->SetLoop(flag);
}

bool IsLooping(const MovieWidgetRef& ref) {
  UIMovieWidget* m = Live(ref, "IsLooping");
  // A handle without a live movie widget reads as false, the same answer as for a clip that does
  // not loop.
  return m && m->IsLooping();
}

bool IsPaused(const MovieWidgetRef& ref) {
  UIMovieWidget* m = Live(ref, "IsPaused");
  return m && m->IsPaused();
}

void PauseClip(const MovieWidgetRef& ref, bool flag) {
  if (UIMovieWidget* m = Live(ref, "PauseClip")) m->PauseClip(flag);
}

luabind::object GetMovieWidgetByName(lua_State* L, const WidgetRef& ref, const std::string& name) {
  return LookupKind<MovieWidgetRef>(L, ref, name, kTypeMovie, "GetMovieWidgetByName");
}

}  // namespace

void AddMovieWidgetLookup(luakit::State* state) {
  AddWidgetLookups(state, "The movie widget's lookup", "GetMovieWidgetByName", &GetMovieWidgetByName);
}

void RegisterMovieWidgetLua(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  // The bound functions are free functions: their first parameter, the handle, takes the object
  // before the colon in a script call such as m:SetLoop(true).
  luabind::module(state->GetCState())[class_<MovieWidgetRef, WidgetRef>("MovieWidget")
                                          .def("SetClip", &SetClip)
                                          .def("Reset", &Reset)
                                          .def("SetLoop", &SetLoop)
                                          .def("IsLooping", &IsLooping)
                                          .def("IsPaused", &IsPaused)
                                          .def("PauseClip", &PauseClip)];
  // Set after the class is registered, since luabind can only push a MovieWidgetRef to Lua once it
  // knows the class.
  SetWidgetPusher(kTypeMovie, &PushAs<MovieWidgetRef>);
}

}  // namespace ui

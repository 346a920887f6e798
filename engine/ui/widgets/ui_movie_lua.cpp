// Script bindings of the movie widget, through widget handles.
#include "engine/ui/widgets/ui_movie_lua.h"

#include <luabind/luabind.hpp>
#include <luabind/make_function.hpp>

#include <string>

#include "engine/core/log/log.h"
#include "engine/ui/widgets/ui_movie.h"
#include "lua.hpp"
#include "platform/lua/script_kit.h"

namespace ui {
namespace {

// The movie widget, or null with one log line naming the call.
UIMovieWidget* Live(const MovieWidgetRef& ref, const char* call) {
  auto* movie = dynamic_cast<UIMovieWidget*>(ResolveWidget(ref.handle));
  if (!movie) LOG_WARNING("MovieWidget:" << call << " called on a movie widget that no longer exists");
  return movie;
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
  UIWidget* widget = LiveWidget(ref, "GetMovieWidgetByName");
  UIMovieWidget* found = widget ? widget->GetMovieWidgetByName(name) : nullptr;
  if (!found) return luabind::object();
  MovieWidgetRef typed;
  typed.handle = found->GetHandle();
  return luabind::object(L, typed);
}

}  // namespace

void AddMovieWidgetLookup(luakit::State* state) {
  if (!state) return;
  lua_State* L = state->GetCState();
  luabind::object widget = luabind::globals(L)["Widget"];
  if (luabind::type(widget) == LUA_TNIL) {
    LOG_ERROR("The movie widget's lookup needs the class Widget registered first");
    return;
  }
  widget["GetMovieWidgetByName"] = luabind::make_function(L, &GetMovieWidgetByName);
}

void RegisterMovieWidgetLua(luakit::State* state) {
  if (!state) return;
  using luabind::class_;
  luabind::module(state->GetCState())[class_<MovieWidgetRef, WidgetRef>("MovieWidget")
                                          .def("SetClip", &SetClip)
                                          .def("Reset", &Reset)
                                          .def("SetLoop", &SetLoop)
                                          .def("IsLooping", &IsLooping)
                                          .def("IsPaused", &IsPaused)
                                          .def("PauseClip", &PauseClip)];
  SetWidgetPusher(kTypeMovie, [](lua_State* L, UIWidget* widget) {
    MovieWidgetRef typed;
    typed.handle = widget->GetHandle();
    luabind::object(L, typed).push(L);
  });
}

}  // namespace ui

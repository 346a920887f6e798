// The movie widget's script class, derived from "Widget".
#pragma once

#include <string>

#include "engine/ui/widgets/widget_ref.h"

namespace luakit {
class State;
}

namespace ui {

// A script's reference to a movie widget.
struct MovieWidgetRef : WidgetRef {};

// The widget's typed lookup "GetMovieWidgetByName": a reference that resolves to nothing when no
// movie widget has that name.
MovieWidgetRef GetMovieWidgetByNameLua(const WidgetRef& ref, const std::string& name);

// Registers the class "MovieWidget"; "Widget" must be registered first.
void RegisterMovieWidgetLua(luakit::State* state);

}  // namespace ui

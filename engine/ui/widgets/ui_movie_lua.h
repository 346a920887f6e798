// The movie widget's script class, derived from "Widget".
#pragma once

#include "engine/ui/widgets/widget_ref.h"

namespace luakit {
class State;
}

namespace ui {

// A script's reference to a movie widget.
struct MovieWidgetRef : WidgetRef {};

// Adds the typed lookup "GetMovieWidgetByName" to "Widget" (nil when no movie widget has the
// name). Called before any class derives from "Widget": a derived class takes the base's methods
// when it is registered.
void AddMovieWidgetLookup(luakit::State* state);

// Registers the class "MovieWidget"; "Widget" must be registered first.
void RegisterMovieWidgetLua(luakit::State* state);

}  // namespace ui

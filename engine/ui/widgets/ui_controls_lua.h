// Script classes of the progress bar, the two sliders and the check box, kept out of the class
// headers so they need neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// "ProgressWidget", "SliderWidget", "VerSliderWidget" and "CheckBoxWidget", each with "Widget" as
// its base, and the lookups "GetProgressByName", "GetSliderByName" and "GetCheckBoxByName" on
// "Widget". Called once "Widget" is registered and before any other class derives from it, since
// a derived class takes the base's methods when it is registered.
void RegisterControlWidgets(luakit::State* state);

void RegisterProgressWidget(luakit::State* state);
void RegisterSliderWidget(luakit::State* state);
void RegisterVerSliderWidget(luakit::State* state);
void RegisterCheckBox(luakit::State* state);

}  // namespace ui

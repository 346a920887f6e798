// Script classes of the progress bar, the two sliders and the check box, kept out of the class
// headers so they need neither Lua nor luabind.
#pragma once

namespace luakit {
class State;
}

namespace ui {

// The lookups "GetProgressByName", "GetSliderByName" and "GetCheckBoxByName" on "Widget". Called
// before any class derives from "Widget": a derived class takes the base's methods when it is
// registered.
void AddControlLookups(luakit::State* state);
// "ProgressWidget", "SliderWidget", "VerSliderWidget" and "CheckBoxWidget", each with "Widget" as
// its base.
void RegisterControlWidgets(luakit::State* state);

void RegisterProgressWidget(luakit::State* state);
void RegisterSliderWidget(luakit::State* state);
void RegisterVerSliderWidget(luakit::State* state);
void RegisterCheckBox(luakit::State* state);

}  // namespace ui

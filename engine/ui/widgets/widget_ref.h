// What a script holds for a widget: a handle, resolved at each call, so a widget that has gone
// makes the call fail softly instead of touching freed memory.
#pragma once

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

struct WidgetRef {
  WidgetHandle handle;
};

}  // namespace ui

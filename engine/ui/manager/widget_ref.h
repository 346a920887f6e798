// What a script holds for a widget: a handle, resolved again at each call, so that a script
// keeping a widget past its end meets nothing dangling. Widget kinds with script classes of their
// own derive from it.
#pragma once

#include "engine/ui/widgets/ui_widget.h"

namespace ui {

struct WidgetRef {
  WidgetHandle handle;
};

}  // namespace ui

// The loading screen's progress hook: loaders low in the stack report a step, the layer that
// owns the loading bar (the UI manager) decides what a step means.
#pragma once

#include <functional>

class LoadProgress {
 public:
  using Hook = std::function<void()>;

  // Replaces the hook; an empty hook stops the reports.
  static void SetHook(Hook hook);
  // One finished unit of loading; nothing when no hook is set.
  static void Step();
};

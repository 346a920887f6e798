// The loading screen's progress hook.
#include "engine/core/base/frame/load_progress.h"

#include <utility>

namespace {
LoadProgress::Hook& CurrentHook() {
  static LoadProgress::Hook hook;
  return hook;
}
}  // namespace

void LoadProgress::SetHook(Hook hook) { CurrentHook() = std::move(hook); }

void LoadProgress::Step() {
  // A copy, so a hook that replaces itself does not destroy the function it is running.
  const Hook hook = CurrentHook();
  if (hook) hook();
}

// Fuzz target: panel files loaded by the UI manager's own loader, as the game loads them: each
// runs as a data file under the data files' limits, and the panel it builds takes pointer input.
#include <cstdint>
#include <string>

#include "engine/core/services/input/input.h"
#include "engine/script/scripthelper.h"
#include "engine/ui/manager/ui_manager.h"
#include "fuzz/support/quiet_log.h"
#include "fuzz/support/sandbox.h"

// No state hook here: the panel runs in the data state the loader makes, under its own limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    fuzz_support::SilenceLog();
    return true;
  }();
  (void)quiet;
  const std::string path = fuzz_support::WriteScratchFile("panel.ui", data, size);
  if (path.empty()) return 0;
  // The run's share of the data files' log lines starts afresh for every input.
  script::SetDataLogRunLimit();
  ui::UIManager& manager = ui::GetUIMan();
  manager.EnableInput(true);
  manager.shown = true;
  manager.AddPanel(path);
  const input::MouseButton left{0, true, true};
  for (float t = 0.0f; t <= 1.0f; t += 0.25f) {
    const math::Vec2 p(t, 1.0f - t);
    manager.OnMove(math::Vec2(t, t), p);
    manager.OnButtonDown(left, p);
    manager.OnButtonUp(left, p);
    manager.OnDrag(math::Vec2(t, t), p);
    manager.OnDrop(math::Vec2(t, t), p);
    manager.Tick(0.02f);
  }
  manager.Clear();
  return 0;
}

// Fuzz target: panel files loaded by the UI manager's own loader, as the game loads them: each
// runs as a data file under the data files' limits, and the panel it builds takes pointer input.
#include <cstdint>
#include <string>

#include "engine/core/services/input/input.h"
#include "engine/script/scripthelper.h"
#include "engine/ui/manager/ui_manager.h"
#include "fuzz/support/panel_pointer.h"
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
  fuzz_support::SweepPointer(manager);
  manager.Clear();
  return 0;
}

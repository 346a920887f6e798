// Fuzz target: the help layer's enabling lists ("UIList" tables naming panels, widgets and
// levels) read against a panel, then every level applied and lifted.
#include <cstdint>
#include <string>

#include "engine/ui/help/ui_enabler.h"
#include "engine/ui/manager/ui_manager.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

namespace {

// The panel each list is read against: three widgets under the root, one with its own colour and
// one with a nested child.
const char kPanel[] = R"(
Panel = { Name = "Game", Size = { 1, 1 }, Children = {
  { Name = "Build", Color = { 1, 0.5, 0.25, 0.75 } },
  { Name = "Box", Children = { { Name = "Deep" } } },
  { Name = "Shop" },
} }
)";

void Activated(void* user, ui::UIWidget*, int32_t) { ++*static_cast<int*>(user); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Runs once, before the panel file is loaded below, because the hook limits only states made
  // after it is set.
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    return new testing_support::RecordingGraphics(800, 600);
  }();
  (void)graphics;
  // The size leaves out the literal's closing NUL, which is no part of the script.
  static const std::string panelFile =
      fuzz_support::WriteScratchFile("game.ui", reinterpret_cast<const uint8_t*>(kPanel), sizeof(kPanel) - 1);
  const std::string path = fuzz_support::WriteScratchFile("enableui.lua", data, size);
  if (path.empty() || panelFile.empty()) return 0;
  ui::UIManager& manager = ui::GetUIMan();
  // The manager outlives a run, so the panel is added only while missing.
  if (!manager.GetPanel("Game")) manager.AddPanel(panelFile);
  int activated = 0;
  {
    UIEnabler enabler;
    enabler.SetActivateCallback(&Activated, &activated);
    enabler.Load(path, "UIList");
    // The levels rise, fall and return to -1; only level 1 passes false.
    for (const int32_t level : {0, 2, 1, -1, 3, 7, -1}) enabler.SetLevel(level, level != 1);
  }
  return 0;
}

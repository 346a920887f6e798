// Fuzz target: credits files ("CREDITS" tables) read by the game's credits screen, which then
// rolls its lines for a while with its panel in place.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/ui/manager/ui_manager.h"
#include "fuzz/support/sandbox.h"
#include "game/screens/credits_state.h"
#include "tests/support/recording_graphics.h"

namespace {

std::string Panel() {
  std::string children;
  for (int i = 0; i < VDACreditsState::kSlots; ++i)
    children += "{ Name = 'Credits" + std::to_string(i) + "', Pos = {0, 1}, Size = {1, 0.05} },\n";
  return "Panel = { Name = 'Credits', Pos = {0,0}, Size = {1,1}, Children = {\n" + children + "} }";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    if (!fuzz_support::ScratchFolder().empty()) std::filesystem::current_path(fuzz_support::ScratchFolder());
    const std::string panel = Panel();
    fuzz_support::WriteScratchFile("ui/credits.ui", reinterpret_cast<const uint8_t*>(panel.data()), panel.size());
    return new testing_support::RecordingGraphics(800, 600);
  }();
  if (fuzz_support::WriteScratchFile("scripts/credits.lua", data, size).empty()) return 0;
  {
    VDACreditsState credits(nullptr, "ui/credits.ui", "", "");
    credits.Enter();
    for (int step = 0; step < 40; ++step) credits.Update(0.5f);
    credits.Exit();
  }
  ui::GetUIMan().Clear();
  graphics->ClearRecords();
  return 0;
}

// Fuzz target: skin files ("Skin" tables) read into the skin table, each skin then sized and
// drawn in every mouse state on a recording Graphics.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/sprites/ui_skin.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

// Each input passes through a scratch file, because LoadSkins takes a path, and lands in a shared
// skin set, after which elements are created by fixed names. The sandbox and the images are set up
// once, on the first call, and kept for later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    auto* g = new testing_support::RecordingGraphics(800, 600);
    for (const char* name : {"ui/frame_tl.png", "ui/frame_tc.png", "ui/frame_tr.png", "ui/frame_cl.png",
                             "ui/frame_cc.png", "ui/frame_cr.png", "ui/frame_bl.png", "ui/frame_bc.png",
                             "ui/frame_br.png", "ui/plate.png", "ui/skin_off_tl.png", "button_off"})
      g->AddImageFile(name, 16, 16);
    return g;
  }();
  const std::string path = fuzz_support::WriteScratchFile("skins.skin", data, size);
  if (path.empty()) return 0;
  ui::LoadSkins(path);
  for (const char* name : {"Frame", "Plate", "Loose", "Button", "Panel", "x"}) {
    std::unique_ptr<ui::UISkinElement> element = ui::UISkinElement::Create(name);
    // A name that yields no element is skipped, so an input need not define them all.
    if (!element) continue;
    // The states run from -1 to 3, which makes five draws for each element.
    for (int state = -1; state <= 3; ++state)
      element->Draw(state, math::Vec2(0.1f, 0.1f), element->SnapSize(math::Vec2(0.01f, 0.3f)), 0xFFFFFFFF);
  }
  // The set outlives the call, so skins left in it could carry over into the next input.
  ui::GetSkinSet().Clear();
  graphics->ClearRecords();
  return 0;
}

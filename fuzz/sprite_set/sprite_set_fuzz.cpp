// Fuzz target: sprite files ("Sprites" tables) read into the sprite set, whose sprites are then
// animated and drawn on a recording Graphics.
#include <cstdint>
#include <string>

#include "engine/sprites/sprite_set.h"
#include "engine/sprites/ui_sprite.h"
#include "fuzz/support/sandbox.h"
#include "tests/support/recording_graphics.h"

// The input goes through a scratch file into the shared sprite set, and sprites are then created
// by a few fixed names, animated and drawn. The set and the recorded draws are emptied at the end
// because both outlive the call, while the sandbox and the images are set up once and kept.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing_support::RecordingGraphics* graphics = [] {
    fuzz_support::SandboxEveryState();
    auto* g = new testing_support::RecordingGraphics(800, 600);
    g->AddImageFile("img/strip.png", 128, 32);
    g->AddImageFile("img/tall.png", 32, 128);
    g->AddImageFile("img/dot.png", 1, 1);
    return g;
  }();
  const std::string path = fuzz_support::WriteScratchFile("sprites.lua", data, size);
  if (path.empty()) return 0;
  ui::SpriteSet& set = ui::SpriteSet::Get();
  set.Load(path);
  for (const char* name : {"walk", "fall", "still", "a", "x"}) {
    ui::UISprite sprite;
    if (!sprite.Create(name, math::Vec2(0.0f, 0.0f), math::Vec2(1.0f, 1.0f), false)) continue;
    // Four steps of 0.3 advance the sprite by 1.2 in all, with a draw after each step.
    for (int frame = 0; frame < 4; ++frame) {
      sprite.Animate(0.3f);
      sprite.SetRect(math::Vec2(0.1f, 0.1f), math::Vec2(0.2f, 0.2f), 0.0f, 1.0f, 0xFFFFFFFF);
      sprite.Render();
    }
  }
  set.Clear();
  graphics->ClearRecords();
  return 0;
}

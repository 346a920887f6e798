// Fuzz target for the SWF player: any bytes load (or not), play a few frames and draw,
// with no crash, hang or over-read.
#include <cstddef>
#include <cstdint>

#include "platform/swf/player.h"
#include "tests/platform/swf/recording_handlers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static swf_test::RecordingRender render;
  static swf_test::RecordingSound sound;
  swf::SetRenderHandler(&render);
  swf::SetSoundHandler(&sound);
  swf::Player player;
  if (auto root = player.LoadMemory(data, size, "fuzz")) {
    root->SetDisplayViewport(0, 0, 64, 64);
    for (int i = 0; i < 4; ++i) {
      root->Advance(0.25f);
      root->Display();
    }
    root->GotoFrame(0);
    root->GotoLabel("middle");
    root->Display();
  }
  sound.made.clear();
  sound.calls.clear();
  return 0;
}

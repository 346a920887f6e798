// Fuzz target: any bytes given to the cursor file reader must be parsed or refused, never read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdl/cursor.h"
#include "platform/sdl/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::CursorAnimation animation;
  std::string error;
  if (platform::ParseCursorFile(data, size, animation, error)) {
    // What the parser accepts must hold together for the cursor builder.
    if (animation.frames.empty() || animation.sequence.size() != animation.jiffies.size()) __builtin_trap();
    for (const auto& f : animation.frames)
      if (f.argb.size() != static_cast<size_t>(f.width) * f.height || f.hotX >= f.width || f.hotY >= f.height)
        __builtin_trap();
    platform::CursorTimeline timeline;
    if (!timeline.Set(animation.sequence, animation.jiffies, static_cast<int>(animation.frames.size())))
      __builtin_trap();
    timeline.FrameAt(123456);
  } else if (error.empty() || !animation.frames.empty()) {
    __builtin_trap();
  }
  return 0;
}

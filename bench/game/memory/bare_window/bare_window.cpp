// The least a game of ours holds: a window with its GL device that clears and presents the
// frames the memory benchmark asks for, through the same platform layer as the game. Its peak
// memory is the floor under the game's figures on the same driver.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/gl/gl_device.h"
#include "platform/sdl/system.h"
#include "platform/sdl/window.h"

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  std::string error;
  platform::gl::PrepareWindowAttributes(false);
  if (!platform::InitVideo(&error)) {
    std::cerr << "no video: " << error << "\n";
    return 1;
  }
  int result = 0;
  {
    platform::Window window;
    platform::gl::Device device;
    if (!window.Create("bare window", 1024, 768, &error) || !device.Attach(window.NativeHandle(), error)) {
      std::cerr << "no window: " << error << "\n";
      result = 1;
    } else {
      for (int i = 0; i < frames; ++i) {
        platform::Event event;
        while (platform::PollEvent(event)) {
        }
        device.BoundFramesAhead(1);
        device.Clear(0xFF204060u + static_cast<uint32_t>(i % 64));
        device.Present();
        platform::Sleep(1);
      }
      device.Detach();
    }
  }
  platform::QuitVideo();
  return result;
}

// A hidden SDL window for tests and benchmarks that need a GL device without the game.
#pragma once

#include <string>

namespace testing_support {

// True when SDL's video is started or a GL context is current on this thread: what a test that
// claims to run without a window checks at its end.
bool VideoOrGlStarted();

// Whether the texture bound to the current GL unit magnifies unfiltered (nearest), as GL itself
// has it: what a test outside the platform layer reads after the device chose its states.
bool BoundTextureMagnifiesUnfiltered();

class TestWindow {
 public:
  TestWindow() = default;
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // Starts SDL video and opens a hidden GL-capable window of the given client size.
  bool Open(int width, int height, std::string& error);
  void Close();
  void* Handle() const { return window_; }  // an SDL_Window*

 private:
  void* window_ = nullptr;
};

}  // namespace testing_support

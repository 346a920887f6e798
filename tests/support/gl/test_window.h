// A hidden SDL window for tests and benchmarks that need a GL device without the game.
#pragma once

#include <string>

namespace testing_support {

// True when SDL's video is started or a GL context is current on this thread: what a test that
// claims to run without a window checks at its end.
bool VideoOrGlStarted();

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

// A hidden SDL window for tests and benchmarks that need a GL device without the game.
#include "tests/support/gl/test_window.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/gl/gl_device.h"

namespace testing_support {

bool VideoOrGlStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_GL_GetCurrentContext() != nullptr; }

bool BoundTextureMagnifiesUnfiltered() {
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  return filter == GL_NEAREST;
}

TestWindow::~TestWindow() { Close(); }

bool TestWindow::Open(int width, int height, std::string& error) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  // Before the driver loads: it reads its options then.
  platform::gl::PrepareWindowAttributes(true);
  // One extra reference keeps the GL driver loaded after the window goes (see Close).
  static const bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)driverPinned;
  window_ = SDL_CreateWindow("velandra-test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    Close();
    return false;
  }
  return true;
}

// SDL video stays started: quitting it unloads the GL driver, after which the driver's own
// leaks can no longer be attributed (and suppressed) by LeakSanitizer.
void TestWindow::Close() {
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  window_ = nullptr;
}

}  // namespace testing_support

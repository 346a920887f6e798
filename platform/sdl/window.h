// The one top-level SDL window (created for OpenGL) and its event queue, in the engine's own terms.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Starts SDL's video and event subsystems once; false (with error) when they cannot start. On a
// machine of four cores or more, a software GL driver is told to leave one core to the game.
bool InitVideo(std::string* error);
// Stops what InitVideo started.
void QuitVideo();
// Whether SDL's video system runs (InitVideo done, QuitVideo not yet).
bool VideoRunning();
// The id of the open window behind a native handle (Window::Id's number); 0 for none.
uint32_t WindowIdOf(void* nativeWindow);
// Whether a window of that id is still open, and closing one that its owner left open: what the
// process's end does to a window left to it.
bool WindowOpen(uint32_t id);
void CloseWindow(uint32_t id);

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
};
// The desktop mode of the first display; false when no display answers.
bool GetDesktopMode(DisplayMode& out);

enum class EventType {
  None,
  Close,        // the user asked to close the window (close button, Alt+F4)
  Quit,         // the system asked the program to end (a signal, logging out)
  FocusGained,  // the window got the keyboard focus
  FocusLost,
  Minimized,
  Restored,
  Maximized,
  Resized,  // width, height: new window size in points
  KeyDown,  // vk (Windows virtual key), repeat, alt (Alt held)
  KeyUp,
  Char,       // codepoint: one Unicode character typed
  MouseMove,  // x, y: window position in points
  MouseDown,  // button: 0 left, 1 right, 2 middle
  MouseUp,
  Wheel,  // wheel: Windows wheel units, 120 per notch, positive away from the user
  MouseEnter,
  MouseLeave,
  DropFile,  // text: the dropped file's path
};

struct Event {
  EventType type = EventType::None;
  int vk = 0;
  bool repeat = false;
  bool alt = false;
  uint32_t codepoint = 0;
  int x = 0;
  int y = 0;
  int button = 0;
  int wheel = 0;
  int width = 0;
  int height = 0;
  std::string text;
};

// Takes the next event of the program's windows; false when none is waiting.
// Events SDL reports that the engine has no use for are skipped.
bool PollEvent(Event& out);

// The mouse buttons the pointer device holds now, wherever the pointer is (bit 0 left, 1 right,
// 2 middle): a release outside the window that no event reported shows here.
unsigned HeldMouseButtons();

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window hidden, centred, with an OpenGL surface; false with error.
  bool Create(const std::string& title, int width, int height, std::string* error);
  void Destroy();
  // Forgets the window without closing it: at the process's end the display server drops it
  // with the connection.
  void Abandon() {
    window_ = nullptr;
    id_ = 0;
  }
  bool Exists() const { return window_ != nullptr; }

  void Show();
  void Hide();
  void Minimize();
  void Raise();
  // Desktop full screen (no display-mode change) or a plain window of the given size.
  bool SetFullscreenDesktop(bool on, std::string* error);
  bool IsFullscreen() const;
  bool HasInputFocus() const;
  // Refreshes a second of the display the window is on; 0 when the system does not tell.
  int RefreshRate() const;
  bool IsMinimized() const;

  // Window size in points (mouse positions use these units).
  void GetSize(int& width, int& height) const;
  // Size of the drawable surface in pixels (differs from points on HiDPI).
  void GetDrawableSize(int& width, int& height) const;
  void SetTitle(const std::string& title);
  // Window icon from 32-bit ARGB pixels (rows top-down).
  void SetIcon(const uint32_t* argb, int width, int height);

  // The SDL_Window*, for the OpenGL device that creates its context on it.
  void* NativeHandle() const { return window_; }
  uint32_t Id() const { return id_; }

 private:
  void* window_ = nullptr;
  uint32_t id_ = 0;
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
};

}  // namespace platform

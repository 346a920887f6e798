// Puts synthetic events into SDL's real queue, so tests and tools drive the same pump as a user would.
#pragma once

#include <string>

namespace platform {

// Key by virtual key (through the reverse key table); false when SDL refuses the event.
bool PushKey(int vk, bool down, bool repeat = false, bool alt = false);
// Text typed, UTF-8 (at most 31 bytes per event, as SDL carries it).
bool PushText(const std::string& utf8);
bool PushMouseMove(int x, int y);
// button: 0 left, 1 right, 2 middle.
bool PushMouseButton(int button, bool down, int x, int y);
// notches: positive away from the user.
bool PushWheel(int notches);
bool PushDropFile(const std::string& path);

enum class WindowEventKind { Close, FocusGained, FocusLost, Enter, Leave, Minimized, Restored, Maximized };
// Window event for the window with the given id (platform::Window::Id).
bool PushWindowEvent(unsigned int windowId, WindowEventKind kind);
bool PushQuit();

}  // namespace platform
